#include "CLSPublicEvents.h"

#include "ClsFilterMC.h"
#include "InputCodes.h"
#include "KovraCell.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QLineEdit>
#include <QTimer>

namespace kovra {

namespace {

const QString EvDropDownListClick = QStringLiteral("DropDownListClick");
const QString EvHSScroll = QStringLiteral("HSScroll");
using input::EvMouseDown;
const QString EvResizeColsWidth = QStringLiteral("ResizeColsWidth");
const QString EvSortedByCol = QStringLiteral("SortedByCol");

void setBoxText(FilterHost &Frm, int index, const QString &text)
{
    if (UTextbox *box = Frm.FastFilter(index))
        box->setText(text);
}

} // namespace

void CLSPublicEvents::PClearFastFilter(FilterHost &Frm, KovraCell &MC)
{
    const int last = MC.GetCols() - MC.GetHideCols();
    for (int i = 0; i <= last && i < Frm.fastFilterCount(); ++i)
        setBoxText(Frm, i, QString());
}

void CLSPublicEvents::PDelayAndRefreshMC(FilterHost &Frm)
{
    if (QTimer *timer = Frm.TimDelay()) {
        timer->stop();
        timer->start();
    }
}

void CLSPublicEvents::PMC_EventTriggered(FilterHost &Frm, KovraCell &MC, const QString &EventName, short Button, float,
    float, int Row, int Col, short, const QString &, int, const QString &ClickText, bool,
    const QVector<bool> &ColsWidthResize)
{
    if (EventName == EvDropDownListClick) {
        setBoxText(Frm, Col, ClickText);
    } else if (EventName == EvHSScroll) {
        ClsFilterMC().MoveFastFilter(Frm, -1);
    } else if (EventName == EvMouseDown) {
        if (Row == 0)
            return;
        if (Button == input::ButtonRight) {
            setBoxText(Frm, Col, MC.GetTextByCell(Row, Col));
        } else if (Button == input::ButtonMiddle) {
            platform().setClipboardText(QString());
            platform().setClipboardText(MC.GetTextByCell(Row, Col));
        }
    } else if (EventName == EvResizeColsWidth) {
        const int last = MC.GetCols() - MC.GetHideCols();
        int first = -1;
        for (int i = 0; i <= last && i < ColsWidthResize.size(); ++i) {
            if (!ColsWidthResize[i])
                continue;
            if (UTextbox *box = Frm.FastFilter(i))
                box->resize(MC.GetColWidth(i) + 1, box->height());
            if (first < 0)
                first = i;
        }
        ClsFilterMC().MoveFastFilter(Frm, first);
    } else if (EventName == EvSortedByCol) {
        bool done = false;
        if (Frm.hasSetMCColour()) {
            try {
                Frm.SetMCColour();
                done = true;
            } catch (const std::exception &) {
                // The standard banding stands in for a host colouring that failed.
            }
        }
        if (!done)
            MC.SetGridColorStyle1(0, MC.GetCols());
        MC.ReDrawGrid();
    }
}

void CLSPublicEvents::PFastFilter_Change(FilterHost &Frm, int Index)
{
    UTextbox *box = Frm.FastFilter(Index);
    if (!box)
        return;
    const QString text = box->Text();
    const QString cleaned = ClsFilterMC::FilCmdStr(text);
    if (cleaned != text)
        box->setText(cleaned); // raises "Change" again, which then restarts the timer
    else
        PDelayAndRefreshMC(Frm);
}

void CLSPublicEvents::PFastFilter_GotFocus(FilterHost &Frm, int Index)
{
    if (UTextbox *box = Frm.FastFilter(Index))
        box->TB->selectAll();
}

void CLSPublicEvents::PFastFilter_KeyPress(FilterHost &Frm, KovraCell &MC, int Index, short &KeyAscii)
{
    if (KeyAscii == KeyAsciiCtrlEnter) {
        PClearFastFilter(Frm, MC);
        KeyAscii = 0;
    } else if (KeyAscii == KeyAsciiEscape) {
        setBoxText(Frm, Index, QString());
        KeyAscii = 0;
    }
}

void CLSPublicEvents::PFastFilter_MouseDown(FilterHost &Frm, KovraCell &, int Index, short Button, short, float, float)
{
    if (Button == input::ButtonMiddle)
        setBoxText(Frm, Index, QString());
}

void CLSPublicEvents::PFastFilter_MouseUp(
    FilterHost &Frm, KovraCell &MC, int Index, short Button, short, float, float y)
{
    if (Button != input::ButtonLeft)
        return;
    UTextbox *box = Frm.FastFilter(Index);
    if (!box)
        return;
    if (y < 0) {
        box->setText(QString());
    } else if (y > float(pixelsToTwips(box->height())) && MC.GetRows() >= 1) {
        MC.ShowDropDownList(Index);
    }
}

} // namespace kovra
