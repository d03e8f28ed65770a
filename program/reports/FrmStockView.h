#pragma once

// The stock view "库存情况", a child window of the main window: the stock per lot and item in a
// filter grid, with the total quantity and, for an operator who may see costs, the total cost.

#include "StockViewLogic.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace kovra {

class FilterMC;

class FrmStockView : public QWidget {
    Q_OBJECT
public:
    explicit FrmStockView(const ShopContext &shop, QWidget *parent = nullptr);
    ~FrmStockView() override;

    StockViewLogic &logic() { return m_logic; }

    QLabel *LabTit = nullptr;
    QCheckBox *ChkNotZero = nullptr;
    FilterMC *FilterMC1 = nullptr;
    QLabel *LabSum1 = nullptr;
    QLabel *LabSum2 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void countAndSum();
    void saveWidths();

    StockViewLogic m_logic;
    bool m_widthsSaved = false;
    bool m_focused = false;
};

QWidget *makeStockView(const ShopContext &shop);

} // namespace kovra
