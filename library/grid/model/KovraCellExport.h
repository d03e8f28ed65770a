#pragma once

// The texts a grid's content leaves in: the XML spreadsheet and the two clipboard forms.

#include <QByteArray>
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

// Rows 0..Rows, every visible column's text followed by a tab, each row ended by CR LF.
QString clipboardText(const KovraCellModel &grid);
// Rows 0..Rows of one column (hidden ones too), each text followed by CR LF.
QString clipboardColText(const KovraCellModel &grid, int col);

} // namespace KovraCellExport

} // namespace kovra
