#pragma once

// "打印预览": one laid-out page on a grey backdrop, paged with "上一页"/"下一页", printed page by
// page on the configured printer.

#include "PrintPreviewLogic.h"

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
    FrmPrintPreview(PrintLayout layout, const QString &DefPrinterName, const QImage &seal,
        std::unique_ptr<PrintJobs> jobs = nullptr, QWidget *parent = nullptr);
    ~FrmPrintPreview() override;

    PrintPreviewLogic &logic() { return m_logic; }

    QScrollArea *P2 = nullptr;
    QWidget *p1 = nullptr;
    QGroupBox *F = nullptr;
    QPushButton *CmdPage[2] = {nullptr, nullptr};
    QPushButton *CmdPrintCur = nullptr;
    QPushButton *CmdPrintAll = nullptr;
    QPushButton *CmdSavePdf = nullptr;
    QPushButton *CmdExit = nullptr;
    QTimer *Timer1 = nullptr;
    std::vector<QPlainTextEdit *> Texts;

    void CmdPage_Click(int Index);
    void PrintCurPage();
    void PrintAllPages();
    // Every page, laid out as printed, into one PDF file chosen with the save dialog.
    void SaveAsPdf();

private:
    void takeTypedTexts();
    void setPrintEnabled(bool enabled);

    PrintPreviewLogic m_logic;
    PrinterState m_printer;
    QImage m_seal;
    QImage m_screenSeal;
    std::unique_ptr<PrintJobs> m_jobs;
};

// Loads the template TmpName and shows the preview of doc modally; the seal picture is the
// template folder's Seal.png. Without a template path: "没有设置模板!".
void showPrintPreview(const QString &TmpName, const PrintDocument &doc, CPublic &pub, const QString &DefPrinterName,
    QDate today, QWidget *parent = nullptr);

} // namespace kovra
