#include "FrmPrintPreview.h"

#include "PrintFont.h"
#include "PrintReplay.h"

#include "ClsKovraCellExt.h"
#include "DTPicker.h"
#include "KovraCell.h"
#include "Platform.h"
#include "TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace kovra {

namespace {

const QString SealFileName = QStringLiteral("Seal.png");
constexpr std::int32_t WhiteColor = 0xFFFFFF;
constexpr std::int32_t BlackColor = 0;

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
        // A page too large for the screen to give a surface leaves the painter inactive.
        if (!painter.isActive())
            return;
        // The editable fields and the date fields are boxes on top; everything else is the printed page.
        PrintPage page = m_logic.layout().pages[m_logic.CurPage()];
        std::erase_if(page.ops, [](const PrintOp &op) { return op.textField >= 0 || op.dateField >= 0; });
        // Nothing may leave an event handler: a page that cannot be drawn stays white.
        try {
            replayPage(painter, page, 1.0, m_seal);
        } catch (const std::exception &) {
        }
    }

public:
    // Dragging with any button moves the page under the pointer, as far as the scroll bars reach.
    void startPanning(QPoint globalPos)
    {
        m_panning = true;
        m_pressAt = globalPos;
        if (QScrollArea *area = scrollArea())
            m_scrollAtPress = {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
    }
    // False when no panning is on.
    bool pan(QPoint globalPos)
    {
        QScrollArea *area = scrollArea();
        if (!m_panning || !area)
            return m_panning;
        const QPoint travel = globalPos - m_pressAt;
        area->horizontalScrollBar()->setValue(m_scrollAtPress.x() - travel.x());
        area->verticalScrollBar()->setValue(m_scrollAtPress.y() - travel.y());
        return true;
    }
    bool endPanning() { return std::exchange(m_panning, false); }

protected:
    void mousePressEvent(QMouseEvent *event) override { startPanning(event->globalPosition().toPoint()); }
    void mouseMoveEvent(QMouseEvent *event) override { pan(event->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *) override { endPanning(); }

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

// The lines of the box as it wraps them on the screen; a paragraph not laid out yet is one line.
QStringList wrappedLines(const QPlainTextEdit &box)
{
    QStringList lines;
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(box.document()->documentLayout());
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout *text = block.layout();
        if (!text || text->lineCount() == 0) {
            lines << block.text();
            continue;
        }
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

} // namespace

bool PrinterJobs::printPage(const PrintLayout &layout, int page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_printerName);
    // The queue and the printer's own display tell the documents apart by it.
    printer.setDocName(printJobName(layout));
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
    , m_jobs(jobs ? std::move(jobs) : std::make_unique<PrinterJobs>(m_printer.name, seal))
{
    build();
}

namespace {

// The preview's grid shows what the paper takes: a roll's template grown to every line, and only
// the columns the template names.
PreviewDocument forTemplate(PreviewDocument source)
{
    source.tmpl = rolledOut(source.tmpl, int(source.doc.lines.size()));
    source.doc = withColumns(source.doc, source.tmpl.GridColumns, source.tmpl.GridColumnWidths);
    return source;
}

} // namespace

FrmPrintPreview::FrmPrintPreview(PreviewDocument source, const QString &DefPrinterName, const QImage &seal,
    const QString &widthsKey, std::unique_ptr<PrintJobs> jobs, QWidget *parent)
    : QDialog(parent)
    , SaveMcWidthTo(widthsKey)
    , m_source(std::make_unique<PreviewDocument>(forTemplate(std::move(source))))
    , m_logic(layoutDocument(m_source->tmpl, m_source->doc, *m_source->pub, m_source->today, seal.size()))
    , m_printer(choosePrinter(DefPrinterName))
    , m_seal(seal)
    , m_screenSeal(sealWithoutBackground(seal))
    , m_jobs(jobs ? std::move(jobs) : std::make_unique<PrinterJobs>(m_printer.name, seal))
{
    build();
}

void FrmPrintPreview::refusePrinting(const QString &reason)
{
    m_printer.canPrint = false;
    m_printingRefused = true;
    F->setTitle(reason);
    setPrintEnabled(true);
}

void FrmPrintPreview::build()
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
            // The printed page breaks the text where this box wrapped it: both in the same font.
            box->setFont(printFont(op.fontName, op.fontSize));
            box->setReadOnly(op.locked);
            if (op.locked) {
                QPalette face = box->palette();
                face.setColor(QPalette::Base, face.color(QPalette::Button));
                box->setPalette(face);
            } else {
                box->setStyleSheet(QStringLiteral("background: #C0FFC0;"));
            }
            Texts.push_back(box);
        }
        for (const PrintOp &op : m_logic.layout().pages.front().ops) {
            if (op.dateField < 0)
                continue;
            auto *picker = new DTPicker(p1);
            picker->setObjectName(QStringLiteral("DPicker"));
            picker->setProperty("Index", op.dateField + 1);
            picker->move(op.x, op.y);
            picker->resize(picker->sizeHint());
            picker->setSelDate(op.text);
            DPicker.push_back(picker);
        }
    }
    buildGrid();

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

