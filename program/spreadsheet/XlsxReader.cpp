// The .xlsx workbook: a zip container (libzip) of XML parts read with Qt's stream reader, part by
// part in bounded chunks, so that neither a zip bomb nor a huge sheet fills the memory.

#include "SheetFile.h"
#include "SheetRows.h"

#include "TextRules.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace kovra::sheet {

namespace {

const char *const WorkbookPart = "xl/workbook.xml";
const char *const WorkbookRelsPart = "xl/_rels/workbook.xml.rels";
const char *const SharedStringsPart = "xl/sharedStrings.xml";
const char *const StylesPart = "xl/styles.xml";
const QString PartFolder = QStringLiteral("xl/");
constexpr qint64 ChunkBytes = qint64(64) * 1024;

struct ZipCloser {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const QByteArray &bytes, const ReadLimits &limits)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw SheetError(NotWorkbookText);
    }
    // No ZIP_CHECKCONS: it refuses the zip64 workbooks libxlsxwriter writes (our own export); every
    // part's checksum is still checked as it is read.
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        throw SheetError(NotWorkbookText);
    }
    Zip owned(zip);
    if (zip_get_num_entries(zip, 0) > limits.zipEntries)
        throw SheetError(NotWorkbookText);
    return owned;
}

// One part of the workbook, unpacked chunk by chunk into the XML reader as it asks for more.
class Part {
public:
    Part(zip_t *zip, const QString &name, const ReadLimits &limits)
        : m_limit(limits.partBytes)
    {
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), 0);
        if (index < 0)
            return;
        m_file.reset(zip_fopen_index(zip, zip_uint64_t(index), 0));
        if (!m_file)
            throw SheetError(NotWorkbookText);
    }

    bool exists() const { return bool(m_file); }

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw SheetError(BadWorkbookXmlText.arg(QStringLiteral("DTD")));
            if (token == QXmlStreamReader::StartElement)
                ++m_depth;
            else if (token == QXmlStreamReader::EndElement && --m_depth == 0)
                m_rootClosed = true;
            if (token != QXmlStreamReader::Invalid)
                return token;
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (m_rootClosed && m_eof)
                    return QXmlStreamReader::EndDocument;
                if (!m_eof) {
                    feed();
                    continue;
                }
            }
            throw SheetError(BadWorkbookXmlText.arg(xml.errorString()));
        }
    }

    // The text up to the end of the current element, its children's texts included.
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
                text += xml.text();
                break;
            case QXmlStreamReader::EndDocument:
                throw SheetError(BadWorkbookXmlText.arg(xml.errorString()));
            default:
                break;
            }
        }
        return text;
    }

    // Walks the elements inside the current one: `take` reads one it wants (through elementText or
    // skipElement) and returns true; the walk goes into any other.
    template <typename Take> void within(Take &&take)
    {
        int depth = 1;
        while (depth > 0) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement) {
                if (!take(xml.name()))
                    ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::EndDocument) {
                throw SheetError(BadWorkbookXmlText.arg(xml.errorString()));
            }
        }
    }

    // Passes over the current element and everything in it.
    void skipElement()
    {
        within([](QStringView) { return false; });
    }

    QXmlStreamReader xml;

private:
    void feed()
    {
        QByteArray chunk(ChunkBytes, Qt::Uninitialized);
        const zip_int64_t n = zip_fread(m_file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0)
            throw SheetError(NotWorkbookText);
        if (n == 0) {
            m_eof = true;
            return;
        }
        m_read += n;
        if (m_read > m_limit)
            throw SheetError(PartTooLargeText);
        chunk.truncate(qsizetype(n));
        xml.addData(chunk);
    }

    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    qint64 m_limit;
    qint64 m_read = 0;
    int m_depth = 0;
    bool m_eof = false;
    bool m_rootClosed = false;
};

struct WorkbookSheet {
    QString name;
    QString part;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets;
    bool date1904 = false;
};

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

// The relationship id attribute, whatever prefix the writer gave its namespace.
QString relationId(const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == QLatin1String("id"))
            return a.value().toString();
    }
    return QString();
}

