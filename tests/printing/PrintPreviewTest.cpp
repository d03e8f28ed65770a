// The print preview: the printer it prints on, paging, and printing page by page, one job a page.

#include "TemplateFiles.h"

#include "printing/FrmPrintPreview.h"

#include "CPublic.h"
#include "DTPicker.h"
#include "KovraCell.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "UTextbox.h"
#include "cIniFile.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

// Each job as the page number text and page sum it printed.
class RecordedJobs final : public PrintJobs {
public:
    // The preview takes ownership of this object, so the record lives in the caller's vector,
    // where a test can read it directly. That vector has to outlive the preview.
    explicit RecordedJobs(std::vector<QStringList> &jobs)
        : m_jobs(jobs)
    {
    }
    bool printPage(const PrintLayout &layout, int page) override
    {
        QStringList texts;
        for (const PrintOp &op : layout.pages.at(page).ops) {
            // Keeps the page number, the fields the operator can fill in and texts with a leading
            // space, which is how sums that are not negative are printed. Grid cells and titles
            // drop out, so the expected lists stay short.
            if (op.kind == PrintOp::Kind::Text
                && (op.text.startsWith(QStringLiteral("页码")) || op.textField >= 0 || op.dateField >= 0
                    || op.text.startsWith(u' ')))
                texts << op.text;
        }
        // One entry per call, even if no text matched, so the size of the vector is the number of
        // jobs sent.
        m_jobs.push_back(texts);
        return true;
    }

private:
    std::vector<QStringList> &m_jobs;
};

// The tests drive the real preview form by mouse and keyboard, while RecordedJobs stands in for
// the printer and writes into jobs what each printed page would show. SetUp prepares a template
// and a document of three pages, and open() lays them out and builds the form. Since jobs belongs
// to the fixture and the previews are local to the tests, the record outlives the objects that
// write to it.
class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name given to a preview is looked up among these, so the list has to be filled
        // before one is opened.
        desktop.printers = {QStringLiteral("Office-PDF"), QStringLiteral("针式打印机")};
        // The last value of a Text line locks the field: the first of the two can be typed into
        // and the second cannot. Their order here is their order in FrmPrintPreview::Texts.
        ASSERT_TRUE(
            LoadFromInI(files.write(PageKeys
                            + QStringLiteral(
                                "[McInfo]\nVisible=True\nx=30\ny=120\nWidth=850\nHeight=210\nDrawStyle=0\nDrawWidth=1\n"
                                "Lab///30///340///宋体///False///9///页///页码//////0///0///0\n"
                                "Lab///30///360///宋体///False///9///本页///本页金额小写内容//////0///0///0\n"
                                "Text///30///420///400///40///宋体///10///备注:///x///t///False\n"
                                "Text///450///420///300///40///宋体///10///签收:///x///t///True\n"
                                "DatePick///700///340///0///t\n")),
                QString(), tmpl));
        doc.Number = QStringLiteral("销售2024-03-05-0012");
        doc.titles = {QStringLiteral("商品名称"), QStringLiteral("金额")};
        // With an amount of 1 a line, a page's sum equals its number of lines: 10, 10 and 3.
        for (int i = 1; i <= 23; ++i)
            doc.lines.push_back({QStringLiteral("商品%1").arg(i), QStringLiteral("1")});
    }
    // Hands the form finished pages, laid out at this moment; tests that need the lines grid build
    // the form from a PreviewDocument instead. A test that changes tmpl or doc has to do so before
    // calling this.
    std::unique_ptr<FrmPrintPreview> open(const QString &printer)
    {
        return std::make_unique<FrmPrintPreview>(
            layoutDocument(tmpl, doc, pub, QDate(2024, 3, 5)), printer, QImage(), std::make_unique<RecordedJobs>(jobs));
    }

    ScopedRecordingPlatform desktop;
    TemplateFiles files;
    PrintTemplate tmpl;
    PrintDocument doc;
    CPublic pub;
    std::vector<QStringList> jobs;
};

TEST_F(PrintPreviewTest, PagesStopAtTheFirstAndTheLast)
{
    // The paging rules are tested on the logic object alone, without a form. Pages count from 0;
    // button 0 goes back and button 1 goes forward.
    PrintPreviewLogic logic(layoutDocument(tmpl, doc, pub, QDate(2024, 3, 5)));
    ASSERT_EQ(logic.pageCount(), 3);
    logic.CmdPage_Click(0);
    EXPECT_EQ(logic.CurPage(), 0);
    logic.CmdPage_Click(1);
    logic.CmdPage_Click(1);
    // The third step forward from page 0 would lead to page 3, which does not exist, so the page
    // stays at 2.
    logic.CmdPage_Click(1);
    EXPECT_EQ(logic.CurPage(), 2);
    logic.CmdPage_Click(0);
    EXPECT_EQ(logic.CurPage(), 1);
}

