#pragma once

// "打印预览": one laid-out page on a grey backdrop, paged with "上一页"/"下一页", printed page by
// page on the configured printer.

#include "PrintPreviewLogic.h"

#include <QDate>
#include <QDialog>
#include <QImage>

#include <memory>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kovra {

class CPublic;
class DTPicker;
class KovraCell;

// What the preview lays out again when the operator changes the lines grid's column widths.
struct PreviewDocument {
    PrintTemplate tmpl;
    PrintDocument doc;
    CPublic *pub = nullptr;
    QDate today;
};

// Prints each page as one job on the named printer.
class PrinterJobs final : public PrintJobs {
public:
    PrinterJobs(QString printerName, QImage seal)
        : m_printerName(std::move(printerName))
        , m_seal(std::move(seal))
    {
    }
    bool printPage(const PrintLayout &layout, int page) override;

private:
    QString m_printerName;
    QImage m_seal;
};

class FrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    // jobs: where pages are printed (the configured printer when null).
    // The pages as laid out, the lines grid drawn as printed.
    FrmPrintPreview(PrintLayout layout, const QString &DefPrinterName, const QImage &seal,
        std::unique_ptr<PrintJobs> jobs = nullptr, QWidget *parent = nullptr);
    // A document on its template: the lines grid MC stands on the page, the operator may change
    // its column widths, which print as shown and are kept under SaveMcWidthTo (not kept when empty).
    FrmPrintPreview(PreviewDocument source, const QString &DefPrinterName, const QImage &seal, const QString &widthsKey,
        std::unique_ptr<PrintJobs> jobs = nullptr, QWidget *parent = nullptr);
    ~FrmPrintPreview() override;

    PrintPreviewLogic &logic() { return m_logic; }
    const PrintPreviewLogic &logic() const { return m_logic; }

    QScrollArea *P2 = nullptr;
    QWidget *p1 = nullptr;
    QGroupBox *F = nullptr;
    QPushButton *CmdPage[2] = {nullptr, nullptr};
    QPushButton *CmdPrintCur = nullptr;
    QPushButton *CmdPrintAll = nullptr;
    QPushButton *CmdSavePdf = nullptr;
    QPushButton *CmdExit = nullptr;
    QTimer *Timer1 = nullptr;
    // Null when the template shows no grid or the pages were given laid out.
    KovraCell *MC = nullptr;
    std::vector<QPlainTextEdit *> Texts;
    std::vector<DTPicker *> DPicker;
    QString SaveMcWidthTo;

    void CmdPage_Click(int Index);
    void PrintCurPage();
    void PrintAllPages();
    // Every page, laid out as printed, into one PDF file chosen with the save dialog.
    void SaveAsPdf();

    // No printing and no PDF, for the reason the frame then shows (a template that did not load).
    void refusePrinting(const QString &reason);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void buildGrid();
    void layOutWithGridWidths();
    // The grid and the page on the logic's page.
    void showPage();
    // What the operator typed and picked on the page, into the pages to print.
    void takeTypedTexts();
    void setPrintEnabled(bool enabled);
    void reportRefusedJob();

    std::unique_ptr<PreviewDocument> m_source;

    PrintPreviewLogic m_logic;
    PrinterState m_printer;
    bool m_printingRefused = false;
    QImage m_seal;
    QImage m_screenSeal;
    std::unique_ptr<PrintJobs> m_jobs;
};

// Loads the template TmpName and shows the preview of doc modally; the seal picture is the
// template folder's Seal.png. Without a template path: "没有设置模板!". The grid's column
// widths are kept under SaveMcWidthTo.
void showPrintPreview(const QString &TmpName, const PrintDocument &doc, CPublic &pub, const QString &DefPrinterName,
    QDate today, QWidget *parent = nullptr, const QString &SaveMcWidthTo = QString());

} // namespace kovra
