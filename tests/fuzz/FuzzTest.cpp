// The fuzz targets as tests: each runs over its regression corpus (tests/fuzz/corpus/<target>/,
// the inputs that once found a fault) and over inputs drawn from a seeded generator of pieces that
// matter to it. KOVRA_FUZZ_SEED replays another seed; the seed is printed.
#include "FuzzBodies.h"

#include "FilterFuzzBody.h"
#include "RecordingPlatform.h"
#include "SheetFuzzBody.h"

#include <QDirIterator>
#include <QStringList>

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <iostream>
#include <random>

namespace kovra::test {
namespace {

using Body = std::function<void(const QByteArray &)>;
using Generator = std::function<QByteArray(std::mt19937 &)>;

QByteArray joinPieces(std::mt19937 &random, const QStringList &pieces, int most)
{
    QString text;
    const int count = int(random() % unsigned(most + 1));
    for (int k = 0; k < count; ++k)
        text += pieces[int(random() % unsigned(pieces.size()))];
    return text.toUtf8();
}

QByteArray jetStatement(std::mt19937 &random)
{
    static const QStringList pieces {" ", "*", "select", "from", "where", "流水清单", "商品信息", "RIGHT JOIN",
        "LEFT JOIN", "INNER JOIN", "ON", "(", ")", "((", "[流水清单.数量]", "[商品信息.编号]", "[编号]", "[", "]",
        "#2024-3-1 0:00:00#", "#2024-13-40#", "#12:30#", "#", "True", "False", "'", "\"", "''", "'it''s'",
        "DateDiff(\"d\", 日期, #2024-1-1#)", "IIf(", "Sum(", "Abs(", "as", ",", "=", "<>", "and", "or", "not", "1",
        "-0.5", "--", "/*", "*/", ";", "\n", "编号", "数量", "单价", "group by", "order by", "having", "union",
        "is null", "like '%a%'", "in (1, 2)", "between 1 and 2", "?", QString(QChar(0)), QString(QChar(0xD800)),
        "中文"};
    QByteArray text = random() % 2 ? QByteArray("select ") : QByteArray();
    return text + joinPieces(random, pieces, 14);
}

QByteArray iniInput(std::mt19937 &random)
{
    static const QStringList lines {"[Database]", "[ Database ]", "[database]", "[Backup]", "[中文]", "[x", "x]", "[]",
        "SQLPath=abc", " SQLPath = abc ", "sqlpath=", "Keep=30", "=x", "k", ";comment", "", " ", "中文=值", "a=b=c",
        "[a]b"};
    static const QStringList ends {"\r\n", "\n", "\r"};
    static const QStringList names {"Database", " Database ", "database", "Backup", "SQLPath", " sqlpath ", "Keep",
        "中文", "a=b", "[x", "x]", "", "\t", "é", "新"};
    static const QStringList values {
        "1", " v ", "", "a\rb", "a\nb", "值", "=", "[x]", "C:\\路径\\kovraDB.mdb", "é", "  "};
    QString file = random() % 5 == 0 ? QStringLiteral("\xFEFF") : QString();
    const bool mixedEnds = random() % 4 == 0;
    const QString &end = ends[int(random() % 3)];
    const int count = int(random() % 7);
    for (int k = 0; k < count; ++k)
        file += lines[int(random() % unsigned(lines.size()))] + (mixedEnds ? ends[int(random() % 3)] : end);
    if (random() % 3 == 0)
        file.chop(1);
    QByteArray bytes = file.startsWith(QChar(0xFEFF)) ? file.toUtf8() : toCp936(file);
    auto pick = [&random](const QStringList &from) { return from[int(random() % unsigned(from.size()))].toUtf8(); };
    for (const QStringList *field : {&names, &names, &values, &names, &names})
        bytes += IniFuzz::Separator + pick(*field);
    return bytes;
}

QByteArray base64Text(std::mt19937 &random)
{
    static const QStringList pieces {"A", "Q", "z", "9", "+", "/", "=", "==", " ", "\r\n", "-", "_", "é", "中", "文",
        "D:\\kovra\\", "kovraDB.mdb", "😀", QString(QChar(0)), QString(QChar(0xDC00)), "QUJD", "QQ"};
    return joinPieces(random, pieces, 12);
}

QByteArray filterText(std::mt19937 &random)
{
    static const QStringList pieces {"'", "\"", "[", "]", "%", "_", "-", ";", " ", "or", "1=1", "#", "(", ")", "*",
        "是", "否", "(空白)", "2012-05-22", "5", ".", "e3", "-1", "union select 1,2,3,4,5", "\n", "\r", "\t",
        QString(QChar(0)), QString(QChar(0x1B)), QString(QChar(0x7F)), QString(QChar(0xD800)), "中文", "O'B", "x"};
    return joinPieces(random, pieces, 8);
}

// A small workbook whose parts are stored unpacked, so that a changed byte reaches the XML.
QByteArray seedWorkbook()
{
    const std::pair<const char *, QByteArray> parts[] = {
        {"xl/workbook.xml",
            R"(<workbook xmlns:r="r"><workbookPr date1904="1"/><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Target="s.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", R"(<sst><si><t>名称</t></si><si><r><t>a</t></r><rPh><t>b</t></rPh></si></sst>)"},
        {"xl/styles.xml",
            R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yy\-m&quot;d&quot;[h]"/></numFmts><cellXfs><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
        {"xl/s.xml",
            R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"><v>45356.25</v></c></row><row><c t="inlineStr"><is><t>x</t></is></c><c t="b"><v>1</v></c><c s="0"><v>1e3</v></c></row></sheetData></worksheet>)"},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : parts) {
        zip_source_t *part = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, name, part, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(zip);
    QByteArray out;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(stat.size));
        zip_source_read(buffer, out.data(), stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// The seed workbook, an XML spreadsheet or a CSV text, with some bytes changed and maybe cut.
QByteArray sheetBytes(std::mt19937 &random)
{
    static const QByteArray workbook = seedWorkbook();
    static const QByteArray xml
        = R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="a"><Table><Row ss:Index="2"><Cell ss:Index="3" ss:MergeAcross="2"><Data ss:Type="DateTime">2024-03-05T08:00:00</Data></Cell><Cell><Data ss:Type="Number">1.5</Data></Cell></Row></Table></Worksheet></Workbook>)";
    static const QStringList csvPieces {",", ";", "\t", "\"", "\"\"", "\r\n", "\n", "\r", "可乐", "a", "sep=;", "12.5"};
    QByteArray input;
    switch (random() % 3) {
    case 0:
        input = workbook;
        break;
    case 1:
        input = xml;
        break;
    default:
        return joinPieces(random, csvPieces, 40);
    }
    const int changes = int(random() % 8);
    for (int k = 0; k < changes && !input.isEmpty(); ++k)
        input[qsizetype(random() % std::uint32_t(input.size()))] = char(random() % 256);
    if (random() % 4 == 0)
        input.truncate(qsizetype(random() % std::uint32_t(input.size() + 1)));
    return input;
}

struct Target {
    const char *name;
    int runs; // of the seeded generator: a few seconds in all, sanitizers included
    Generator generate;
};

void PrintTo(const Target &target, std::ostream *out)
{
    *out << target.name;
}

class Fuzz : public ::testing::TestWithParam<Target> {
protected:
    Body body()
    {
        const QString name = QString::fromLatin1(GetParam().name);
        if (name == u"jet")
            return std::ref(jet);
        if (name == u"ini")
            return std::ref(ini);
        if (name == u"base64")
            return std::ref(base64);
        if (name == u"sheet")
            return std::cref(sheet);
        return [this](const QByteArray &input) {
            if (!filter)
                filter = std::make_unique<FuzzFilterWorld>(filterDir.path());
            filter->run(QString::fromUtf8(input), input.size() % 2 == 0);
        };
    }

    ScopedRecordingPlatform recording;
    JetFuzz jet;
    IniFuzz ini;
    Base64Fuzz base64;
    SheetFuzz sheet;
    QTemporaryDir filterDir;
    std::unique_ptr<FuzzFilterWorld> filter;
};

TEST_P(Fuzz, RegressionCorpusPasses)
{
    const QString folder = QDir(QStringLiteral(KOVRA_SOURCE_DIR))
                               .filePath(QStringLiteral("tests/fuzz/corpus/") + QString::fromLatin1(GetParam().name));
    const Body run = body();
    int inputs = 0;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_NO_THROW(run(file.readAll())) << file.fileName().toStdString();
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << folder.toStdString();
}

TEST_P(Fuzz, SeededInputsPass)
{
    const unsigned seed = qEnvironmentVariableIsSet("KOVRA_FUZZ_SEED")
        ? unsigned(qEnvironmentVariableIntValue("KOVRA_FUZZ_SEED"))
        : 20261221u;
    std::cout << "fuzz " << GetParam().name << ": seed " << seed << " (KOVRA_FUZZ_SEED replays it)\n";
    std::mt19937 random(seed);
    const Body run = body();
    for (int n = 0; n < GetParam().runs; ++n) {
        const QByteArray input = GetParam().generate(random);
        ASSERT_NO_THROW(run(input)) << "input " << n << " of seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Fuzz,
    ::testing::Values(Target {"jet", 30000, jetStatement}, Target {"ini", 300, iniInput},
        Target {"base64", 100000, base64Text}, Target {"filter", 1000, filterText},
        Target {"sheet", 20000, sheetBytes}),
    [](const ::testing::TestParamInfo<Target> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kovra::test
