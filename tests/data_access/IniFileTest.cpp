#include "BoundedFile.h"
#include "CodePage936.h"
#include "cIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kovra;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray gbk(const char *utf8)
{
    return toCp936(QString::fromUtf8(utf8));
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini.INIFile = dir.filePath(QStringLiteral("Setting.ini"));
    }
    QTemporaryDir dir;
    cIniFile ini;
};

} // namespace

struct JoinCase {
    const char *drv;
    const char *dir;
    const char *joined;
};

class JoinIniPathTest : public ::testing::TestWithParam<JoinCase> { };

TEST_P(JoinIniPathTest, LeavesExactlyOneSeparatorBetweenTheParts)
{
    const JoinCase &c = GetParam();
    cIniFile ini;
    ini.CreateIni(QString::fromUtf8(c.drv), QString::fromUtf8(c.dir));
    EXPECT_EQ(ini.INIFile, QString::fromUtf8(c.joined));
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinIniPathTest,
    ::testing::Values(JoinCase {"/opt/kovra", "Setting.ini", "/opt/kovra/Setting.ini"},
        JoinCase {"/opt/kovra///", "\\Setting.ini", "/opt/kovra/Setting.ini"},
        JoinCase {"C:\\Kovra\\\\", "\\\\PrintTemplate\\购进入库单.ini", "C:\\Kovra/PrintTemplate\\购进入库单.ini"},
        JoinCase {"/a\\/", "/\\b", "/a/b"}, JoinCase {"", "x.ini", "/x.ini"}, JoinCase {"/a", "", "/a/"}));

// The reader's matching rules over one file that has most of what hand-edited files hold.
TEST_F(IniFileTest, GetFileMatchesLikeTheProfileReader)
{
    const QByteArray longValue(3000, 'x');
    QByteArray file = "orphan=before any section\r\n"
                      "\r\n"
                      "  [ main ]  trailing text\r\n"
                      "  sqlpath  =  QzpcS292cmE=  \r\n"
                      "Empty=\r\n"
                      "Blank=    \r\n"
                      "no equals sign here\r\n"
                      "Dup=first\r\n"
                      "dup=second\r\n"
                      "Eq=a=b\r\n"
                      "Long="
        + longValue
        + "\r\n"
          "[Main]\r\n"
          "SQLPath=from the second section\r\n"
          "Only2=only in the second Main\r\n"
          "["
        + gbk("商品信息")
        + "]\n"
          "ColWidth="
        + gbk("宽度 1,2,3")
        + "\n"
          "["
        + gbk("乚乕") + "]\r\n" // GBK trail bytes that are ']' and '['
        + "Bad=\x81\x20\xff\r\n"
          "Key=value";
    writeBytes(ini.INIFile, file);

    struct Case {
        const char *section, *key, *def, *expected;
    };
    const Case cases[] = {
        {"Main", "SQLPath", "d", "QzpcS292cmE="},
        {"MAIN", "SQLPATH", "d", "QzpcS292cmE="},
        {"Main", "Empty", "d", ""},
        {"Main", "Blank", "d", ""},
        {"Main", "Missing", "  the default  ", "  the default  "},
        {"Main", "no equals sign here", "d", "d"},
        {"Main", "Dup", "d", "first"},
        {"Main", "Eq", "d", "a=b"},
        {"Main", "Only2", "d", "d"}, // the first of duplicate sections wins
        {"Main", "orphan", "d", "d"},
        {"Nowhere", "SQLPath", "d", "d"},
        {"商品信息", "ColWidth", "d", "宽度 1,2,3"},
        {"乚乕", "Key", "d", "value"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.GetFile(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.def)),
            QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    EXPECT_EQ(
        ini.GetFile(QStringLiteral("Main"), QStringLiteral("Long")), QString(cIniFile::ValueBufferSize - 1, u'x'));
    // Bytes that are not valid GBK come back as '?', never as a crash or a lost line.
    EXPECT_EQ(ini.GetFile(QStringLiteral("乚乕"), QStringLiteral("Bad")), QStringLiteral("? ?"));
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("Missing")), QString());
}

TEST_F(IniFileTest, LongValuesAreCutAtACharacterBoundary)
{
    // 1249 two-byte characters and one more: 2500 bytes, one over what the buffer holds.
    QString value = QString(1250, u'宽');
    writeBytes(ini.INIFile, "[S]\r\nK=" + toCp936(value) + "\r\n");
    EXPECT_EQ(ini.GetFile(QStringLiteral("S"), QStringLiteral("K")), QString(1249, u'宽'));
}

