#pragma once

// The stock view "库存情况", a child window of the main window: the stock per lot and item in a
// filter grid, with the total quantity and, for an operator who may see costs, the total cost.

#include "ReportFrame.h"
#include "StockViewLogic.h"

class QCheckBox;

namespace kovra {

class FrmStockView : public ReportFrame {
    Q_OBJECT
public:
    explicit FrmStockView(const ShopContext &shop, QWidget *parent = nullptr);
    FrmStockView(ShopContext &&shop, QWidget *parent = nullptr) = delete; // the context must outlive it

    StockViewLogic &logic() { return m_logic; }

    QCheckBox *ChkNotZero = nullptr;
    QLabel *LabSum1 = nullptr;
    QLabel *LabSum2 = nullptr;

protected:
    void layOutBelowGrid(int W, int H) override;

private:
    void countAndSum();

    StockViewLogic m_logic;
};

QWidget *makeStockView(const ShopContext &shop);

} // namespace kovra