void FrmPrintPreview::buildGrid()
{
    if (!m_source || !m_source->tmpl.GridVisible)
        return;
    const PrintTemplate &tmpl = m_source->tmpl;
    const PrintDocument &doc = m_source->doc;
    const int perPage = tmpl.linesPerPage();
    const int cols = int(doc.titles.size());
    if (perPage <= 0 || cols == 0)
        return;
    MC = new KovraCell(p1);
    MC->setObjectName(QStringLiteral("MC"));
    // The grid snaps its height to whole rows of its row height and bars: both come first, or a
    // snap to the default row height leaves a row fewer a page than the paper has.
    MC->SetHSVisible(false);
    MC->SetVSVisible(false);
    MC->SetRowHeight(tmpl.RowHeight);
    MC->setGeometry(tmpl.GridX, tmpl.GridY, tmpl.GridWidth, tmpl.GridHeight);
    // The grid counts its rows a page from its size, which a hidden widget is not told yet.
    MC->model().setViewSize(tmpl.GridWidth, tmpl.GridHeight);
    MC->SetPageMode(true);
    MC->RedimCells(m_logic.pageCount() * perPage, cols - 1);
    MC->SetFixedRowBackColor(WhiteColor);
    MC->SetDefBackColor(WhiteColor);
    MC->SetBackColor(WhiteColor, true);
    MC->SetGridColor(BlackColor);
    MC->SetFixedRowGirdColor(BlackColor);
    MC->SetEditableByCol(McColEditableReadOnly, 0, cols - 1);
    for (int c = 0; c < cols; ++c) {
        MC->SetTextByCell(doc.titles[c], 0, c);
        const int alignment = c < int(doc.alignments.size()) ? doc.alignments[c] : 0;
        MC->SetAlignmentByCol(alignment == 1 ? McColAlignmentRight
                : alignment == 2             ? McColAlignmentCenter
                                             : McColAlignmentLeft,
            c);
    }
    for (int r = 0; r < int(doc.lines.size()); ++r) {
        for (int c = 0; c < cols && c < doc.lines[r].size(); ++c)
            MC->SetTextByCell(doc.lines[r][c], r + 1, c);
    }
    if (SaveMcWidthTo.isEmpty())
        MC->SetColsWidthAsAppropriate(false, true);
    else
        ClsKovraCellExt().LoadMCColsWidth(*MC, SaveMcWidthTo);
    MC->GoToPage(m_logic.CurPage());
    MC->ReDrawGrid();
    connect(
        MC, &KovraCell::ResizeColsWidth, this, [this](QVector<bool> &) { layOutWithGridWidths(); },
        Qt::DirectConnection);
    MC->installEventFilter(this);
    layOutWithGridWidths();
}