TEST_F(IniFileTest, MissingFileOrPathGivesTheDefault)
{
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("d")), QStringLiteral("d"));
    cIniFile none;
    EXPECT_EQ(
        none.GetFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(none.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("x")));
    writeBytes(ini.INIFile, QByteArray());
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, WriteFileCreatesTheFileInTheLegacyCodePage)
{
    QString value = QStringLiteral("  打印机 A  ");
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName"), value));
    EXPECT_EQ(value, QStringLiteral("打印机 A"));
    EXPECT_EQ(readBytes(ini.INIFile), "[Printer]\r\nDefPrinterName=" + gbk("打印机 A") + "\r\n");
    EXPECT_EQ(ini.GetFile(QStringLiteral("printer"), QStringLiteral("defprintername")), QStringLiteral("打印机 A"));
}

// The file may name the shop's path: made by us it is the owner's alone, whatever the umask; a
// mode its owner gave it stays.
TEST_F(IniFileTest, ANewFileIsTheOwnersAloneAndAnOldOneKeepsItsMode)
{
    const auto modeOf = [](const QString &path) {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    const mode_t savedMask = ::umask(022);
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_EQ(modeOf(ini.INIFile), mode_t(0600));

    ASSERT_EQ(::chmod(QFile::encodeName(ini.INIFile).constData(), 0640), 0);
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("3")));
    EXPECT_EQ(modeOf(ini.INIFile), mode_t(0640));
    ::umask(savedMask);
}

// A file that never ends is read no further than the limit; one beyond the limit is neither read
// nor replaced. Reading /dev/zero returning at all shows that the read stopped.
TEST_F(IniFileTest, AFileBeyondTheLimitGivesTheDefaultAndIsNotWritten)
{
    QByteArray bytes("x");
    EXPECT_EQ(readBoundedFile(QStringLiteral("/dev/zero"), bytes), FileRead::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(readBoundedFile(QStringLiteral("/dev/zero"), bytes, 10), FileRead::TooLarge);

    QByteArray limit = "[Main]\r\nA=1\r\n";
    limit.append(QByteArray(MaxTextFileBytes - limit.size(), ' '));
    writeBytes(ini.INIFile, limit);
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_FALSE(ini.fileTooLarge());

    writeBytes(ini.INIFile, limit + ' ');
    EXPECT_TRUE(ini.fileTooLarge());
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_EQ(readBytes(ini.INIFile), limit + ' ');

    ASSERT_TRUE(QFile::remove(ini.INIFile));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ini.INIFile));
    EXPECT_TRUE(ini.fileTooLarge());
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("2")));
}

// Each write changes one line or adds lines; everything else stays byte for byte.
TEST_F(IniFileTest, WriteFileKeepsEveryOtherLine)
{
    const QByteArray original = "; written by hand\n"
                                "[Main]\n"
                                "SQLPath=old\n"
                                "Other = \x81\x20 kept\n"
                                "\n"
                                "[Main]\n"
                                "SQLPath=second section\n"
                                "\n"
                                "[Printer]\n"
                                "DefPrinterName=P1";
    writeBytes(ini.INIFile, original);

    ASSERT_TRUE(ini.WriteFile(QStringLiteral("MAIN"), QStringLiteral("sqlpath"), QStringLiteral("new")));
    QByteArray expected = original;
    expected.replace("SQLPath=old\n", "sqlpath=new\n");
    EXPECT_EQ(readBytes(ini.INIFile), expected);

    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("Added"), QStringLiteral("1")));
    expected.replace("kept\n\n", "kept\nAdded=1\n\n");
    EXPECT_EQ(readBytes(ini.INIFile), expected);

    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Printer"), QStringLiteral("Second"), QStringLiteral("2")));
    expected += "\nSecond=2\n";
    EXPECT_EQ(readBytes(ini.INIFile), expected);

    ASSERT_TRUE(ini.WriteFile(QStringLiteral("库存情况"), QStringLiteral("ColWidth"), QStringLiteral("10,20")));
    expected += "[" + gbk("库存情况") + "]\nColWidth=10,20\n";
    EXPECT_EQ(readBytes(ini.INIFile), expected);
}

