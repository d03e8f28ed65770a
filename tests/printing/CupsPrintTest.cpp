// The sales issue of 23 lines printed for real: the shop's Setting.ini names the cups-pdf queue that
// tools/cups-setup.sh sets up, "打印所有页" in the preview sends each page as its own job, and the
// three PDF files the queue writes are read back: the paper size, each page's number and sums, the
// QR code, the seal where the template puts it. Where no CUPS scheduler or queue is at hand the test
// says so and is skipped. With KOVRA_SCREENSHOT_DIR set, the first printed page is saved there as a
// picture (docs/screenshots/printed-sales-issue.png).

#include "SalesIssuePages.h"

#include "printing/FrmPrintPreview.h"
#include "printing/PrintSettings.h"

#include "CPublic.h"
#include "CodePage936.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"
#include "ZbarDecoder.h"
#include "cIniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLockFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace kovra::test {
namespace {

const QString Queue = QStringLiteral("KovraPDF");
// The queue's own cups-pdf settings (device cups-pdf:/kovra), as tools/cups-setup.sh writes them.
const QString QueueSettings = QStringLiteral("/etc/cups/cups-pdf-kovra.conf");
// Three pages through pdftops and Ghostscript take seconds; a loaded machine may take far longer.
constexpr int JobsTimeoutMs = 180000;

QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess run;
    run.start(tool, arguments);
    run.waitForFinished(30000);
    return QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
}

QString lpstat(const QStringList &arguments)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    return tool.isEmpty() ? QString() : runTool(tool, arguments);
}

// Where the queue puts the files of this user's jobs: its Out setting, ${USER} and ${HOME} being the
// job owner's, who is the user running the test.
QString outputFolder()
{
    QFile file(QueueSettings);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const passwd *user = getpwuid(getuid());
    if (!user)
        return {};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Out ")))
            return line.mid(4)
                .trimmed()
                .replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(user->pw_name))
                .replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(user->pw_dir));
    }
    return {};
}

// Why the real queue cannot print here; empty when it can.
QString whyNoQueue(const QString &folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        return QStringLiteral("the CUPS client tools are not installed");
    if (!lpstat({QStringLiteral("-r")}).contains(QStringLiteral("is running")))
        return QStringLiteral("the CUPS scheduler is not running (tools/cups-setup.sh starts it)");
    if (!QPrinterInfo::availablePrinterNames().contains(Queue))
        return QStringLiteral("there is no queue %1 (tools/cups-setup.sh creates it)").arg(Queue);
    if (folder.isEmpty())
        return QStringLiteral("%1 names no output folder").arg(QueueSettings);
    return {};
}

struct JobFile {
    QString path;
    QDateTime written;
};

// The queue's files in the folder by job number; cups-pdf ends each name with "-job_<n>".
std::map<int, JobFile> jobFiles(const QString &folder)
{
    static const QRegularExpression job(QStringLiteral("-job_(\\d+)\\.pdf$"));
    std::map<int, JobFile> files;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
        const QRegularExpressionMatch match = job.match(file.fileName());
        if (match.hasMatch())
            files[match.captured(1).toInt()] = {file.filePath(), file.lastModified()};
    }
    return files;
}

// How cups-pdf writes a job's title into the file's name: each byte past ASCII as three octal
// digits, consecutive ones joined by "_" (销售2024 gives 351_224_200_345_224_2562024).
QString cupsPdfFileTitle(const QString &title)
{
    QString name;
    bool lastOctal = false;
    for (const char c : title.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            name += QLatin1Char(c);
            lastOctal = false;
            continue;
        }
        if (lastOctal)
            name += u'_';
        name += QStringLiteral("%1").arg(byte, 3, 8, QLatin1Char('0'));
        lastOctal = true;
    }
    return name;
}

