#pragma once

// The print preview without its window: which printer it prints on, the page shown, and printing
// the page shown or every page, one print job a page.

#include "PrintLayout.h"

#include <QString>

namespace kovra {

inline const QString PreviewTitle = QStringLiteral("打印预览");
// Seven blanks after 操作, as the frame has always shown them.
inline const QString PrinterReadyCaption = QStringLiteral("操作       当前列印机:");
inline const QString PrinterMissingCaption = QStringLiteral("操作       无法连接列印机:");
inline constexpr int PrintGuardMilliseconds = 3000;
inline const QString SavePdfCaption = QStringLiteral("保存为PDF");
inline const QString PdfFilterName = QStringLiteral("PDF文件");
inline const QString SavePdfFailedText = QStringLiteral("无法保存PDF文件:");

// The settings-file section under which the preview of a document kind keeps its grid's column widths.
QString previewWidthsKey(int kind);

struct PrinterState {
    QString caption;
    bool canPrint = false;
};

// The system's printer whose name is DefPrinterName, or none.
PrinterState choosePrinter(const QString &DefPrinterName);

// Where printed pages go: each call is one print job of one page.
class PrintJobs {
public:
    virtual ~PrintJobs() = default;
    virtual bool printPage(const PrintLayout &layout, int page) = 0;
};

class PrintPreviewLogic {
public:
    explicit PrintPreviewLogic(PrintLayout layout)
        : m_layout(std::move(layout))
    {
    }

    const PrintLayout &layout() const { return m_layout; }
    PrintLayout &layout() { return m_layout; }
    // 0-based.
    int CurPage() const { return m_page; }
    int pageCount() const { return int(m_layout.pages.size()); }

    // The pages laid out anew (other column widths), on the page shown as far as there are pages.
    void setLayout(PrintLayout layout);

    // 0: the previous page, 1: the next; nothing before the first or after the last.
    void CmdPage_Click(int Index);
    void PrintCurPage(PrintJobs &jobs) const;
    // From the first page to the last, each as its own job; the last page stays shown.
    void PrintAllPages(PrintJobs &jobs);

private:
    PrintLayout m_layout;
    int m_page = 0;
};

} // namespace kovra
