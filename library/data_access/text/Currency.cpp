/*
 * Holds money as a signed 64-bit count of ten-thousandths and converts it from and to text and
 * double. Parsing tries a cheap path for plain amounts, then a general one that takes blanks,
 * grouping commas and exponents; a double goes through its decimal text into the same parser.
 * Whatever has more than four decimals, parsed or multiplied, is rounded half to even on its
 * magnitude, with the sign put back afterwards. Both text forms share one writer that works from
 * the last digit to the first.
 */
#include "Currency.h"

#include <QLocale>

#include <cmath>

namespace kovra {

namespace {

using i128 = __int128;

// Rounds digits/10^drop half to even; `sticky` tells whether any nonzero digit lies beyond.
i128 roundHalfEven(i128 kept, int firstDropped, bool sticky)
{
    // An exact half moves only an odd last digit: 0.00015 becomes 0.0002, while 0.00005 becomes 0.
    // A nonzero digit further on makes it more than half and always rounds up.
    if (firstDropped > 5 || (firstDropped == 5 && (sticky || (kept & 1))))
        return kept + 1;
    return kept;
}

bool fitsInUnits(i128 v)
{
    return v >= i128(INT64_MIN) && v <= i128(INT64_MAX);
}

// "[-+]digits[.digits]" with at most 14 integer digits and 4 decimals, which need no rounding and
// cannot overflow; nothing for any other text.
std::optional<Currency> parsePlain(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    // Reads the first character unchecked, so the caller must have ruled out empty text.
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        i = 1;
    }
    std::int64_t whole = 0;
    const qsizetype wholeStart = i;
    for (; i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
        // Checked before multiplying: twenty digits would overflow; the general form reads longer texts.
        if (i - wholeStart == 14)
            return std::nullopt;
        whole = whole * 10 + (s[i].unicode() - '0');
    }
    const qsizetype wholeDigits = i - wholeStart;
    std::int64_t fraction = 0;
    int decimals = 0;
    if (i < n && s[i] == u'.') {
        ++i;
        for (; i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
            // A fifth decimal would need rounding, which is left to the general form.
            if (++decimals > 4)
                return std::nullopt;
            fraction = fraction * 10 + (s[i].unicode() - '0');
        }
    }
    // Refuses leftover characters and texts without a digit, such as "-" or ".".
    if (i != n || wholeDigits + decimals == 0)
        return std::nullopt;
    // Scales the fraction to four places: "12.5" has fraction 5, which becomes 5000, giving 125000
    // units.
    for (int d = decimals; d < 4; ++d)
        fraction *= 10;
    const std::int64_t units = whole * Currency::Scale + fraction;
    return Currency::fromUnits(negative ? -units : units);
}

} // namespace

