#include "PrintTemplate.h"

#include "BoundedFile.h"
#include "CodePage936.h"
#include "Currency.h"
#include "Platform.h"
#include "TextRules.h"
#include "cIniFile.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>

#include <cmath>

namespace kovra {

namespace {

// Steps of the loading, named in its failure report.
constexpr int StepPageSize = 110;
constexpr int StepOrientation = 120;
constexpr int StepSeal = 130;
constexpr int StepQR = 140;
constexpr int StepGrid = 150;
constexpr int StepSql = 160;
constexpr int StepReadFile = 170;
constexpr int StepLine = 200;
constexpr int StepDatePick = 210;
constexpr int StepLabel = 220;
constexpr int StepText = 230;

// The numbers and descriptions the report shows, as the classic runtime gave them.
struct LoadError {
    int number;
    QString description;
};
LoadError typeMismatch()
{
    return {13, QStringLiteral("类型不匹配")};
}
LoadError subscriptOutOfRange()
{
    return {9, QStringLiteral("下标越界")};
}
LoadError fileNotReadable()
{
    return {53, QStringLiteral("文件未找到")};
}
// The classic runtime's "invalid property value".
constexpr int InvalidPropertyValue = 380;
LoadError tooManyElements()
{
    return {7, TooManyElementsText};
}
LoadError tooLarge(const QString &path)
{
    return {FileTooLargeNumber, fileTooLargeText(path)};
}

// Paper as large as it comes, A0's long side with a margin: at most 1200 mm (68031 twips) a side,
// and at least one page pixel. A larger "page" is a typing error, and no screen or PDF could take it.
constexpr int MinPaperTwips = 15;
constexpr int MaxPaperTwips = 68031;
constexpr int MaxPaperPixels = MaxPaperTwips / 15;

// Every element is a live widget or a drawing on every page; real forms hold a few hundred.
constexpr int MaxTemplateElements = 2000;

const QString FieldSeparator = QStringLiteral("///");

// A whole number the way the classic conversion rounds: half to even.
std::optional<int> wholeNumber(const QString &text)
{
    if (!IsStringNumeric(text))
        return std::nullopt;
    const auto value = Currency::parse(text);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(value->toDouble());
    if (rounded < INT32_MIN || rounded > INT32_MAX)
        return std::nullopt;
    return int(rounded);
}

std::optional<double> number(const QString &text)
{
    if (!IsStringNumeric(text))
        return std::nullopt;
    const auto value = Currency::parse(text);
    return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

std::optional<bool> boolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = number(t))
        return *n != 0;
    return std::nullopt;
}

int requiredWhole(const QString &text)
{
    if (const auto n = wholeNumber(text))
        return *n;
    throw typeMismatch();
}

// A page size that no paper has is as unusable as one that is not a number: the page has no size
// of its own to keep.
int requiredSize(const QString &text, int low, int high)
{
    const int n = requiredWhole(text);
    if (n < low || n > high)
        throw typeMismatch();
    return n;
}

bool requiredBoolean(const QString &text)
{
    if (const auto b = boolean(text))
        return *b;
    throw typeMismatch();
}

// A field marked "if numeric": applied only when it reads as a number.
void ifNumeric(const QString &text, int &target)
{
    if (const auto n = wholeNumber(text))
        target = *n;
}

// The property refuses what it cannot take (a negative size, an unknown alignment): the element
// keeps its value and the loading goes on.
void ifValid(int value, int &target, int low, int high)
{
    if (value >= low && value <= high)
        target = value;
}

// Valid UTF-8 that holds more than ASCII is taken for a UTF-8 file: text in code page 936 almost
// never decodes as UTF-8, and a template saved by a modern editor reads as written.
QString decodeTemplate(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    bool ascii = true;
    for (char c : bytes) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
    }
    return fromCp936(bytes);
}

