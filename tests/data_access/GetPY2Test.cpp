// Mnemonic codes over the WINPY table that ships in data/winpy.tsv.
#include "CPublic.h"
#include "CodePage936.h"
#include "Engine.h"
#include "Mnemonic.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

// One database with the shipped WINPY rows for the whole binary: the table is large.
class GetPY2 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const QString path = dir->filePath(QStringLiteral("winpy.mdb"));
        createDatabase(path, QStringLiteral("CREATE TABLE WINPY (Asc LONG PRIMARY KEY, id LONG);"));
        db = openDatabase(path).release();
        QFile tsv(test::sourcePath(QStringLiteral("data/winpy.tsv")));
        ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(tsv.readAll()).split(u'\n');
        Transaction t(*db);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(u'\t');
            if (f.size() >= 2) {
                db->execute(QStringLiteral("INSERT INTO WINPY (Asc, id) VALUES (?, ?)"), {f[0].toInt(), f[1].toInt()});
            }
        }
        t.commit();
    }
    static void TearDownTestSuite()
    {
        db->close();
        delete db;
        delete dir;
    }
    void SetUp() override { pub.setCdb(db); }
    void TearDown() override { pub.setCdb(nullptr); }

    static inline QTemporaryDir *dir = nullptr;
    static inline Connection *db = nullptr;
    CPublic pub;
};

} // namespace

TEST_F(GetPY2, InitialsFollowTheUsualPinyinOrder)
{
    const std::pair<QString, QString> cases[] = {
        {"李明", "nm"}, // l gives n
        {"张三", "zs"}, {"热水", "ns"}, // r gives n
        {"AB12", "AB12"}, {"|", "|"}, {"可口可乐|可乐", "kkkn|kn"}, {"", ""}, {"绿茶 500ml", "nc 500ml"},
        {"Ｃ罗", "Ｃn"}, // a full-width letter stands for itself
        {"佐々木", "z々m"}, // so does the iteration mark, which is no character with a reading
        {"Jalapeño™", "Jalapeño™"}, {"可乐🍹", "kn🍹"}, // outside code page 936, an emoji as two units
    };
    for (const auto &[text, initials] : cases) {
        EXPECT_EQ(pub.GetPY2(text), initials) << text.toStdString();
    }
}

TEST_F(GetPY2, MnemonicTextIsTheTextItsInitialsAndTheFolding)
{
    EXPECT_EQ(mnemonicText(pub, "李明"), "李明|nm");
    EXPECT_EQ(mnemonicText(pub, "Roll饼"), "nonn饼|nonnb");
    EXPECT_EQ(ReplaceRLtoN("Roll"), "nonn");
    EXPECT_EQ(ReplaceRLtoN("LiLr"), "ninn");
    EXPECT_EQ(ReplaceRLtoN("xyz"), "xyz");
}

TEST_F(GetPY2, ACharacterWithoutARowFailsTheWholeCall)
{
    // A tab is no printable character: WINPY has no row for it.
    EXPECT_THROW(pub.GetPY2(QStringLiteral("李\t明")), EngineError);
    pub.setCdb(nullptr);
    EXPECT_THROW(pub.GetPY2(QStringLiteral("李")), EngineError);
}

