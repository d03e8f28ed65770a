#include "PrintFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kovra {

namespace {

// A font file of the package's Chinese fonts is about 20 MB; one several times that is not a font.
constexpr qint64 MaxFontFileBytes = 128LL * 1024 * 1024;

quint32 tagOf(const char (&tag)[5])
{
    return quint32(quint8(tag[0])) << 24 | quint32(quint8(tag[1])) << 16 | quint32(quint8(tag[2])) << 8
        | quint32(quint8(tag[3]));
}

// Big-endian reads that fail (nullopt) past the end instead of reading beyond it.
class Reader {
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    bool has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= m_bytes.size();
    }
    std::optional<quint32> u16(qint64 offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        return quint32(byte(offset)) << 8 | byte(offset + 1);
    }
    std::optional<quint32> u32(qint64 offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        return quint32(byte(offset)) << 24 | quint32(byte(offset + 1)) << 16 | quint32(byte(offset + 2)) << 8
            | byte(offset + 3);
    }
    QByteArray mid(qint64 offset, qint64 count) const { return m_bytes.mid(offset, count); }

private:
    quint8 byte(qint64 offset) const { return quint8(m_bytes.at(offset)); }
    const QByteArray &m_bytes;
};

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v >> 8 & 0xFF));
    out.append(char(v & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

void set32(QByteArray &out, qint64 offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char(v >> (24 - 8 * i) & 0xFF);
}

quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qint64 i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int j = 0; j < 4; ++j)
            word = word << 8 | (i + j < data.size() ? quint8(data.at(i + j)) : 0);
        sum += word;
    }
    return sum;
}

struct Table {
    quint32 tag = 0;
    QByteArray data;
};

using CharMap = std::vector<std::pair<quint32, quint32>>; // character, glyph; ascending characters

std::optional<CharMap> readFormat12(const Reader &font, qint64 at)
{
    const auto groups = font.u32(at + 12);
    if (!groups || !font.has(at + 16, qint64(*groups) * 12))
        return std::nullopt;
    CharMap map;
    for (quint32 g = 0; g < *groups; ++g) {
        const qint64 group = at + 16 + qint64(g) * 12;
        const quint32 first = *font.u32(group), last = *font.u32(group + 4), glyph = *font.u32(group + 8);
        if (last < first || last > 0x10FFFF)
            return std::nullopt;
        for (quint32 c = first; c <= last; ++c)
            map.emplace_back(c, glyph + (c - first));
    }
    return map;
}

std::optional<CharMap> readFormat4(const Reader &font, qint64 at)
{
    const auto segX2 = font.u16(at + 6);
    if (!segX2 || !font.has(at + 14, qint64(*segX2) * 4 + 2))
        return std::nullopt;
    const qint64 ends = at + 14, starts = ends + *segX2 + 2, deltas = starts + *segX2, ranges = deltas + *segX2;
    CharMap map;
    for (qint64 s = 0; s < *segX2 / 2; ++s) {
        const quint32 end = *font.u16(ends + 2 * s), start = *font.u16(starts + 2 * s);
        const quint32 delta = *font.u16(deltas + 2 * s), range = *font.u16(ranges + 2 * s);
        for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
            quint32 glyph = 0;
            if (range == 0) {
                glyph = (c + delta) & 0xFFFF;
            } else {
                const auto raw = font.u16(ranges + 2 * s + range + 2 * qint64(c - start));
                if (!raw)
                    return std::nullopt;
                glyph = *raw == 0 ? 0 : (*raw + delta) & 0xFFFF;
            }
            if (glyph != 0)
                map.emplace_back(c, glyph);
        }
    }
    std::sort(map.begin(), map.end());
    return map;
}

bool isIdeograph(quint32 c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3FFFF);
}

// What is left when every character that draws an ideograph's glyph but lies below it goes.
CharMap withoutRadicalAliases(const CharMap &map)
{
    std::unordered_map<quint32, quint32> ideographOfGlyph;
    for (const auto &[c, glyph] : map) {
        if (isIdeograph(c))
            ideographOfGlyph.emplace(glyph, c);
    }
    CharMap kept;
    kept.reserve(map.size());
    for (const auto &[c, glyph] : map) {
        const auto ideograph = ideographOfGlyph.find(glyph);
        if (ideograph == ideographOfGlyph.end() || isIdeograph(c) || c > ideograph->second)
            kept.emplace_back(c, glyph);
    }
    return kept;
}