TEST_F(PrintPreviewTest, PrintingAllPagesFromTheSecondPrintsEachPageAsItsOwnJob)
{
    auto preview = open(QStringLiteral("Office-PDF"));
    // Starting from the second page shows that printing all pages begins at the first one,
    // whichever is on the screen.
    QTest::mouseClick(preview->CmdPage[1], Qt::LeftButton);
    ASSERT_EQ(preview->logic().CurPage(), 1);
    QTest::mouseClick(preview->CmdPrintAll, Qt::LeftButton);
    ASSERT_EQ(jobs.size(), 3u);
    // The texts come in the layout's drawing order: the date stands before the two text fields,
    // although the template lists its DatePick last. Tests that read a single entry, such as
    // jobs[0].at(3) for the first text field, rely on this order.
    EXPECT_EQ(jobs[0],
        (QStringList {QStringLiteral("页码:第1页,共3页"), QStringLiteral(" 10"), QStringLiteral("2024-03-05"),
            QStringLiteral("备注:"), QStringLiteral("签收:")}));
    EXPECT_EQ(jobs[1],
        (QStringList {QStringLiteral("页码:第2页,共3页"), QStringLiteral(" 10"), QStringLiteral("2024-03-05"),
            QStringLiteral("备注:"), QStringLiteral("签收:")}));
    EXPECT_EQ(jobs[2],
        (QStringList {QStringLiteral("页码:第3页,共3页"), QStringLiteral(" 3"), QStringLiteral("2024-03-05"),
            QStringLiteral("备注:"), QStringLiteral("签收:")}));
    // Printing walks through the pages, so the last one is left showing.
    EXPECT_EQ(preview->logic().CurPage(), 2);
}

// A double click must not print twice: both buttons wait for the timer, whichever was clicked.
TEST_F(PrintPreviewTest, APrintCommandIsRefusedUntilTheTimerFires)
{
    const std::pair<QPushButton * FrmPrintPreview::*, std::size_t> commands[]
        = {{&FrmPrintPreview::CmdPrintCur, 1}, {&FrmPrintPreview::CmdPrintAll, 3}};
    for (const auto &[command, pages] : commands) {
        jobs.clear();
        auto preview = open(QStringLiteral("Office-PDF"));
        EXPECT_EQ(
            preview->F->title(), QStringLiteral("操作       当前列印机:Office-PDF    (可在\"参数设置\"中选择打印机)"));
        QTest::mouseClick((*preview).*command, Qt::LeftButton);
        QTest::mouseClick((*preview).*command, Qt::LeftButton);
        EXPECT_EQ(jobs.size(), pages);
        EXPECT_FALSE(preview->CmdPrintCur->isEnabled());
        EXPECT_FALSE(preview->CmdPrintAll->isEnabled());
        EXPECT_TRUE(preview->Timer1->isActive());
        EXPECT_EQ(preview->Timer1->interval(), 3000);
        preview->Timer1->start(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->CmdPrintCur->isEnabled(); }, 2000));
        EXPECT_TRUE(preview->CmdPrintAll->isEnabled());
    }
}

const QString ChoiceHint = QStringLiteral("    (可在\"参数设置\"中选择打印机)");

TEST_F(PrintPreviewTest, APrinterThatIsNotInstalledIsNamedAndPrintingIsNotOffered)
{
    // Neither a chosen printer that is gone nor, with none chosen, a system without a default one.
    desktop.defaultPrinter.clear();
    for (const QString &name : {QStringLiteral("Gone Printer"), QString()}) {
        auto preview = open(name);
        EXPECT_EQ(preview->F->title(), QStringLiteral("操作       无法连接列印机:") + name + ChoiceHint);
        EXPECT_FALSE(preview->CmdPrintCur->isEnabled());
        EXPECT_FALSE(preview->CmdPrintAll->isEnabled());
        QTest::mouseClick(preview->CmdPage[1], Qt::LeftButton);
        EXPECT_EQ(preview->logic().CurPage(), 1);
    }
}

