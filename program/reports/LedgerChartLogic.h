#pragma once

// The chart of the ledger view, without a widget: the rows the ledger grid lists summed per day
// (per month over a longer span) and per document kind, as amounts |数量| × 单价 for an operator
// who may see prices and as quantities |数量| for one who may not, with each kind's total.

#include "shell/ShopContext.h"

#include "Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

class KovraCellModel;

inline const QString LedgerChartButtonCaption = QStringLiteral("图表");
inline const QString LedgerChartCaption = QStringLiteral("经营流水图表");
inline const QString ChartTotalHead = QStringLiteral(" 合计=");
inline const QString ChartPeriodJoin = QStringLiteral(" 至 ");
inline const QString ChartDailyAmounts = QStringLiteral("每日金额(|数量|×单价)");
inline const QString ChartMonthlyAmounts = QStringLiteral("每月金额(|数量|×单价)");
inline const QString ChartDailyQuantities = QStringLiteral("每日数量(无权查看价格,只显示|数量|)");
inline const QString ChartMonthlyQuantities = QStringLiteral("每月数量(无权查看价格,只显示|数量|)");
inline const QString ChartNoRows = QStringLiteral("没有列出的流水");
inline const QString ChartAmountAxis = QStringLiteral("金额");
inline const QString ChartQuantityAxis = QStringLiteral("数量");
inline const QString LedgerDateColumn = QStringLiteral("日期");
inline const QString LedgerQuantityColumn = QStringLiteral("数量");
inline const QString LedgerPriceColumn = QStringLiteral("单价");

// A longer span from the first to the last listed day is shown per month: 63 daily bars are
// about as many as a chart keeps readable.
inline constexpr int ChartMostDays = 62;

enum class ChartBucket { Day, Month };

struct ChartKind {
    int kind; // 1 to 4
    QString label; // the kind's caption and its total
    qint32 colour; // &H00BBGGRR, as its check box
    std::vector<Currency> values; // one per category
    Currency total;
};

struct LedgerChartData {
    bool amounts = true;
    ChartBucket bucket = ChartBucket::Day;
    // Every day or month from the first to the last listed row's, also those without a row.
    QStringList categories;
    // The kinds that have listed rows, in the order 1 to 4.
    std::vector<ChartKind> kinds;
    QString caption;
};

class LedgerChartLogic {
public:
    explicit LedgerChartLogic(const ShopContext &shop);
    LedgerChartLogic(ShopContext &&shop) = delete; // the context must outlive it

    bool showsAmounts() const;
    // The chart of the rows `grid` lists, in whatever order it holds them.
    LedgerChartData chart(const KovraCellModel &grid) const;
    static LedgerChartData chart(const KovraCellModel &grid, bool amounts);

private:
    const ShopContext &m_shop;
};

} // namespace kovra
