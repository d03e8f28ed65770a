#include "PrintLayout.h"

#include "CPublic.h"
#include "Currency.h"

#include <QHash>

#include <cmath>
#include <numeric>

namespace kovra {

namespace {

const QString PageNumberPattern = QStringLiteral("页码:第%1页,共%2页");

// A cell of 金额 that holds no number adds nothing, as the grid's sums skip it.
Currency amountOf(const QStringList &line, qsizetype column)
{
    if (column < 0 || column >= line.size())
        return {};
    return Currency::parse(line[column]).value_or(Currency());
}

QString capitals(CPublic &pub, const QString &sumText)
{
    QString dxs = sumText.trimmed();
    return pub.Up(dxs);
}

// The column widths fitted to the grid's width: the given proportions, or equal widths.
std::vector<int> fittedWidths(const PrintDocument &doc, int gridWidth)
{
    const auto n = doc.titles.size();
    std::vector<int> result(n, 0);
    if (n == 0)
        return result;
    if (doc.widthsInPixels) {
        int used = 0;
        for (qsizetype c = 0; c < n; ++c) {
            const int w = c < qsizetype(doc.widths.size()) ? std::max(0, doc.widths[c]) : 0;
            result[c] = std::min(w, std::max(0, gridWidth - used));
            used += result[c];
        }
        return result;
    }
    std::vector<long long> weights(n, 1);
    for (qsizetype c = 0; c < n; ++c) {
        if (c < qsizetype(doc.widths.size()) && doc.widths[c] > 0)
            weights[c] = doc.widths[c];
    }
    const long long total = std::accumulate(weights.begin(), weights.end(), 0LL);
    int used = 0;
    for (qsizetype c = 0; c < n; ++c) {
        result[c] = int(gridWidth * weights[c] / total);
        used += result[c];
    }
    // The last column takes what rounding left over, so the grid fills its width exactly.
    result[n - 1] += gridWidth - used;
    return result;
}

PrintOp::Align cellAlign(int alignment)
{
    switch (alignment) {
    case 0:
        return PrintOp::Align::Left;
    case 1:
        return PrintOp::Align::Right;
    case 2:
        return PrintOp::Align::Center;
    default:
        return PrintOp::Align::TopLeft;
    }
}

void layoutGrid(const PrintTemplate &tmpl, const PrintDocument &doc, int firstLine, int perPage, PrintPage &page)
{
    const int rh = tmpl.RowHeight;
    const int x0 = tmpl.GridX;
    const int y0 = tmpl.GridY;
    const std::vector<int> widths = fittedWidths(doc, tmpl.GridWidth);
    const int right = x0 + std::accumulate(widths.begin(), widths.end(), 0) - 1;
    const int bottom = y0 + rh * (perPage + 1) - 1;
    const int e = tmpl.DrawWidth;

    if (tmpl.DrawStyle == 0 || tmpl.DrawStyle == 2) {
        const bool dotted = tmpl.DrawStyle == 2;
        page.ops.push_back(lineOp(x0, y0, right, y0, e, dotted));
        page.ops.push_back(lineOp(x0, y0, x0, bottom, e, dotted));
        for (int r = 0; r <= perPage; ++r) {
            const int y = y0 + rh * (r + 1) - 1;
            page.ops.push_back(lineOp(x0, y - e + 1, right, y - e + 1, e, dotted));
        }
        int x = x0;
        for (int w : widths) {
            if (w <= 0)
                continue;
            x += w;
            page.ops.push_back(lineOp(x - e, y0, x - e, bottom, e, dotted));
        }
    }

    const auto cells = [&](int row, const QStringList &texts, bool title) {
        int x = x0;
        for (qsizetype c = 0; c < qsizetype(widths.size()); ++c) {
            const int w = widths[c];
            const QString text = c < texts.size() ? texts[c] : QString();
            if (!text.isEmpty() && w > 0) {
                const int alignment = title ? 2 : (c < qsizetype(doc.alignments.size()) ? doc.alignments[c] : 0);
                if (alignment >= 0 && alignment <= 2) {
                    PrintOp op = textOp(x + 1, y0 + rh * row + 1, w - e - 2, rh - e - 2, text, cellAlign(alignment));
                    op.fontName = GridFontName;
                    op.fontSize = GridFontSize;
                    page.ops.push_back(op);
                }
            }
            x += w;
        }
    };
    cells(0, doc.titles, true);
    for (int r = 0; r < perPage; ++r) {
        const int line = firstLine + r;
        if (line < int(doc.lines.size()))
            cells(r + 1, doc.lines[line], false);
    }
}

} // namespace

PrintOp textOp(int x, int y, int w, int h, const QString &text, PrintOp::Align align)
{
    PrintOp op;
    op.kind = PrintOp::Kind::Text;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.text = text;
    op.align = align;
    return op;
}

PrintOp lineOp(int x1, int y1, int x2, int y2, int width, bool dotted)
{
    PrintOp op;
    op.kind = PrintOp::Kind::Line;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.width = width;
    op.dotted = dotted;
    return op;
}

QString printedSumText(const QString &plainNumber)
{
    return plainNumber.startsWith(u'-') ? plainNumber : QStringLiteral(" ") + plainNumber;
}

QString documentQrText(const QString &number, const QString &total)
{
    // In whole units, half a cent away from zero as "0.00" rounds: a double would turn 1.0035
    // into 1.00349999… and lose the cent that the paper's own figures show.
    const std::int64_t units = Currency::parse(total).value_or(Currency()).units();
    const std::int64_t cents = (units < 0 ? units - 50 : units + 50) / 100;
    const std::int64_t whole = cents < 0 ? -cents : cents;
    return number + QStringLiteral(" ") + (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100)
        + u'.' + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

void setTextFieldText(PrintLayout &layout, int field, const QString &text)
{
    for (PrintPage &page : layout.pages) {
        for (PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text && op.textField == field)
                op.text = text;
        }
    }
}

void setTextFieldLines(PrintLayout &layout, int field, const QStringList &lines)
{
    for (PrintPage &page : layout.pages) {
        for (PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text && op.textField == field) {
                op.text = lines.join(u'\n');
                op.align = PrintOp::Align::TopLeft;
            }
        }
    }
}