TEST_F(IniFileTest, WriteFileRefusesWhatCannotBeOneLine)
{
    const QByteArray original = "[Main]\r\nSQLPath=old\r\n";
    writeBytes(ini.INIFile, original);
    struct Case {
        QString section, key, value;
    };
    const Case refused[] = {
        {QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("a\r\nb")},
        {QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("a\rb")},
        {QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("a\nb")},
        {QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("new\r\n")},
        {QStringLiteral("Main"), QStringLiteral("A=B"), QStringLiteral("x")},
        {QStringLiteral("Main"), QString(), QStringLiteral("x")},
        {QStringLiteral("Ma]in"), QStringLiteral("K"), QStringLiteral("x")},
        {QStringLiteral("Ma\nin"), QStringLiteral("K"), QStringLiteral("x")},
        {QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("emoji 😀")}, // not in code page 936
    };
    for (const Case &c : refused) {
        EXPECT_FALSE(ini.WriteFile(c.section, c.key, c.value)) << c.section.toStdString() << c.value.toStdString();
        EXPECT_EQ(readBytes(ini.INIFile), original);
    }
}

// What the writer writes the reader finds again: in a file whose lines end in a bare CR (kept so),
// and under names with blanks around them, which both sides trim.
TEST_F(IniFileTest, WhatIsWrittenIsFoundAgain)
{
    writeBytes(ini.INIFile, "[Main]\rSQLPath=old\r[Printer]\rDefPrinterName=pdf\r");
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("SQLPath")), QStringLiteral("old"));
    EXPECT_EQ(ini.GetFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName")), QStringLiteral("pdf"));
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("new")));
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("newer")));
    EXPECT_EQ(readBytes(ini.INIFile), "[Main]\rSQLPath=newer\r[Printer]\rDefPrinterName=pdf\r");

    writeBytes(ini.INIFile, "[Main]\r\nA=1\n[Other]\rB=2");
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetFile(QStringLiteral("Other"), QStringLiteral("B")), QStringLiteral("2"));

    writeBytes(ini.INIFile, "");
    ASSERT_TRUE(ini.WriteFile(QStringLiteral(" 库存情况 "), QStringLiteral("\tColWidth "), QStringLiteral("10,20")));
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("库存情况"), QStringLiteral("ColWidth"), QStringLiteral("30")));
    EXPECT_EQ(readBytes(ini.INIFile), "[" + gbk("库存情况") + "]\r\nColWidth=30\r\n");
    EXPECT_EQ(ini.GetFile(QStringLiteral(" 库存情况 "), QStringLiteral(" ColWidth")), QStringLiteral("30"));
    EXPECT_FALSE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("  "), QStringLiteral("x")));
    EXPECT_FALSE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("[Other]"), QStringLiteral("x")));
}

TEST_F(IniFileTest, WriteFileIntoAMissingFolderWritesNothing)
{
    ini.INIFile = dir.filePath(QStringLiteral("no such folder/Setting.ini"));
    EXPECT_FALSE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(ini.INIFile));
}

// A file saved as UTF-8 with a byte-order mark stays UTF-8: its other lines are not re-encoded.
TEST_F(IniFileTest, Utf8FileWithByteOrderMarkStaysUtf8)
{
    writeBytes(ini.INIFile, "\xEF\xBB\xBF[Main]\r\nName=" + QByteArray("商品") + "\r\n");
    EXPECT_EQ(ini.GetFile(QStringLiteral("Main"), QStringLiteral("Name")), QStringLiteral("商品"));
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("Other"), QStringLiteral("往来")));
    EXPECT_EQ(readBytes(ini.INIFile),
        "\xEF\xBB\xBF[Main]\r\nName=" + QByteArray("商品") + "\r\nOther=" + QByteArray("往来") + "\r\n");
}

TEST_F(IniFileTest, WriteFileThroughALinkWritesItsTarget)
{
    const QString target = dir.filePath(QStringLiteral("shared.ini"));
    writeBytes(target, "[Main]\r\nSQLPath=old\r\n");
    ASSERT_TRUE(QFile::link(target, ini.INIFile));
    ASSERT_TRUE(ini.WriteFile(QStringLiteral("Main"), QStringLiteral("SQLPath"), QStringLiteral("new")));
    EXPECT_TRUE(QFileInfo(ini.INIFile).isSymLink());
    EXPECT_EQ(readBytes(target), "[Main]\r\nSQLPath=new\r\n");
}
