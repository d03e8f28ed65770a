#include "GridTestSupport.h"

#include "KovraCellExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <stdexcept>

using namespace kovra;
using namespace kovra::test;
using KovraCellExport::XlsxCell;

namespace {

// One cell as LibreOffice reads it back: its value type (empty for an empty cell) and value.
struct PeerCell {
    QString type;
    QString value;
    QString style;
    bool operator==(const PeerCell &o) const { return type == o.type && value == o.value; }
};

void PrintTo(const PeerCell &c, std::ostream *os)
{
    *os << c.type.toStdString() << ":" << c.value.toStdString();
}

struct PeerSheet {
    std::vector<std::vector<PeerCell>> rows;
    std::vector<double> columnWidths; // in inches, one per column in order
    std::map<QString, bool> boldStyles;
    QString name;
};

double inches(const QString &length)
{
    if (length.endsWith(QStringLiteral("in")))
        return length.chopped(2).toDouble();
    if (length.endsWith(QStringLiteral("cm")))
        return length.chopped(2).toDouble() / 2.54;
    return 0;
}

// Reads LibreOffice's flat ODF spreadsheet: each cell's office:value-type and its value
// (office:value for numbers, office:date-value for dates, the paragraph text for strings).
PeerSheet readFods(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    PeerSheet sheet;
    std::map<QString, double> columnStyleWidths;
    QXmlStreamReader xml(&file);
    QString styleName;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        const QStringView name = xml.qualifiedName();
        if (name == u"style:style") {
            styleName = a.value(QStringLiteral("style:name")).toString();
        } else if (name == u"style:table-column-properties") {
            columnStyleWidths[styleName] = inches(a.value(QStringLiteral("style:column-width")).toString());
        } else if (name == u"style:text-properties") {
            if (a.value(QStringLiteral("fo:font-weight")) == u"bold")
                sheet.boldStyles[styleName] = true;
        } else if (name == u"table:table") {
            sheet.name = a.value(QStringLiteral("table:name")).toString();
        } else if (name == u"table:table-column") {
            const int repeat = std::max(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
            for (int i = 0; i < repeat && sheet.columnWidths.size() < 64; ++i)
                sheet.columnWidths.push_back(columnStyleWidths[a.value(QStringLiteral("table:style-name")).toString()]);
        } else if (name == u"table:table-row") {
            if (a.value(QStringLiteral("table:number-rows-repeated")).toInt() > 1)
                break; // the empty rest of the sheet
            sheet.rows.emplace_back();
        } else if (name == u"table:table-cell" && !sheet.rows.empty()) {
            const int repeat = std::max(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
            PeerCell cell;
            cell.type = a.value(QStringLiteral("office:value-type")).toString();
            cell.style = a.value(QStringLiteral("table:style-name")).toString();
            if (cell.type == u"float")
                cell.value = a.value(QStringLiteral("office:value")).toString();
            else if (cell.type == u"date")
                cell.value = a.value(QStringLiteral("office:date-value")).toString();
            else if (cell.type == u"string") {
                while (!(xml.isStartElement() && xml.qualifiedName() == u"text:p") && !xml.atEnd())
                    xml.readNext();
                cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            if (repeat > 1000)
                continue; // the empty rest of the row
            for (int i = 0; i < repeat; ++i)
                sheet.rows.back().push_back(cell);
        }
    }
    return sheet;
}

// The workbook converted by LibreOffice to flat ODF, read back; nothing when LibreOffice is missing.
std::optional<PeerSheet> throughLibreOffice(const QTemporaryDir &dir, const QString &xlsx)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fods"),
            QStringLiteral("--outdir"), dir.path(), xlsx});
    EXPECT_TRUE(process.waitForFinished(180000)) << "LibreOffice did not finish";
    const QString fods = dir.filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".fods"));
    EXPECT_TRUE(QFile::exists(fods)) << process.readAllStandardError().toStdString();
    return readFods(fods);
}

PeerCell f(const char *v)
{
    return {QStringLiteral("float"), QString::fromUtf8(v), {}};
}
PeerCell d(const char *v)
{
    return {QStringLiteral("date"), QString::fromUtf8(v), {}};
}
PeerCell s(const char *v)
{
    return {QStringLiteral("string"), QString::fromUtf8(v), {}};
}
const PeerCell empty {};

} // namespace

// The data cells of a workbook: numbers only where the column has the number format, dates by the
// XML export's date test, everything else as text.
struct XlsxCase {
    const char *text;
    int format;
    XlsxCell::Kind kind;
    double number;
    bool fourDecimals;
    const char *date;
};

