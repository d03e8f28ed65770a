#include "KovraCellExport.h"

#include "KovraCellModel.h"
#include "LibStrings.h"
#include "Platform.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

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

// Compares UTF-16 code units, independent of the locale. It orders texts, not dates: against
// "1900-1-1", "2024-5-1" passes at its first character and "1899-12-30" fails at its second.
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
    // A colon without an inner blank marks a time: "12:30" is one, "2024-5-1 12:30" is not.
    // Trimming keeps outer blanks from counting.
    return !trimmed.contains(QLatin1Char(' ')) && trimmed.contains(QLatin1Char(':'));
}

bool isXmlChar(char16_t c)
{
    // Below 0x20 XML 1.0 allows only tab, line feed and carriage return. Surrogates pass this
    // test, so escapeXml() deals with them itself.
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
        // A complete pair is copied in one go and the index moves past its second half. A lone
        // half is dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode()))
            continue;
        // Quotes may stay as they are, because the result is placed in element content and not in
        // an attribute.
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
    // Only blanks at the ends and line breaks inside are removed. The digits are kept as typed, so
    // " 12.50 " is exported as "12.50" with its last zero.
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

// The date test both spreadsheet forms share; only the day is exported.
std::optional<QDate> exportDate(const QString &text)
{
    // Both text tests run before the parser, which would turn a bare time into a day in 1899.
    if (!sortsAfter(text, EarliestDateText) || isTimeOnly(text))
        return std::nullopt;
    if (auto date = parseDateText(text))
        return date->date();
    return std::nullopt;
}

} // namespace

// The number test comes first, so a text that would pass both tests is a number. written may be
// null when only the class is wanted; otherwise it receives text ready to be put into the XML.
XmlCellClass classify(const QString &text, QString *written)
{
    if (IsStringNumeric(text)) {
        if (written)
            *written = numberValue(text);
        return XmlCellClass::Number;
    }
    if (auto date = exportDate(text)) {
        if (written)
            *written = formatDate(*date);
        return XmlCellClass::Date;
    }
    if (written)
        *written = escapeXml(text);
    return XmlCellClass::String;
}

namespace {

// Rows written between two looks at the progress display and its cancel button.
constexpr int RowsPerProgress = 1000;

// False when the operator cancelled.
bool writeXmlSpreadsheet(const KovraCellModel &grid, QString &xml, Progress *progress)
{
    const int rows = grid.GetRows();
    const int lastCol = grid.lastVisibleCol();
    xml.reserve(XmlHeadBeforeCounts.size() + qsizetype(rows + 1) * (lastCol + 1) * 48 + 256);
    xml += XmlHeadBeforeCounts;
    xml += QStringLiteral("<Table ss:ExpandedColumnCount=\"") + QString::number(lastCol + 1)
        + QStringLiteral("\" ss:ExpandedRowCount=\"") + QString::number(rows + 1)
        + QStringLiteral("\" x:FullColumns=\"1\"\r\n");
    xml += QStringLiteral(" x:FullRows=\"1\" ss:DefaultColumnWidth=\"54\" ss:DefaultRowHeight=\"14.25\" >\r\n");
    QString value;
    for (int r = 0; r <= rows; ++r) {
        if (progress && r > 0 && r % RowsPerProgress == 0 && !progress->advance(r))
            return false;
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
    return true;
}

} // namespace

QString xmlSpreadsheet(const KovraCellModel &grid)
{
    QString xml;
    writeXmlSpreadsheet(grid, xml, nullptr);
    return xml;
}

std::optional<QByteArray> xmlSpreadsheetBytes(const KovraCellModel &grid, Progress *progress)
{
    QString xml;
    if (!writeXmlSpreadsheet(grid, xml, progress))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(2 + xml.size() * 2);
    bytes.append(char(0xFF)).append(char(0xFE));
    for (QChar c : xml) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return bytes;
}

namespace {

const char *const FourDecimalsFormat = "0.0000";
const char *const DateFormat = "yyyy-mm-dd";
// A cell of a workbook holds no more characters than this.
constexpr qsizetype XlsxMaxText = 32767;

// The decimals a numeric text shows: the digits after its decimal point.
int shownDecimals(QStringView text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    // Stops at the first character that is no digit: "12.3400" gives 4 and "12.5%" gives 1.
    int n = 0;
    for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
        ++n;
    return n;
}

struct WorkbookDeleter {
    // Closing a workbook writes it; a workbook given up on is closed all the same to free it.
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

[[noreturn]] void failXlsx(const QString &path, const QString &reason)
{
    throw std::runtime_error((path + QStringLiteral(": ") + reason).toStdString());
}

// Turns the library's error code into an exception that names the export target. An error that
// went unchecked would leave a gap in the workbook unnoticed.
void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        failXlsx(path, QString::fromUtf8(lxw_strerror(error)));
}

lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format)
{
    // The library refuses a longer text, and check() would then fail the whole export because of
    // one cell.
    const QByteArray utf8 = text.left(XlsxMaxText).toUtf8();
    return worksheet_write_string(sheet, row, col, utf8.constData(), format);
}

} // namespace

