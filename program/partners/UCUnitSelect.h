#pragma once

// The partner box of a document: a one-line text box showing the chosen partner's name, which
// opens its partner list (FrmUnitSelect) on a double click, Enter or the middle button. The host
// hears Selecting before the list opens (and may keep it closed) and Selected after the choice
// changed.

#include "UnitSelectLogic.h"

#include <QWidget>

#include <memory>

namespace kovra {

class ClsDBFunction;
class UTextbox;

class FrmUnitSelect;

class UCUnitSelect : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 SelectedUnitSn READ SelectedUnitSn WRITE setSelectedUnitSn)
    Q_PROPERTY(QString SelectedUnitName READ SelectedUnitName)
    Q_PROPERTY(bool ShowSupplier READ ShowSupplier WRITE setShowSupplier)
    Q_PROPERTY(bool ShowClient READ ShowClient WRITE setShowClient)
    Q_PROPERTY(bool CanSetUnitStyle READ CanSetUnitStyle WRITE setCanSetUnitStyle)
public:
    // The partners are read through `db`.
    explicit UCUnitSelect(ClsDBFunction &db, QWidget *parent = nullptr);
    ~UCUnitSelect() override;

    qint32 SelectedUnitSn() const { return m_choice.sn(); }
    // 0 empties the box, the name and the list's remembered pick; another number is taken (and its
    // name shown) only when it names exactly one partner. Raises no event.
    void setSelectedUnitSn(qint32 partner);
    QString SelectedUnitName() const { return m_choice.name(); }

    bool ShowSupplier() const { return m_showSupplier; }
    void setShowSupplier(bool value) { m_showSupplier = value; }
    bool ShowClient() const { return m_showClient; }
    void setShowClient(bool value) { m_showClient = value; }
    bool CanSetUnitStyle() const { return m_canSetUnitStyle; }
    void setCanSetUnitStyle(bool value) { m_canSetUnitStyle = value; }

    // The text box's enabled state.
    bool Enabled() const;
    void setEnabled(bool value);

    UTextbox *const UTextbox1;
    // The partner list, made the first time it opens.
    FrmUnitSelect *unitList() const { return m_list.get(); }

signals:
    // Before the list opens; setting Cancel keeps it closed. Connect directly.
    void Selecting(bool &Cancel);
    // After the list closed with another partner than before it opened.
    void Selected();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBoxEvent(QString &EventName, short &KeyCode, short &KeyAscii, short &Button);
    void openList();
    // The box's window and child window stay the active ones after the list closes.
    void keepActivation();

    UnitChoice m_choice;
    bool m_showSupplier = true;
    bool m_showClient = true;
    bool m_canSetUnitStyle = true;
    std::unique_ptr<FrmUnitSelect> m_list;
};

} // namespace kovra