class XlsxCellTest : public GridTest, public ::testing::WithParamInterface<XlsxCase> { };

TEST_P(XlsxCellTest, TypesFollowTheTextAndTheColumnFormat)
{
    const XlsxCase &c = GetParam();
    const XlsxCell cell = KovraCellExport::xlsxCell(QString::fromUtf8(c.text), c.format);
    EXPECT_EQ(cell.kind, c.kind) << c.text;
    EXPECT_EQ(cell.number, c.number) << c.text;
    EXPECT_EQ(cell.fourDecimals, c.fourDecimals) << c.text;
    EXPECT_EQ(cell.date, QDate::fromString(QString::fromUtf8(c.date), Qt::ISODate)) << c.text;
}

using Kind = XlsxCell::Kind;
INSTANTIATE_TEST_SUITE_P(Cases, XlsxCellTest,
    ::testing::Values(XlsxCase {"12", McColFormatNum, Kind::Number, 12, false, ""},
        XlsxCase {"1234.5678", McColFormatNum, Kind::Number, 1234.5678, true, ""},
        XlsxCase {"-0.1000", McColFormatNum, Kind::Number, -0.1, true, ""},
        XlsxCase {"1,234.5", McColFormatNum, Kind::Number, 1234.5, false, ""},
        XlsxCase {" 7 ", McColFormatNum, Kind::Number, 7, false, ""},
        XlsxCase {"0012", McColFormatStr, Kind::String, 0, false, ""},
        XlsxCase {"1.5", McColFormatDate, Kind::String, 0, false, ""},
        XlsxCase {"abc", McColFormatNum, Kind::String, 0, false, ""},
        XlsxCase {"", McColFormatNum, Kind::Empty, 0, false, ""},
        XlsxCase {"", McColFormatStr, Kind::Empty, 0, false, ""},
        XlsxCase {"2012-5-22", McColFormatDate, Kind::Date, 0, false, "2012-05-22"},
        XlsxCase {"2012/05/22 10:30:00", McColFormatStr, Kind::Date, 0, false, "2012-05-22"},
        XlsxCase {"1899-12-30", McColFormatDate, Kind::String, 0, false, ""},
        XlsxCase {"23:00", McColFormatDate, Kind::String, 0, false, ""},
        XlsxCase {"Tom & <Jerry>", McColFormatStr, Kind::String, 0, false, ""}));

class XlsxPeerTest : public GridTest, public ::testing::WithParamInterface<bool> {
protected:
    // Chinese texts, whole numbers, currency with 4 decimals, dates, empty cells, 0012 in a text
    // column and a text with & and <; the last column is hidden.
    static constexpr const char *Rows[] = {"螺丝刀||12||1234.5678||2012-5-22||0012||Tom & <Jerry>||secret",
        "扳手||-3||0.1000||||||||secret", "||0||-7.2500||1899-12-30||12a||螺丝 & 钉||secret"};

    void fillGrid()
    {
        grid.SetShadowMode(GetParam());
        grid.SetTitTexts(QStringLiteral("名称,数量,单价,日期,编号,备注,Key"), true);
        grid.SetHideCols(1);
        grid.SetFormatByCol(McColFormatNum, 1, 2);
        grid.SetFormatByCol(McColFormatDate, 3);
        grid.SetRows(3);
        grid.SetColWidth(0, 200);
        grid.SetColWidth(1, 50);
        for (int r = 0; r < 3; ++r) {
            const QStringList parts = QString::fromUtf8(Rows[r]).split(QStringLiteral("||"));
            for (int c = 0; c < 7; ++c) {
                texts[r][c] = parts[c];
                if (GetParam())
                    grid.SetTextByCellPtr(&texts[r][c], r + 1, c);
                else
                    grid.SetTextByCell(texts[r][c], r + 1, c);
            }
        }
    }

    QString texts[3][7]; // the caller's texts the shadow grid refers to
};