void setDateFieldText(PrintLayout &layout, int field, const QString &text)
{
    for (PrintPage &page : layout.pages) {
        for (PrintOp &op : page.ops) {
            if (op.kind == PrintOp::Kind::Text && op.dateField == field)
                op.text = text;
        }
    }
}

PrintTemplate rolledOut(const PrintTemplate &tmpl, int lineCount)
{
    if (!tmpl.Roll || !tmpl.GridVisible || tmpl.RowHeight <= 0)
        return tmpl;
    PrintTemplate rolled = tmpl;
    const int needed = tmpl.RowHeight * (std::max(lineCount, 1) + 1) + 1;
    const int growth = std::max(0, needed - tmpl.GridHeight);
    rolled.GridHeight += growth;
    rolled.PageHeight += growth * 15;
    const int below = tmpl.GridY + tmpl.GridHeight;
    const auto down = [&](int &top) {
        if (top >= below)
            top += growth;
    };
    for (TemplateLine &line : rolled.Lines) {
        if (std::min(line.Y1, line.Y2) >= below) {
            line.Y1 += growth;
            line.Y2 += growth;
        }
    }
    for (TemplateLabel &label : rolled.Labs)
        down(label.Top);
    for (TemplateDateField &field : rolled.DatePickers)
        down(field.Top);
    for (TemplateTextField &field : rolled.Texts)
        down(field.Top);
    down(rolled.SealY);
    down(rolled.QRY);
    return rolled;
}

PrintDocument withColumns(const PrintDocument &doc, const QStringList &titles, const std::vector<int> &widths)
{
    if (titles.isEmpty())
        return doc;
    PrintDocument shown = doc;
    shown.titles.clear();
    shown.alignments.clear();
    shown.widths.clear();
    shown.lines.assign(doc.lines.size(), QStringList());
    for (const QString &title : titles) {
        const qsizetype c = doc.titles.indexOf(title);
        if (c < 0)
            continue;
        shown.titles << title;
        shown.alignments.push_back(c < qsizetype(doc.alignments.size()) ? doc.alignments[std::size_t(c)] : 0);
        if (c < qsizetype(doc.widths.size()))
            shown.widths.push_back(doc.widths[std::size_t(c)]);
        for (std::size_t r = 0; r < doc.lines.size(); ++r)
            shown.lines[r] << doc.lines[r].value(c);
    }
    // The widths of a grid on the screen (the preview's) are printed as they are shown.
    if (!doc.widthsInPixels && widths.size() == std::size_t(titles.size()) && shown.titles.size() == titles.size()) {
        shown.widths = widths;
        shown.widthsInPixels = false;
    }
    // Widths given for some columns only are no widths at all.
    if (shown.widths.size() != std::size_t(shown.titles.size()))
        shown.widths.clear();
    return shown;
}