// The smallest rectangle holding the picture's seal-red pixels.
QRect redBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 110 && c.blue() < 110)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Presses "打印所有页" and waits until the queue has written `count` new files, each job done:
// their paths, in job order, go into `printed` (also when the wait fails, so that they are removed).
void printAll(FrmPrintPreview &preview, const QString &folder, std::size_t count, std::vector<QString> &printed)
{
    const std::map<int, JobFile> before = jobFiles(folder);
    QTest::mouseClick(preview.CmdPrintAll, Qt::LeftButton);
    const bool done = QTest::qWaitFor(
        [&] {
            printed.clear();
            // A job number the scheduler hands out again (its history lost) overwrites an old file.
            for (const auto &[job, file] : jobFiles(folder)) {
                const auto old = before.find(job);
                if (old == before.end() || old->second.path != file.path || old->second.written != file.written)
                    printed.push_back(file.path);
            }
            // A file is whole once its job is done and gone from the queue.
            return printed.size() >= count && lpstat({QStringLiteral("-o"), Queue}).trimmed().isEmpty();
        },
        JobsTimeoutMs);
    if (!done) {
        const QString jobs = lpstat({QStringLiteral("-l"), QStringLiteral("-o"), Queue});
        // Jobs still held would stand before the next run's.
        if (const QString cancel = QStandardPaths::findExecutable(QStringLiteral("cancel")); !cancel.isEmpty())
            runTool(cancel, {QStringLiteral("-a"), Queue});
        FAIL() << printed.size() << " of " << count << " files in " << folder.toStdString() << " after "
               << JobsTimeoutMs / 1000 << " s; the queue:\n"
               << jobs.toStdString();
    }
}

// The real queue and poppler's tools, or the test is skipped; the recording platform lists the
// system's printers, as the desktop lists them to the program.
class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!poppler.installed())
            GTEST_SKIP() << "poppler-utils are not installed";
        if (const QString why = whyNoQueue(folder); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // The queue's folder is shared: a test that printed at the same time (another test of this
        // file run in parallel, or another checkout's run) would count the other's files as its own.
        queueLock.setStaleLockTime(0);
        ASSERT_TRUE(queueLock.tryLock(JobsTimeoutMs)) << "the queue stayed taken by another test";
        desktop.printers = QPrinterInfo::availablePrinterNames();
    }

    QLockFile queueLock {QDir::temp().filePath(QStringLiteral("kovra-cups-queue.lock"))};
    const Poppler poppler;
    const QString folder = outputFolder();
    ScopedRecordingPlatform desktop;
};

// With KOVRA_SCREENSHOT_DIR set, a printed page's picture is kept there under `name`.
void keepPicture(const QString &picture, const QString &name)
{
    const QString screenshots = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (screenshots.isEmpty())
        return;
    QDir().mkpath(screenshots);
    const QString target = QDir(screenshots).filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(picture, target));
}

TEST_F(CupsPrintTest, PrintingAllPagesOnTheQueueWritesEachPageAsItsOwnFile)
{
    QTemporaryDir shop;
    cIniFile settings;
    settings.INIFile = shop.filePath(QStringLiteral("Setting.ini"));
    ASSERT_TRUE(settings.WriteFile(PrinterSection, DefPrinterNameKey, Queue));
    const QString DefPrinterName = settings.GetFile(PrinterSection, DefPrinterNameKey);

    DeliveredSalesIssue issue;
    ASSERT_TRUE(issue.loaded);
    const PrintTemplate &tmpl = issue.tmpl;
    const QImage &seal = issue.seal;
    const PrintLayout layout = issue.layout();
    ASSERT_EQ(layout.pages.size(), 3u);
    FrmPrintPreview preview(layout, DefPrinterName, seal);
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 620);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_EQ(preview.F->title(), QStringLiteral("操作       当前列印机:KovraPDF    (可在\"参数设置\"中选择打印机)"));
    ASSERT_TRUE(preview.CmdPrintAll->isEnabled());

    std::vector<QString> printed;
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &file : printed)
            QFile::remove(file);
    });
    printAll(preview, folder, 3, printed);
    if (HasFatalFailure())
        return;
    // Jobs are numbered as they are sent: the map gave them in page order.
    ASSERT_EQ(printed.size(), 3u);

    const int dpi = 200;
    const double k = dpi / 96.0;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString &pdf = printed[p];
        EXPECT_EQ(poppler.info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        // The job is named after the document: cups-pdf names the file after the job's title
        // (its bytes past ASCII written as octal numbers) and carries the title into the PDF.
        EXPECT_TRUE(
            QFileInfo(pdf).fileName().startsWith(cupsPdfFileTitle(layout.DocumentNumber) + QStringLiteral("-job_")))
            << pdf.toStdString();

        const QString text = poppler.text(pdf, 1);
        for (const char *expected : SalesIssuePageTexts[p])
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(SalesIssueTotalCapitals)) << text.toStdString();
        EXPECT_EQ(searchableTextFaults(text), QString()) << text.toStdString();

        const QString picture = poppler.render(pdf, 1, dpi, shop.filePath(QStringLiteral("page%1").arg(p + 1)));
        ASSERT_FALSE(picture.isEmpty());
        // The template's paper, 13680 × 7920 twips, as it lies, not the queue's default size. (The
        // queue writes it as a portrait sheet turned by 90°.)
        const QImage page(picture);
        EXPECT_NEAR(page.width(), 13680 / 1440.0 * dpi, 2);
        EXPECT_NEAR(page.height(), 7920 / 1440.0 * dpi, 2);
        const auto decoded = zbarDecodeFile(picture);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, toCp936(SalesIssueQrText));

        // The seal's red ring fills the square the template places it in, at the size it has on the
        // screen page: the 250-pixel picture at 1 / 2.083333, 120 page pixels.
        const QRect expected(QPoint(int(tmpl.SealX * k), int(tmpl.SealY * k)),
            QPoint(int((tmpl.SealX + 120) * k), int((tmpl.SealY + 120) * k)));
        const QRect red = redBounds(page);
        const int slack = 8;
        EXPECT_LE(std::abs(red.left() - expected.left()), slack) << red.left() << " " << expected.left();
        EXPECT_LE(std::abs(red.top() - expected.top()), slack) << red.top() << " " << expected.top();
        EXPECT_LE(std::abs(red.right() - expected.right()), slack) << red.right() << " " << expected.right();
        EXPECT_LE(std::abs(red.bottom() - expected.bottom()), slack) << red.bottom() << " " << expected.bottom();

        if (p == 0)
            keepPicture(picture, QStringLiteral("printed-sales-issue.png"));
    }
}