TEST_F(GetPY2, EveryCharacterOfCodePage936HasARow)
{
    QString missing;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const char bytes[] = {char(lead), char(trail)};
            const QString c = fromCp936(QByteArray(bytes, 2));
            if (c.size() != 1 || c[0] == QChar::ReplacementCharacter) {
                continue;
            }
            auto rs = db->openRecordset(QStringLiteral("select id from WINPY where Asc = ?"), {int(winpyKey(c[0]))});
            if (rs->EOF()) {
                missing += c;
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
}

TEST(PinyinLetterForId, RangeEdges)
{
    const std::pair<qint64, std::optional<QChar>> cases[] = {
        {0, std::nullopt},
        {-5, std::nullopt},
        {1, u'a'},
        {196, u'a'},
        {197, u'b'},
        {8241, u'k'},
        {8242, u'n'},
        {9802, u'n'},
        {9803, u'm'},
        {12778, u'q'},
        {12779, u'n'},
        {13106, u'n'},
        {13107, u's'},
        {19207, u'z'},
        {65593, u'z'},
        {65594, std::nullopt},
    };
    for (const auto &[id, letter] : cases) {
        EXPECT_EQ(pinyinLetterForId(id), letter) << id;
    }
}

namespace {

// GetPY2 over the WINPY rows with a words file of its own (or none) in the program's folder.
class GetPY2Words : public GetPY2 {
protected:
    void useWords(const QByteArray &contents)
    {
        desktop.folder = folder.path();
        QFile file(folder.filePath(PinyinWordsFileName));
        file.remove();
        if (!contents.isNull()) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        file.close();
        reloadPinyinWords();
    }
    void useShippedWords()
    {
        QFile shipped(test::sourcePath(QStringLiteral("data/pinyin_words.tsv")));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        useWords(shipped.readAll());
    }
    void TearDown() override
    {
        GetPY2::TearDown();
        desktop.folder.clear();
        reloadPinyinWords();
    }

    ScopedRecordingPlatform desktop;
    QTemporaryDir folder;
};

} // namespace

TEST_F(GetPY2Words, PolyphoneWordsTakeTheReadingOfTheWord)
{
    useShippedWords();
    const std::pair<const char *, const char *> cases[] = {
        {"重庆", "cq"},
        {"银行", "yh"},
        {"厦门", "xm"},
        {"东莞", "dg"},
        {"重庆银行", "cqyh"},
        {"去重庆", "qcq"},
        {"重", "z"},
        {"行走", "xz"},
        {"李明", "nm"},
        {"AB12", "AB12"},
        {"", ""},
    };
    for (const auto &[text, initials] : cases)
        EXPECT_EQ(pub.GetPY2(QString::fromUtf8(text)), QString::fromUtf8(initials)) << text;
    EXPECT_EQ(mnemonicText(pub, QStringLiteral("重庆")), QStringLiteral("重庆|cq"));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(GetPY2Words, TheLongestWordWinsAndLinesThatDoNotFitArePassedOver)
{
    useWords("word\tpinyin\n银行\tyin2 hang2\n银行行长\tyin2 hang2 hang2 zhang3\n长大\tzhang3\n乐\tyue4\n");
    const std::pair<const char *, const char *> cases[] = {
        {"银行行长", "yhhz"},
        {"银行行", "yhx"},
        {"长大", "cd"},
        {"音乐", "yn"},
        {"热力银行", "nnyh"},
    };
    for (const auto &[text, initials] : cases)
        EXPECT_EQ(pub.GetPY2(QString::fromUtf8(text)), QString::fromUtf8(initials)) << text;
}

TEST_F(GetPY2Words, WithoutTheFileEveryCharacterReadsAlone)
{
    useWords(QByteArray());
    const std::pair<const char *, const char *> cases[]
        = {{"重庆", "zq"}, {"银行", "yx"}, {"厦门", "sm"}, {"东莞", "dw"}};
    for (const auto &[text, initials] : cases)
        EXPECT_EQ(pub.GetPY2(QString::fromUtf8(text)), QString::fromUtf8(initials)) << text;
    EXPECT_TRUE(desktop.messages.empty());
}

// While a cache lives each character is read once: a changed WINPY shows only after it ends.
TEST_F(GetPY2, ACacheReadsEachCharacterOnceWhileItLives)
{
    const QString li = QStringLiteral("李");
    const QVariantList key {int(winpyKey(li[0]))};
    const qint64 place
        = db->openRecordset(QStringLiteral("select id from WINPY where Asc = ?"), key)->value(0).toLongLong();
    {
        PinyinCache cache(pub);
        EXPECT_EQ(pub.GetPY2(QStringLiteral("李明")), QStringLiteral("nm"));
        db->execute(QStringLiteral("UPDATE WINPY SET id = 19300 WHERE Asc = ?"), key);
        EXPECT_EQ(pub.GetPY2(QStringLiteral("明李")), QStringLiteral("mn"));
        EXPECT_THROW(pub.GetPY2(QStringLiteral("李\t")), EngineError);
    }
    EXPECT_EQ(pub.GetPY2(QStringLiteral("李明")), QStringLiteral("zm"));
    db->execute(QStringLiteral("UPDATE WINPY SET id = ? WHERE Asc = ?"), {place, key[0]});
    EXPECT_EQ(pub.GetPY2(QStringLiteral("李明")), QStringLiteral("nm"));
}