void readLine(const QStringList &f, PrintTemplate &tmpl)
{
    if (f.size() < 8)
        throw subscriptOutOfRange();
    TemplateLine line;
    ifNumeric(f[1], line.X1);
    ifNumeric(f[2], line.Y1);
    ifNumeric(f[3], line.X2);
    ifNumeric(f[4], line.Y2);
    if (const auto w = wholeNumber(f[5]))
        ifValid(*w, line.BorderWidth, 1, 8192);
    if (const auto s = wholeNumber(f[7]))
        ifValid(*s, line.BorderStyle, 0, 6);
    tmpl.Lines.push_back(line);
}

void readDatePick(const QStringList &f, PrintTemplate &tmpl)
{
    if (f.size() < 5)
        throw subscriptOutOfRange();
    TemplateDateField field;
    ifNumeric(f[1], field.Left);
    ifNumeric(f[2], field.Top);
    field.Tag = f[4];
    tmpl.DatePickers.push_back(field);
}

void readLabel(const QStringList &f, PrintTemplate &tmpl)
{
    if (f.size() < 12)
        throw subscriptOutOfRange();
    TemplateLabel label;
    ifNumeric(f[1], label.Left);
    ifNumeric(f[2], label.Top);
    label.FontName = f[3];
    label.Italic = requiredBoolean(f[4]);
    if (const auto size = number(f[5]); size && *size > 0 && *size <= 2048)
        label.FontSize = *size;
    label.Caption = f[6];
    label.Name = f[7];
    label.Tag = f[8];
    ifValid(requiredWhole(f[9]), label.Alignment, 0, 2);
    ifValid(requiredWhole(f[10]), label.Width, 0, INT32_MAX);
    ifValid(requiredWhole(f[11]), label.Height, 0, INT32_MAX);
    tmpl.Labs.push_back(label);
}

void readText(const QStringList &f, PrintTemplate &tmpl)
{
    if (f.size() < 11)
        throw subscriptOutOfRange();
    TemplateTextField text;
    ifNumeric(f[1], text.Left);
    ifNumeric(f[2], text.Top);
    if (const auto w = wholeNumber(f[3]))
        ifValid(*w, text.Width, 0, INT32_MAX);
    if (const auto h = wholeNumber(f[4]))
        ifValid(*h, text.Height, 0, INT32_MAX);
    text.FontName = f[5];
    if (const auto size = number(f[6]); size && *size > 0 && *size <= 2048)
        text.FontSize = *size;
    text.Text = f[7];
    text.Tag = f[9];
    text.Locked = requiredBoolean(f[10]);
    tmpl.Texts.push_back(text);
}

} // namespace

int PrintTemplate::linesPerPage() const
{
    if (RowHeight <= 0)
        return 0;
    return std::max(0, (GridHeight - 1) / RowHeight - 1);
}

