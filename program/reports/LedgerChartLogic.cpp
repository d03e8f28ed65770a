#include "LedgerChartLogic.h"

#include "LedgerViewLogic.h"

#include "KovraCellModel.h"
#include "TextRules.h"

#include <array>
#include <optional>

namespace kovra {

namespace {

struct ListedRow {
    int kind; // index 0 to 3
    QDate date;
    Currency value;
};

int kindIndex(const QString &typeWord)
{
    for (int i = 0; i < 4; ++i) {
        if (ledgerKinds()[i].typeWord == typeWord)
            return i;
    }
    return -1;
}

int monthNumber(const QDate &date)
{
    return date.year() * 12 + date.month() - 1;
}

QString categoryText(ChartBucket bucket, const QDate &date)
{
    if (bucket == ChartBucket::Month)
        return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
    return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
}

Currency numberIn(const KovraCellModel &grid, int row, int col)
{
    if (col < 0)
        return {};
    return Currency::parse(grid.GetTextByCell(row, col)).value_or(Currency());
}

} // namespace

LedgerChartLogic::LedgerChartLogic(const ShopContext &shop)
    : m_shop(shop)
{
}

bool LedgerChartLogic::showsAmounts() const
{
    return m_shop.user.hasPower(PowerSeeLedgerPrices);
}

LedgerChartData LedgerChartLogic::chart(const KovraCellModel &grid) const
{
    return chart(grid, showsAmounts());
}

LedgerChartData LedgerChartLogic::chart(const KovraCellModel &grid, bool amounts)
{
    const int typeCol = grid.GetColNumByCap(LedgerTypeColumn);
    const int dateCol = grid.GetColNumByCap(LedgerDateColumn);
    const int quantityCol = grid.GetColNumByCap(LedgerQuantityColumn);
    const int priceCol = grid.GetColNumByCap(LedgerPriceColumn);
    // A view without prices can only be counted.
    amounts = amounts && priceCol >= 0;

    LedgerChartData data;
    data.amounts = amounts;
    std::vector<ListedRow> listed;
    std::optional<QDate> first;
    std::optional<QDate> last;
    if (typeCol >= 0 && dateCol >= 0) {
        for (int row = 1; row <= grid.GetRows(); ++row) {
            const int kind = kindIndex(grid.GetTextByCell(row, typeCol));
            const std::optional<QDateTime> when = parseDateText(grid.GetTextByCell(row, dateCol));
            if (kind < 0 || !when)
                continue;
            const QDate date = when->date();
            Currency value = numberIn(grid, row, quantityCol).abs();
            if (amounts)
                value = value * numberIn(grid, row, priceCol);
            listed.push_back({kind, date, value});
            if (!first || date < *first)
                first = date;
            if (!last || date > *last)
                last = date;
        }
    }
    if (listed.empty()) {
        data.caption = ChartNoRows;
        return data;
    }

    data.bucket = first->daysTo(*last) > ChartMostDays ? ChartBucket::Month : ChartBucket::Day;
    const bool byMonth = data.bucket == ChartBucket::Month;
    auto bucketOf = [&](const QDate &date) {
        return byMonth ? monthNumber(date) - monthNumber(*first) : int(first->daysTo(date));
    };
    const int count = bucketOf(*last) + 1;
    for (int i = 0; i < count; ++i)
        data.categories << categoryText(data.bucket, byMonth ? first->addMonths(i) : first->addDays(i));

    std::array<std::optional<ChartKind>, 4> kinds;
    for (const ListedRow &row : listed) {
        std::optional<ChartKind> &kind = kinds[row.kind];
        if (!kind) {
            const LedgerKind &k = ledgerKinds()[row.kind];
            kind = ChartKind {row.kind + 1, k.caption, k.colour, std::vector<Currency>(count), {}};
        }
        kind->values[bucketOf(row.date)] += row.value;
        kind->total += row.value;
    }
    for (std::optional<ChartKind> &kind : kinds) {
        if (!kind)
            continue;
        kind->label += ChartTotalHead + kind->total.toString();
        data.kinds.push_back(std::move(*kind));
    }

    const QString &what = amounts ? (byMonth ? ChartMonthlyAmounts : ChartDailyAmounts)
                                  : (byMonth ? ChartMonthlyQuantities : ChartDailyQuantities);
    data.caption = formatDate(*first) + ChartPeriodJoin + formatDate(*last) + u' ' + what;
    return data;
}

} // namespace kovra
