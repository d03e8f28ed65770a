#include "KovraCellExport.h"

#include "KovraCellModel.h"
#include "LibStrings.h"
#include "Platform.h"
#include "TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>
#include <string_view>

namespace kovra {

namespace KovraCellExport {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The ss: prefix stays undeclared as the format's consumers have always received it.
const QString XmlHeadBeforeCounts
    = QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                     "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
                     "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
                     "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n"
                     "<Styles>\r\n"
                     " <Style ss:ID=\"s22\">\r\n"
                     " <NumberFormat ss:Format=\"yyyy\\-mm\\-dd\"/>\r\n"
                     " </Style>\r\n"
                     "</Styles>\r\n"
                     "<Worksheet ss:Name=\"Book1\">\r\n");
const QString XmlTail = QStringLiteral("</Table>\r\n</Worksheet>\r\n</Workbook>\r\n");
const QString RowStart = QStringLiteral(" <Row>\r\n");
const QString RowEnd = QStringLiteral(" </Row>\r\n");
const QString NumberCellStart = QStringLiteral(" <Cell><Data ss:Type=\"Number\" >");
const QString DateCellStart = QStringLiteral(" <Cell ss:StyleID=\"s22\"><Data ss:Type=\"DateTime\" >");
const QString StringCellStart = QStringLiteral(" <Cell><Data ss:Type=\"String\" >");
const QString CellEnd = QStringLiteral("</Data></Cell>\r\n");
// Dates must sort after this text to be written as dates; earlier ones stay texts.
const QString EarliestDateText = QStringLiteral("1900-1-1");

bool sortsAfter(const QString &a, const QString &b)
{
    std::u16string_view ua(QStringView(a).utf16(), std::size_t(a.size()));
    std::u16string_view ub(QStringView(b).utf16(), std::size_t(b.size()));
    return ua.compare(ub) > 0;
}

// A time alone parses as a date of 1899-12-30; it is no date for a spreadsheet.
bool isTimeOnly(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.contains(QLatin1Char(' ')) && trimmed.contains(QLatin1Char(':'));
}

bool isXmlChar(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == 0x09 || c == 0x0A || c == 0x0D;
}

// &, < and > as character references; characters XML cannot hold at all are left out, since a
// single one would make the whole file unreadable.
QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode()))
            continue;
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString numberValue(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    QString value = text.mid(from, to - from);
    value.remove(CrLf);
    return escapeXml(value);
}

} // namespace

XmlCellClass classify(const QString &text, QString *written)
{
    if (IsStringNumeric(text)) {
        if (written)
            *written = numberValue(text);
        return XmlCellClass::Number;
    }
    if (sortsAfter(text, EarliestDateText) && !isTimeOnly(text)) {
        if (auto date = parseDateText(text)) {
            if (written)
                *written = formatDate(date->date());
            return XmlCellClass::Date;
        }
    }
    if (written)
        *written = escapeXml(text);
    return XmlCellClass::String;
}

QString xmlSpreadsheet(const KovraCellModel &grid)
{
    const int rows = grid.GetRows();
    const int lastCol = grid.lastVisibleCol();
    QString xml;
    xml.reserve(XmlHeadBeforeCounts.size() + qsizetype(rows + 1) * (lastCol + 1) * 48 + 256);
    xml += XmlHeadBeforeCounts;
    xml += QStringLiteral("<Table ss:ExpandedColumnCount=\"") + QString::number(lastCol + 1)
        + QStringLiteral("\" ss:ExpandedRowCount=\"") + QString::number(rows + 1)
        + QStringLiteral("\" x:FullColumns=\"1\"\r\n");
    xml += QStringLiteral(" x:FullRows=\"1\" ss:DefaultColumnWidth=\"54\" ss:DefaultRowHeight=\"14.25\" >\r\n");
    QString value;
    for (int r = 0; r <= rows; ++r) {
        xml += RowStart;
        for (int c = 0; c <= lastCol; ++c) {
            switch (classify(grid.cellText(r, c), &value)) {
            case XmlCellClass::Number:
                xml += NumberCellStart;
                break;
            case XmlCellClass::Date:
                xml += DateCellStart;
                break;
            case XmlCellClass::String:
                xml += StringCellStart;
                break;
            }
            xml += value;
            xml += CellEnd;
        }
        xml += RowEnd;
    }
    xml += XmlTail;
    return xml;
}

QByteArray xmlSpreadsheetBytes(const KovraCellModel &grid)
{
    const QString xml = xmlSpreadsheet(grid);
    QByteArray bytes;
    bytes.reserve(2 + xml.size() * 2);
    bytes.append(char(0xFF)).append(char(0xFE));
    for (QChar c : xml) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return bytes;
}

QString clipboardText(const KovraCellModel &grid)
{
    QString text;
    for (int r = 0; r <= grid.GetRows(); ++r) {
        for (int c = 0; c <= grid.lastVisibleCol(); ++c) {
            text += grid.cellText(r, c);
            text += QLatin1Char('\t');
        }
        text += CrLf;
    }
    return text;
}

QString clipboardColText(const KovraCellModel &grid, int col)
{
    QString text;
    for (int r = 0; r <= grid.GetRows(); ++r) {
        text += grid.cellText(r, col);
        text += CrLf;
    }
    return text;
}

} // namespace KovraCellExport

int KovraCellModel::SaveGridToXml(const QString &TFileName) const
{
    const QByteArray bytes = KovraCellExport::xmlSpreadsheetBytes(*this);
    QSaveFile file(TFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error((TFileName + QStringLiteral(": ") + file.errorString()).toStdString());
    return 0;
}

int KovraCellModel::SaveGridToXmlWithDialog(const QString &SaveName) const
{
    const LibStringTable &strings = LibStrings();
    SaveFileRequest request;
    request.title = strings.StrSaveFromTit;
    request.filters
        = {{strings.StrSaveFormatInfo, QStringLiteral("*.XML")}, {strings.StrSaveFormatInfo2, QStringLiteral("*.*")}};
    request.initialName = SaveName.isEmpty() ? strings.StrUnNamed : SaveName;
    request.defaultExtension = QStringLiteral("xml");
    std::optional<QString> chosen = platform().saveFileName(request);
    if (!chosen || chosen->isEmpty())
        return 0;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    return SaveGridToXml(path);
}

namespace {

template <typename Build> void copyToClipboard(Build build)
{
    try {
        const QString text = build();
        platform().setClipboardText(QString());
        platform().setClipboardText(text);
    } catch (const std::exception &e) {
        platform().messageBox(LibStrings().StrCopyErr + QString::fromLocal8Bit(e.what()), MsgButtons::Ok);
    }
}

} // namespace

void KovraCellModel::CopyToClipboard() const
{
    copyToClipboard([this] { return KovraCellExport::clipboardText(*this); });
}

void KovraCellModel::CopyToClipboardByCol(int Col) const
{
    copyToClipboard([this, Col] { return KovraCellExport::clipboardColText(*this, Col); });
}

} // namespace kovra