Workbook readWorkbook(zip_t *zip, const ReadLimits &limits)
{
    QHash<QString, QString> targets;
    Part rels(zip, QString::fromLatin1(WorkbookRelsPart), limits);
    if (!rels.exists())
        throw SheetError(NotWorkbookText);
    for (auto t = rels.next(); t != QXmlStreamReader::EndDocument; t = rels.next()) {
        if (t == QXmlStreamReader::StartElement && rels.xml.name() == QLatin1String("Relationship")) {
            QString target = attribute(rels.xml, QLatin1String("Target"));
            target = target.startsWith(u'/') ? target.mid(1) : PartFolder + target;
            targets.insert(attribute(rels.xml, QLatin1String("Id")), target);
        }
    }
    Workbook book;
    Part part(zip, QString::fromLatin1(WorkbookPart), limits);
    if (!part.exists())
        throw SheetError(NotWorkbookText);
    for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (part.xml.name() == QLatin1String("workbookPr")) {
            const QString d = attribute(part.xml, QLatin1String("date1904"));
            book.date1904 = d == QLatin1String("1") || d == QLatin1String("true");
        } else if (part.xml.name() == QLatin1String("sheet")) {
            const QString target = targets.value(relationId(part.xml));
            if (!target.isEmpty())
                book.sheets.push_back({attribute(part.xml, QLatin1String("name")), target});
        }
    }
    if (book.sheets.empty())
        throw SheetError(NoSheetText);
    return book;
}

QStringList readSharedStrings(zip_t *zip, const ReadLimits &limits)
{
    QStringList strings;
    Part part(zip, QString::fromLatin1(SharedStringsPart), limits);
    if (!part.exists())
        return strings;
    for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
        if (t != QXmlStreamReader::StartElement || part.xml.name() != QLatin1String("si"))
            continue;
        strings << QString();
        // The phonetic runs (rPh) are a reading aid, not the text.
        part.within([&](QStringView name) {
            if (name == QLatin1String("rPh"))
                part.skipElement();
            else if (name == QLatin1String("t"))
                strings.back() += part.elementText();
            else
                return false;
            return true;
        });
        if (strings.size() > limits.cells)
            throw SheetError(TooManyCellsText.arg(limits.cells));
    }
    return strings;
}

enum class NumberKind { Plain, Date, Time };

// The built-in formats 14-22 and 45-47 show dates and times; the others of 0-49 numbers.
NumberKind builtInKind(int id)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberKind::Time;
    return NumberKind::Plain;
}

// A format code shows a date when, outside quoted texts, escapes and [..] sections, it holds a
// day, month or year letter; a time when only hours, minutes and seconds.
NumberKind formatCodeKind(const QString &code)
{
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            time = time || inside == QLatin1String("h") || inside == QLatin1String("hh")
                || inside == QLatin1String("mm") || inside == QLatin1String("ss");
            i = end < 0 ? code.size() : end;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            // m after h or before s is minutes, otherwise the month.
            date = date || !time;
        } else if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
        }
    }
    return date ? NumberKind::Date : time ? NumberKind::Time : NumberKind::Plain;
}

