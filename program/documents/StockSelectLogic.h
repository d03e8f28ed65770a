#pragma once

// The rules of the stock panel apart from its widgets: per document kind the column titles, the
// refresh text and the key its column widths are kept under; the check boxes' states; the
// partner's short name in the caption.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kovra {

class ClsDBFunction;
class KovraCellModel;

// Document kinds (the panel's Mode).
inline constexpr int ModePurchase = 1;
inline constexpr int ModePurchaseReturn = 2;
inline constexpr int ModeSales = 3;
inline constexpr int ModeSalesReturn = 4;

inline const QString NotZeroCaption = QStringLiteral("仅显示有库存的品种");
// The caption of the partner filter until a partner is known.
inline const QString OnlyCurUnitDesignCaption = QStringLiteral("仅显示与当前往来单位发生过经营的品种");
inline const QString OnlyCurUnitCaptionStart = QStringLiteral("仅显示与");
inline const QString OnlyCurUnitCaptionEnd = QStringLiteral("发生过经营的品种");
inline const QString ItemNameTitle = QStringLiteral("商品名称");
inline const QString ItemNumberTitle = QStringLiteral("商品编号");
inline const QString LotSerialTitle = QStringLiteral("流水号");
inline const QString StockTitle = QStringLiteral("库存数量");
inline const QString BarcodeTitle = QStringLiteral("条形码");
// The item's name, short name and their initials in one mnemonic field.
inline const QString ItemCombinedMnemonic = QStringLiteral("商品助记码");

// The title query of a mode; any other mode keeps `handedIn`.
QString stockTitleSelect(int mode, const QString &handedIn);
// The key the mode's column widths are stored under; empty for any other mode.
QString stockWidthsKey(int mode);

struct StockQuery {
    int mode = 0;
    qint32 partner = 0; // 0: none
    bool onlyCurUnit = false; // the partner filter is ticked
    bool notZero = false; // "仅显示有库存的品种" is ticked
    QString quickFilter; // the quick-filter boxes' addition
    QString handedIn; // what the grid handed in (kept by any other mode)
};
QString stockRefreshSelect(const StockQuery &q);
// The stock of `lots` (serial, stock), a row for each of their rows in the stock list.
QString stockOfLotsSelect(const QList<qint32> &lots);

// Where each lot stands in the stock list, so that a posting finds the rows of its lots at the cost
// of its lots, not of the list: it follows the rows a load brings in, and is read from the grid
// again once it has lost track (the list sorted, rows added or removed by other means). A row it
// names is used only when the grid holds the lot there; otherwise the whole list is searched.
class LotRows {
public:
    // Every place is forgotten; the next rowsOf reads the grid.
    void drop();
    // Rows first .. last of a load came into `grid`; a first row of 1 starts a new list. Rows that do
    // not follow those known lose track of the list.
    void rowsRead(const KovraCellModel &grid, int lotCol, int first, int last);
    // The row of each of `lots` by its serial, 0 where it is not listed; nothing when one of them
    // stands in the list twice.
    std::optional<QHash<QString, int>> rowsOf(const KovraCellModel &grid, int lotCol, const QList<qint32> &lots);

private:
    void add(const KovraCellModel &grid, int first, int last);

    bool m_known = false;
    int m_rows = 0;
    int m_lotCol = -1;
    // -1: the lot stands twice.
    QHash<qint32, int> m_rowOf;
};

// The stock filter box after the mode was set: whether it shows and, when the mode says so,
// whether it is ticked. Nothing for a mode that leaves it as it is.
struct NotZeroState {
    bool visible;
    std::optional<bool> checked;
};
std::optional<NotZeroState> notZeroStateForMode(int mode);

// Whether the partner filter shows once a partner is set in `mode`; nothing: it keeps its state.
std::optional<bool> onlyCurUnitVisibleForMode(int mode);
// "仅显示与" + short name + "发生过经营的品种".
QString onlyCurUnitCaption(const QString &shortName);

// The row Enter in a filter box picks from the list as it now is: the one row whose 商品编号 or
// 条形码 is the box's whole text; of several (the lots of one item) the selected one when it is
// among them, else the first; with none, the selected row. 0: nothing to pick.
int rowForEnter(const KovraCellModel &list, const QString &text, int selected);

// The list column whose box finds `code` as a whole code: 条形码 when an item carries that barcode,
// else 商品编号 when it is an item's number; empty when no item has it.
QString codeColumnOf(ClsDBFunction &db, const QString &code);

// What the panel says when Enter finds nothing to pick for `code`.
QString notFoundText(const QString &code);
// What the panel says when the partner filter leaves no row.
QString onlyCurUnitEmptyText(const QString &shortName);

// The short name of `partner` when exactly one partner has that number.
std::optional<QString> partnerShortName(ClsDBFunction &db, qint32 partner);

} // namespace kovra
