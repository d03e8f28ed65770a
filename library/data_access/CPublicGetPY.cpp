// CPublic::GetPY2 and the mnemonic text built on it.
#include "BoundedFile.h"
#include "CPublic.h"
#include "Engine.h"
#include "Mnemonic.h"
#include "Platform.h"

#include <QFile>
#include <QHash>

#include <array>
#include <optional>

namespace kovra {

namespace {

struct PinyinRange {
    qint64 last; // the range runs from the previous range's last + 1 to this
    char letter;
};

// WINPY's ids in pinyin order; the ranges of l and r give n.
constexpr std::array<PinyinRange, 23> PinyinRanges = {{
    {196, 'a'},
    {1078, 'b'},
    {2411, 'c'},
    {3393, 'd'},
    {3569, 'e'},
    {4182, 'f'},
    {5020, 'g'},
    {6068, 'h'},
    {7681, 'j'},
    {8241, 'k'},
    {9802, 'n'},
    {10616, 'm'},
    {11091, 'n'},
    {11129, 'o'},
    {11747, 'p'},
    {12778, 'q'},
    {13106, 'n'},
    {14417, 's'},
    {15313, 't'},
    {15940, 'w'},
    {17258, 'x'},
    {19206, 'y'},
    {65593, 'z'},
}};

// The initials of each word of the file, by word, and the length of the longest word.
struct PinyinWords {
    QHash<QString, QString> initials;
    // The characters that begin a word, by UTF-16 code unit: at any other no word is looked for.
    std::vector<bool> firsts = std::vector<bool>(0x10000);
    qsizetype longest = 0;
};

// A line is the word, a tab and its reading, one syllable a character ("chong2 qing4"); the
// header and any line that does not fit are passed over.
PinyinWords readPinyinWords(const QString &path)
{
    PinyinWords words;
    QByteArray bytes;
    const FileRead read = readBoundedFile(path, bytes);
    // Without the file, mnemonics take the characters' initials one by one, as they always could.
    if (read == FileRead::TooLarge && hasPlatform())
        platform().messageBox(fileTooLargeText(path), MsgButtons::Ok, MsgIcon::Exclamation);
    if (read != FileRead::Read)
        return words;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.trimmed().split(u'\t');
        if (fields.size() < 2 || fields[0].size() < 2)
            continue;
        const QStringList syllables = fields[1].split(u' ', Qt::SkipEmptyParts);
        if (syllables.size() != fields[0].size())
            continue;
        QString letters;
        for (const QString &syllable : syllables) {
            const QChar first = syllable[0];
            if (first < u'a' || first > u'z')
                break;
            // As WINPY's ranges give them: l and r become n.
            letters += first == u'l' || first == u'r' ? u'n' : first;
        }
        if (letters.size() != syllables.size())
            continue;
        words.initials.insert(fields[0], letters);
        words.firsts[fields[0][0].unicode()] = true;
        words.longest = std::max(words.longest, fields[0].size());
    }
    return words;
}

std::optional<PinyinWords> &loadedPinyinWords()
{
    static std::optional<PinyinWords> words;
    return words;
}

const PinyinWords &pinyinWords()
{
    if (!loadedPinyinWords())
        reloadPinyinWords();
    return *loadedPinyinWords();
}

} // namespace

void reloadPinyinWords()
{
    loadedPinyinWords()
        = hasPlatform() ? readPinyinWords(platform().programFolder() + u'/' + PinyinWordsFileName) : PinyinWords {};
}

QString ReplaceRLtoN(const QString &str)
{
    QString result = str;
    for (QChar &c : result) {
        if (c == u'r' || c == u'R' || c == u'l' || c == u'L') {
            c = u'n';
        }
    }
    return result;
}

QString mnemonicText(CPublic &pub, const QString &text)
{
    return ReplaceRLtoN(text + u'|' + pub.GetPY2(text));
}

std::optional<QChar> pinyinLetterForId(qint64 id)
{
    if (id < 1) {
        return std::nullopt;
    }
    for (const PinyinRange &range : PinyinRanges) {
        if (id <= range.last) {
            return QChar(range.letter);
        }
    }
    return std::nullopt;
}

QString CPublic::GetPY2(const QString &str)
{
    kovra::Connection *db = kovra::libraryConnection();
    if (!db) {
        throw kovra::EngineError(kovra::ErrGenericFailure, QStringLiteral("没有设置数据库连接"));
    }
    const PinyinWords &words = pinyinWords();
    QString initials;
    initials.reserve(str.size());
    for (qsizetype i = 0; i < str.size(); ++i) {
        const qsizetype longest = words.firsts[str[i].unicode()] ? std::min(words.longest, str.size() - i) : 0;
        qsizetype matched = 0;
        for (qsizetype length = longest; length >= 2 && !matched; --length) {
            const auto word = words.initials.constFind(str.mid(i, length));
            if (word != words.initials.constEnd()) {
                initials += *word;
                matched = length;
            }
        }
        if (matched) {
            i += matched - 1;
            continue;
        }
        const QChar c = str[i];
        if (m_pinyinLetters) {
            if (const char16_t known = (*m_pinyinLetters)[c.unicode()]) {
                initials += QChar(known);
                continue;
            }
        }
        dbRecordsetGetPY = db->openRecordset(
            QStringLiteral("select * From WINPY Where Asc = ") + QString::number(kovra::winpyKey(c)));
        const bool found = !dbRecordsetGetPY->EOF();
        const QVariant id = found ? dbRecordsetGetPY->value(QStringLiteral("id")) : QVariant();
        dbRecordsetGetPY->Close();
        bool numeric = false;
        const qint64 place = id.toLongLong(&numeric);
        if (!found || !id.isValid() || !numeric) {
            throw kovra::EngineError(kovra::ErrNoCurrentRecord,
                QStringLiteral("WINPY 中没有字符“%1”(Asc = %2)的拼音顺序").arg(c).arg(kovra::winpyKey(c)));
        }
        const QChar letter = kovra::pinyinLetterForId(place).value_or(c);
        if (m_pinyinLetters)
            (*m_pinyinLetters)[c.unicode()] = letter.unicode();
        initials += letter;
    }
    return initials;
}

PinyinCache::PinyinCache(CPublic &pub)
    : m_pub(pub)
    , m_previous(pub.m_pinyinLetters)
{
    // A cache already in force goes on serving, so that nested work shares it.
    if (!m_previous) {
        m_letters.assign(0x10000, 0);
        pub.m_pinyinLetters = &m_letters;
    }
}

PinyinCache::~PinyinCache()
{
    m_pub.m_pinyinLetters = m_previous;
}

} // namespace kovra
