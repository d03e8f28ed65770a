#pragma once

// A print template: the page, the seal, the QR code, the lines grid and the page elements that a
// template file places, read without any window so that the page layout and its tests need none.

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

inline const QString LoadTemplateWhere = QStringLiteral("VARNOK_CN.FrmLoadTemplate.LoadFromInI");
inline const QString NoTemplateText = QStringLiteral("没有设置模板!");
inline const QString TooManyElementsText = QStringLiteral("模板元素过多(最多2000个)");
// The lines grid's Height and RowHeight, after the text.
inline const QString GridTooSmallText = QStringLiteral("表格的高度放不下一行单据明细:");
inline const QString TemplateFolderName = QStringLiteral("PrintTemplate");

// Placeholder names of labels that the program fills with the document's data.
namespace placeholder {
inline const QString CompanyName = QStringLiteral("公司名称内容");
inline const QString Partner = QStringLiteral("往来单位内容");
inline const QString Maker = QStringLiteral("制单人内容");
inline const QString Date = QStringLiteral("日期内容");
inline const QString Number = QStringLiteral("单据编号内容");
inline const QString PageNumber = QStringLiteral("页码");
inline const QString DocumentSum = QStringLiteral("此单金额小写内容");
inline const QString DocumentSumCapitals = QStringLiteral("此单金额大写内容");
inline const QString PageSum = QStringLiteral("本页金额小写内容");
inline const QString PageSumCapitals = QStringLiteral("本页金额大写内容");
// A label of this name shows the document's remark.
inline const QString Remark = QStringLiteral("备注内容");
} // namespace placeholder

// An editable field whose tag is this holds the document's remark after its own text ("备注:").
inline const QString RemarkFieldTag = QStringLiteral("备注");

// Dotted when printed; every other border style prints solid.
inline constexpr int DottedBorderStyle = 3;

struct TemplateLine {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int BorderWidth = 1;
    int BorderStyle = 1;
};

struct TemplateDateField {
    int Left = 0, Top = 0;
    QString Tag;
};

struct TemplateLabel {
    int Left = 0, Top = 0;
    QString FontName = QStringLiteral("宋体");
    bool Italic = false;
    double FontSize = 9;
    QString Caption;
    QString Name;
    QString Tag;
    int Alignment = 0; // 0 left, 1 right, 2 centred
    int Width = 0, Height = 0;
};

struct TemplateTextField {
    int Left = 0, Top = 0, Width = 100, Height = 21;
    QString FontName = QStringLiteral("宋体");
    double FontSize = 9;
    QString Text;
    QString Tag;
    bool Locked = false;
};

struct PrintTemplate {
    // Twips.
    int PageWidth = 0, PageHeight = 0;
    int Orientation = 1; // 1 portrait, 2 landscape
    // Roll paper ([PaperSize] Roll): one page as long as the document needs; the grid takes every
    // line and what stands below it moves down with it.
    bool Roll = false;

    // Positions and sizes below are page pixels (15 twips).
    bool PrintSeal = false;
    int SealX = 0, SealY = 0;
    bool PrintQR = false;
    int QRX = 0, QRY = 0;

    bool GridVisible = false;
    int GridX = 0, GridY = 0, GridWidth = 0, GridHeight = 0;
    int RowHeight = 19;
    int DrawStyle = 0; // the grid's print line style: 0 solid, 2 dotted, others draw no lines
    int DrawWidth = 1;
    // The document columns the grid prints, by title and in this order ([McInfo] Columns, titles
    // joined by ","); empty: every column.
    QStringList GridColumns;
    // Their relative widths ([McInfo] ColumnWidths, whole numbers joined by ","), one for each of
    // GridColumns; otherwise the document's own widths.
    std::vector<int> GridColumnWidths;

    QString Sql;

    std::vector<TemplateLine> Lines;
    std::vector<TemplateDateField> DatePickers;
    std::vector<TemplateLabel> Labs;
    std::vector<TemplateTextField> Texts;

    int pageWidthPixels() const { return PageWidth / 15; }
    int pageHeightPixels() const { return PageHeight / 15; }
    // The data rows that fit under the grid's title row, as the grid counts them without a scroll bar.
    int linesPerPage() const;
};

// Reads the template at TmpName into tmpl, forgetting what it held. A failure is reported with
// its number and description in "Application Error" and stops the loading: tmpl keeps what was read
// so far and the result is false. Files in code page 936 are read, and UTF-8 ones as well.
bool LoadFromInI(const QString &TmpName, const QString &Parameter1, PrintTemplate &tmpl);

// The template of a document kind 1 … 4 in the program's folder.
QString templatePathForKind(const QString &programFolder, int kind);

} // namespace kovra