// A new shop has chosen no printer: the system's default one prints, and the frame says so.
TEST_F(PrintPreviewTest, WithoutAChosenPrinterTheSystemsDefaultPrints)
{
    desktop.defaultPrinter = QStringLiteral("针式打印机");
    const PrinterState state = choosePrinter(QString());
    EXPECT_EQ(state.name, QStringLiteral("针式打印机"));
    EXPECT_TRUE(state.canPrint);
    auto preview = open(QString());
    EXPECT_EQ(preview->F->title(), QStringLiteral("操作       当前列印机:针式打印机") + ChoiceHint);
    EXPECT_TRUE(preview->CmdPrintCur->isEnabled());
    // A chosen printer stays the one printed on.
    EXPECT_EQ(choosePrinter(QStringLiteral("Office-PDF")).name, QStringLiteral("Office-PDF"));
}

// A job the printer refuses is said, naming the printer; printing every page stops at it.
TEST_F(PrintPreviewTest, ARefusedJobIsReportedAndNoLaterPageIsSent)
{
    class RefusingJobs final : public PrintJobs {
    public:
        explicit RefusingJobs(int &sent)
            : m_sent(sent)
        {
        }
        bool printPage(const PrintLayout &, int page) override
        {
            ++m_sent;
            return page != 1;
        }

    private:
        int &m_sent;
    };
    int sent = 0;
    FrmPrintPreview preview(layoutDocument(tmpl, doc, pub, QDate(2024, 3, 5)), QStringLiteral("Office-PDF"), QImage(),
        std::make_unique<RefusingJobs>(sent));
    QTest::mouseClick(preview.CmdPrintAll, Qt::LeftButton);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(preview.logic().CurPage(), 1);
    EXPECT_EQ(desktop.messageTexts(), QStringList {QStringLiteral("打印失败,打印机没有接受打印任务:Office-PDF")});
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Exclamation);
    preview.Timer1->start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.CmdPrintCur->isEnabled(); }, 2000));
    desktop.clearMessages();
    QTest::mouseClick(preview.CmdPrintCur, Qt::LeftButton);
    EXPECT_EQ(desktop.messages.size(), 1u);
}

// What the operator types into the page's fields and picks in its date fields is what prints;
// a locked field takes no typing.
TEST_F(PrintPreviewTest, TypedTextsAndPickedDatesArePrinted)
{
    auto preview = open(QStringLiteral("针式打印机"));
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    ASSERT_EQ(preview->Texts.size(), 2u);
    QPlainTextEdit *note = preview->Texts[0];
    QPlainTextEdit *locked = preview->Texts[1];
    EXPECT_FALSE(note->isReadOnly());
    EXPECT_TRUE(locked->isReadOnly());
    // Both boxes get the same keys. The cursor goes to the end first, so that the typed letters
    // follow the template's 备注: and do not land in front of it.
    for (QPlainTextEdit *box : {note, locked}) {
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("abc"));
    }

    ASSERT_EQ(preview->DPicker.size(), 1u);
    DTPicker *picker = preview->DPicker[0];
    // The picker sits on the page at the template's own coordinates, unscaled.
    EXPECT_EQ(picker->pos(), QPoint(700, 340));
    EXPECT_EQ(picker->SelDate(), QStringLiteral("2024-03-05"));
    picker->Txt->TB->setFocus();
    // The old date is removed first; otherwise the new one would be typed into the middle of it or
    // after it. The entry uses slashes and no leading zeros, and is printed as 2024-03-09.
    picker->Txt->TB->selectAll();
    QTest::keyClick(picker->Txt->TB, Qt::Key_Delete);
    QTest::keyClicks(picker->Txt->TB, QStringLiteral("2024/3/9"));
    QTest::keyClick(picker->Txt->TB, Qt::Key_Return);

    QTest::mouseClick(preview->CmdPrintCur, Qt::LeftButton);
    ASSERT_EQ(jobs.size(), 1u);
    // No step between typing and printing is needed: the print command itself collects what the
    // fields hold. The locked field still prints the template's text.
    EXPECT_EQ(jobs[0],
        (QStringList {QStringLiteral("页码:第1页,共3页"), QStringLiteral(" 10"), QStringLiteral("2024-03-09"),
            QStringLiteral("备注:abc"), QStringLiteral("签收:")}));
}

