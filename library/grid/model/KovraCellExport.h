#pragma once

// The forms a grid's content leaves in: the XML spreadsheet, the .xlsx workbook and the two
// clipboard texts.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kovra {

class KovraCellModel;
class Progress;

namespace KovraCellExport {

enum class XmlCellClass { Number, Date, String };

// The class of an exported cell and the value written for it.
XmlCellClass classify(const QString &text, QString *written = nullptr);

// The whole XML Spreadsheet 2003 document as text (lines end with CR LF).
QString xmlSpreadsheet(const KovraCellModel &grid);
// The same encoded as the file holds it: UTF-16 little-endian after the byte-order mark FF FE.
// With a progress display, nothing when the operator cancelled.
std::optional<QByteArray> xmlSpreadsheetBytes(const KovraCellModel &grid, Progress *progress = nullptr);

// A data cell of the .xlsx workbook: a number only in a number-format column (the grid reads its
// text as a currency amount), a date by the XML export's date test, text otherwise; an empty text
// leaves the cell empty.
struct XlsxCell {
    enum class Kind { Empty, Number, Date, String };
    Kind kind = Kind::Empty;
    double number = 0;
    bool fourDecimals = false; // shown with the format 0.0000
    QDate date;
};
XlsxCell xlsxCell(const QString &text, int columnFormat);

// Writes the workbook to path (created or replaced): one sheet named after caption (the file's name
// when empty), the title row bold and frozen, the visible columns in grid order, each as wide as its
// longest text. With a progress display, false when the operator cancelled: nothing is written
// then. Throws std::runtime_error on failure.
bool writeXlsx(
    const KovraCellModel &grid, const QString &path, const QString &caption = QString(), Progress *progress = nullptr);

// The width in characters, as a spreadsheet counts them, of each visible column's longest text
// (title included): a character of the wide East Asian forms counts two.
std::vector<double> columnCharWidths(const KovraCellModel &grid);
// A caption as a sheet's name: at most 31 characters, none of : \ / ? * [ ], not empty.
QString sheetName(const QString &caption);
// A caption as a file's name that a FAT or exFAT stick and a Windows share accept: the characters
// they refuse (\ / : * ? " < > | [ ] and control characters) become "_", no trailing dot or space.
QString safeFileName(const QString &caption);

// Rows 0..Rows, every visible column's text followed by a tab, each row ended by CR LF.
QString clipboardText(const KovraCellModel &grid);
// Rows 0..Rows of one column (hidden ones too), each text followed by CR LF.
QString clipboardColText(const KovraCellModel &grid, int col);

} // namespace KovraCellExport

} // namespace kovra
