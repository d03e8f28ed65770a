#include "StockSelectLogic.h"

#include <QStringList>

#include "StockSelectSql.h"

#include "ClsDBFunction.h"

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

} // namespace kovra
