#pragma once

// The printed pages of a document: a function from a template and the document's data to pages of
// plain drawing operations in page pixels. The preview, the printer and a PDF file only replay
// them onto a painter (PrintReplay.h), so that what is shown is what is printed.

#include "PrintTemplate.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

class CPublic;

inline const QString AmountColumnTitle = QStringLiteral("金额");
// The grid's own font, in which its cells print.
inline const QString GridFontName = QStringLiteral("宋体");
inline constexpr double GridFontSize = 9;
// The date fields print in this font, their text this many printer pixels below the field's top.
inline const QString DateFieldFontName = QStringLiteral("Tahoma");
inline constexpr double DateFieldFontSize = 8;
inline constexpr int DateFieldPrinterOffset = 68;
// The full-resolution seal is this many times the size of the seal on the screen page.
inline constexpr double SealResolutionFactor = 2.083333;

struct PrintDocument {
    QString CompanyName;
    QString PartnerName;
    QString MakerName;
    QString DateText;
    QString Number;
    QString Remark;
    // The lines grid: its titles, each column's alignment (0 left, 1 right, 2 centred) and relative
    // width (fitted to the template's grid width; none given: equal widths), then the lines.
    QStringList titles;
    std::vector<int> alignments;
    std::vector<int> widths;
    // The widths are a grid's own, in page pixels: printed as they are, cut where the grid ends.
    bool widthsInPixels = false;
    std::vector<QStringList> lines;
};

struct PrintOp {
    enum class Kind {
        Text, // text in rect, by align; font fields apply
        Line, // from p1 to p2, thickness width, solid or dotted
        Picture, // the seal picture stretched to rect
        QR, // the QR symbol of text, top-left at rect's corner, the encoder's own module size
    };
    // How a text sits in its box.
    enum class Align {
        TopLeft, // from the box's top-left corner, not clipped
        Left, // single line, left-aligned, centred vertically (grid cells)
        Right, // single line, right-aligned, centred vertically
        Center, // single line, centred both ways
        Wrapped, // lines wrapped at the box's width, from its top
    };

    Kind kind = Kind::Text;
    int x = 0, y = 0, w = 0, h = 0; // the box (Text, Picture, QR)
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 1; // a line
    bool dotted = false;
    QString text;
    QString fontName;
    double fontSize = 9;
    bool italic = false;
    Align align = Align::TopLeft;
    // Printer pixels added to y after scaling (the date fields' offset).
    int deviceDy = 0;
    // The template's editable field (0-based) whose text this is, -1 for other texts.
    int textField = -1;
    // The same for the date fields.
    int dateField = -1;
    // An editable field the operator may not change.
    bool locked = false;
};

PrintOp textOp(int x, int y, int w, int h, const QString &text, PrintOp::Align align);
PrintOp lineOp(int x1, int y1, int x2, int y2, int width, bool dotted);

struct PrintPage {
    std::vector<PrintOp> ops;
};

struct PrintLayout {
    int pageWidth = 0, pageHeight = 0; // page pixels
    int PageWidthTwips = 0, PageHeightTwips = 0;
    int Orientation = 1;
    // The document's number, which names a saved copy of its pages.
    QString DocumentNumber;
    std::vector<PrintPage> pages;
};

// The sums the page placeholders show: number text with a leading blank for values not below zero.
QString printedSumText(const QString &plainNumber);

// The text the printed QR code holds: the document number, one blank and the total as "0.00",
// so that a scanned paper finds its document.
QString documentQrText(const QString &number, const QString &total);

// What the operator typed into an editable field, on every page.
void setTextFieldText(PrintLayout &layout, int field, const QString &text);
// The same as the box on the screen wraps it: printed line by line, one below the other, with no
// wrapping of its own, so that paper breaks where the operator saw the breaks.
void setTextFieldLines(PrintLayout &layout, int field, const QStringList &lines);
// The date picked in a date field, on every page.
void setDateFieldText(PrintLayout &layout, int field, const QString &text);

// Roll paper: the template with a grid tall enough for lineCount lines (at least its own) and what
// stood below the grid moved down by as much, on a page that long. Other templates as they are.
PrintTemplate rolledOut(const PrintTemplate &tmpl, int lineCount);
// The document with only the grid columns of those titles, in that order, at `widths` when there is
// one for each (relative, fitted to the grid) and the document's are not a screen grid's; no
// titles: every column.
PrintDocument withColumns(const PrintDocument &doc, const QStringList &titles, const std::vector<int> &widths = {});

// Lays the document out on whole pages of the template's grid (the last one padded with empty rows;
// a document without lines still prints one page). sealSize is the full-resolution seal picture's size.
PrintLayout layoutDocument(
    const PrintTemplate &tmpl, const PrintDocument &doc, CPublic &pub, QDate today, QSize sealSize = QSize());

} // namespace kovra