// Unlike classify(), this tries a number only in a column whose format is numeric. Elsewhere "007"
// stays a text and keeps its zeros.
XlsxCell xlsxCell(const QString &text, int columnFormat)
{
    XlsxCell cell;
    if (text.isEmpty())
        return cell;
    if (columnFormat == McColFormatNum) {
        // A text in a numeric column that is no amount falls through to the date test and then to
        // plain text.
        if (auto amount = Currency::parse(text)) {
            cell.kind = XlsxCell::Kind::Number;
            cell.number = amount->toDouble();
            // Exactly four shown decimals ask for the four-decimal format; without it "12.3400"
            // would appear as 12.34.
            cell.fourDecimals = shownDecimals(text) == 4;
            return cell;
        }
    }
    if (auto date = exportDate(text)) {
        cell.kind = XlsxCell::Kind::Date;
        cell.date = *date;
        return cell;
    }
    cell.kind = XlsxCell::Kind::String;
    return cell;
}

namespace {

int displayChars(const QString &text)
{
    int n = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // CJK ideographs, kana, hangul and the full-width forms take two columns of a sheet.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6);
        n += wide ? 2 : 1;
    }
    return n;
}

// The widest a sheet's column may be.
constexpr double MaxSheetColumnChars = 255;
// Room for the cell's margins, so that the longest text is not drawn against the border.
constexpr double SheetColumnPadding = 2;

bool refusedInFileName(QChar ch)
{
    return ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|[]").contains(ch);
}

} // namespace

std::vector<double> columnCharWidths(const KovraCellModel &grid)
{
    const int lastCol = grid.lastVisibleCol();
    std::vector<double> widths;
    for (int c = 0; c <= lastCol; ++c) {
        int longest = 0;
        for (int r = 0; r <= grid.GetRows(); ++r)
            longest = std::max(longest, displayChars(grid.cellText(r, c)));
        widths.push_back(std::min(MaxSheetColumnChars, longest + SheetColumnPadding));
    }
    return widths;
}