// The characters of the standard Latin text encoding (Windows-1252): the ones a PostScript
// conversion gathers into a font part of their own.
bool isStandardLatin(quint32 c)
{
    static const quint32 beyondLatin1[]
        = {0x152, 0x153, 0x160, 0x161, 0x178, 0x17D, 0x17E, 0x192, 0x2C6, 0x2DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A,
            0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)
        || std::find(std::begin(beyondLatin1), std::end(beyondLatin1), c) != std::end(beyondLatin1);
}

CharMap standardLatinOnly(const CharMap &map)
{
    CharMap kept;
    std::copy_if(map.begin(), map.end(), std::back_inserter(kept),
        [](const auto &entry) { return isStandardLatin(entry.first); });
    return kept;
}

using CharMapFilter = std::function<CharMap(const CharMap &)>;

QByteArray format12(const CharMap &map)
{
    QByteArray groups;
    quint32 count = 0;
    for (std::size_t i = 0; i < map.size();) {
        std::size_t j = i;
        while (j + 1 < map.size() && map[j + 1].first == map[j].first + 1 && map[j + 1].second == map[j].second + 1)
            ++j;
        put32(groups, map[i].first);
        put32(groups, map[j].first);
        put32(groups, map[i].second);
        ++count;
        i = j + 1;
    }
    QByteArray out;
    put16(out, 12);
    put16(out, 0);
    put32(out, quint32(16 + groups.size()));
    put32(out, 0);
    put32(out, count);
    return out + groups;
}

// The new character map: what `keep` leaves of the Unicode map as format 12 (0,4 and 3,10), and,
// when asked for, the variation sequences (0,5) as they were.
std::optional<QByteArray> rebuildCmap(
    const Reader &font, qint64 cmapAt, qint64 cmapLength, const CharMapFilter &keep, bool withVariations)
{
    const auto count = font.u16(cmapAt + 2);
    if (!count || !font.has(cmapAt, cmapLength))
        return std::nullopt;
    std::optional<CharMap> best;
    int bestRank = 0;
    QByteArray variations;
    for (qint64 i = 0; i < *count; ++i) {
        const auto platform = font.u16(cmapAt + 4 + 8 * i), encoding = font.u16(cmapAt + 6 + 8 * i);
        const auto offset = font.u32(cmapAt + 8 + 8 * i);
        if (!platform || !encoding || !offset || *offset >= cmapLength)
            return std::nullopt;
        const qint64 at = cmapAt + *offset;
        const auto format = font.u16(at);
        if (!format)
            return std::nullopt;
        const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        if (*format == 14 && *platform == 0 && *encoding == 5 && withVariations) {
            if (const auto length = font.u32(at + 2); length && font.has(at, *length))
                variations = font.mid(at, *length);
        } else if (unicode && *format == 12 && bestRank < 2) {
            if ((best = readFormat12(font, at)))
                bestRank = 2;
        } else if (unicode && *format == 4 && bestRank < 1) {
            if ((best = readFormat4(font, at)))
                bestRank = 1;
        }
    }
    if (!best)
        return std::nullopt;
    const QByteArray unicodeMap = format12(keep(*best));
    // The map is listed as Unicode (0,4) as well: FreeType takes an OpenType font's character map
    // only under (0,*) or (3,1), and for one with (3,10) alone it makes up a map from the glyph names,
    // which in Noto CJK are CIDs: every character then drew another glyph (' drew ©).
    const int tables = variations.isEmpty() ? 2 : 3;
    QByteArray out;
    put16(out, 0);
    put16(out, quint32(tables));
    const quint32 first = 4 + 8 * quint32(tables);
    const auto entry = [&out](quint32 platform, quint32 encoding, quint32 offset) {
        put16(out, platform);
        put16(out, encoding);
        put32(out, offset);
    };
    entry(0, 4, first);
    if (!variations.isEmpty())
        entry(0, 5, first + quint32(unicodeMap.size()));
    entry(3, 10, first);
    return out + unicodeMap + variations;
}

