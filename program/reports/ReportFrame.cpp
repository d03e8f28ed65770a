#include "ReportFrame.h"

#include "StockViewLogic.h"
#include "shell/ListScreen.h"

#include "ClsKovraCellExt.h"
#include "FilterMC.h"
#include "KovraCell.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>

namespace kovra {

namespace {

constexpr double ReportPoints = 14.25;
constexpr int TitleTop = 240; // twips

} // namespace

QColor colourOfBgr(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QLabel *reportLabel(QWidget *parent, const QString &caption, const QString &objectName, bool bold)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    QFont font(ReportFontFamily);
    font.setPointSizeF(ReportPoints);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

ReportFrame::ReportFrame(
    const QString &caption, const QString &objectName, const QString &widthKey, Layout layout, QWidget *parent)
    : QWidget(parent)
    , m_widthKey(widthKey)
    , m_layout(layout)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    LabTit = reportLabel(this, caption, QStringLiteral("LabTit"), true);
    LabTit->move(0, twipsToPixels(TitleTop));
}

ReportFrame::~ReportFrame()
{
    saveWidths();
}

void ReportFrame::makeFilter(const QString &titleSql)
{
    FilterMC1 = new FilterMC(this);
    FilterMC1->setObjectName(QStringLiteral("FilterMC1"));
    connect(
        FilterMC1, &FilterMC::GetMCTitleAndTpye, this, [titleSql](QString &Openstr, int &) { Openstr = titleSql; },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::SetFastFilter, this,
        [this] {
            ClsKovraCellExt().LoadMCColsWidth(*FilterMC1->MC(), m_widthKey);
            // Pinyin initials find an item in the stock and the ledger as in the item list.
            FilterMC1->SearchCombinedMnemonic(ReportNameColumn, ReportItemMnemonicColumn);
        },
        Qt::DirectConnection);
}

void ReportFrame::layOut()
{
    // Errors while placing are ignored; a minimised window is left as it is.
    if (!FilterMC1 || isMinimized() || (window() && window()->isMinimized()))
        return;
    const int W = pixelsToTwips(width());
    const int H = pixelsToTwips(height());
    LabTit->move(twipsToPixels((W - pixelsToTwips(LabTit->width())) / 2), LabTit->y());
    FilterMC1->setGeometry(
        0, twipsToPixels(m_layout.gridTop), twipsToPixels(W), std::max(0, twipsToPixels(H - m_layout.gridHeightLess)));
    layOutBelowGrid(W, H);
}

void ReportFrame::saveWidths()
{
    if (m_widthsSaved || !FilterMC1)
        return;
    m_widthsSaved = true;
    ClsKovraCellExt().SaveMCColsWidth(*FilterMC1->MC(), m_widthKey);
}

void ReportFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ReportFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    maximiseAndFocusFilter(*this, *FilterMC1, ReportNameColumn);
}

void ReportFrame::closeEvent(QCloseEvent *event)
{
    saveWidths();
    QWidget::closeEvent(event);
}

} // namespace kovra
