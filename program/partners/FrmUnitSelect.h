#pragma once

// The partner list "往来单位选择": a filter grid over the partners of the kinds ticked, from which
// the partner box takes its pick. One per partner box, kept (hidden) between openings; SelectedUnits
// keeps the last pick for as long as the dialog lives.

#include <QDialog>

#include <array>

class QCheckBox;

namespace kovra {

class UTextbox;

class FilterMC;

class FrmUnitSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 9165;
    static constexpr int HeightTwips = 8655;

    // The filter grid loads here (the window's load).
    explicit FrmUnitSelect(QWidget *parent = nullptr);
    // Stores the grid's column widths (the window's unload).
    ~FrmUnitSelect() override;

    // The partner number of the last pick; 0 only when the partner box says so.
    qint32 SelectedUnits = 0;

    // ChkStyle[0] "供货商", ChkStyle[1] "客户".
    std::array<QCheckBox *, 2> ChkStyle {};
    FilterMC *FilterMC1 = nullptr;

    // The quick-filter box over 往来单位名称.
    UTextbox *nameFilter() const;
    // Centred on the screen, modal; returns when a pick, Esc or the close button hid it.
    void showModally();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onTitles(QString &Openstr, int &HideCols);
    void onRefresh(QString &Openstr);
    void onGridEvent(const QString &EventName, short Button, int Row);
    void onFilterBoxEvent(QString &EventName, int Index, short &KeyAscii, short KeyCode);
    void pick(int row);
};

} // namespace kovra
