#include "StockSelectLogic.h"

#include <QStringList>

#include "StockSelectSql.h"

#include "ClsDBFunction.h"
#include "KovraCellModel.h"

#include <algorithm>
#include <vector>

namespace kovra {

QString stockTitleSelect(int mode, const QString &handedIn)
{
    switch (mode) {
    case ModePurchase:
    case ModeSales:
        return StockTitles;
    case ModePurchaseReturn:
        return PurchaseReturnTitles;
    case ModeSalesReturn:
        return SalesReturnTitles;
    default:
        return handedIn;
    }
}

QString stockWidthsKey(int mode)
{
    switch (mode) {
    case ModePurchase:
        return QStringLiteral("库存选择-采购");
    case ModePurchaseReturn:
        return QStringLiteral("库存选择-退出");
    case ModeSales:
        return QStringLiteral("库存选择-销售");
    case ModeSalesReturn:
        return QStringLiteral("库存选择-退回");
    default:
        return QString();
    }
}

QString stockRefreshSelect(const StockQuery &q)
{
    const QString partner = QString::number(q.partner) + PartnerNumberEnd;
    switch (q.mode) {
    case ModePurchase:
    case ModeSales: {
        QString sql = q.onlyCurUnit && q.partner != 0 ? PartnerStockRows + partner : StockRows;
        sql += q.quickFilter;
        if (q.notZero)
            sql += StockNotZero;
        return sql + StockOrder;
    }
    case ModePurchaseReturn:
        return PurchaseReturnRows + partner + q.quickFilter + StockOrder;
    case ModeSalesReturn:
        return SalesReturnRows + partner + q.quickFilter + StockOrder;
    default:
        return q.handedIn + StockOrder;
    }
}

QString stockOfLotsSelect(const QList<qint32> &lots)
{
    QStringList serials;
    for (qint32 lot : lots)
        serials << QString::number(lot);
    return StockLotsStart + serials.join(QLatin1Char(',')) + StockLotsEnd;
}

namespace {

// The rows of `lots` found by reading every row of the list.
std::optional<QHash<QString, int>> scanLotRows(const KovraCellModel &grid, int lotCol, const QList<qint32> &lots)
{
    QHash<QString, int> rowOf;
    for (qint32 lot : lots)
        rowOf.insert(QString::number(lot), 0);
    for (int r = 1; r <= grid.GetRows(); ++r) {
        const auto it = rowOf.find(grid.GetTextByCell(r, lotCol));
        if (it == rowOf.end())
            continue;
        if (it.value() != 0)
            return std::nullopt;
        it.value() = r;
    }
    return rowOf;
}

} // namespace

void LotRows::drop()
{
    m_known = false;
    m_rows = 0;
    m_lotCol = -1;
    m_rowOf.clear();
}

void LotRows::rowsRead(const KovraCellModel &grid, int lotCol, int first, int last)
{
    if (lotCol < 0) {
        drop();
        return;
    }
    if (first == 1) {
        drop();
        m_known = true;
        m_lotCol = lotCol;
    }
    if (!m_known || lotCol != m_lotCol || first != m_rows + 1 || last > grid.GetRows()) {
        drop();
        return;
    }
    add(grid, first, last);
}

void LotRows::add(const KovraCellModel &grid, int first, int last)
{
    m_rowOf.reserve(last);
    for (int r = first; r <= last; ++r) {
        bool ok = false;
        const qint32 lot = grid.GetTextByCell(r, m_lotCol).toInt(&ok);
        if (!ok)
            continue;
        int &row = m_rowOf[lot];
        row = row == 0 ? r : -1;
    }
    m_rows = last;
}

std::optional<QHash<QString, int>> LotRows::rowsOf(const KovraCellModel &grid, int lotCol, const QList<qint32> &lots)
{
    if (!m_known || lotCol != m_lotCol || m_rows != grid.GetRows()) {
        drop();
        m_known = true;
        m_lotCol = lotCol;
        add(grid, 1, grid.GetRows());
    }
    QHash<QString, int> rowOf;
    for (qint32 lot : lots) {
        const QString serial = QString::number(lot);
        const int r = m_rowOf.value(lot, 0);
        if (r < 0)
            return std::nullopt;
        // A row moved or rewritten behind the list's back: its place is not to be trusted.
        if (r > 0 && grid.GetTextByCell(r, lotCol) != serial) {
            drop();
            return scanLotRows(grid, lotCol, lots);
        }
        rowOf.insert(serial, r);
    }
    return rowOf;
}

std::optional<NotZeroState> notZeroStateForMode(int mode)
{
    switch (mode) {
    case ModePurchase:
        return NotZeroState {true, false};
    case ModeSales:
        return NotZeroState {true, true};
    case ModePurchaseReturn:
    case ModeSalesReturn:
        return NotZeroState {false, std::nullopt};
    default:
        return std::nullopt;
    }
}

std::optional<bool> onlyCurUnitVisibleForMode(int mode)
{
    switch (mode) {
    case ModePurchase:
    case ModeSales:
        return true;
    case ModePurchaseReturn:
        return false;
    default:
        return std::nullopt;
    }
}

QString onlyCurUnitCaption(const QString &shortName)
{
    return OnlyCurUnitCaptionStart + shortName + OnlyCurUnitCaptionEnd;
}

std::optional<QString> partnerShortName(ClsDBFunction &db, qint32 partner)
{
    QString name;
    // The helper answers rows - 1: 0 is exactly one partner.
    if (db.GetDBByOpenstr(PartnerShortNameByNumber + QString::number(partner), name) != 0)
        return std::nullopt;
    return name;
}

int rowForEnter(const KovraCellModel &list, const QString &text, int selected)
{
    const QString code = text.trimmed();
    const int numberCol = list.GetColNumByCap(ItemNumberTitle);
    const int barcodeCol = list.GetColNumByCap(BarcodeTitle);
    std::vector<int> matches;
    if (!code.isEmpty()) {
        for (int row = 1; row <= list.GetRows(); ++row) {
            if ((numberCol >= 0 && list.GetTextByCell(row, numberCol) == code)
                || (barcodeCol >= 0 && list.GetTextByCell(row, barcodeCol).compare(code, Qt::CaseInsensitive) == 0))
                matches.push_back(row);
        }
    }
    if (matches.empty())
        return selected >= 1 && selected <= list.GetRows() ? selected : 0;
    if (std::find(matches.begin(), matches.end(), selected) != matches.end())
        return selected;
    return matches.front();
}

QString codeColumnOf(ClsDBFunction &db, const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QString item;
    if (db.GetDBByOpenstr(ItemByBarcode, item, QString(), {trimmed}) >= 0)
        return BarcodeTitle;
    bool number = false;
    const qint64 n = trimmed.toLongLong(&number);
    if (number && db.GetDBByOpenstr(ItemByNumber, item, QString(), {n}) >= 0)
        return ItemNumberTitle;
    return QString();
}

QString notFoundText(const QString &code)
{
    return QStringLiteral("没有找到编号或条形码为") + code.trimmed() + QStringLiteral("的商品!");
}

QString onlyCurUnitEmptyText(const QString &shortName)
{
    return QStringLiteral("没有与") + shortName + QStringLiteral("发生过经营的品种,取消左边的勾选可列出全部商品");
}

} // namespace kovra
