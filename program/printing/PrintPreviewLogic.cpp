#include "PrintPreviewLogic.h"

#include "Platform.h"

#include <algorithm>

namespace kovra {

PrinterState choosePrinter(const QString &DefPrinterName)
{
    const bool found = !DefPrinterName.isEmpty() && platform().printerNames().contains(DefPrinterName);
    return {(found ? PrinterReadyCaption : PrinterMissingCaption) + DefPrinterName, found};
}

QString previewWidthsKey(int kind)
{
    return PreviewTitle + QString::number(kind);
}

void PrintPreviewLogic::setLayout(PrintLayout layout)
{
    m_layout = std::move(layout);
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
}

void PrintPreviewLogic::CmdPage_Click(int Index)
{
    if (Index == 0 && m_page > 0)
        --m_page;
    else if (Index == 1 && m_page < pageCount() - 1)
        ++m_page;
}

void PrintPreviewLogic::PrintCurPage(PrintJobs &jobs) const
{
    if (m_page < pageCount())
        jobs.printPage(m_layout, m_page);
}

void PrintPreviewLogic::PrintAllPages(PrintJobs &jobs)
{
    m_page = 0;
    PrintCurPage(jobs);
    while (m_page < pageCount() - 1) {
        CmdPage_Click(1);
        PrintCurPage(jobs);
    }
}

} // namespace kovra
