#include "SheetFile.h"

#include "SheetRows.h"

#include "CodePage936.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace kovra::sheet {

namespace {

const QByteArray ZipMagic("PK\x03\x04", 4);
const QByteArray OleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeBom("\xFF\xFE", 2);
const QByteArray Utf16BeBom("\xFE\xFF", 2);
const QString SeparatorHint = QStringLiteral("sep=");

QByteArray readBounded(const QString &path, const ReadLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(CannotReadFileText.arg(QFileInfo(path).fileName(), file.errorString()));
    if (file.size() > limits.fileBytes)
        throw SheetError(FileTooLargeText.arg(limits.fileBytes >> 20));
    QByteArray bytes = file.read(limits.fileBytes + 1);
    if (bytes.size() > limits.fileBytes)
        throw SheetError(FileTooLargeText.arg(limits.fileBytes >> 20));
    if (file.error() != QFileDevice::NoError)
        throw SheetError(CannotReadFileText.arg(QFileInfo(path).fileName(), file.errorString()));
    return bytes;
}

} // namespace

SheetError::SheetError(QString description)
    : m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

void SheetRows::cell(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    if (column >= m_limits.columns)
        throw SheetError(TooManyColumnsText.arg(m_limits.columns));
    if (text.size() > m_limits.cellChars)
        throw SheetError(CellTooLongText.arg(row).arg(m_limits.cellChars));
    if (m_sheet.rows.empty() || m_sheet.rows.back().number != row) {
        if (qsizetype(m_sheet.rows.size()) >= m_limits.rows)
            throw SheetError(TooManyRowsText.arg(m_limits.rows));
        m_sheet.rows.push_back({row, {}});
    }
    if (++m_cells > m_limits.cells)
        throw SheetError(TooManyCellsText.arg(m_limits.cells));
    QStringList &cells = m_sheet.rows.back().cells;
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

SheetFormat sniffFormat(const QByteArray &head)
{
    if (head.startsWith(ZipMagic))
        return SheetFormat::Xlsx;
    if (head.startsWith(OleMagic))
        return SheetFormat::OldExcel;
    if (isXmlSpreadsheet(head))
        return SheetFormat::XmlSpreadsheet;
    return SheetFormat::Csv;
}

QStringList sheetNames(const QString &path, const ReadLimits &limits)
{
    const QByteArray bytes = readBounded(path, limits);
    switch (sniffFormat(bytes)) {
    case SheetFormat::Xlsx:
        return xlsxSheetNames(bytes, limits);
    case SheetFormat::OldExcel:
        throw SheetError(OldExcelText);
    case SheetFormat::XmlSpreadsheet:
        return xmlSpreadsheetNames(bytes, limits);
    case SheetFormat::Csv:
        break;
    }
    return {QFileInfo(path).completeBaseName()};
}

Sheet readSheet(const QString &path, int index, const ReadLimits &limits)
{
    const QByteArray bytes = readBounded(path, limits);
    switch (sniffFormat(bytes)) {
    case SheetFormat::Xlsx:
        return readXlsx(bytes, index, limits);
    case SheetFormat::OldExcel:
        throw SheetError(OldExcelText);
    case SheetFormat::XmlSpreadsheet:
        return readXmlSpreadsheet(bytes, index, limits);
    case SheetFormat::Csv:
        break;
    }
    return readCsv(bytes, limits);
}

QString decodeCsvText(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return QString::fromUtf8(bytes.mid(Utf8Bom.size()));
    if (bytes.startsWith(Utf16LeBom) || bytes.startsWith(Utf16BeBom)) {
        QStringDecoder decoder(bytes.startsWith(Utf16LeBom) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    // Text that is not valid UTF-8 comes from a Chinese Windows program's "CSV (逗号分隔)".
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp936(bytes);
}

QChar csvSeparator(QStringView text)
{
    const QChar candidates[] = {u',', u';', u'\t'};
    int counts[] = {0, 0, 0};
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted) {
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i] ? 1 : 0;
        }
    }
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    return candidates[best];
}

Sheet readCsv(const QByteArray &bytes, const ReadLimits &limits)
{
    QString text = decodeCsvText(bytes);
    QStringView rest(text);
    QChar separator;
    // Excel's own hint in the first line names the separator.
    if (rest.startsWith(SeparatorHint) && rest.size() > SeparatorHint.size()
        && (rest.size() == SeparatorHint.size() + 1 || rest[SeparatorHint.size() + 1] == u'\r'
            || rest[SeparatorHint.size() + 1] == u'\n')) {
        separator = rest[SeparatorHint.size()];
        qsizetype end = SeparatorHint.size() + 1;
        if (end < rest.size() && rest[end] == u'\r')
            ++end;
        if (end < rest.size() && rest[end] == u'\n')
            ++end;
        rest = rest.mid(end);
    } else {
        separator = csvSeparator(rest);
    }

    SheetRows rows(limits);
    int row = 1;
    int column = 0;
    int quoteRow = 0;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const qsizetype n = rest.size();
    auto endField = [&] {
        rows.cell(row, column, field);
        field.clear();
        wasQuoted = false;
        ++column;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rest[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && rest[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
                if (field.size() > limits.cellChars)
                    throw SheetError(CellTooLongText.arg(row).arg(limits.cellChars));
            }
            continue;
        }
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteRow = row;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && rest[i + 1] == u'\n')
                ++i;
            endField();
            ++row;
            column = 0;
        } else {
            field += c;
            if (field.size() > limits.cellChars)
                throw SheetError(CellTooLongText.arg(row).arg(limits.cellChars));
        }
    }
    if (quoted)
        throw SheetError(OpenQuoteText.arg(quoteRow));
    if (!field.isEmpty() || column > 0)
        endField();
    return rows.take();
}

} // namespace kovra::sheet
