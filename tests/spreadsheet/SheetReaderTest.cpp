#include "spreadsheet/SheetFile.h"

#include "CodePage936.h"
#include "KovraCellModel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using namespace kovra;
using namespace kovra::sheet;

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The rows as "number: cell|cell" lines, to compare in one go.
QStringList lines(const Sheet &sheet)
{
    QStringList out;
    for (const SheetRow &row : sheet.rows)
        out << QString::number(row.number) + QStringLiteral(": ") + row.cells.join(u'|');
    return out;
}

QStringList expected(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << u8(t);
    return out;
}

// A zip archive of these parts, written by libzip into memory.
QByteArray zipOf(const std::map<std::string, QByteArray> &parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    std::vector<QByteArray> kept;
    kept.reserve(parts.size());
    for (const auto &[name, bytes] : parts) {
        kept.push_back(bytes);
        zip_source_t *source = zip_source_buffer(zip, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        EXPECT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

const QByteArray Rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)";

QByteArray workbookXml(bool date1904 = false)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)")
        + (date1904 ? R"(<workbookPr date1904="1"/>)" : "")
        + R"(<sheets><sheet name="商品" sheetId="1" r:id="rId1"/><sheet name="往来单位" sheetId="2" r:id="rId2"/></sheets></workbook>)";
}

const QByteArray SharedStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>商品名称</t></si>
<si><r><rPr><b/></rPr><t>可口</t></r><r><t xml:space="preserve">可乐 </t></r><rPh sb="0" eb="1"><t>ke</t></rPh></si>
<si><t>a&amp;b&lt;c</t></si>
</sst>)";

// Style 1: a built-in date; 2: a custom date; 3: a custom number; 4: a time.
const QByteArray Styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="165" formatCode="&quot;¥&quot;#,##0.00;[Red]\-#,##0.00"/><numFmt numFmtId="166" formatCode="[h]:mm:ss"/></numFmts>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>
</styleSheet>)";

QByteArray sheetXml(const QByteArray &rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + rows + "</sheetData></worksheet>";
}

QByteArray workbook(const QByteArray &sheet1, const QByteArray &sheet2 = sheetXml(""), bool date1904 = false)
{
    return zipOf({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", workbookXml(date1904)},
        {"xl/_rels/workbook.xml.rels", Rels}, {"xl/sharedStrings.xml", SharedStrings}, {"xl/styles.xml", Styles},
        {"xl/worksheets/sheet1.xml", sheet1}, {"xl/worksheets/sheet2.xml", sheet2}});
}

} // namespace

