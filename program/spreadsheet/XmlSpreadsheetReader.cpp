// The XML Spreadsheet 2003 file of the grid's export (and of Excel's "XML 表格"): Workbook,
// Worksheet (ss:Name), Table, Row and Cell (each with an optional 1-based ss:Index) and Data
// (ss:Type). The grid's export uses the ss: prefix without declaring it, so names are compared
// without their prefixes.

#include "SheetFile.h"
#include "SheetRows.h"

#include "TextRules.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>

namespace kovra::sheet {

namespace {

const QString SpreadsheetNamespace = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
constexpr qsizetype SniffChars = 4096;

QStringView localName(QStringView name)
{
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (localName(a.qualifiedName()) == name)
            return a.value().toString();
    }
    return QString();
}

QString dataText(const QString &type, const QString &value)
{
    if (type == QLatin1String("Number")) {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.trimmed(), &ok);
        return ok ? numberToText(number) : value;
    }
    if (type == QLatin1String("DateTime")) {
        QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        if (!when.isValid())
            when = QDateTime(QDate::fromString(value.trimmed(), Qt::ISODate), QTime(0, 0));
        return when.isValid() ? formatShortDateTime(when) : value;
    }
    if (type == QLatin1String("Boolean"))
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
    return value;
}

// Reads the workbook; `wanted` < 0 lists the sheets only.
Sheet readWorkbook(const QByteArray &bytes, int wanted, const ReadLimits &limits, QStringList *names)
{
    QXmlStreamReader xml(decodeCsvText(bytes));
    xml.setNamespaceProcessing(false);
    SheetRows rows(limits);
    int sheetIndex = -1;
    int row = 0;
    int column = -1;
    bool found = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw SheetError(BadWorkbookXmlText.arg(QStringLiteral("DTD")));
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = localName(xml.qualifiedName());
        if (name == QLatin1String("Worksheet")) {
            ++sheetIndex;
            if (names)
                *names << attribute(xml, QLatin1String("Name"));
            row = 0;
            found = found || sheetIndex == wanted;
        } else if (sheetIndex != wanted) {
            continue;
        } else if (name == QLatin1String("Row")) {
            bool ok = false;
            const int index = attribute(xml, QLatin1String("Index")).toInt(&ok);
            row = ok && index > row ? index : row + 1;
            column = -1;
        } else if (name == QLatin1String("Cell")) {
            bool ok = false;
            const int index = attribute(xml, QLatin1String("Index")).toInt(&ok);
            column = ok && index - 1 > column ? std::min(index - 1, limits.columns) : column + 1;
            // The cells a merge covers have no element of their own.
            const int across = attribute(xml, QLatin1String("MergeAcross")).toInt();
            QString type;
            QString value;
            bool hasData = false;
            int depth = 1;
            while (depth > 0 && !xml.atEnd()) {
                const auto inner = xml.readNext();
                if (inner == QXmlStreamReader::StartElement) {
                    if (localName(xml.qualifiedName()) == QLatin1String("Data") && !hasData) {
                        hasData = true;
                        type = attribute(xml, QLatin1String("Type"));
                        value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else {
                        ++depth;
                    }
                } else if (inner == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            if (hasData && row > 0)
                rows.cell(row, column, dataText(type, value));
            column += std::max(0, across);
        }
    }
    if (xml.hasError())
        throw SheetError(BadWorkbookXmlText.arg(xml.errorString()));
    if (sheetIndex < 0 || (wanted >= 0 && !found))
        throw SheetError(NoSheetText);
    return rows.take();
}

} // namespace

bool isXmlSpreadsheet(const QByteArray &head)
{
    const QString text = decodeCsvText(head.left(SniffChars * 2)).left(SniffChars);
    return text.trimmed().startsWith(QLatin1String("<?xml")) && text.contains(SpreadsheetNamespace);
}

QStringList xmlSpreadsheetNames(const QByteArray &bytes, const ReadLimits &limits)
{
    QStringList names;
    readWorkbook(bytes, -1, limits, &names);
    return names;
}

Sheet readXmlSpreadsheet(const QByteArray &bytes, int index, const ReadLimits &limits)
{
    if (index < 0)
        throw SheetError(NoSheetText);
    return readWorkbook(bytes, index, limits, nullptr);
}

} // namespace kovra::sheet