// The naming table: the original's copyright, version, maker and licence records, and the new
// family's names in place of the old ones.
QByteArray renamed(const Reader &font, qint64 nameAt, qint64 nameLength, const QString &family)
{
    struct Record {
        quint32 platform, encoding, language, nameId;
        QByteArray text;
    };
    std::vector<Record> records;
    const QList<quint32> kept = {0, 5, 7, 8, 9, 11, 12, 13, 14};
    const auto count = font.u16(nameAt + 2), storage = font.u16(nameAt + 4);
    if (count && storage && font.has(nameAt, nameLength)) {
        for (quint32 i = 0; i < *count; ++i) {
            const qint64 r = nameAt + 6 + 12 * qint64(i);
            const auto nameId = font.u16(r + 6), length = font.u16(r + 8), offset = font.u16(r + 10);
            if (!nameId || !length || !offset || !kept.contains(*nameId))
                continue;
            const qint64 at = nameAt + *storage + *offset;
            if (at + *length > nameAt + nameLength)
                continue;
            records.push_back({*font.u16(r), *font.u16(r + 2), *font.u16(r + 4), *nameId, font.mid(at, *length)});
        }
    }
    const auto utf16be = [](const QString &text) {
        QByteArray out;
        for (const QChar c : text)
            put16(out, c.unicode());
        return out;
    };
    QString postscript = family;
    postscript.remove(u' ');
    const std::pair<quint32, QString> names[] = {{1, family}, {2, QStringLiteral("Regular")},
        {3, postscript + QStringLiteral("-Regular")}, {4, family}, {6, postscript + QStringLiteral("-Regular")}};
    for (const auto &[nameId, text] : names)
        records.push_back({3, 1, 0x409, nameId, utf16be(text)});
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
            < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });
    QByteArray head, strings;
    put16(head, 0);
    put16(head, quint32(records.size()));
    put16(head, quint32(6 + 12 * records.size()));
    for (const Record &r : records) {
        for (quint32 v :
            {r.platform, r.encoding, r.language, r.nameId, quint32(r.text.size()), quint32(strings.size())})
            put16(head, v);
        strings += r.text;
    }
    return head + strings;
}

QByteArray assemble(quint32 sfntVersion, std::vector<Table> tables)
{
    std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });
    const auto n = quint32(tables.size());
    quint32 selector = 0;
    while ((2u << selector) <= n)
        ++selector;
    QByteArray out;
    put32(out, sfntVersion);
    put16(out, n);
    put16(out, (1u << selector) * 16);
    put16(out, selector);
    put16(out, n * 16 - (1u << selector) * 16);
    quint32 offset = 12 + 16 * n;
    qint64 headAt = -1;
    for (const Table &t : tables) {
        put32(out, t.tag);
        put32(out, checksum(t.data));
        put32(out, offset);
        put32(out, quint32(t.data.size()));
        offset += quint32((t.data.size() + 3) & ~3);
    }
    for (const Table &t : tables) {
        if (t.tag == tagOf("head"))
            headAt = out.size();
        out += t.data;
        out.append(QByteArray((4 - t.data.size() % 4) % 4, '\0'));
    }
    if (headAt >= 0 && out.size() >= headAt + 12)
        set32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