QString sheetName(const QString &caption)
{
    QString name;
    for (const QChar ch : caption)
        name += QStringLiteral(":\\/?*[]").contains(ch) || ch.unicode() < 0x20 ? QChar(u'_') : ch;
    // A leading or trailing apostrophe is refused too.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString safeFileName(const QString &caption)
{
    QString name;
    for (const QChar ch : caption)
        name += refusedInFileName(ch) ? QChar(u'_') : ch;
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

bool writeXlsx(const KovraCellModel &grid, const QString &path, const QString &caption, Progress *progress)
{
    // The library writes to a path of its own; the target is then replaced in one step, so that a
    // failed export leaves an existing file as it was and fails with the system's own reason.
    QTemporaryFile staging(QDir::tempPath() + QStringLiteral("/kovra-export-XXXXXX.xlsx"));
    if (!staging.open())
        failXlsx(path, staging.errorString());
    staging.close();
    const QByteArray stagingName = QFile::encodeName(staging.fileName());
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());

    // Rows go out one by one and are not kept: memory stays flat however long the grid.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    options.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(stagingName.constData(), &options));
    if (!workbook)
        failXlsx(path, QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    const QByteArray name = sheetName(caption.isEmpty() ? QFileInfo(path).completeBaseName() : caption).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), name.constData());
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    lxw_format *fourDecimals = workbook_add_format(workbook.get());
    format_set_num_format(fourDecimals, FourDecimalsFormat);
    lxw_format *date = workbook_add_format(workbook.get());
    format_set_num_format(date, DateFormat);

    const int rows = grid.GetRows();
    const int lastCol = grid.lastVisibleCol();
    std::vector<int> formats;
    // The grid's pixel widths may fit its title only: a sheet that copied them would show "###"
    // for every date.
    const std::vector<double> widths = columnCharWidths(grid);
    for (int c = 0; c <= lastCol; ++c) {
        formats.push_back(grid.GetFormatByCol(c));
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[std::size_t(c)], nullptr), path);
    }
    worksheet_freeze_panes(sheet, 1, 0);

    for (int c = 0; c <= lastCol; ++c)
        check(writeText(sheet, 0, lxw_col_t(c), grid.cellText(0, c), bold), path);
    for (int r = 1; r <= rows; ++r) {
        if (progress && r % RowsPerProgress == 0 && !progress->advance(r))
            return false; // the staging file goes with its workbook; the target is as it was
        for (int c = 0; c <= lastCol; ++c) {
            const QString &text = grid.cellText(r, c);
            const XlsxCell cell = xlsxCell(text, formats[std::size_t(c)]);
            lxw_error error = LXW_NO_ERROR;
            switch (cell.kind) {
            case XlsxCell::Kind::Empty:
                break;
            case XlsxCell::Kind::Number:
                error = worksheet_write_number(
                    sheet, lxw_row_t(r), lxw_col_t(c), cell.number, cell.fourDecimals ? fourDecimals : nullptr);
                break;
            case XlsxCell::Kind::Date: {
                lxw_datetime day {cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0.0};
                error = worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &day, date);
                break;
            }
            case XlsxCell::Kind::String:
                error = writeText(sheet, lxw_row_t(r), lxw_col_t(c), text, nullptr);
                break;
            }
            check(error, path);
        }
    }
    const lxw_error closed = workbook_close(workbook.release());
    check(closed, path);

    QFile written(staging.fileName());
    if (!written.open(QIODevice::ReadOnly))
        failXlsx(path, written.errorString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failXlsx(path, file.errorString());
    constexpr qint64 Chunk = 1 << 20;
    while (!written.atEnd()) {
        const QByteArray part = written.read(Chunk);
        if (file.write(part) != part.size())
            failXlsx(path, file.errorString());
    }
    if (!file.commit())
        failXlsx(path, file.errorString());
    return true;
}

QString clipboardText(const KovraCellModel &grid)
{
    QString text;
    for (int r = 0; r <= grid.GetRows(); ++r) {
        for (int c = 0; c <= grid.lastVisibleCol(); ++c) {
            text += grid.cellText(r, c);
            // A tab follows the last cell of a row too: cells a and b give a, tab, b, tab and the
            // line break.
            text += QLatin1Char('\t');
        }
        text += CrLf;
    }
    return text;
}

// One text per line with the title first. There are no tabs, so it pastes as a single column.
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

namespace {

const QString XmlExtension = QStringLiteral("xml");
const QString XlsxExtension = QStringLiteral("xlsx");

} // namespace

