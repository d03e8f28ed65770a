#include "UCUnitSelect.h"

#include "FrmUnitSelect.h"

#include "FilterMC.h"
#include "InputCodes.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QTimer>

namespace kovra {

namespace {

using input::EvDblClick;
using input::EvKeyDown;
using input::EvKeyPress;
using input::EvMouseDown;
// What a screen reader calls the box; no label of its own stands beside it.
const QString PartnerBoxName = QStringLiteral("往来单位");

} // namespace

UCUnitSelect::UCUnitSelect(ClsDBFunction &db, QWidget *parent)
    : QWidget(parent)
    , UTextbox1(new UTextbox(this))
    , m_choice(db)
{
    setObjectName(QStringLiteral("UCUnitSelect"));
    UTextbox1->setObjectName(QStringLiteral("UTextbox1"));
    UTextbox1->setAccessibleName(PartnerBoxName);
    setFocusProxy(UTextbox1->TB);
    UTextbox1->TB->installEventFilter(this);
    connect(
        UTextbox1, &UTextbox::Events, this,
        [this](QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &, float &, float &) {
            onBoxEvent(EventName, KeyCode, KeyAscii, Button);
        },
        Qt::DirectConnection);
    resize(UTextbox1->sizeHint());
}

UCUnitSelect::~UCUnitSelect() = default;

void UCUnitSelect::setSelectedUnitSn(qint32 partner)
{
    if (!m_choice.write(partner))
        return;
    UTextbox1->setText(m_choice.name());
    if (partner == 0 && m_list)
        m_list->SelectedUnits = 0;
}

bool UCUnitSelect::Enabled() const
{
    return UTextbox1->Enabled();
}

void UCUnitSelect::setEnabled(bool value)
{
    UTextbox1->setEnabled(value);
}

void UCUnitSelect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UTextbox1->setGeometry(rect());
}

bool UCUnitSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Whatever was typed, the box shows its partner again once the focus moves on within the
    // window; a window change (the list opening) is not leaving the box.
    if (watched == UTextbox1->TB && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            setSelectedUnitSn(SelectedUnitSn());
    }
    return QWidget::eventFilter(watched, event);
}

void UCUnitSelect::onBoxEvent(QString &EventName, short &KeyCode, short &KeyAscii, short &Button)
{
    if (EventName == EvDblClick || (EventName == EvKeyDown && KeyCode == input::KeyReturn)
        || (EventName == EvMouseDown && Button == input::ButtonMiddle)) {
        openList();
    } else if (EventName == EvKeyPress && KeyAscii == input::KeyEscape) {
        UTextbox1->setText(QString());
        KeyAscii = 0;
    }
}

void UCUnitSelect::openList()
{
    bool cancel = false;
    emit Selecting(cancel);
    if (cancel)
        return;
    if (!m_list)
        m_list = std::make_unique<FrmUnitSelect>(this);
    const qint32 old = SelectedUnitSn();
    m_choice.takeUnchecked(m_list->SelectedUnits);
    if (UTextbox *filter = m_list->nameFilter())
        filter->setText(UTextbox1->Text());
    m_list->ChkStyle[0]->setChecked(m_showSupplier);
    m_list->ChkStyle[1]->setChecked(m_showClient);
    for (QCheckBox *chk : m_list->ChkStyle)
        chk->setEnabled(m_canSetUnitStyle);
    m_list->FilterMC1->RefreshMC();
    // The refresh above already holds the filter text; the delayed one its change started would
    // only move the selection back to row 1 under the operator's keys.
    m_list->FilterMC1->TimDelay()->stop();
    m_list->showModally();
    keepActivation();
    setSelectedUnitSn(m_list->SelectedUnits);
    if (SelectedUnitSn() != old)
        emit Selected();
}

void UCUnitSelect::keepActivation()
{
    // A window manager hands the activation back to the list's owner; without one the main window
    // stays inactive, and the click that then activates it activates the child window that the
    // workspace knew as active before this one.
    window()->activateWindow();
    UTextbox1->TB->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace kovra