std::vector<NumberKind> readStyles(zip_t *zip, const ReadLimits &limits)
{
    std::vector<NumberKind> styles;
    Part part(zip, QString::fromLatin1(StylesPart), limits);
    if (!part.exists())
        return styles;
    QHash<int, NumberKind> formats;
    bool inCellXfs = false;
    for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
        if (t == QXmlStreamReader::StartElement) {
            const auto name = part.xml.name();
            if (name == QLatin1String("numFmt")) {
                formats.insert(attribute(part.xml, QLatin1String("numFmtId")).toInt(),
                    formatCodeKind(attribute(part.xml, QLatin1String("formatCode"))));
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (name == QLatin1String("xf") && inCellXfs) {
                const int id = attribute(part.xml, QLatin1String("numFmtId")).toInt();
                styles.push_back(formats.contains(id) ? formats.value(id) : builtInKind(id));
                if (qint64(styles.size()) > limits.cells)
                    throw SheetError(TooManyCellsText.arg(limits.cells));
            }
        } else if (t == QXmlStreamReader::EndElement && part.xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "B12" → column 1; -1 when the reference holds no column letters.
int columnOfReference(QStringView reference, int limit)
{
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > limit + 1)
            return limit;
    }
    return i == 0 ? -1 : int(column - 1);
}

QString serialText(double serial, NumberKind kind, bool date1904)
{
    // Day 0 of the 1900 system is 1899-12-31, and it counts a 29 February 1900 that never was.
    const QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const double wholeDays = std::floor(serial);
    const qint64 msecs = qint64(std::llround((serial - wholeDays) * 86400.0)) * 1000;
    const QDateTime value(base.addDays(qint64(wholeDays)), QTime(0, 0).addMSecs(int(msecs % 86400000)));
    if (kind == NumberKind::Time)
        return value.time().toString(QStringLiteral("H:mm:ss"));
    return formatShortDateTime(value);
}

QString numberText(const QString &v, NumberKind kind, bool date1904)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(v.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return v;
    if (kind != NumberKind::Plain && value >= 0 && value < 2958466) // up to 9999-12-31
        return serialText(value, kind, date1904);
    return numberToText(value);
}

Sheet readWorksheet(zip_t *zip, const QString &name, const QStringList &strings, const std::vector<NumberKind> &styles,
    bool date1904, const ReadLimits &limits)
{
    Part part(zip, name, limits);
    if (!part.exists())
        throw SheetError(NotWorkbookText);
    SheetRows rows(limits);
    int row = 0;
    int column = -1;
    int lastRow = 0;
    for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto element = part.xml.name();
        if (element == QLatin1String("row")) {
            bool ok = false;
            const int r = attribute(part.xml, QLatin1String("r")).toInt(&ok);
            row = ok && r > lastRow ? r : lastRow + 1;
            lastRow = row;
            column = -1;
            continue;
        }
        if (element != QLatin1String("c"))
            continue;
        const int c = columnOfReference(attribute(part.xml, QLatin1String("r")), limits.columns);
        column = c >= 0 ? c : column + 1;
        const QString type = attribute(part.xml, QLatin1String("t"));
        const int style = attribute(part.xml, QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        part.within([&](QStringView child) {
            if (child == QLatin1String("v"))
                value = part.elementText();
            else if (child == QLatin1String("t"))
                inlineText += part.elementText();
            else if (child == QLatin1String("f") || child == QLatin1String("rPh"))
                part.skipElement();
            else
                return false;
            return true;
        });
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                throw SheetError(BadWorkbookXmlText.arg(QStringLiteral("sharedStrings")));
            text = strings[index];
        } else if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (type == QLatin1String("b")) {
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else if (type == QLatin1String("d")) {
            const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            text = when.isValid() ? formatShortDateTime(when) : value;
        } else if (!value.isEmpty()) {
            const NumberKind kind
                = style >= 0 && std::size_t(style) < styles.size() ? styles[std::size_t(style)] : NumberKind::Plain;
            text = numberText(value, kind, date1904);
        }
        if (row > 0)
            rows.cell(row, column, text);
    }
    return rows.take();
}

} // namespace

QStringList xlsxSheetNames(const QByteArray &bytes, const ReadLimits &limits)
{
    const Zip zip = openZip(bytes, limits);
    QStringList names;
    for (const WorkbookSheet &sheet : readWorkbook(zip.get(), limits).sheets)
        names << sheet.name;
    return names;
}

Sheet readXlsx(const QByteArray &bytes, int index, const ReadLimits &limits)
{
    const Zip zip = openZip(bytes, limits);
    const Workbook book = readWorkbook(zip.get(), limits);
    if (index < 0 || std::size_t(index) >= book.sheets.size())
        throw SheetError(NoSheetText);
    const QStringList strings = readSharedStrings(zip.get(), limits);
    const std::vector<NumberKind> styles = readStyles(zip.get(), limits);
    return readWorksheet(zip.get(), book.sheets[std::size_t(index)].part, strings, styles, book.date1904, limits);
}

} // namespace kovra::sheet