// The face at `faceIndex` as a font of its own named `family`, its character map cut down by `keep`.
QByteArray derivedFont(
    const QByteArray &fontFile, int faceIndex, const QString &family, const CharMapFilter &keep, bool withVariations)
{
    const Reader font(fontFile);
    qint64 face = 0;
    const auto first = font.u32(0);
    if (!first || faceIndex < 0)
        return {};
    if (*first == tagOf("ttcf")) {
        const auto faces = font.u32(8);
        if (!faces || quint32(faceIndex) >= *faces)
            return {};
        face = *font.u32(12 + 4 * qint64(faceIndex));
    } else if (faceIndex != 0) {
        return {};
    }
    const auto version = font.u32(face), count = font.u16(face + 4);
    if (!version || !count || (*version != 0x00010000 && *version != tagOf("OTTO") && *version != tagOf("true")))
        return {};
    std::vector<Table> tables;
    bool hasCmap = false;
    for (quint32 i = 0; i < *count; ++i) {
        const qint64 record = face + 12 + 16 * qint64(i);
        const auto tag = font.u32(record), offset = font.u32(record + 8), length = font.u32(record + 12);
        if (!tag || !offset || !length || !font.has(*offset, *length))
            return {};
        if (*tag == tagOf("DSIG"))
            continue; // a signature of the original bytes, false for these
        Table table {*tag, {}};
        if (*tag == tagOf("cmap")) {
            const auto cmap = rebuildCmap(font, *offset, *length, keep, withVariations);
            if (!cmap)
                return {};
            table.data = *cmap;
            hasCmap = true;
        } else if (*tag == tagOf("name")) {
            table.data = renamed(font, *offset, *length, family);
        } else {
            table.data = font.mid(*offset, *length);
        }
        if (*tag == tagOf("head") && table.data.size() >= 12)
            set32(table.data, 8, 0);
        tables.push_back(std::move(table));
    }
    if (!hasCmap)
        return {};
    return assemble(*version, std::move(tables));
}

} // namespace

QByteArray fontWithoutRadicalAliases(const QByteArray &fontFile, int faceIndex, const QString &family)
{
    return derivedFont(fontFile, faceIndex, family, withoutRadicalAliases, true);
}

QByteArray standardLatinFont(const QByteArray &fontFile, int faceIndex, const QString &family)
{
    // The variation sequences name ideographs, which this font does not draw.
    return derivedFont(fontFile, faceIndex, family, standardLatinOnly, false);
}

std::optional<std::pair<QString, int>> printFontSource()
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(
        (PrintFontSourceFamily + QStringLiteral(":style=Regular")).toUtf8().constData()));
    if (!pattern)
        return std::nullopt;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<std::pair<QString, int>> found;
    FcChar8 *file = nullptr;
    int index = 0;
    bool sameFamily = false;
    FcChar8 *name = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        sameFamily = sameFamily || QString::fromUtf8(reinterpret_cast<const char *>(name)) == PrintFontSourceFamily;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
        && FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        found = std::pair(QString::fromUtf8(reinterpret_cast<const char *>(file)), index);
    FcPatternDestroy(match);
    return found;
}

namespace {

QStringList makePrintFonts()
{
    const auto source = printFontSource();
    const auto why = [](const QString &reason) {
        std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        return QStringList();
    };
    if (!source)
        return why(QStringLiteral("Kovra: the font %1 is not installed; printed Chinese may search as radicals")
                       .arg(PrintFontSourceFamily));
    QFile file(source->first);
    if (file.size() > MaxFontFileBytes || !file.open(QIODevice::ReadOnly))
        return why(QStringLiteral("Kovra: cannot read the font file %1").arg(source->first));
    const QByteArray bytes = file.readAll();
    const auto registered = [](const QByteArray &font, const QString &family) {
        const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
        return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
    };
    if (!registered(standardLatinFont(bytes, source->second, PrintLatinFontFamily), PrintLatinFontFamily)
        || !registered(fontWithoutRadicalAliases(bytes, source->second, PrintFontFamily), PrintFontFamily))
        return why(QStringLiteral("Kovra: the font file %1 could not be made into the print font").arg(source->first));
    return {PrintLatinFontFamily, PrintFontFamily};
}

} // namespace

QStringList printFontFamilies()
{
    static const QStringList families = makePrintFonts();
    return families;
}

QFont printFont(const QString &templateFamily, double pointSize, bool italic)
{
    QFont font(templateFamily);
    if (const QStringList fallbacks = printFontFamilies(); !fallbacks.isEmpty())
        font.setFamilies(QStringList {templateFamily} + fallbacks);
    font.setPointSizeF(pointSize);
    font.setItalic(italic);
    return font;
}

} // namespace kovra
