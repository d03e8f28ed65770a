#pragma once

// The rules of the partner box and its partner list, apart from their widgets: the list's refresh
// text, the name lookup that decides whether a partner number is taken, and how the arrow keys of
// a list's quick-filter box move its single selected row.

#include <QString>

#include <optional>

namespace kovra {

class ClsDBFunction;

// The list's caption; its column widths are stored under the same text.
inline const QString UnitSelectCaption = QStringLiteral("往来单位选择");
inline const QString UnitSelectSupplierCaption = QStringLiteral("供货商");
inline const QString UnitSelectClientCaption = QStringLiteral("客户");
inline const QString PartnerNumberTitle = QStringLiteral("往来单位编号");
inline const QString PartnerNameTitle = QStringLiteral("往来单位名称");

// Virtual-key codes of the arrow keys a list's quick-filter boxes move the selection with.
inline constexpr short KeyCodeUp = 38;
inline constexpr short KeyCodeDown = 40;

// The partner list's SELECT: the partners of the ticked kinds, then the quick-filter addition
// (the fixed part ends in "WHERE 1=1 ", which the addition extends).
QString partnerListRefreshSelect(bool suppliers, bool customers, const QString &quickFilter);

// The selected row after key `keyCode` went down in a quick-filter box of a list of `rows` rows:
// Up moves to the row above unless on row 1, Down to the row below unless on the last row; other
// keys keep `selected`.
int rowAfterArrowKey(int selected, int rows, short keyCode);

// The name of partner `partner` when exactly one partner has that number.
std::optional<QString> partnerName(ClsDBFunction &db, qint32 partner);

// The partner the box holds: its number and name. A number is only taken when it names exactly
// one partner; 0 empties the choice.
class UnitChoice {
public:
    explicit UnitChoice(ClsDBFunction &db)
        : m_db(db)
    {
    }

    qint32 sn() const { return m_sn; }
    const QString &name() const { return m_name; }

    // True when the choice was taken (always for 0); false leaves number and name as they were.
    bool write(qint32 partner);
    // The list's remembered pick, taken before the list opens without looking at the name.
    void takeUnchecked(qint32 partner) { m_sn = partner; }

private:
    ClsDBFunction &m_db;
    qint32 m_sn = 0;
    QString m_name;
};

} // namespace kovra
