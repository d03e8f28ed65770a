#include "FrmPrintPreview.h"

#include "PrintReplay.h"

#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kovra {

namespace {

const QString SealFileName = QStringLiteral("Seal.png");

// The white page: paints the page now shown at one device pixel a page pixel.
class PageView final : public QWidget {
public:
    PageView(const PrintPreviewLogic &logic, const QImage &seal, QWidget *parent)
        : QWidget(parent)
        , m_logic(logic)
        , m_seal(seal)
    {
        setObjectName(QStringLiteral("p1"));
        setCursor(Qt::SizeAllCursor);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_logic.CurPage() >= m_logic.pageCount())
            return;
        QPainter painter(this);
        // The editable fields' texts are the boxes on top; everything else is the printed page.
        PrintPage page = m_logic.layout().pages[m_logic.CurPage()];
        std::erase_if(page.ops, [](const PrintOp &op) { return op.textField >= 0; });
        // The date fields' offset is in printer pixels; on the screen the date stands in its box.
        for (PrintOp &op : page.ops)
            op.deviceDy = 0;
        replayPage(painter, page, 1.0, m_seal);
    }

    // Dragging with any button moves the page under the pointer, as far as the scroll bars reach.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_panning = true;
        m_pressAt = event->globalPosition().toPoint();
        if (QScrollArea *area = scrollArea())
            m_scrollAtPress = {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QScrollArea *area = scrollArea();
        if (!m_panning || !area)
            return;
        const QPoint travel = event->globalPosition().toPoint() - m_pressAt;
        area->horizontalScrollBar()->setValue(m_scrollAtPress.x() - travel.x());
        area->verticalScrollBar()->setValue(m_scrollAtPress.y() - travel.y());
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_panning = false; }

private:
    QScrollArea *scrollArea() const
    {
        QWidget *viewport = parentWidget();
        return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    }

    const PrintPreviewLogic &m_logic;
    const QImage &m_seal;
    bool m_panning = false;
    QPoint m_pressAt;
    QPoint m_scrollAtPress;
};

} // namespace

bool PrinterJobs::printPage(const PrintLayout &layout, int page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_printerName);
    printer.setDocName(PreviewTitle);
    preparePrinter(printer, layout);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    replayPage(painter, layout.pages[page], devicePixelsPerPagePixel(printer), m_seal);
    return painter.end();
}

FrmPrintPreview::FrmPrintPreview(PrintLayout layout, const QString &DefPrinterName, const QImage &seal,
    std::unique_ptr<PrintJobs> jobs, QWidget *parent)
    : QDialog(parent)
    , m_logic(std::move(layout))
    , m_printer(choosePrinter(DefPrinterName))
    , m_seal(seal)
    , m_screenSeal(sealWithoutBackground(seal))
    , m_jobs(jobs ? std::move(jobs) : std::make_unique<PrinterJobs>(DefPrinterName, seal))
{
    setObjectName(QStringLiteral("FrmPrintPreview"));
    setWindowTitle(PreviewTitle);
    setWindowState(Qt::WindowMaximized);

    P2 = new QScrollArea(this);
    P2->setObjectName(QStringLiteral("P2"));
    QPalette backdrop = P2->viewport()->palette();
    backdrop.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    P2->viewport()->setPalette(backdrop);
    P2->viewport()->setBackgroundRole(QPalette::Window);
    P2->viewport()->setAutoFillBackground(true);
    p1 = new PageView(m_logic, m_screenSeal, nullptr);
    p1->setFixedSize(m_logic.layout().pageWidth, m_logic.layout().pageHeight);
    P2->setWidget(p1);

    if (!m_logic.layout().pages.empty()) {
        for (const PrintOp &op : m_logic.layout().pages.front().ops) {
            if (op.textField < 0)
                continue;
            auto *box = new QPlainTextEdit(op.text, p1);
            box->setObjectName(QStringLiteral("Texts"));
            box->setProperty("Index", op.textField + 1);
            box->setFrameShape(QFrame::NoFrame);
            box->setGeometry(op.x, op.y, op.w, op.h);
            QFont font(op.fontName);
            font.setPointSizeF(op.fontSize);
            box->setFont(font);
            box->setStyleSheet(QStringLiteral("background: #C0FFC0;"));
            Texts.push_back(box);
        }
    }

    F = new QGroupBox(m_printer.caption, this);
    F->setObjectName(QStringLiteral("F"));
    auto *buttons = new QHBoxLayout(F);
    const auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, F);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    CmdPage[0] = button(QStringLiteral("上一页"), QStringLiteral("CmdPage"));
    CmdPage[0]->setProperty("Index", 0);
    CmdPage[1] = button(QStringLiteral("下一页"), QStringLiteral("CmdPage"));
    CmdPage[1]->setProperty("Index", 1);
    CmdPrintCur = button(QStringLiteral("打印本页"), QStringLiteral("CmdPrintCur"));
    CmdPrintAll = button(QStringLiteral("打印所有页"), QStringLiteral("CmdPrintAll"));
    CmdSavePdf = button(SavePdfCaption, QStringLiteral("CmdSavePdf"));
    CmdExit = button(QStringLiteral("退出预览"), QStringLiteral("CmdExit"));
    buttons->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(P2, 1);
    column->addWidget(F);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PrintGuardMilliseconds);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { setPrintEnabled(true); });

    connect(CmdPage[0], &QPushButton::clicked, this, [this] { CmdPage_Click(0); });
    connect(CmdPage[1], &QPushButton::clicked, this, [this] { CmdPage_Click(1); });
    connect(CmdPrintCur, &QPushButton::clicked, this, &FrmPrintPreview::PrintCurPage);
    connect(CmdPrintAll, &QPushButton::clicked, this, &FrmPrintPreview::PrintAllPages);
    connect(CmdSavePdf, &QPushButton::clicked, this, &FrmPrintPreview::SaveAsPdf);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);
    setPrintEnabled(true);
}