int KovraCellModel::SaveGridToXml(const QString &TFileName) const
{
    const BusyCursor busy;
    const std::unique_ptr<Progress> progress
        = hasPlatform() ? platform().startProgress(LibStrings().StrExporting, GetRows()) : nullptr;
    const std::optional<QByteArray> bytes = KovraCellExport::xmlSpreadsheetBytes(*this, progress.get());
    if (!bytes)
        return ExportCancelled;
    QSaveFile file(TFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        throw std::runtime_error((TFileName + QStringLiteral(": ") + file.errorString()).toStdString());
    return 0;
}

int KovraCellModel::SaveGridToXlsx(const QString &TFileName, const QString &SheetName) const
{
    const BusyCursor busy;
    const std::unique_ptr<Progress> progress
        = hasPlatform() ? platform().startProgress(LibStrings().StrExporting, GetRows()) : nullptr;
    return KovraCellExport::writeXlsx(*this, TFileName, SheetName, progress.get()) ? 0 : XlsxExportCancelled;
}

int KovraCellModel::SaveGridToXmlWithDialog(const QString &SaveName) const
{
    const LibStringTable &strings = LibStrings();
    SaveFileRequest request;
    request.title = strings.StrSaveFromTit;
    request.filters
        = {{strings.StrSaveFormatInfo, QStringLiteral("*.XML")}, {strings.StrSaveFormatInfo2, QStringLiteral("*.*")}};
    request.initialName = SaveName.isEmpty() ? strings.StrUnNamed : SaveName;
    request.defaultExtension = XmlExtension;
    std::optional<QString> chosen = platform().saveFileName(request);
    // A cancelled dialog returns the same 0 as a finished save; only an exception tells of a
    // failure.
    if (!chosen || chosen->isEmpty())
        return 0;
    QString path = *chosen;
    // Any extension counts here: "report" becomes "report.xml", while "report.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + XmlExtension;
    return SaveGridToXml(path);
}

int KovraCellModel::SaveGridToFileWithDialog(const QString &SaveName, QString *written) const
{
    if (written)
        written->clear();
    const LibStringTable &strings = LibStrings();
    SaveFileRequest request;
    request.title = strings.StrSaveFromTit;
    request.filters = {{strings.StrSaveFormatXlsx, QStringLiteral("*.xlsx")},
        {strings.StrSaveFormatInfo, QStringLiteral("*.XML")}, {strings.StrSaveFormatInfo2, QStringLiteral("*.*")}};
    // The name is offered without an extension: the chosen format gives it.
    const QString caption = KovraCellExport::safeFileName(SaveName);
    request.initialName = caption.isEmpty() ? QFileInfo(strings.StrUnNamed).completeBaseName() : caption;
    request.defaultExtension = XlsxExtension;
    int filter = 0;
    std::optional<QString> chosen = platform().saveFileName(request, &filter);
    if (!chosen || chosen->isEmpty())
        return 0;
    // The chosen filter decides the format: the workbook, the XML spreadsheet, or for "all files"
    // the XML spreadsheet under the name as typed. Window titles often hold dots ("库存 2024.12"):
    // only the format's own extension counts as one.
    QString path = *chosen;
    const QString suffix = QFileInfo(path).suffix();
    int result = 0;
    if (filter == 0) {
        if (suffix.compare(XlsxExtension, Qt::CaseInsensitive) != 0)
            path += QLatin1Char('.') + XlsxExtension;
        result = SaveGridToXlsx(path, SaveName);
        if (result == XlsxExportCancelled)
            return result;
    } else {
        if (filter == 1 && suffix.compare(XmlExtension, Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".XML");
        result = SaveGridToXml(path);
        if (result == ExportCancelled)
            return result;
    }
    if (written)
        *written = path;
    return result;
}

namespace {

template <typename Build> void copyToClipboard(Build build)
{
    try {
        // The text is complete before the clipboard is touched, so a failure while building it
        // leaves the old content in place.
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
    // The lambda runs inside copyToClipboard(), so an exception thrown while the text is built
    // ends in the same message.
    copyToClipboard([this] { return KovraCellExport::clipboardText(*this); });
}

void KovraCellModel::CopyToClipboardByCol(int Col) const
{
    copyToClipboard([this, Col] { return KovraCellExport::clipboardColText(*this, Col); });
}

} // namespace kovra
