#include "PrintPreviewLogic.h"

#include "Platform.h"

#include <algorithm>

namespace kovra {

PrinterState choosePrinter(const QString &DefPrinterName)
{
    const QString name = DefPrinterName.isEmpty() ? platform().defaultPrinterName() : DefPrinterName;
    const bool found = !name.isEmpty() && platform().printerNames().contains(name);
    return {name, (found ? PrinterReadyCaption : PrinterMissingCaption) + name + PrinterChoiceHint, found};
}

QString printJobName(const PrintLayout &layout)
{
    return layout.DocumentNumber.isEmpty() ? PreviewTitle : layout.DocumentNumber;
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

bool PrintPreviewLogic::PrintCurPage(PrintJobs &jobs) const
{
    return m_page >= pageCount() || jobs.printPage(m_layout, m_page);
}

bool PrintPreviewLogic::PrintAllPages(PrintJobs &jobs)
{
    m_page = 0;
    if (!PrintCurPage(jobs))
        return false;
    while (m_page < pageCount() - 1) {
        CmdPage_Click(1);
        if (!PrintCurPage(jobs))
            return false;
    }
    return true;
}

} // namespace kovra