FrmPrintPreview::~FrmPrintPreview() = default;

void FrmPrintPreview::setPrintEnabled(bool enabled)
{
    CmdPrintCur->setEnabled(enabled && m_printer.canPrint);
    CmdPrintAll->setEnabled(enabled && m_printer.canPrint);
}

void FrmPrintPreview::takeTypedTexts()
{
    for (QPlainTextEdit *box : Texts)
        setTextFieldText(m_logic.layout(), box->property("Index").toInt() - 1, box->toPlainText());
}

void FrmPrintPreview::CmdPage_Click(int Index)
{
    m_logic.CmdPage_Click(Index);
    p1->update();
}

void FrmPrintPreview::PrintCurPage()
{
    setPrintEnabled(false);
    Timer1->start();
    takeTypedTexts();
    m_logic.PrintCurPage(*m_jobs);
}

void FrmPrintPreview::PrintAllPages()
{
    setPrintEnabled(false);
    Timer1->start();
    takeTypedTexts();
    m_logic.PrintAllPages(*m_jobs);
    p1->update();
}

void FrmPrintPreview::SaveAsPdf()
{
    SaveFileRequest request;
    request.title = SavePdfCaption;
    request.filters = {{PdfFilterName, QStringLiteral("*.pdf")}};
    const QString number = m_logic.layout().DocumentNumber;
    request.initialName = (number.isEmpty() ? PreviewTitle : number) + QStringLiteral(".pdf");
    request.defaultExtension = QStringLiteral("pdf");
    const std::optional<QString> path = platform().saveFileName(request);
    if (!path)
        return;
    takeTypedTexts();
    if (!writeLayoutToPdf(m_logic.layout(), *path, m_seal))
        platform().messageBox(SavePdfFailedText + *path, MsgButtons::Ok, MsgIcon::Exclamation);
}

void showPrintPreview(const QString &TmpName, const PrintDocument &doc, CPublic &pub, const QString &DefPrinterName,
    QDate today, QWidget *parent)
{
    if (TmpName.isEmpty()) {
        platform().messageBox(NoTemplateText);
        return;
    }
    // A template that stops loading was reported; what it placed so far is still shown.
    PrintTemplate tmpl;
    LoadFromInI(TmpName, QString(), tmpl);
    const QImage seal(QFileInfo(TmpName).dir().filePath(SealFileName));
    FrmPrintPreview preview(layoutDocument(tmpl, doc, pub, today, seal.size()), DefPrinterName, seal, nullptr, parent);
    preview.exec();
}

} // namespace kovra
