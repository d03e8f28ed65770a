#include "JetFormat.h"

#include <algorithm>
#include <cstdio>

namespace kovra::jet {

namespace {

using Part = FormatPattern::Part;

// The part of a run of one letter (count of them), the previous field deciding m's meaning.
std::optional<Part> datePart(QChar letter, qsizetype count, std::optional<Part> previous)
{
    const bool two = count == 2;
    if (count > 2 && letter != u'y')
        return std::nullopt;
    switch (letter.unicode()) {
    case 'y':
        return count == 4 ? std::optional(Part::Year4) : two ? std::optional(Part::Year2) : std::nullopt;
    case 'm':
        if (previous == Part::Hour || previous == Part::Hour2)
            return two ? Part::Minute2 : Part::Minute;
        return two ? Part::Month2 : Part::Month;
    case 'd':
        return two ? Part::Day2 : Part::Day;
    case 'h':
        return two ? Part::Hour2 : Part::Hour;
    case 'n':
        return two ? Part::Minute2 : Part::Minute;
    case 's':
        return two ? Part::Second2 : Part::Second;
    default:
        return std::nullopt;
    }
}

std::optional<FormatPattern> parseNumberPattern(QStringView pattern)
{
    FormatPattern p;
    p.kind = FormatPattern::Kind::Number;
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView integer = point < 0 ? pattern : pattern.left(point);
    bool digit = false;
    for (QChar c : integer) {
        if (c == u'0')
            ++p.integerDigits;
        else if (c == u',')
            p.grouped = true;
        else if (c != u'#')
            return std::nullopt;
        digit = digit || c != u',';
    }
    if (point >= 0) {
        p.point = true;
        for (QChar c : pattern.mid(point + 1)) {
            if (c == u'0' && p.optionalDecimals == 0)
                ++p.decimals;
            else if (c == u'#')
                ++p.optionalDecimals;
            else
                return std::nullopt;
            digit = true;
        }
    }
    if (!digit)
        return std::nullopt;
    return p;
}

bool isNumberPattern(QStringView pattern)
{
    for (QChar c : pattern)
        if (c != u'0' && c != u'#' && c != u',' && c != u'.')
            return false;
    return !pattern.isEmpty();
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// "12345" as "12,345".
QString grouped(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::optional<FormatPattern> parseFormatPattern(QStringView pattern)
{
    if (isNumberPattern(pattern))
        return parseNumberPattern(pattern);
    FormatPattern p;
    std::optional<Part> previous;
    bool field = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        if (c.unicode() < 0x80 && c.isLetter()) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run].toLower() == c)
                ++run;
            const std::optional<Part> part = datePart(c, run, previous);
            if (!part)
                return std::nullopt;
            p.elements.push_back({*part, {}});
            previous = part;
            field = true;
            i += run;
            continue;
        }
        // Quotes and the backslash quote text in Jet's patterns; they are not taken here.
        if (c == u'"' || c == u'\\' || c == u'@' || c == u';')
            return std::nullopt;
        if (p.elements.empty() || p.elements.back().part != Part::Literal)
            p.elements.push_back({Part::Literal, {}});
        p.elements.back().literal += pattern[i];
        ++i;
    }
    if (!field)
        return std::nullopt;
    return p;
}

QString formatDate(const FormatPattern &pattern, const QDateTime &date)
{
    const QDate d = date.date();
    const QTime t = date.time();
    QString out;
    for (const FormatPattern::Element &e : pattern.elements) {
        switch (e.part) {
        case Part::Literal:
            out += e.literal;
            break;
        case Part::Year4:
            out += padded(d.year(), 4);
            break;
        case Part::Year2:
            out += padded(d.year() % 100, 2);
            break;
        case Part::Month:
            out += QString::number(d.month());
            break;
        case Part::Month2:
            out += padded(d.month(), 2);
            break;
        case Part::Day:
            out += QString::number(d.day());
            break;
        case Part::Day2:
            out += padded(d.day(), 2);
            break;
        case Part::Hour:
            out += QString::number(t.hour());
            break;
        case Part::Hour2:
            out += padded(t.hour(), 2);
            break;
        case Part::Minute:
            out += QString::number(t.minute());
            break;
        case Part::Minute2:
            out += padded(t.minute(), 2);
            break;
        case Part::Second:
            out += QString::number(t.second());
            break;
        case Part::Second2:
            out += padded(t.second(), 2);
            break;
        }
    }
    return out;
}