TEST(XlsxReader, ReadsEveryKindOfCellAsTheSystemWritesItsTexts)
{
    const QByteArray book = workbook(sheetXml(R"(
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>单位</t></is></c></row>
<row r="3" spans="1:6"><c r="A3" t="s"><v>1</v></c><c r="B3"><v>12.5</v></c><c r="C3" s="1"><v>45356</v></c>
  <c r="D3" s="2"><v>45356.5</v></c><c r="E3" t="b"><v>1</v></c><c r="F3" s="3"><v>6901234567890</v></c></row>
<row r="4"><c r="A4" t="s"><v>2</v></c><c r="B4"><f>1/3</f><v>0.33333333333333331</v></c><c r="C4" t="str"><f>A4</f><v>公式</v></c>
  <c r="D4" s="4"><v>0.75</v></c><c r="E4" t="b"><v>0</v></c><c r="F4" s="1"/></row>
<row r="5"><c r="B5"><v>0.30000000000000004</v></c></row>
<row r="6"><c r="A6" s="1"/></row>)"));
    EXPECT_EQ(xlsxSheetNames(book), expected({"商品", "往来单位"}));
    EXPECT_EQ(lines(readXlsx(book)),
        expected({"1: 商品名称||单位", "3: 可口可乐 |12.5|2024-03-05|2024-03-05 12:00:00|True|6901234567890",
            "4: a&b<c|0.333333333333333|公式|18:00:00|False", "5: |0.3"}));
}

TEST(XlsxReader, ReadsTheChosenSheetAndTheDatesOf1904)
{
    const QByteArray book = workbook(sheetXml(R"(<row r="1"><c t="inlineStr"><is><t>一</t></is></c></row>)"),
        sheetXml(R"(<row><c t="inlineStr"><is><t>二</t></is></c><c s="1"><v>0</v></c></row>)"), true);
    EXPECT_EQ(lines(readXlsx(book, 1)), expected({"1: 二|1904-01-01"}));
    EXPECT_THROW(readXlsx(book, 2), SheetError);
}

TEST(XlsxReader, RefusesHostileAndBrokenWorkbooksWithAMessage)
{
    ReadLimits small;
    small.partBytes = 200000;
    small.rows = 3;
    small.columns = 4;
    small.cells = 100;
    small.cellChars = 10;
    const QByteArray bomb = workbook(sheetXml(QByteArray(1 << 20, ' ')));
    const QByteArray laughs = workbook(
        R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><worksheet><sheetData><row><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)");
    QByteArray manyRows;
    for (int r = 1; r <= 4; ++r)
        manyRows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c></row>";
    const QByteArray truncated = workbook(sheetXml("<row><c><v>1</v></c></row>")).left(300);
    struct Case {
        const char *what;
        QByteArray book;
        QString message;
    };
    const Case cases[] = {
        {"zip bomb", bomb, PartTooLargeText},
        {"entities", laughs, BadWorkbookXmlText.arg(QStringLiteral("DTD"))},
        {"unclosed element", workbook("<worksheet><sheetData><row>"), {}},
        {"too many rows", workbook(sheetXml(manyRows)), TooManyRowsText.arg(3)},
        {"too many columns", workbook(sheetXml(R"(<row><c r="E1"><v>1</v></c></row>)")), TooManyColumnsText.arg(4)},
        {"long cell", workbook(sheetXml(R"(<row><c t="inlineStr"><is><t>12345678901</t></is></c></row>)")),
            CellTooLongText.arg(1).arg(10)},
        {"shared string out of range", workbook(sheetXml(R"(<row><c t="s"><v>9</v></c></row>)")),
            BadWorkbookXmlText.arg(QStringLiteral("sharedStrings"))},
        {"truncated", truncated, NotWorkbookText},
        {"not a zip", QByteArray("PK\x03\x04garbage", 11), NotWorkbookText},
        {"no workbook", zipOf({{"a.txt", "x"}}), NotWorkbookText},
    };
    for (const Case &c : cases) {
        try {
            readXlsx(c.book, 0, small);
            ADD_FAILURE() << c.what << " was read";
        } catch (const SheetError &e) {
            if (!c.message.isEmpty())
                EXPECT_EQ(e.errorDescription(), c.message) << c.what;
            else
                EXPECT_TRUE(e.errorDescription().startsWith(u8("工作簿的内容格式错误"))) << c.what;
        }
    }
}

TEST(XlsxReader, ReadsTheGridsOwnExport)
{
    QTemporaryDir dir;
    KovraCellModel grid;
    grid.SetCols(4);
    grid.SetRows(2);
    const QStringList titles = expected({"商品名称", "单价", "日期", "备注"});
    for (int c = 0; c < 4; ++c)
        grid.SetTextByCell(titles[c], 0, c);
    grid.SetFormatByCol(McColFormatNum, 1);
    const QStringList first = expected({"可乐<&>", "2.5000", "2024-03-05", ""});
    for (int c = 0; c < 4; ++c)
        grid.SetTextByCell(first[c], 1, c);
    grid.SetTextByCell(u8("雪碧"), 2, 0);
    // The two forms the export offers.
    for (const QString &name : {QStringLiteral("export.xlsx"), QStringLiteral("export.xml")}) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QStringLiteral(".xml")))
            grid.SaveGridToXml(path);
        else
            grid.SaveGridToXlsx(path);
        EXPECT_EQ(
            lines(readSheet(path)), expected({"1: 商品名称|单价|日期|备注", "2: 可乐<&>|2.5|2024-03-05", "3: 雪碧"}))
            << name.toStdString();
    }
}