// A press on the grid pans the page like a press on the page, except on a column border, where
// the grid takes it to change the column's width.
bool FrmPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != MC || !MC)
        return QDialog::eventFilter(watched, event);
    auto *page = static_cast<PageView *>(p1);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (MC->testAttribute(Qt::WA_SetCursor) && MC->cursor().shape() == Qt::SizeHorCursor)
            return false;
        page->startPanning(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        return page->pan(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    case QEvent::MouseButtonRelease:
        return page->endPanning();
    default:
        return false;
    }
}

void FrmPrintPreview::layOutWithGridWidths()
{
    PrintDocument doc = m_source->doc;
    doc.widths.clear();
    for (int c = 0; c < int(doc.titles.size()); ++c)
        doc.widths.push_back(MC->GetColWidth(c));
    doc.widthsInPixels = true;
    m_logic.setLayout(layoutDocument(m_source->tmpl, doc, *m_source->pub, m_source->today, m_seal.size()));
    p1->update();
}

void FrmPrintPreview::done(int result)
{
    if (MC && !SaveMcWidthTo.isEmpty())
        ClsKovraCellExt().SaveMCColsWidth(*MC, SaveMcWidthTo);
    QDialog::done(result);
}

void FrmPrintPreview::setPrintEnabled(bool enabled)
{
    CmdPrintCur->setEnabled(enabled && m_printer.canPrint);
    CmdPrintAll->setEnabled(enabled && m_printer.canPrint);
    CmdSavePdf->setEnabled(!m_printingRefused);
}

void FrmPrintPreview::reportRefusedJob()
{
    platform().messageBox(PrintFailedText + m_printer.name, MsgButtons::Ok, MsgIcon::Exclamation);
}

void FrmPrintPreview::takeTypedTexts()
{
    for (QPlainTextEdit *box : Texts)
        setTextFieldLines(m_logic.layout(), box->property("Index").toInt() - 1, wrappedLines(*box));
    // A picked or typed date keeps the form it came in; paper shows every date alike.
    for (DTPicker *picker : DPicker) {
        const std::optional<QDateTime> date = parseDateText(picker->SelDate());
        setDateFieldText(m_logic.layout(), picker->property("Index").toInt() - 1,
            date ? formatDate(date->date()) : picker->SelDate());
    }
}

void FrmPrintPreview::CmdPage_Click(int Index)
{
    m_logic.CmdPage_Click(Index);
    showPage();
}

void FrmPrintPreview::showPage()
{
    if (MC) {
        MC->GoToPage(m_logic.CurPage());
        MC->ReDrawGrid();
    }
    p1->update();
}

void FrmPrintPreview::PrintCurPage()
{
    setPrintEnabled(false);
    Timer1->start();
    takeTypedTexts();
    if (!m_logic.PrintCurPage(*m_jobs))
        reportRefusedJob();
}

void FrmPrintPreview::PrintAllPages()
{
    setPrintEnabled(false);
    Timer1->start();
    takeTypedTexts();
    const bool printed = m_logic.PrintAllPages(*m_jobs);
    showPage();
    if (!printed)
        reportRefusedJob();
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
    else
        platform().messageBox(PdfSavedText + *path, MsgButtons::Ok, MsgIcon::Information);
}

void showPrintPreview(const QString &TmpName, const PrintDocument &doc, CPublic &pub, const QString &DefPrinterName,
    QDate today, QWidget *parent, const QString &SaveMcWidthTo)
{
    if (TmpName.isEmpty()) {
        platform().messageBox(NoTemplateText);
        return;
    }
    // A template that stops loading was reported; what it placed so far is still shown, but never
    // printed: the forms in the printer would come out blank or wrong.
    PrintTemplate tmpl;
    const bool loaded = LoadFromInI(TmpName, QString(), tmpl);
    const QImage seal(QFileInfo(TmpName).dir().filePath(SealFileName));
    FrmPrintPreview preview(
        PreviewDocument {tmpl, doc, &pub, today}, DefPrinterName, seal, SaveMcWidthTo, nullptr, parent);
    if (!loaded)
        preview.refusePrinting(TemplateFailedCaption + TmpName);
    preview.exec();
}

} // namespace kovra