// The box wraps at word boundaries; paper breaks exactly there, line by line, and wraps no further.
TEST_F(PrintPreviewTest, TypedTextPrintsLineByLineAsTheBoxWrapsIt)
{
    auto preview = open(QStringLiteral("针式打印机"));
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    QPlainTextEdit *note = preview->Texts.at(0);
    QStringList words;
    for (int i = 0; i < 24; ++i)
        words << QStringLiteral("delivery%1").arg(i);
    note->setPlainText(words.join(u' ') + QStringLiteral("\n签收后付款"));

    QTest::mouseClick(preview->CmdPrintCur, Qt::LeftButton);
    ASSERT_EQ(jobs.size(), 1u);
    const QStringList lines = jobs[0].at(3).split(u'\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.last(), QStringLiteral("签收后付款"));
    QStringList printedWords;
    const QFontMetrics metrics(note->font());
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        printedWords << line.split(u' ', Qt::SkipEmptyParts);
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), note->viewport()->width()) << line.toStdString();
    }
    EXPECT_EQ(printedWords, words);
    const PrintPage &page = preview->logic().layout().pages.at(0);
    const auto field
        = std::find_if(page.ops.begin(), page.ops.end(), [](const PrintOp &op) { return op.textField == 0; });
    ASSERT_NE(field, page.ops.end());
    EXPECT_EQ(field->align, PrintOp::Align::TopLeft) << "no second wrapping on paper";
}

TEST_F(PrintPreviewTest, EscapeAndExitClose)
{
    auto preview = open(QStringLiteral("Office-PDF"));
    preview->show();
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
    // Closing hides the form but does not destroy it, as the test still owns it; the same preview
    // can be shown again for the second way out.
    preview->show();
    QTest::mouseClick(preview->CmdExit, Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PrintPreviewTest, SaveAsPdfWritesEveryPageWithWhatWasTypedIntoOneFile)
{
    auto preview = open(QStringLiteral("Gone Printer"));
    // Saving is offered also where no printer can be reached.
    EXPECT_TRUE(preview->CmdSavePdf->isEnabled());
    QTest::mouseClick(preview->CmdSavePdf, Qt::LeftButton);
    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(desktop.saveRequests[0].title, QStringLiteral("保存为PDF"));
    EXPECT_EQ(desktop.saveRequests[0].initialName, QStringLiteral("销售2024-03-05-0012.pdf"));
    EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("销售2024-03-05-0012.pdf"))));

    const QString path = files.path(QStringLiteral("单据.pdf"));
    desktop.saveAnswers.push_back(path);
    preview->Texts[0]->setPlainText(QStringLiteral("已付定金"));
    preview->DPicker[0]->setSelDate(QStringLiteral("2024-04-01"));
    QTest::mouseClick(preview->CmdSavePdf, Qt::LeftButton);
    EXPECT_TRUE(jobs.empty());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(desktop.messageTexts(), QStringList {QStringLiteral("已保存PDF文件:") + path});
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess run;
    run.start(pdftotext,
        {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"), QStringLiteral("-enc"),
            QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString third = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(third.contains(QStringLiteral("第3页,共3页"))) << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("已付定金")));
    EXPECT_TRUE(third.contains(QStringLiteral("2024-04-01")));
    // The file's title is the document's number, so that a folder of saved documents tells them apart.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty());
    QProcess info;
    info.start(pdfinfo, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QStringLiteral("Title:           销售2024-03-05-0012\n")));
}