TEST(XmlSpreadsheetReader, ReadsExcelsIndexesMergesAndTheChosenSheet)
{
    const QByteArray xml = R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<Worksheet ss:Name="一"><Table><Row><Cell><Data ss:Type="String">x</Data></Cell></Row></Table></Worksheet>
<Worksheet ss:Name="二"><Table>
<Row ss:Index="2"><Cell ss:MergeAcross="1"><Data ss:Type="String">合并</Data></Cell><Cell><Data ss:Type="Number">1.50</Data></Cell>
  <Cell ss:Index="6"><Data ss:Type="DateTime">2024-03-05T08:30:00.000</Data></Cell></Row>
<Row><Cell><ss:Data ss:Type="Boolean">1</ss:Data></Cell><Cell><Data ss:Type="String"><B>粗</B>体</Data></Cell></Row>
</Table></Worksheet></Workbook>)";
    EXPECT_EQ(xmlSpreadsheetNames(xml), expected({"一", "二"}));
    EXPECT_EQ(lines(readXmlSpreadsheet(xml, 1)), expected({"2: 合并||1.5|||2024-03-05 8:30:00", "3: True|粗体"}));
    EXPECT_THROW(readXmlSpreadsheet(xml, 2), SheetError);
}

// A workbook that LibreOffice itself writes, from a CSV text it reads with its own rules: numbers,
// a date and empty cells come back as the system writes them.
TEST(XlsxReader, ReadsAWorkbookWrittenByLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("peer.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(u8("商品名称,计量单位,单价,进货日期,备注\n可口可乐,听,2.5,2024-03-05,\n雪碧,,12,,绿色\n").toUtf8());
    csv.close();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
            QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv.fileName()});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString xlsx = dir.filePath(QStringLiteral("peer.xlsx"));
    ASSERT_TRUE(QFile::exists(xlsx)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(lines(readSheet(xlsx)),
        expected({"1: 商品名称|计量单位|单价|进货日期|备注", "2: 可口可乐|听|2.5|2024-03-05", "3: 雪碧||12||绿色"}));
}

TEST(CsvReader, DetectsTheEncodingAndTheSeparator)
{
    const QString text = u8("商品名称,计量单位\r\n可口可乐,听\r\n");
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const Case cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"GBK", toCp936(text)},
        {"UTF-16 with BOM", utf16},
        {"semicolons", QString(text).replace(u',', u';').toUtf8()},
        {"tabs", QString(text).replace(u',', u'\t').toUtf8()},
        {"Excel's separator line", u8("sep=;\n商品名称;计量单位\n可口可乐;听").toUtf8()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines(readCsv(c.bytes)), expected({"1: 商品名称|计量单位", "2: 可口可乐|听"})) << c.what;
}

TEST(CsvReader, ReadsQuotedFieldsAndNumbersRowsAsTheFileDoes)
{
    const QByteArray bytes
        = u8("名称,备注,价格\n\"可乐, 大瓶\",\"说\"\"好\"\"\n两行\",\"1,5\"\n\n,,\n雪碧,,3").toUtf8();
    EXPECT_EQ(lines(readCsv(bytes)), expected({"1: 名称|备注|价格", "2: 可乐, 大瓶|说\"好\"\n两行|1,5", "5: 雪碧||3"}));
    EXPECT_EQ(csvSeparator(u8("\"a;b;c\",d,e;f")), QChar(u','));
}

TEST(CsvReader, RefusesAnOpenQuoteAndFilesBeyondTheLimits)
{
    ReadLimits small;
    small.rows = 2;
    small.cellChars = 5;
    const auto message = [&](const QByteArray &bytes) {
        try {
            readCsv(bytes, small);
        } catch (const SheetError &e) {
            return e.errorDescription();
        }
        return QString();
    };
    EXPECT_EQ(message("a,b\n\"c,d\ne"), OpenQuoteText.arg(2));
    EXPECT_EQ(message("a\nb\nc"), TooManyRowsText.arg(2));
    EXPECT_EQ(message("a,\"123456\""), CellTooLongText.arg(1).arg(5));

    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2048, 'a'));
    big.close();
    ReadLimits tiny;
    tiny.fileBytes = 1024;
    try {
        readSheet(big.fileName(), 0, tiny);
        ADD_FAILURE() << "a file beyond the limit was read";
    } catch (const SheetError &e) {
        EXPECT_EQ(e.errorDescription(), FileTooLargeText.arg(0));
    }
    QFile xls(dir.filePath(QStringLiteral("old.xls")));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13));
    xls.close();
    EXPECT_THROW(sheetNames(xls.fileName()), SheetError);
}