// A sale of three items printed as the counter's receipt: one job, on paper 80 mm wide and as long
// as the receipt, every line of it in the PDF's text and its QR code readable.
TEST_F(CupsPrintTest, TheReceiptComesOutOnAnEightyMillimetreRoll)
{
    PrintTemplate tmpl;
    ASSERT_TRUE(LoadFromInI(sourcePath(QStringLiteral("data/PrintTemplate/销售小票.ini")), QString(), tmpl));
    PrintDocument doc;
    doc.CompanyName = QStringLiteral("幸福小铺");
    doc.PartnerName = QStringLiteral("东街便利店");
    doc.DateText = QStringLiteral("2024-03-15");
    doc.Number = QStringLiteral("销售2024-03-15-0002");
    doc.titles = {QStringLiteral("流水号"), QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("单价"),
        QStringLiteral("金额")};
    doc.alignments = {1, 0, 1, 1, 1};
    doc.lines = {{QStringLiteral("14"), QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("2"), QStringLiteral("3.5"),
                     QStringLiteral("7.0000")},
        {QStringLiteral("3"), QStringLiteral("农夫山泉矿泉水"), QStringLiteral("5"), QStringLiteral("1.5"),
            QStringLiteral("7.5000")},
        {QStringLiteral("1"), QStringLiteral("可口可乐"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("6.0000")}};
    CPublic pub;
    const PrintLayout layout = layoutDocument(tmpl, doc, pub, QDate(2024, 3, 15));
    ASSERT_EQ(layout.pages.size(), 1u);
    FrmPrintPreview preview(layout, Queue, QImage());
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 620);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

    std::vector<QString> printed;
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &file : printed)
            QFile::remove(file);
    });
    printAll(preview, folder, 1, printed);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(printed.size(), 1u);

    const QString text = poppler.text(printed[0], 1);
    for (const char *expected :
        {"幸福小铺", "东街便利店", "康师傅红烧牛肉面", "农夫山泉矿泉水", "可口可乐", "20.5", "贰拾元伍角", "谢谢惠顾"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("流水号"))) << text.toStdString();
    // The figures next to Chinese text: with one font for both, the queue's PostScript step made
    // two parts of it under one name and its Ghostscript filed 0 - . under the Chinese part's codes.
    for (const char *figure : {"销售2024-03-15-0002", "2024-03-15", "7.0000", "7.5000", "6.0000", "3.5", "1.5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << figure << "\n" << text.toStdString();

    const int dpi = 200;
    const QTemporaryDir pictures;
    const QString picture = poppler.render(printed[0], 1, dpi, pictures.filePath(QStringLiteral("receipt")));
    ASSERT_FALSE(picture.isEmpty());
    const QImage page(picture);
    EXPECT_NEAR(page.width(), 80 / 25.4 * dpi, 3);
    EXPECT_NEAR(page.height(), layout.PageHeightTwips / 1440.0 * dpi, 3);
    const auto decoded = zbarDecodeFile(picture);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, toCp936(QStringLiteral("销售2024-03-15-0002 20.50")));
    keepPicture(picture, QStringLiteral("printed-receipt.png"));
}

} // namespace
} // namespace kovra::test
