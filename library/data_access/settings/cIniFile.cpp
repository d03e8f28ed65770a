#include "cIniFile.h"

#include "BoundedFile.h"
#include "CodePage936.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace kovra {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray CrLf("\r\n");

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

struct Line {
    QByteArray bytes; // without the line end
    QByteArray eol; // "\r\n", "\n" or empty for a last line without one
};

// The file as lines of raw bytes, so that a write can give back every untouched line unchanged.
struct IniText {
    bool utf8 = false;
    QList<Line> lines;

    QString decode(const QByteArray &bytes) const { return utf8 ? QString::fromUtf8(bytes) : kovra::fromCp936(bytes); }
    QByteArray encode(const QString &text) const { return utf8 ? text.toUtf8() : kovra::toCp936(text); }

    // The file's own line end, CR LF for a file that has none yet.
    QByteArray lineEnd() const
    {
        for (const Line &line : lines)
            if (!line.eol.isEmpty())
                return line.eol;
        return CrLf;
    }

    QByteArray toBytes() const
    {
        QByteArray out = utf8 ? Utf8Bom : QByteArray();
        for (const Line &line : lines)
            out += line.bytes + line.eol;
        return out;
    }
};

IniText parse(QByteArray raw)
{
    IniText text;
    if (raw.startsWith(Utf8Bom)) {
        text.utf8 = true;
        raw.remove(0, Utf8Bom.size());
    }
    // Lines end in CR LF, LF or a bare CR: every end a writer of the file may have used.
    qsizetype start = 0;
    while (start < raw.size()) {
        qsizetype end = start;
        while (end < raw.size() && raw[end] != '\n' && raw[end] != '\r')
            ++end;
        Line line;
        line.bytes = raw.mid(start, end - start);
        qsizetype eolLength = end < raw.size() ? 1 : 0;
        if (eolLength == 1 && raw[end] == '\r' && end + 1 < raw.size() && raw[end + 1] == '\n')
            eolLength = 2;
        line.eol = raw.mid(end, eolLength);
        start = end + eolLength;
        text.lines.append(line);
    }
    return text;
}

// The section name when the line is a section header.
std::optional<QString> sectionName(const QString &line)
{
    QString trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanks(trimmed.mid(1, close - 1));
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString &line)
{
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return KeyLine {trimBlanks(line.left(eq)), trimBlanks(line.mid(eq + 1))};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section's lines lie: its header, and the lines up to the next header.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1; // one past its last line
};

SectionRange findSection(const IniText &text, const QString &section)
{
    SectionRange range;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        std::optional<QString> name = sectionName(text.decode(text.lines[i].bytes));
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = text.lines.size();
    return range;
}

qsizetype findKey(const IniText &text, const SectionRange &range, const QString &key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        std::optional<KeyLine> kv = keyLine(text.decode(text.lines[i].bytes));
        if (kv && sameName(kv->key, key))
            return i;
    }
    return -1;
}

// The longest prefix of at most maxBytes bytes that does not split a character.
QByteArray cutAtCharacter(const QByteArray &bytes, qsizetype maxBytes, bool utf8)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    if (utf8) {
        qsizetype cut = maxBytes;
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        return bytes.left(cut);
    }
    qsizetype cut = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype step = uchar(bytes[i]) >= 0x81 && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
        cut = i;
    }
    return bytes.left(cut);
}

bool storable(const IniText &text, const QString &s)
{
    return !s.contains(u'\r') && !s.contains(u'\n') && text.decode(text.encode(s)) == s;
}

} // namespace

QString cIniFile::JoinIniPath(const QString &strDrv, const QString &strDir)
{
    qsizetype end = strDrv.size();
    while (end > 0 && isSeparator(strDrv[end - 1]))
        --end;
    qsizetype begin = 0;
    while (begin < strDir.size() && isSeparator(strDir[begin]))
        ++begin;
    return strDrv.left(end) + u'/' + strDir.mid(begin);
}