TEST_F(PrintPreviewTest, DraggingThePageScrollsIt)
{
    auto preview = open(QStringLiteral("Office-PDF"));
    // The size has to be smaller than the page, or there would be nothing to scroll. The window
    // state is reset first so that the resize takes effect.
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(400, 300);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    QScrollBar *h = preview->P2->horizontalScrollBar();
    QScrollBar *v = preview->P2->verticalScrollBar();
    // The drag below scrolls by 60 and 50; with room for more than 100 neither bar can stop at its
    // end and hide a wrong distance.
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    QTest::mousePress(preview->p1, Qt::LeftButton, {}, QPoint(200, 200));
    // Built by hand so that it states the left button as held during the move. The page follows
    // the pointer: from (200, 200) to (140, 150) the bars grow by 60 and 50.
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 150), preview->p1->mapToGlobal(QPointF(140, 150)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(preview->p1, &move);
    EXPECT_EQ(h->value(), 60);
    EXPECT_EQ(v->value(), 50);
    QTest::mouseRelease(preview->p1, Qt::LeftButton, {}, QPoint(140, 150));
    // With the button up, a move must leave the page where it is, even one as far as the corner.
    QMouseEvent after(
        QEvent::MouseMove, QPointF(0, 0), preview->p1->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(preview->p1, &after);
    EXPECT_EQ(h->value(), 60);
}

// The lines grid is part of the page: a press on one of its cells pans like a press beside it,
// and the grid shows no cell of its own chosen.
TEST_F(PrintPreviewTest, DraggingOnTheGridScrollsThePage)
{
    auto preview = std::make_unique<FrmPrintPreview>(PreviewDocument {tmpl, doc, &pub, QDate(2024, 3, 5)},
        QStringLiteral("Office-PDF"), QImage(), QString(), std::make_unique<RecordedJobs>(jobs));
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(400, 300);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    KovraCell *grid = preview->MC;
    ASSERT_NE(grid, nullptr);
    QScrollBar *h = preview->P2->horizontalScrollBar();
    QScrollBar *v = preview->P2->verticalScrollBar();
    h->setValue(100);
    v->setValue(100);
    const int rowBefore = grid->GetCurRow();
    const QPoint cell(120, 60); // a data cell, well away from any column border
    QMouseEvent over(
        QEvent::MouseMove, QPointF(cell), grid->mapToGlobal(QPointF(cell)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(grid, &over);
    QTest::mousePress(grid, Qt::LeftButton, {}, cell);
    QMouseEvent move(QEvent::MouseMove, QPointF(cell + QPoint(30, 40)),
        grid->mapToGlobal(QPointF(cell + QPoint(30, 40))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid, &move);
    EXPECT_EQ(h->value(), 70);
    EXPECT_EQ(v->value(), 60);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, cell + QPoint(30, 40));
    EXPECT_EQ(grid->GetCurRow(), rowBefore);
}

// A width the operator drags on the preview's grid prints as shown and is there the next time a
// preview of that kind opens; another kind keeps its own widths.
TEST_F(PrintPreviewTest, GridColumnWidthsArePrintedAndKeptPerKind)
{
    cIniFile ini;
    ini.INIFile = files.path(QStringLiteral("Setting.ini"));
    ScopedLibraryShop settingsScope(libraryConnection(), &ini);
    const auto openKind = [&](int kind) {
        auto preview = std::make_unique<FrmPrintPreview>(PreviewDocument {tmpl, doc, &pub, QDate(2024, 3, 5)},
            QStringLiteral("Office-PDF"), QImage(), previewWidthsKey(kind), std::make_unique<RecordedJobs>(jobs));
        preview->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        return preview;
    };
    // The grid's border between the name and the amount, as it prints: a bar of the template's
    // width 1 at the column's right edge, from the grid's top.
    const auto printedBorderAt = [](const FrmPrintPreview &preview, int x) {
        const PrintPage &page = preview.logic().layout().pages.at(preview.logic().CurPage());
        return std::any_of(page.ops.begin(), page.ops.end(), [x](const PrintOp &op) {
            return op.kind == PrintOp::Kind::Line && op.x1 == x && op.x2 == x && op.y1 == 120;
        });
    };

    auto preview = openKind(3);
    KovraCell *grid = preview->MC;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->geometry().topLeft(), QPoint(30, 120));
    EXPECT_EQ(grid->GetRows(), 30);
    EXPECT_EQ(grid->GetTextByCell(23, 0), QStringLiteral("商品23"));
    const int fitted = grid->GetColWidth(0);
    ASSERT_GT(fitted, 100);
    EXPECT_TRUE(printedBorderAt(*preview, 30 + fitted - 1));
    QTest::mouseClick(preview->CmdPage[1], Qt::LeftButton);
    EXPECT_EQ(grid->GetTopRow(), 11);

    // Over the border first, as a pointer comes: QTest leaves out a move to where it already is.
    QMouseEvent over(
        QEvent::MouseMove, QPointF(fitted, 5), grid->mapToGlobal(QPointF(fitted, 5)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(grid, &over);
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(fitted, 5));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(fitted - 40, 5));
    ASSERT_EQ(grid->GetColWidth(0), fitted - 40);
    EXPECT_TRUE(printedBorderAt(*preview, 30 + fitted - 41));
    EXPECT_FALSE(printedBorderAt(*preview, 30 + fitted - 1));
    EXPECT_EQ(preview->logic().CurPage(), 1) << "the page shown stays";
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    EXPECT_TRUE(ini.GetFile(QStringLiteral("打印预览3"), QStringLiteral("ColWidth"))
                    .startsWith(QString::number(fitted - 40) + u','));

    auto again = openKind(3);
    EXPECT_EQ(again->MC->GetColWidth(0), fitted - 40);
    EXPECT_TRUE(printedBorderAt(*again, 30 + fitted - 41));
    auto other = openKind(1);
    EXPECT_EQ(other->MC->GetColWidth(0), fitted);
}

// A template that stops loading is reported once; the preview still opens on what was read and
// closes without harm.
TEST_F(PrintPreviewTest, ATemplateThatStopsLoadingStillOpensItsPreview)
{
    const struct {
        const char *name;
        QString path;
        bool grid;
    } cases[] = {
        {"no file", files.path(QStringLiteral("没有.ini")), false},
        {"grid without DrawStyle",
            files.write(PageKeys + QStringLiteral("[McInfo]\nVisible=True\nx=1\ny=1\nWidth=300\nHeight=100\n"),
                QStringLiteral("g.ini")),
            true},
    };
    for (const auto &c : cases) {
        desktop.clearMessages();
        bool opened = false;
        bool hasGrid = false;
        QString caption;
        bool mayPrint = true;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<FrmPrintPreview *>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            opened = true;
            hasGrid = preview->MC != nullptr;
            caption = preview->F->title();
            mayPrint = preview->CmdPrintCur->isEnabled() || preview->CmdPrintAll->isEnabled()
                || preview->CmdSavePdf->isEnabled();
            QTest::mouseClick(preview->CmdPage[1], Qt::LeftButton);
            QTest::mouseClick(preview->CmdExit, Qt::LeftButton);
        });
        showPrintPreview(
            c.path, doc, pub, QStringLiteral("Office-PDF"), QDate(2024, 3, 5), nullptr, QStringLiteral("打印预览3"));
        EXPECT_TRUE(opened) << c.name;
        // Blank pages must not reach the forms in the printer: nothing prints, and the frame says why.
        EXPECT_EQ(caption, QStringLiteral("操作       模板没有正确加载,不能打印:") + c.path) << c.name;
        EXPECT_FALSE(mayPrint) << c.name;
        EXPECT_EQ(hasGrid, c.grid) << c.name;
        ASSERT_EQ(desktop.messages.size(), 1u) << c.name;
        EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Application Error")) << c.name;
    }
}

