#pragma once

// The rules of the ledger view "经营流水", without a widget: the view and the column-width key the
// rights to see prices and costs select, the four document kinds with their rights and colours,
// and the refresh text over the date range and the ticked kinds.

#include "shell/ShopContext.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace kovra {

inline const QString LedgerCaption = QStringLiteral("经营流水");
inline const QString LedgerKindsFrameCaption = QStringLiteral("单据属性选择");
inline const QString LedgerPeriodFrameCaption = QStringLiteral("时间选择");
inline const QString LedgerTypeColumn = QStringLiteral("单据类型");

inline constexpr int PowerSeeLedgerPrices = 56;
inline constexpr int PowerSeeLedgerCosts = 57;

struct LedgerKind {
    QString caption; // the check box
    int power;
    QString typeWord; // the view's 单据类型
    qint32 colour; // &H00BBGGRR
};
// Kinds 1 to 4 at indexes 0 to 3.
const std::array<LedgerKind, 4> &ledgerKinds();

// A date of the range, or nothing when that end is switched off.
struct LedgerPeriod {
    std::optional<QString> start;
    std::optional<QString> end;
};

class LedgerViewLogic {
public:
    explicit LedgerViewLogic(const ShopContext &shop);
    LedgerViewLogic(ShopContext &&shop) = delete; // the context must outlive it

    const ShopContext &shop() const { return m_shop; }
    bool kindAllowed(int index) const { return m_shop.user.hasPower(ledgerKinds()[index].power); }
    QString viewName() const;
    QString widthKey() const { return viewName(); }
    QString titleSql() const;
    QString refreshSql(
        const LedgerPeriod &period, const std::array<bool, 4> &ticked, const QString &filterAddition) const;

    // The cell colour of a type word, or nothing for a word of no kind.
    static std::optional<qint32> colourOf(const QString &typeWord);
    // "year-month-1" of today, the range's first start.
    static QString firstOfMonth(const QDate &today);

private:
    const ShopContext &m_shop;
};

} // namespace kovra