std::optional<Currency> Currency::parse(QStringView text)
{
    // Most texts are plain amounts ("-12.5") or no number at all; both are told apart without
    // building the digit string of the general form below.
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();
    // Whatever the general form can start with must pass here, including a blank that is trimmed
    // later.
    if (!(first.unicode() >= '0' && first.unicode() <= '9') && first != u'-' && first != u'+' && first != u'.'
        && !first.isSpace())
        return std::nullopt;
    if (auto plain = parsePlain(text))
        return plain;
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) {
        negative = s[i] == QLatin1Char('-');
        ++i;
        // Blanks between sign and number are accepted, as in "- 5".
        while (i < s.size() && s[i].isSpace())
            ++i;
    }

    QString digits; // all mantissa digits, integer then fraction
    int fractionDigits = 0;
    bool anyDigit = false;
    bool lastWasDigit = false;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            // A comma must stand between digits, so "1,,2" is refused, but group sizes aren't
            // checked: "12,34" reads as 1234.
            anyDigit = lastWasDigit = true;
        } else if (c == QLatin1Char(',') && lastWasDigit && i + 1 < s.size() && s[i + 1].isDigit()) {
            lastWasDigit = false;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
            digits += s[i];
            ++fractionDigits;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long exponent = 0;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            expNegative = s[i] == QLatin1Char('-');
            ++i;
        }
        qsizetype start = i;
        for (; i < s.size() && s[i].isDigit(); ++i) {
            // Further exponent digits are consumed but no longer added, which keeps the value
            // below a million and the sums below free of overflow.
            if (exponent < 100000)
                exponent = exponent * 10 + s[i].digitValue();
        }
        if (i == start)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != s.size())
        return std::nullopt;

    // value = digits * 10^(exponent - fractionDigits); units = value * 10^4.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    QStringView significant = QStringView(digits).mid(lead);
    // "1e3" has one significant digit and shift 7, so eight digits are kept: 10000000 units, or
    // 1000. "0.00015" has "15" and shift -1, so one is kept and the 5 decides the rounding.
    long shift = exponent - fractionDigits + 4; // units = significant * 10^shift
    long keptCount = long(significant.size()) + shift;
    // Below a tenth of a unit nothing can round up. A count of 0 must go on, since 0.00006 still
    // rounds to one unit.
    if (significant.isEmpty() || keptCount <= -1)
        return Currency(0);
    // The largest 64-bit value has 19 digits; any 19-digit number fits the 128-bit integer, and
    // the exact limit is tested after rounding.
    if (keptCount > 19)
        return std::nullopt;

    i128 kept = 0;
    // Positions past the last significant digit are filled with zeros, which applies a positive
    // shift.
    for (long k = 0; k < keptCount; ++k)
        kept = kept * 10 + (k < significant.size() ? significant[k].digitValue() : 0);
    if (keptCount < significant.size()) {
        int firstDropped = significant[keptCount].digitValue();
        bool sticky = false;
        for (qsizetype k = keptCount + 1; k < significant.size(); ++k)
            sticky = sticky || significant[k] != QLatin1Char('0');
        kept = roundHalfEven(kept, firstDropped, sticky);
    }
    if (negative)
        kept = -kept;
    // Tested with the sign applied because the negative range reaches one unit further.
    if (!fitsInUnits(kept))
        return std::nullopt;
    return Currency(std::int64_t(kept));
}

std::optional<Currency> Currency::fromDouble(double value)
{
    // Infinity and NaN have no amount.
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest decimal form rounds as a person reading the number would.
    return parse(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

namespace {

// Writes the amount backwards into the end of buf; at least `minDecimals` of its four decimals are
// kept, the others only when not trailing zeros. Returns where the text begins.
char *writeUnits(std::int64_t units, int minDecimals, char *end)
{
    char *p = end;
    const bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value defined, whose magnitude has
    // no signed counterpart.
    unsigned long long u
        = negative ? 0ull - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    unsigned long long whole = u / Currency::Scale;
    unsigned fraction = unsigned(u % Currency::Scale);
    int decimals = 4;
    // With a minimum of 0, 125000 units give "12.5" and 120000 give "12" without a point; with 4
    // no zero is dropped.
    while (decimals > minDecimals && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    if (decimals > 0) {
        for (int i = 0; i < decimals; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    // Runs at least once, so that amounts below one get their leading "0".
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        *--p = '-';
    return p;
}

QString unitsText(std::int64_t units, int minDecimals)
{
    char buf[32];
    char *end = buf + sizeof buf;
    const char *begin = writeUnits(units, minDecimals, end);
    return QString::fromLatin1(begin, end - begin);
}

} // namespace

QString Currency::toString() const
{
    return unitsText(m_units, 0);
}

QString Currency::toFixed4() const
{
    return unitsText(m_units, 4);
}

Currency Currency::operator*(Currency o) const
{
    // Two scaled factors give a product scaled twice, which may exceed 64 bits before one scale is
    // divided out.
    i128 product = i128(m_units) * i128(o.m_units);
    bool negative = product < 0;
    if (negative)
        product = -product;
    i128 kept = product / Scale;
    i128 rest = product % Scale;
    // The remainder has four digits; its first decides the rounding and the other three tell
    // whether a 5 is an exact half. 0.0003 * 0.5 is 15000, so 1 with remainder 5000, which rounds
    // to 0.0002.
    int firstDropped = int(rest / 1000);
    bool sticky = (rest % 1000) != 0;
    kept = roundHalfEven(kept, firstDropped, sticky);
    if (negative)
        kept = -kept;
    return Currency(std::int64_t(kept));
}

} // namespace kovra