PrintLayout layoutDocument(
    const PrintTemplate &rollTmpl, const PrintDocument &doc, CPublic &pub, QDate today, QSize sealSize)
{
    const PrintTemplate tmpl = rolledOut(rollTmpl, int(doc.lines.size()));
    const PrintDocument gridDoc = withColumns(doc, tmpl.GridColumns, tmpl.GridColumnWidths);
    PrintLayout layout;
    layout.pageWidth = tmpl.pageWidthPixels();
    layout.pageHeight = tmpl.pageHeightPixels();
    layout.PageWidthTwips = tmpl.PageWidth;
    layout.PageHeightTwips = tmpl.PageHeight;
    layout.Orientation = tmpl.Orientation;
    layout.DocumentNumber = doc.Number;

    const int lineCount = int(doc.lines.size());
    const int perPage = tmpl.GridVisible ? tmpl.linesPerPage() : 0;
    // Without a grid, or one too small for a row, everything is one page.
    const int pages = perPage > 0 ? std::max(1, (lineCount + perPage - 1) / perPage) : 1;

    const qsizetype amountColumn = doc.titles.indexOf(AmountColumnTitle);
    Currency total;
    for (const QStringList &line : doc.lines)
        total += amountOf(line, amountColumn);
    const QString totalText = printedSumText(total.toString());

    QHash<QString, QString> captions {
        {placeholder::CompanyName, doc.CompanyName},
        {placeholder::Partner, doc.PartnerName},
        {placeholder::Maker, doc.MakerName},
        {placeholder::Date, doc.DateText},
        {placeholder::Number, doc.Number},
        {placeholder::Remark, doc.Remark},
    };
    if (amountColumn >= 0) {
        captions.insert(placeholder::DocumentSum, totalText);
        captions.insert(placeholder::DocumentSumCapitals, capitals(pub, totalText));
    }

    for (int p = 0; p < pages; ++p) {
        PrintPage page;
        captions.insert(placeholder::PageNumber, PageNumberPattern.arg(p + 1).arg(pages));
        if (amountColumn >= 0) {
            Currency sum;
            for (int r = p * perPage; r < std::min(lineCount, (p + 1) * perPage); ++r)
                sum += amountOf(doc.lines[r], amountColumn);
            if (perPage <= 0)
                sum = total;
            const QString sumText = printedSumText(sum.toString());
            captions.insert(placeholder::PageSum, sumText);
            captions.insert(placeholder::PageSumCapitals, capitals(pub, sumText));
        }

        if (tmpl.PrintSeal && sealSize.isValid()) {
            PrintOp seal;
            seal.kind = PrintOp::Kind::Picture;
            seal.x = tmpl.SealX;
            seal.y = tmpl.SealY;
            seal.w = int(std::lround(sealSize.width() / SealResolutionFactor));
            seal.h = int(std::lround(sealSize.height() / SealResolutionFactor));
            page.ops.push_back(seal);
        }
        if (tmpl.PrintQR) {
            PrintOp qr;
            qr.kind = PrintOp::Kind::QR;
            qr.x = tmpl.QRX;
            qr.y = tmpl.QRY;
            qr.text = documentQrText(doc.Number, total.toString());
            page.ops.push_back(qr);
        }
        if (tmpl.GridVisible && perPage > 0)
            layoutGrid(tmpl, gridDoc, p * perPage, perPage, page);
        for (const TemplateLine &line : tmpl.Lines) {
            PrintOp op
                = lineOp(line.X1, line.Y1, line.X2, line.Y2, line.BorderWidth, line.BorderStyle == DottedBorderStyle);
            page.ops.push_back(op);
        }
        for (const TemplateLabel &label : tmpl.Labs) {
            if (label.Alignment < 0 || label.Alignment > 2)
                continue;
            const auto filled = label.Name.isEmpty() ? captions.constEnd() : captions.constFind(label.Name);
            const QString caption = filled != captions.constEnd() ? *filled : label.Caption;
            const PrintOp::Align align = label.Alignment == 1 ? PrintOp::Align::Right
                : label.Alignment == 2                        ? PrintOp::Align::Center
                                                              : PrintOp::Align::TopLeft;
            PrintOp op = textOp(label.Left, label.Top, label.Width, label.Height, caption, align);
            op.fontName = label.FontName;
            op.fontSize = label.FontSize;
            op.italic = label.Italic;
            page.ops.push_back(op);
        }
        for (int f = 0; f < int(tmpl.DatePickers.size()); ++f) {
            const TemplateDateField &field = tmpl.DatePickers[f];
            PrintOp op = textOp(
                field.Left, field.Top, 0, 0, today.toString(QStringLiteral("yyyy-MM-dd")), PrintOp::Align::TopLeft);
            op.fontName = DateFieldFontName;
            op.fontSize = DateFieldFontSize;
            op.deviceDy = DateFieldPrinterOffset;
            op.dateField = f;
            page.ops.push_back(op);
        }
        for (int f = 0; f < int(tmpl.Texts.size()); ++f) {
            const TemplateTextField &field = tmpl.Texts[f];
            const QString text = field.Tag == RemarkFieldTag ? field.Text + doc.Remark : field.Text;
            PrintOp op = textOp(field.Left, field.Top, field.Width, field.Height, text, PrintOp::Align::Wrapped);
            op.textField = f;
            op.locked = field.Locked;
            op.fontName = field.FontName;
            op.fontSize = field.FontSize;
            page.ops.push_back(op);
        }
        layout.pages.push_back(std::move(page));
    }
    return layout;
}

} // namespace kovra
