#pragma once

// The user-defined columns of 商品信息 and 流水清单: the columns after the fixed ones, split by the
// mnemonic marker. The program reads them at start-up and the view builder writes them into the
// saved views, so both take them from here.

#include <QString>
#include <QStringList>

namespace kovra {

inline const QString ItemTableName = QStringLiteral("商品信息");
inline const QString LedgerTableName = QStringLiteral("流水清单");

// The fixed columns before the user-defined ones.
inline constexpr int ItemFixedColumnCount = 3;
inline constexpr int LedgerFixedColumnCount = 13;

// The mnemonic columns (or the others) among `columns` from firstExtra on, in table order.
QStringList extraColumns(const QStringList &columns, int firstExtra, bool mnemonic);

void splitExtraColumns(const QStringList &columns, int firstExtra, QStringList &ordinary, QStringList &mnemonic);

// One list of extra columns, as a list and as the names joined by "," (empty when none).
struct ExtraColumns {
    QStringList list;
    QString text;

    static ExtraColumns of(const QStringList &names) { return {names, names.join(QLatin1Char(','))}; }
};

} // namespace kovra
