#pragma once

// The ledger view "经营流水", a child window of the main window: the posted ledger rows of a date
// range for the ticked document kinds, each row's document type coloured by kind.

#include "LedgerViewLogic.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace kovra {

class FilterMC;
class MyDatePickerS;

class FrmLedgerView : public QWidget {
    Q_OBJECT
public:
    explicit FrmLedgerView(const ShopContext &shop, QWidget *parent = nullptr);
    ~FrmLedgerView() override;

    LedgerViewLogic &logic() { return m_logic; }

    // The boxes ticked now, kinds 1 to 4 at indexes 0 to 3.
    std::array<bool, 4> ticked() const;
    LedgerPeriod period() const;

    QLabel *LabTit = nullptr;
    QGroupBox *FraKind = nullptr;
    // Chkkind(1) to Chkkind(4) at indexes 0 to 3.
    std::array<QCheckBox *, 4> Chkkind {};
    QGroupBox *FraDate = nullptr;
    MyDatePickerS *MyDatePickerS1 = nullptr;
    FilterMC *FilterMC1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void colourKinds();
    void saveWidths();

    LedgerViewLogic m_logic;
    bool m_widthsSaved = false;
    bool m_focused = false;
};

QWidget *makeLedgerView(const ShopContext &shop);

} // namespace kovra
