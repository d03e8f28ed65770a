#include "LedgerViewLogic.h"

#include "ReportSql.h"

#include <QDate>

namespace kovra {

const std::array<LedgerKind, 4> &ledgerKinds()
{
    static const std::array<LedgerKind, 4> kinds = {{
        {QStringLiteral("购进入库"), 52, QStringLiteral("购进"), 0x00CFF1D1},
        {QStringLiteral("购进退出"), 53, QStringLiteral("退出"), 0x0038F5F5},
        {QStringLiteral("销售出库"), 54, QStringLiteral("销售"), 0x00E7BAA9},
        {QStringLiteral("销售退回"), 55, QStringLiteral("退回"), 0x00DF5CF1},
    }};
    return kinds;
}

LedgerViewLogic::LedgerViewLogic(const ShopContext &shop)
    : m_shop(shop)
{
}

QString LedgerViewLogic::viewName() const
{
    // Costs are shown only beside prices: without the right to see prices the plain view.
    if (!m_shop.user.hasPower(PowerSeeLedgerPrices))
        return sql::LedgerPlainView;
    return m_shop.user.hasPower(PowerSeeLedgerCosts) ? sql::LedgerPriceCostView : sql::LedgerPriceView;
}

QString LedgerViewLogic::titleSql() const
{
    return sql::LedgerTitleHead + viewName() + sql::LedgerTitleTail;
}

QString LedgerViewLogic::refreshSql(
    const LedgerPeriod &period, const std::array<bool, 4> &ticked, const QString &filterAddition) const
{
    QString text = sql::LedgerTitleHead + viewName() + sql::LedgerRefreshTail;
    if (period.start)
        text += sql::LedgerFromDate + *period.start + sql::LedgerFromTime;
    if (period.end)
        text += sql::LedgerToDate + *period.end + sql::LedgerToTime;
    text += sql::LedgerKindsHead;
    for (int i = 0; i < 4; ++i) {
        // A kind the operator may not see stays out even if its box were ticked.
        if (ticked[i] && kindAllowed(i))
            text += sql::LedgerKindConditions[i];
    }
    text += sql::LedgerKindsTail;
    text += filterAddition;
    return text + sql::LedgerOrder;
}

std::optional<qint32> LedgerViewLogic::colourOf(const QString &typeWord)
{
    for (const LedgerKind &kind : ledgerKinds()) {
        if (kind.typeWord == typeWord)
            return kind.colour;
    }
    return std::nullopt;
}

QString LedgerViewLogic::firstOfMonth(const QDate &today)
{
    return QStringLiteral("%1-%2-1").arg(today.year()).arg(today.month());
}

} // namespace kovra
