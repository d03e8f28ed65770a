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
inline const QString PdfSavedText = QStringLiteral("已保存PDF文件:");
// After the printer's name in the frame: where another one is chosen.
inline const QString PrinterChoiceHint = QStringLiteral("    (可在\"参数设置\"中选择打印机)");
inline const QString PrintFailedText = QStringLiteral("打印失败,打印机没有接受打印任务:");
// The frame's caption when the template did not load: nothing is printed on paper or into a PDF.
inline const QString TemplateFailedCaption = QStringLiteral("操作       模板没有正确加载,不能打印:");

// The settings-file section under which the preview of a document kind keeps its grid's column widths.
QString previewWidthsKey(int kind);

struct PrinterState {
    QString name; // the printer printed on
    QString caption;
    bool canPrint = false;
};

// The system's printer whose name is DefPrinterName; when none was chosen, the system's default
// printer. The caption names it and says where another one is chosen.
PrinterState choosePrinter(const QString &DefPrinterName);

// The name of a print job and of a saved PDF's title: the document's number ("销售2027-01-02-0002"),
// or the preview's title for pages without one.
QString printJobName(const PrintLayout &layout);

// Where printed pages go: each call is one print job of one page; false when the job was refused.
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
    // False when the job was refused.
    bool PrintCurPage(PrintJobs &jobs) const;
    // From the first page to the last, each as its own job; the last page stays shown. A refused
    // job stops it on its page (false): the pages after it are not sent.
    bool PrintAllPages(PrintJobs &jobs);

private:
    PrintLayout m_layout;
    int m_page = 0;
};

} // namespace kovra