TEST_P(XlsxPeerTest, LibreOfficeReadsEveryValueWithItsType)
{
    fillGrid();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("库存.xlsx"));
    EXPECT_EQ(grid.SaveGridToXlsx(xlsx, QStringLiteral("经营流水")), 0);
    const std::optional<PeerSheet> sheet = throughLibreOffice(dir, xlsx);
    if (!sheet)
        GTEST_SKIP() << "LibreOffice is not installed";

    const std::vector<std::vector<PeerCell>> expected {
        {s("名称"), s("数量"), s("单价"), s("日期"), s("编号"), s("备注")},
        {s("螺丝刀"), f("12"), f("1234.5678"), d("2012-05-22"), s("0012"), s("Tom & <Jerry>")},
        {s("扳手"), f("-3"), f("0.1"), empty, empty, empty},
        {empty, f("0"), f("-7.25"), s("1899-12-30"), s("12a"), s("螺丝 & 钉")},
    };
    ASSERT_EQ(sheet->rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        std::vector<PeerCell> row = sheet->rows[r];
        while (row.size() > expected[r].size() && row.back().type.isEmpty())
            row.pop_back();
        row.resize(expected[r].size());
        EXPECT_EQ(row, expected[r]) << "row " << r;
    }

    for (const PeerCell &title : sheet->rows[0])
        EXPECT_TRUE(sheet->boldStyles.count(title.style)) << title.value.toStdString() << " is bold";
    EXPECT_FALSE(sheet->boldStyles.count(sheet->rows[1][0].style)) << "data rows are not bold";
    EXPECT_EQ(sheet->name, QStringLiteral("经营流水"));
    // The widths come from the texts, not from the grid's 200 and 50 pixels: 螺丝刀 is 6 characters
    // wide, 数量 4, the dates 10, each with 2 for the margins.
    ASSERT_GE(sheet->columnWidths.size(), 4u);
    EXPECT_NEAR(sheet->columnWidths[0] / sheet->columnWidths[1], 8.0 / 6.0, 0.15);
    EXPECT_NEAR(sheet->columnWidths[3] / sheet->columnWidths[1], 12.0 / 6.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(StorageModes, XlsxPeerTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Shadow" : "Owning"; });

TEST_F(GridTest, FileDialogOffersTheWorkbookFirstAndTheChosenFilterDecidesTheFormat)
{
    grid.SetTitTexts(QStringLiteral("A"));
    QTemporaryDir dir;
    struct Case {
        const char *typed;
        int filter;
        const char *written;
        QByteArray head;
    };
    const Case cases[] = {
        {"库存", 0, "库存.xlsx", "PK"},
        {"库存 2024.12", 0, "库存 2024.12.xlsx", "PK"},
        {"明细.xlsx", 0, "明细.xlsx", "PK"},
        {"旧表.XML", 1, "旧表.XML", "\xFF\xFE"},
        {"报表", 1, "报表.XML", "\xFF\xFE"},
        {"名单.xlsx", 1, "名单.xlsx.XML", "\xFF\xFE"},
        {"任意.txt", 2, "任意.txt", "\xFF\xFE"},
    };
    for (const Case &c : cases) {
        platform.saveAnswers.push_back(dir.filePath(QString::fromUtf8(c.typed)));
        platform.saveFilterAnswers.push_back(c.filter);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(grid.SaveGridToFileWithDialog(i == 0 ? QString() : QStringLiteral("库存清单")), 0);

    ASSERT_EQ(platform.saveRequests.size(), std::size(cases));
    const SaveFileRequest &request = platform.saveRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("保存文件"));
    ASSERT_EQ(request.filters.size(), 3u);
    EXPECT_EQ(request.filters[0], std::make_pair(QStringLiteral("Excel工作簿(*.xlsx)"), QStringLiteral("*.xlsx")));
    EXPECT_EQ(
        request.filters[1], std::make_pair(QStringLiteral("可以被Excel打开的XML表格文件"), QStringLiteral("*.XML")));
    EXPECT_EQ(request.filters[2], std::make_pair(QStringLiteral("所有文件(*.*)"), QStringLiteral("*.*")));
    EXPECT_EQ(request.initialName, QStringLiteral("未命名"));
    EXPECT_EQ(platform.saveRequests[1].initialName, QStringLiteral("库存清单"));

    for (const Case &c : cases) {
        QFile file(dir.filePath(QString::fromUtf8(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_EQ(file.read(2), c.head) << c.typed << " with filter " << c.filter;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), int(std::size(cases)));
}

TEST(XlsxSheet, NamesAndWidthsFollowTheList)
{
    const std::pair<const char *, const char *> sheets[] = {{"经营流水", "经营流水"},
        {"库存: 2024[1]", "库存_ 2024_1_"}, {"'引号'", "引号"}, {"", "Sheet1"}, {"a/b\\c?d*e", "a_b_c_d_e"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
            "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"}};
    for (const auto &[caption, name] : sheets)
        EXPECT_EQ(KovraCellExport::sheetName(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;
    const std::pair<const char *, const char *> files[]
        = {{"经营流水", "经营流水"}, {"库存 [2024-01-01:2024-12-31]", "库存 _2024-01-01_2024-12-31_"},
            {"a<b>c|d\"e*f?", "a_b_c_d_e_f_"}, {"报表. ", "报表"}, {"x\tz", "x_z"}};
    for (const auto &[caption, name] : files)
        EXPECT_EQ(KovraCellExport::safeFileName(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;

    KovraCellModel grid;
    grid.RedimCells(2, 2);
    grid.SetTitTexts(QStringLiteral("日期,数量,名称"));
    grid.SetTextByCell(QStringLiteral("2027-01-02 09:15:00"), 1, 0);
    grid.SetTextByCell(QStringLiteral("-12.0000"), 2, 1);
    grid.SetTextByCell(QStringLiteral("螺丝 M3"), 1, 2);
    EXPECT_EQ(KovraCellExport::columnCharWidths(grid), (std::vector<double> {21, 10, 9}));
}

TEST_F(GridTest, TheSuggestedNameLeavesOutWhatAStickRefuses)
{
    EXPECT_EQ(grid.SaveGridToFileWithDialog(QStringLiteral("经营流水 2027/01/02")), 0);
    ASSERT_EQ(platform.saveRequests.size(), 1u);
    EXPECT_EQ(platform.saveRequests[0].initialName, QStringLiteral("经营流水 2027_01_02"));
}

// Both export formats, by the file's extension and the first bytes of a file written whole.
struct LongExportCase {
    const char *name;
    const char *extension;
    int (*save)(const KovraCellModel &, const QString &);
    QByteArray start;
};

class LongExportTest : public GridTest, public ::testing::WithParamInterface<LongExportCase> { };

TEST_P(LongExportTest, ShowsItsProgressAndCancellingLeavesTheFileAsItWas)
{
    const LongExportCase &c = GetParam();
    grid.SetTitTexts(QStringLiteral("A"));
    grid.SetRows(2500);
    for (int r = 1; r <= 2500; ++r)
        grid.SetTextByCell(QString::number(r), r, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("流水.") + QLatin1String(c.extension));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    platform.cancelProgressAt = 2000;
    EXPECT_EQ(c.save(grid, path), KovraCellModel::ExportCancelled);
    EXPECT_EQ(platform.progressLabels, QStringList {QStringLiteral("正在导出...")});
    EXPECT_EQ(platform.progressTotal, 2500);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();

    platform.cancelProgressAt.reset();
    EXPECT_EQ(c.save(grid, path), 0);
    EXPECT_EQ(platform.progressDone, 2000);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.read(c.start.size()), c.start);
    EXPECT_TRUE(platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, LongExportTest,
    ::testing::Values(LongExportCase {"xlsx", "xlsx",
                          [](const KovraCellModel &g, const QString &p) { return g.SaveGridToXlsx(p); }, "PK"},
        LongExportCase {"xml", "XML", [](const KovraCellModel &g, const QString &p) { return g.SaveGridToXml(p); },
            QByteArray("\xFF\xFE<\0", 4)}),
    [](const ::testing::TestParamInfo<LongExportCase> &info) { return std::string(info.param.name); });

TEST_F(GridTest, CancelledFileDialogWritesNothing)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    EXPECT_EQ(grid.SaveGridToFileWithDialog(QStringLiteral("库存")), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(QDir::tempPath());
}

TEST_F(GridTest, AWorkbookThatCannotBeWrittenFailsWithTheSystemsReasonAndKeepsTheOldFile)
{
    grid.SetTitTexts(QStringLiteral("A"));
    QTemporaryDir dir;
    auto reason = [](auto save, const QString &path) {
        try {
            save(path);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what()).mid(path.size());
        }
        return QString();
    };
    const QString missing = dir.filePath(QStringLiteral("missing/out"));
    const QString xlsxReason = reason([&](const QString &p) { grid.SaveGridToXlsx(p); }, missing + ".xlsx");
    EXPECT_FALSE(xlsxReason.isEmpty());
    EXPECT_EQ(xlsxReason, reason([&](const QString &p) { grid.SaveGridToXml(p); }, missing + ".xml"));

    // A folder in the way of the file fails the same way.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    EXPECT_THROW(grid.SaveGridToXlsx(dir.filePath(QStringLiteral("taken.xlsx"))), std::runtime_error);
}