// As many elements as a template may hold open the preview and draw its page: every box is a
// child of the page, and the toolkit paints overlapping children one stack frame each.
TEST_F(PrintPreviewTest, ATemplateWithAsManyElementsAsAllowedOpensAndDraws)
{
    constexpr int each = 500; // of four sorts: the limit
    QString text = PageKeys + QStringLiteral("[QR]\nPrintQR=1\n");
    for (int i = 0; i < each; ++i) {
        // As i stays below 500, both remainders equal i: each element lies one pixel right of and
        // below the one before it, so neighbouring boxes overlap heavily.
        const int x = i % 800, y = i % 500;
        text += QStringLiteral("Line///%1///%2///%3///%2///1///0///1\n").arg(x).arg(y).arg(x + 40);
        text += QStringLiteral("Lab///%1///%2///宋体///False///9///标%3/////////0///0///0\n").arg(x).arg(y).arg(i);
        text += QStringLiteral("Text///%1///%2///60///20///宋体///9///字%3///x///t///False\n").arg(x).arg(y).arg(i);
        text += QStringLiteral("DatePick///%1///%2///0///t\n").arg(x).arg(y);
    }
    // Replaces the fixture's template, so it has to happen before open() lays out the pages.
    ASSERT_TRUE(LoadFromInI(files.write(text, QStringLiteral("many.ini")), QString(), tmpl));
    auto preview = open(QStringLiteral("Office-PDF"));
    preview->show();
    // Grabbing paints the page with all its child boxes at once, which is the deep case this test
    // is about.
    EXPECT_FALSE(preview->p1->grab().isNull());
    EXPECT_EQ(preview->Texts.size(), size_t(each));
    EXPECT_EQ(preview->DPicker.size(), size_t(each));
}

TEST_F(PrintPreviewTest, WithoutATemplatePathNothingIsShown)
{
    // No timer is queued here to close a form, so the call has to come back by itself after its
    // message.
    showPrintPreview(QString(), doc, pub, QStringLiteral("Office-PDF"), QDate(2024, 3, 5));
    EXPECT_EQ(desktop.messageTexts(), QStringList {QStringLiteral("没有设置模板!")});
}

} // namespace
} // namespace kovra::test
