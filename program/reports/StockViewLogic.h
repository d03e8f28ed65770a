#pragma once

// The rules of the stock view "库存情况", without a widget: the view and the column-width key the
// operator's right to see costs selects, the refresh text and the two sum captions.

#include "shell/ShopContext.h"

#include "Currency.h"

#include <QString>

namespace kovra {

inline const QString StockCaption = QStringLiteral("库存情况");
inline const QString StockCostWidthKey = QStringLiteral("库存情况-有成本");
inline const QString StockNotZeroCaption = QStringLiteral("仅显示有库存的品种");
inline const QString QuantitySumHead = QStringLiteral("数量合计=");
inline const QString CostSumHead = QStringLiteral("成本金额合计=");
inline const QString StockQuantityColumn = QStringLiteral("库存数量");
inline const QString StockCostColumn = QStringLiteral("成本金额");
inline const QString ReportNameColumn = QStringLiteral("商品名称");
// The item's names and their initials in one mnemonic field, searched by the name box.
inline const QString ReportItemMnemonicColumn = QStringLiteral("商品助记码");

inline constexpr int PowerSeeStockCost = 50;

class StockViewLogic {
public:
    explicit StockViewLogic(const ShopContext &shop);
    StockViewLogic(ShopContext &&shop) = delete; // the context must outlive it

    const ShopContext &shop() const { return m_shop; }
    bool seesCost() const { return m_shop.user.hasPower(PowerSeeStockCost); }
    QString widthKey() const;
    QString titleSql() const;
    QString refreshSql(const QString &filterAddition, bool onlyInStock) const;

    static QString quantitySumText(const Currency &sum);
    static QString costSumText(const Currency &sum);

private:
    const ShopContext &m_shop;
};

} // namespace kovra
