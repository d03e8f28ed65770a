#include "FrmUnitSelect.h"

#include "PartnerSql.h"
#include "UnitSelectLogic.h"

#include "ClsKovraCellExt.h"
#include "FilterMC.h"
#include "InputCodes.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace kovra {

namespace {

using input::EvDblClick;
using input::EvKeyDown;
using input::EvKeyPress;

// Places in twips.
constexpr int ChkTop = 60;
constexpr int ChkSupplierLeft = 120;
constexpr int ChkClientLeft = 1320;
constexpr int ChkWidth = 1095;
constexpr int ChkHeight = 255;
constexpr int GridTop = 360;

} // namespace

FrmUnitSelect::FrmUnitSelect(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmUnitSelect"));
    setWindowTitle(UnitSelectCaption);
    setModal(true);
    setFixedSize(twipsToPixels(WidthTwips), twipsToPixels(HeightTwips));

    const std::array<QString, 2> captions {UnitSelectSupplierCaption, UnitSelectClientCaption};
    const std::array<int, 2> lefts {ChkSupplierLeft, ChkClientLeft};
    for (int i = 0; i < 2; ++i) {
        auto *chk = new QCheckBox(captions[std::size_t(i)], this);
        chk->setObjectName(QStringLiteral("ChkStyle"));
        chk->setProperty("Index", i);
        chk->setFont(controlFont());
        chk->setGeometry(twipsToPixels(lefts[std::size_t(i)]), twipsToPixels(ChkTop), twipsToPixels(ChkWidth),
            twipsToPixels(ChkHeight));
        connect(chk, &QCheckBox::clicked, this, [this] { FilterMC1->RefreshMC(); });
        ChkStyle[std::size_t(i)] = chk;
    }

    FilterMC1 = new FilterMC(this);
    FilterMC1->setObjectName(QStringLiteral("FilterMC1"));
    const int gridTop = twipsToPixels(GridTop);
    FilterMC1->setGeometry(0, gridTop, width(), height() - gridTop);

    connect(FilterMC1, qOverload<>(&FilterMC::Load), this, [this] {
        KovraCell *mc = FilterMC1->MC();
        mc->SetShadowMode(true);
        mc->SetIndicateBeginningAndEnding(true);
        mc->SetSelectMode(1);
    });
    connect(FilterMC1, &FilterMC::GetMCTitleAndTpye, this, &FrmUnitSelect::onTitles, Qt::DirectConnection);
    connect(FilterMC1, &FilterMC::SetFastFilter, this,
        [this] { ClsKovraCellExt().LoadMCColsWidth(*FilterMC1->MC(), UnitSelectCaption); });
    connect(
        FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), this, &FrmUnitSelect::onRefresh, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::BeforeSetMCColour, this,
        [this](bool &) {
            if (FilterMC1->MC()->GetRows() >= 1)
                FilterMC1->MC()->SetSelectedSingleRow(1);
        },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::MCEventTriggered, this,
        [this](QString EventName, short Button, float, float, int Row, int, short, QString, int, QString, bool,
            QVector<bool> &) { onGridEvent(EventName, Button, Row); },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::FastFilterEvents, this,
        [this](QString &EventName, int &Index, short &, float &, float &, short &KeyAscii, short &, short &KeyCode) {
            onFilterBoxEvent(EventName, Index, KeyAscii, KeyCode);
        },
        Qt::DirectConnection);

    // The partner box refreshes the list itself just before it shows it.
    FilterMC1->Load(false);
}

FrmUnitSelect::~FrmUnitSelect()
{
    ClsKovraCellExt().SaveMCColsWidth(*FilterMC1->MC(), UnitSelectCaption);
}

UTextbox *FrmUnitSelect::nameFilter() const
{
    return FilterMC1->FastFilter(FilterMC1->MC()->GetColNumByCap(PartnerNameTitle));
}

void FrmUnitSelect::showModally()
{
    exec();
}

void FrmUnitSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window's frame is known once it is shown: it is the frame that stands in the middle.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool FrmUnitSelect::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (UTextbox *box = nameFilter())
            box->TB->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QDialog::event(event);
}

void FrmUnitSelect::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the quick-filter boxes: it clears a box first and hides the list second.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmUnitSelect::onTitles(QString &Openstr, int &)
{
    Openstr = PartnerListTitles;
}

void FrmUnitSelect::onRefresh(QString &Openstr)
{
    Openstr = partnerListRefreshSelect(ChkStyle[0]->isChecked(), ChkStyle[1]->isChecked(),
        ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols()));
}

void FrmUnitSelect::onGridEvent(const QString &EventName, short Button, int Row)
{
    if (EventName == EvDblClick && Button == input::ButtonLeft && Row >= 1 && Row <= FilterMC1->MC()->GetRows())
        pick(Row);
}

void FrmUnitSelect::onFilterBoxEvent(QString &EventName, int Index, short &KeyAscii, short KeyCode)
{
    KovraCell *mc = FilterMC1->MC();
    if (EventName == EvKeyDown) {
        const int selected = mc->GetSelectedSingleRow();
        const int next = rowAfterArrowKey(selected, mc->GetRows(), KeyCode);
        if (next != selected) {
            mc->SetSelectedSingleRow(next);
            mc->ReDrawGrid();
        }
    } else if (EventName == EvKeyPress && KeyAscii == input::KeyEscape) {
        KeyAscii = 0;
        UTextbox *box = FilterMC1->FastFilter(Index);
        if (box && !box->Text().isEmpty())
            box->setText(QString());
        else
            hide();
    } else if (EventName == EvKeyPress && KeyAscii == input::KeyReturn) {
        const int selected = mc->GetSelectedSingleRow();
        if (selected >= 1)
            pick(selected);
    }
}

void FrmUnitSelect::pick(int row)
{
    SelectedUnits = FilterMC1->MC()->GetTextByCell2(row, PartnerNumberTitle).toInt();
    hide();
}

} // namespace kovra