QString decimalOfDouble(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    QString text = QString::fromLatin1(buffer);
    // "1.5e+20" or "1e-05": the digits moved to where the exponent puts them.
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    const bool negative = text.startsWith(u'-');
    QString mantissa = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(u'.');
    qsizetype integerLength = point < 0 ? mantissa.size() : point;
    mantissa.remove(u'.');
    integerLength += exponent;
    if (integerLength <= 0)
        mantissa = QStringLiteral("0.") + QString(-integerLength, u'0') + mantissa;
    else if (integerLength >= mantissa.size())
        mantissa += QString(integerLength - mantissa.size(), u'0');
    else
        mantissa.insert(integerLength, u'.');
    return negative ? u'-' + mantissa : mantissa;
}

QString formatNumber(const FormatPattern &pattern, const QString &decimal)
{
    QString text = decimal.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    QString integer = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const int places = pattern.decimals + pattern.optionalDecimals;
    // Half away from zero at the last place, on the digits.
    const bool roundUp = fraction.size() > places && fraction[places] >= u'5';
    fraction.truncate(places);
    fraction += QString(places - fraction.size(), u'0');
    QString digits = integer + fraction;
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    integer = digits.left(digits.size() - places);
    fraction = digits.right(places);
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.size() < pattern.integerDigits)
        integer.prepend(QString(pattern.integerDigits - integer.size(), u'0'));
    while (fraction.size() > pattern.decimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    QString out
        = (negative && !zero ? QStringLiteral("-") : QString()) + (pattern.grouped ? grouped(integer) : integer);
    if (pattern.point)
        out += u'.' + fraction;
    return out;
}

QString serverPattern(const FormatPattern &pattern)
{
    if (pattern.kind == FormatPattern::Kind::Number) {
        // As many digits as a currency holds before its point.
        constexpr int Width = 15;
        QString integer = QString(qMax(0, Width - pattern.integerDigits), u'9') + QString(pattern.integerDigits, u'0');
        if (pattern.grouped)
            integer = grouped(integer);
        QString out = QStringLiteral("FM") + integer;
        if (pattern.point)
            out += u'.' + QString(pattern.decimals, u'0') + QString(pattern.optionalDecimals, u'9');
        return out;
    }
    QString out;
    for (const FormatPattern::Element &e : pattern.elements) {
        switch (e.part) {
        case Part::Literal:
            // Quoted, so that no letter of it reads as a field; a pattern holds no quote itself.
            out += u'"' + e.literal + u'"';
            break;
        case Part::Year4:
            out += QStringLiteral("YYYY");
            break;
        case Part::Year2:
            out += QStringLiteral("YY");
            break;
        case Part::Month:
            out += QStringLiteral("FMMM");
            break;
        case Part::Month2:
            out += QStringLiteral("MM");
            break;
        case Part::Day:
            out += QStringLiteral("FMDD");
            break;
        case Part::Day2:
            out += QStringLiteral("DD");
            break;
        case Part::Hour:
            out += QStringLiteral("FMHH24");
            break;
        case Part::Hour2:
            out += QStringLiteral("HH24");
            break;
        case Part::Minute:
            out += QStringLiteral("FMMI");
            break;
        case Part::Minute2:
            out += QStringLiteral("MI");
            break;
        case Part::Second:
            out += QStringLiteral("FMSS");
            break;
        case Part::Second2:
            out += QStringLiteral("SS");
            break;
        }
    }
    return out;
}

} // namespace kovra::jet
