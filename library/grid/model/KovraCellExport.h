#pragma once

// The forms a grid's content leaves in: the XML spreadsheet, the .xlsx workbook and the two
// clipboard texts.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kovra {

class KovraCellModel;

namespace KovraCellExport {

enum class XmlCellClass { Number, Date, String };

// The class of an exported cell and the value written for it.
XmlCellClass classify(const QString &text, QString *written = nullptr);

// The whole XML Spreadsheet 2003 document as text (lines end with CR LF).
QString xmlSpreadsheet(const KovraCellModel &grid);
// The same encoded as the file holds it: UTF-16 little-endian after the byte-order mark FF FE.
QByteArray xmlSpreadsheetBytes(const KovraCellModel &grid);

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

// Writes the workbook to path (created or replaced): one sheet, the title row bold and frozen, the
// visible columns in grid order at the grid's widths. Throws std::runtime_error on failure.
void writeXlsx(const KovraCellModel &grid, const QString &path);

// Rows 0..Rows, every visible column's text followed by a tab, each row ended by CR LF.
QString clipboardText(const KovraCellModel &grid);
// Rows 0..Rows of one column (hidden ones too), each text followed by CR LF.
QString clipboardColText(const KovraCellModel &grid, int col);

} // namespace KovraCellExport

} // namespace kovra