void cIniFile::CreateIni(const QString &strDrv, const QString &strDir)
{
    INIFile = JoinIniPath(strDrv, strDir);
}

QString cIniFile::GetFile(const QString &strSection, const QString &strKey, const QString &Default) const
{
    if (INIFile.isEmpty())
        return Default;
    QByteArray file;
    if (readBoundedFile(INIFile, file) != FileRead::Read)
        return Default;
    IniText text = parse(file);
    SectionRange range = findSection(text, trimBlanks(strSection));
    if (range.header < 0)
        return Default;
    qsizetype at = findKey(text, range, trimBlanks(strKey));
    if (at < 0)
        return Default;
    QString value = keyLine(text.decode(text.lines[at].bytes))->value;
    QByteArray bytes = text.encode(value);
    if (bytes.size() >= ValueBufferSize)
        value = trimBlanks(text.decode(cutAtCharacter(bytes, ValueBufferSize - 1, text.utf8)));
    return value;
}

bool cIniFile::WriteFile(const QString &sectionName, const QString &keyName, QString &strValue)
{
    strValue = trimBlanks(strValue);
    // The reader trims names, so they are written as it will look for them. A key that begins with
    // "[" could be read back as a section header.
    const QString strSection = trimBlanks(sectionName);
    const QString strKey = trimBlanks(keyName);
    if (INIFile.isEmpty() || strKey.isEmpty() || strKey.contains(u'=') || strKey.startsWith(u'[')
        || strSection.contains(u']'))
        return false;

    IniText text;
    QFile existing(INIFile);
    if (existing.exists()) {
        // A file that exists but cannot be read whole is left alone rather than replaced.
        QByteArray bytes;
        if (readBoundedFile(INIFile, bytes) != FileRead::Read)
            return false;
        text = parse(bytes);
    }
    if (!storable(text, strSection) || !storable(text, strKey) || !storable(text, strValue))
        return false;

    const QByteArray eol = text.lineEnd();
    const QByteArray entry = text.encode(strKey) + '=' + text.encode(strValue);
    SectionRange range = findSection(text, strSection);
    if (range.header < 0) {
        if (!text.lines.isEmpty() && text.lines.last().eol.isEmpty())
            text.lines.last().eol = eol;
        text.lines.append(Line {'[' + text.encode(strSection) + ']', eol});
        text.lines.append(Line {entry, eol});
    } else if (qsizetype at = findKey(text, range, strKey); at >= 0) {
        text.lines[at].bytes = entry;
    } else {
        // After the section's last non-blank line, so that blank lines before the next header stay there.
        qsizetype after = range.end - 1;
        while (after > range.header && trimBlanks(text.decode(text.lines[after].bytes)).isEmpty())
            --after;
        if (text.lines[after].eol.isEmpty())
            text.lines[after].eol = eol;
        text.lines.insert(after + 1, Line {entry, eol});
    }

    // A settings file linked from elsewhere stays a link: its target is written.
    const QFileInfo info(INIFile);
    QSaveFile out(info.isSymLink() && info.exists() ? info.canonicalFilePath() : INIFile);
    // In a folder where no temporary file may be made, write the file in place as the profile writer does.
    out.setDirectWriteFallback(true);
    const bool isNew = !existing.exists();
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A new settings file is the owner's alone (it may name the shop's path); an existing one keeps
    // the mode its owner gave it, which QSaveFile carries over.
    if (isNew && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        return false;
    }
    const QByteArray bytes = text.toBytes();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool cIniFile::fileTooLarge() const
{
    QByteArray bytes;
    return !INIFile.isEmpty() && readBoundedFile(INIFile, bytes) == FileRead::TooLarge;
}

bool cIniFile::WriteFile(const QString &strSection, const QString &strKey, const QString &strValue)
{
    QString value = strValue;
    return WriteFile(strSection, strKey, value);
}

} // namespace kovra
