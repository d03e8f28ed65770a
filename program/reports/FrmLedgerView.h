#pragma once

// The ledger view "经营流水", a child window of the main window: the posted ledger rows of a date
// range for the ticked document kinds, each row's document type coloured by kind, and "图表", the
// chart of the listed rows, which follows every refresh while it is open.

#include "LedgerViewLogic.h"
#include "ReportFrame.h"

#include <QPointer>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kovra {

class FrmLedgerChart;
class MyDatePickerS;

class FrmLedgerView : public ReportFrame {
    Q_OBJECT
public:
    explicit FrmLedgerView(const ShopContext &shop, QWidget *parent = nullptr);
    FrmLedgerView(ShopContext &&shop, QWidget *parent = nullptr) = delete; // the context must outlive it

    LedgerViewLogic &logic() { return m_logic; }

    // The boxes ticked now, kinds 1 to 4 at indexes 0 to 3.
    std::array<bool, 4> ticked() const;
    LedgerPeriod period() const;

    // The chart window while it is open, or null.
    FrmLedgerChart *chart() const;

    QGroupBox *FraKind = nullptr;
    // Chkkind(1) to Chkkind(4) at indexes 0 to 3.
    std::array<QCheckBox *, 4> Chkkind {};
    QGroupBox *FraDate = nullptr;
    MyDatePickerS *MyDatePickerS1 = nullptr;
    QPushButton *CmdChart = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void colourKinds();
    // Colours the kinds of rows firstRow .. lastRow without a redraw; the kind column, or -1.
    int colourKindRows(int firstRow, int lastRow);
    void afterRefresh();
    void openChart();

    LedgerViewLogic m_logic;
    QPointer<FrmLedgerChart> m_chart;
};

QWidget *makeLedgerView(const ShopContext &shop);

} // namespace kovra