bool LoadFromInI(const QString &TmpName, const QString &Parameter1, PrintTemplate &tmpl)
{
    tmpl = PrintTemplate();
    cIniFile ini;
    ini.INIFile = TmpName;
    const auto key = [&](const char *section, const char *name, const QString &fallback = QString()) {
        return ini.GetFile(QString::fromLatin1(section), QString::fromLatin1(name), fallback);
    };

    int step = StepPageSize;
    try {
        // Before any key is read: each reading would stop at the limit and give only defaults.
        if (ini.fileTooLarge())
            throw tooLarge(TmpName);
        tmpl.PageWidth = requiredSize(key("PaperSize", "PageWidth"), MinPaperTwips, MaxPaperTwips);
        tmpl.PageHeight = requiredSize(key("PaperSize", "PageHeight"), MinPaperTwips, MaxPaperTwips);
        step = StepOrientation;
        tmpl.Orientation = requiredWhole(key("PaperSize", "Orientation"));
        tmpl.Roll = requiredBoolean(key("PaperSize", "Roll", QStringLiteral("0")));

        step = StepSeal;
        tmpl.PrintSeal = requiredBoolean(key("Seal", "PrintSeal", QStringLiteral("0")));
        if (tmpl.PrintSeal) {
            tmpl.SealX = requiredWhole(key("Seal", "x"));
            tmpl.SealY = requiredWhole(key("Seal", "y"));
        }
        step = StepQR;
        tmpl.PrintQR = requiredBoolean(key("QR", "PrintQR", QStringLiteral("0")));
        if (tmpl.PrintQR) {
            tmpl.QRX = requiredWhole(key("QR", "x", QStringLiteral("0")));
            tmpl.QRY = requiredWhole(key("QR", "y", QStringLiteral("0")));
        }

        step = StepGrid;
        if (key("McInfo", "Visible") == QLatin1String("True")) {
            tmpl.GridVisible = true;
            tmpl.GridX = requiredWhole(key("McInfo", "x"));
            tmpl.GridY = requiredWhole(key("McInfo", "y"));
            // A size the grid cannot take is skipped, as for any element; the grid keeps its own.
            ifValid(requiredWhole(key("McInfo", "Width")), tmpl.GridWidth, 0, MaxPaperPixels);
            ifValid(requiredWhole(key("McInfo", "Height")), tmpl.GridHeight, 0, MaxPaperPixels);
            ifValid(requiredWhole(key("McInfo", "RowHeight", QStringLiteral("19"))), tmpl.RowHeight, 1, MaxPaperPixels);
            tmpl.DrawStyle = requiredWhole(key("McInfo", "DrawStyle"));
            ifValid(requiredWhole(key("McInfo", "DrawWidth")), tmpl.DrawWidth, 1, 8192);
            for (const QString &title : key("McInfo", "Columns").split(u',', Qt::SkipEmptyParts))
                tmpl.GridColumns << title.trimmed();
            for (const QString &width : key("McInfo", "ColumnWidths").split(u',', Qt::SkipEmptyParts))
                tmpl.GridColumnWidths.push_back(std::max(0, requiredWhole(width)));
            // A grid without room for one line would print every document without its lines.
            if (tmpl.linesPerPage() <= 0)
                throw LoadError {InvalidPropertyValue,
                    GridTooSmallText
                        + QStringLiteral("Height=%1, RowHeight=%2").arg(tmpl.GridHeight).arg(tmpl.RowHeight)};
        }

        step = StepSql;
        tmpl.Sql = key("Sql", "Sql").trimmed().replace(QStringLiteral("参数1"), Parameter1);

        step = StepReadFile;
        QByteArray bytes;
        switch (readBoundedFile(TmpName, bytes)) {
        case FileRead::Read:
            break;
        case FileRead::Unreadable:
            throw fileNotReadable();
        case FileRead::TooLarge:
            throw tooLarge(TmpName);
        }
        const QString text = decodeTemplate(bytes);
        int elements = 0;
        const auto oneMore = [&] {
            if (++elements > MaxTemplateElements)
                throw tooManyElements();
        };
        for (QStringView raw : QStringView(text).split(u'\n')) {
            QString line = raw.toString();
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QStringList fields = line.split(FieldSeparator);
            if (line.startsWith(QLatin1String("Line"))) {
                step = StepLine;
                oneMore();
                readLine(fields, tmpl);
            } else if (line.startsWith(QLatin1String("DatePick"))) {
                step = StepDatePick;
                oneMore();
                readDatePick(fields, tmpl);
            } else if (line.startsWith(QLatin1String("Lab"))) {
                step = StepLabel;
                oneMore();
                readLabel(fields, tmpl);
            } else if (line.startsWith(QLatin1String("Text"))) {
                step = StepText;
                oneMore();
                readText(fields, tmpl);
            }
        }
        return true;
    } catch (const LoadError &e) {
        reportApplicationError(
            QString::number(e.number) + QStringLiteral(":") + e.description, LoadTemplateWhere, step);
        return false;
    }
}

QString templatePathForKind(const QString &programFolder, int kind)
{
    static const QString names[] = {QStringLiteral("购进入库单.ini"), QStringLiteral("购进退出单.ini"),
        QStringLiteral("销售出库单.ini"), QStringLiteral("销售退回单.ini")};
    if (kind < 1 || kind > 4)
        return QString();
    return programFolder + QLatin1Char('/') + TemplateFolderName + QLatin1Char('/') + names[kind - 1];
}

} // namespace kovra
