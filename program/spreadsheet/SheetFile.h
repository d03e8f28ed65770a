#pragma once

// Reading the rows of a spreadsheet a shop brings along: an Excel workbook (.xlsx, from Excel, WPS,
// LibreOffice or our own export), the XML spreadsheet of our own export, or a CSV text (UTF-8 with or without BOM,
// UTF-16 with BOM, or GBK; comma, semicolon or tab). Cells come out as texts by the system's text rules: numbers in
// plain notation, dates as "yyyy-MM-dd" (and " H:mm:ss" when not midnight), booleans "True" and
// "False". Every read is bounded, so that a hostile file ends in a SheetError and not in a crash
// or an exhausted memory.

#include "Platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovra::sheet {

struct SheetRow {
    int number = 0; // the row's number in the file, from 1
    QStringList cells;
};

// The rows that hold any cell, in file order.
struct Sheet {
    std::vector<SheetRow> rows;
};

struct ReadLimits {
    qint64 fileBytes = qint64(64) << 20;
    qint64 partBytes = qint64(256) << 20; // one unpacked part of a workbook
    int rows = 100000;
    int columns = 256;
    qint64 cells = 2000000;
    int cellChars = 32767;
    int zipEntries = 10000;
};

// A file that cannot be read; the description is the operator's message.
class SheetError : public DescribedError {
public:
    explicit SheetError(QString description);
    QString errorDescription() const override { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

enum class SheetFormat { Xlsx, OldExcel, XmlSpreadsheet, Csv };

// The format a file's first bytes show.
SheetFormat sniffFormat(const QByteArray &head);

// The names of the sheets in the file (a CSV text has one, named after the file).
QStringList sheetNames(const QString &path, const ReadLimits &limits = {});

// The rows of sheet `index` (0: the first).
Sheet readSheet(const QString &path, int index = 0, const ReadLimits &limits = {});

// The same on a workbook or a CSV text in memory.
QStringList xlsxSheetNames(const QByteArray &bytes, const ReadLimits &limits = {});
Sheet readXlsx(const QByteArray &bytes, int index = 0, const ReadLimits &limits = {});
Sheet readCsv(const QByteArray &bytes, const ReadLimits &limits = {});
// The XML Spreadsheet 2003 file the grid's export writes.
bool isXmlSpreadsheet(const QByteArray &head);
QStringList xmlSpreadsheetNames(const QByteArray &bytes, const ReadLimits &limits = {});
Sheet readXmlSpreadsheet(const QByteArray &bytes, int index = 0, const ReadLimits &limits = {});

// The text of CSV bytes in the encoding they show.
QString decodeCsvText(const QByteArray &bytes);
// The separator of a CSV text: the one of comma, semicolon and tab its first record has most of.
QChar csvSeparator(QStringView text);

// Messages.
inline const QString CannotReadFileText = QStringLiteral("无法读取文件'%1':%2");
inline const QString FileTooLargeText = QStringLiteral("文件太大,不能超过%1MB!");
inline const QString OldExcelText
    = QStringLiteral("不能读取旧版Excel文件(*.xls),请在Excel中另存为Excel工作簿(*.xlsx)后再导入!");
inline const QString NotWorkbookText = QStringLiteral("文件不是有效的Excel工作簿(*.xlsx),可能已损坏!");
inline const QString PartTooLargeText = QStringLiteral("工作簿解压后过大,可能已损坏,不能导入!");
inline const QString BadWorkbookXmlText = QStringLiteral("工作簿的内容格式错误,不能导入!(%1)");
inline const QString NoSheetText = QStringLiteral("工作簿中没有工作表!");
inline const QString TooManyRowsText = QStringLiteral("表格超过%1行,请分成几个文件导入!");
inline const QString TooManyColumnsText = QStringLiteral("表格超过%1列,不能导入!");
inline const QString TooManyCellsText = QStringLiteral("表格的单元格超过%1个,请分成几个文件导入!");
inline const QString CellTooLongText = QStringLiteral("第%1行有超过%2个字的单元格,不能导入!");
inline const QString OpenQuoteText = QStringLiteral("CSV文件第%1行的引号没有结束,不能导入!");

} // namespace kovra::sheet
