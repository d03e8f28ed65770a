// Jet's functions on the SQLite connection, under the names the translator gives them.

#include "SqliteConnection.h"

#include "EngineValues.h"
#include "JetFormat.h"
#include "Platform.h"
#include "TextRules.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cfloat>
#include <cmath>

namespace kovra::engine {

namespace {

const char *const MismatchMessage = "Data type mismatch in criteria expression.";

void resultText(sqlite3_context *ctx, const QString &s)
{
    // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite take its own
    // copy, which it must because s is gone after the call.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

QString argText(sqlite3_value *v)
{
    // NULL comes out as an empty string here, so functions that treat NULL differently test the
    // type before calling this.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

std::optional<QDateTime> argDate(sqlite3_value *v)
{
    // Stored dates may be text or a number, and both are accepted. NULL and blobs give no date;
    // callers that pass NULL through test for it beforehand and report the rest as a type
    // mismatch.
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return parseStoredDate(argText(v).trimmed());
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        QVariant d = fromStorage(adDate, QVariant(sqlite3_value_double(v)));
        return d.toDateTime();
    }
    default:
        return std::nullopt;
    }
}

QDateTime nowValue()
{
    QDateTime now = hasPlatform() ? platform().now() : QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds, so the value has
    // whole seconds.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// Exact sum over values with at most four decimals (currency): summed in units of 0.0001, so
// +0.1, +0.2 and -0.3 give exactly 0. Other values fall back to a plain floating sum.
struct ExactSum {
    // Zero-filled memory is not a valid start, because allWhole and exact must begin as true.
    // sumStep() therefore constructs the object on the first row and sets this flag.
    bool started = false; // the aggregate context starts zero-filled
    // Stays false when the group held nothing but NULLs, and the sum is then NULL.
    bool any = false;
    // True while no REAL and no fractional text was added. It decides whether a whole total is
    // returned as an integer.
    bool allWhole = true;
    // True while units holds the complete sum. Once cleared it is not set again, and sumFinal()
    // returns the floating sum.
    bool exact = true;
    // SQLite's aggregate memory is only 8-byte aligned, so no 128-bit members here.
    qint64 units = 0;
    // Compensated (Kahan) sum for the values that are not exact.
    double floating = 0;
    // The rounding error of the last addition, taken off the next value.
    double compensation = 0;
};

void addFloating(ExactSum &s, double d)
{
    // With floating at 1e16, adding 1 leaves t at 1e16, so compensation becomes -1. The next 1 is
    // then added as y = 2 and t reaches 1e16 + 2, where a plain sum would still be at 1e16. The
    // order of these operations matters: simplified algebraically, the compensation would cancel
    // to zero.
    const double y = d - s.compensation;
    const double t = s.floating + y;
    s.compensation = (t - s.floating) - y;
    s.floating = t;
}

void addUnits(ExactSum &s, qint64 units)
{
    // On overflow the wrapped value is stored in units, so units must not be read once exact is
    // false.
    if (__builtin_add_overflow(s.units, units, &s.units))
        s.exact = false;
}

// A double's value in units of 0.0001 when it has at most four decimals (up to the error of its
// own representation).
std::optional<qint64> unitsOfDouble(double d)
{
    // 153.60000000000002 scales to about 1536000.0000000002, which lies within 1e-6 of 1536000 and
    // is accepted. 0.12345 scales to 1234.5, half a unit away, and is refused. The relative
    // tolerance takes over above roughly 112,590, where representation error can exceed 1e-6. The
    // 9.0e18 limit keeps the cast inside 64 bits.
    const double scaled = d * 10000.0;
    const double rounded = std::nearbyint(scaled);
    if (!std::isfinite(scaled) || std::fabs(rounded) > 9.0e18
        || std::fabs(scaled - rounded) > std::max(1e-6, std::fabs(scaled) * 4 * DBL_EPSILON))
        return std::nullopt;
    return qint64(rounded);
}

void addToSum(ExactSum &s, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return;
    // Each value goes into the floating sum as well as the units, so that sum is complete if
    // exactness is lost on a later row.
    s.any = true;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        qint64 units;
        // Integers beyond about 9.2e14 no longer fit when counted in units of 0.0001.
        if (__builtin_mul_overflow(qint64(i), qint64(10000), &units))
            s.exact = false;
        else
            addUnits(s, units);
        addFloating(s, double(i));
        return;
    }
    double d;
    if (type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else {
        // Text that reads as a number counts as that number, as SQLite's own sum does.
        auto c = Currency::parse(argText(v));
        // "12.50" is 125000 units, which is not a multiple of 10000, so allWhole is cleared; "12"
        // leaves it set.
        if (c) {
            addUnits(s, c->units());
            addFloating(s, c->toDouble());
            if (c->units() % 10000 != 0)
                s.allWhole = false;
            return;
        }
        // Text that Currency cannot parse is read by SQLite, which takes a leading number and
        // otherwise 0.
        d = sqlite3_value_double(v);
    }
    // A REAL makes the result a double even when its value is whole, such as 2.0.
    s.allWhole = false;
    addFloating(s, d);
    if (!s.exact)
        return;
    if (const auto units = unitsOfDouble(d))
        addUnits(s, *units);
    else
        s.exact = false;
}

// A currency result: a whole amount as an integer, as currency is stored.
void resultUnits(sqlite3_context *ctx, qint64 units)
{
    // 1530000 units become the integer 153, while 1536000 become the double 153.6. Up to 2^53
    // units this division yields the double nearest to the decimal, the same one that the literal
    // 153.6 reads as, so equality tests match.
    if (units % Currency::Scale == 0)
        return sqlite3_result_int64(ctx, units / Currency::Scale);
    sqlite3_result_double(ctx, double(units) / double(Currency::Scale));
}

// The nearest value with four decimals; beyond the currency range the value as it is.
void resultRounded(sqlite3_context *ctx, double d)
{
    // 10 / 3 scales to 33333.33, rounds to 33333 units and is returned as 3.3333.
    const double scaled = std::nearbyint(d * double(Currency::Scale));
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18)
        return sqlite3_result_double(ctx, d);
    resultUnits(ctx, qint64(scaled));
}

// An operand of currency arithmetic in units of 0.0001, when it has at most four decimals; d gets
// its value as SQLite's own arithmetic reads it.
std::optional<qint64> operandUnits(sqlite3_value *v, double &d)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        // d is set before the overflow check, so callers can fall back on it when no units are
        // returned.
        d = double(i);
        qint64 units;
        if (__builtin_mul_overflow(qint64(i), qint64(Currency::Scale), &units))
            return std::nullopt;
        return units;
    }
    case SQLITE_FLOAT:
        d = sqlite3_value_double(v);
        return unitsOfDouble(d);
    default:
        // Text and blobs arrive here, but not NULL, which both callers handle first.
        if (auto c = Currency::parse(argText(v))) {
            d = c->toDouble();
            return c->units();
        }
        d = sqlite3_value_double(v);
        return unitsOfDouble(d);
    }
}

// a * b of currency values, exact to four decimals as Jet's currency multiplies.
void currencyProduct(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Two integers give an integer without going through units. If the product overflows, the code
    // goes on to the general path, where the range check leads to a floating result.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 product;
        if (!__builtin_mul_overflow(
                qint64(sqlite3_value_int64(argv[0])), qint64(sqlite3_value_int64(argv[1])), &product))
            return sqlite3_result_int64(ctx, product);
    }
    double a = 0, b = 0;
    const auto ua = operandUnits(argv[0], a);
    const auto ub = operandUnits(argv[1], b);
    if (ua && ub) {
        // For 48 × 3.2 the product is 480000 * 32000 = 15360000000, and dividing by Scale gives
        // 1536000 units, or 153.6. The 128-bit value serves as a range check: below the limit, the
        // result in units still fits 64 bits after that division.
        const __int128 product = __int128(*ua) * *ub;
        constexpr __int128 limit = __int128(INT64_MAX) * Currency::Scale;
        if (product < limit && product > -limit)
            return resultUnits(ctx, (Currency::fromUnits(*ua) * Currency::fromUnits(*ub)).units());
    }
    // Reached when an operand has more than four decimals or the product is too large: 1.5 ×
    // 0.12345 = 0.185175 is returned as 0.1852.
    resultRounded(ctx, a * b);
}

// A sum, difference or quotient of currency values rounded to four decimals.
void currencyRound(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_value(ctx, argv[0]);
    default: {
        double d = 0;
        // A sum such as 0.1 + 0.2 = 0.30000000000000004 is recognised as 3000 units and returned
        // as 0.3. A value with real further decimals is rounded below.
        if (const auto units = operandUnits(argv[0], d))
            return resultUnits(ctx, *units);
        resultRounded(ctx, d);
    }
    }
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite returns the same memory for every row of a group and a null pointer when it cannot
    // allocate it.
    auto *s = static_cast<ExactSum *>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    if (!s->started) {
        new (s) ExactSum();
        s->started = true;
    }
    addToSum(*s, argv[0]);
}

void sumFinal(sqlite3_context *ctx)
{
    // Size 0 asks for existing memory without allocating, so a group without rows yields a null
    // pointer and the sum is NULL.
    auto *s = static_cast<ExactSum *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any)
        return sqlite3_result_null(ctx);
    if (s->exact) {
        const qint64 units = s->units;
        // Three integers that add up to 6 give the integer 6, whereas 0.1 + 0.2 - 0.3 gives 0 as a
        // double because allWhole was cleared.
        if (s->allWhole && units % 10000 == 0)
            return sqlite3_result_int64(ctx, units / 10000);
        return sqlite3_result_double(ctx, double(units) / 10000.0);
    }
    sqlite3_result_double(ctx, s->floating);
}

qint64 wholeDays(const QDateTime &d)
{
    return d.date().toJulianDay();
}
qint64 seconds(const QDateTime &d)
{
    // Computed from the date and wall-clock time, so each day counts 86400 seconds and clock
    // changes do not alter a difference. Fractions of a second are dropped.
    return d.date().toJulianDay() * 86400 + d.time().msecsSinceStartOfDay() / 1000;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward minus infinity where C++ division rounds toward zero: floorDiv(-1, 7) is -1,
    // not 0. b must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// DateDiff counts the interval boundaries crossed from the first date to the second.
void dateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL
        || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString interval = argText(argv[0]).trimmed().toLower();
    auto a = argDate(argv[1]);
    auto b = argDate(argv[2]);
    if (!a || !b)
        return sqlite3_result_error(ctx, MismatchMessage, -1);
    qint64 r;
    // Most branches number the interval each date falls in and subtract, so 10:59 to 11:01 is one
    // "h", and November to the following February is one "q" (4 + 0 - 3). "w" instead counts full
    // spans of seven days. For "ww" the 1 is added because Julian day 0 is a Monday, which makes
    // day + 1 divisible by 7 on Sundays: Saturday to Sunday gives 1 for "ww" but 0 for "w".
    if (interval == QLatin1StringView("d") || interval == QLatin1StringView("y"))
        r = wholeDays(*b) - wholeDays(*a);
    else if (interval == QLatin1StringView("yyyy"))
        r = b->date().year() - a->date().year();
    else if (interval == QLatin1StringView("m"))
        r = qint64(b->date().year() - a->date().year()) * 12 + b->date().month() - a->date().month();
    else if (interval == QLatin1StringView("q"))
        r = qint64(b->date().year() - a->date().year()) * 4 + (b->date().month() - 1) / 3 - (a->date().month() - 1) / 3;
    else if (interval == QLatin1StringView("w"))
        r = (wholeDays(*b) - wholeDays(*a)) / 7;
    else if (interval == QLatin1StringView("ww")) // Sundays crossed
        r = floorDiv(wholeDays(*b) + 1, 7) - floorDiv(wholeDays(*a) + 1, 7);
    else if (interval == QLatin1StringView("h"))
        r = floorDiv(seconds(*b), 3600) - floorDiv(seconds(*a), 3600);
    else if (interval == QLatin1StringView("n"))
        r = floorDiv(seconds(*b), 60) - floorDiv(seconds(*a), 60);
    else if (interval == QLatin1StringView("s"))
        r = seconds(*b) - seconds(*a);
    else
        return sqlite3_result_error(ctx, "Invalid procedure call: unknown DateDiff interval.", -1);
    sqlite3_result_int64(ctx, r);
}

void nowFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Returned in the stored text form, so it can be compared with date columns kept as text.
    resultText(ctx, storedDateText(nowValue()));
}

void dateFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, storedDateText(QDateTime(nowValue().date(), QTime(0, 0))));
}

template <int Part> void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto d = argDate(argv[0]);
    if (!d)
        return sqlite3_result_error(ctx, MismatchMessage, -1);
    // Part 0 is the year, 1 the month, and any other value the day.
    sqlite3_result_int(ctx, Part == 0 ? d->date().year() : Part == 1 ? d->date().month() : d->date().day());
}

bool truthy(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    default: {
        const QString t = argText(v).trimmed();
        if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
            return true;
        // Text counts as true when it is "true" in any case or a number other than zero; text that
        // is neither counts as false.
        auto c = Currency::parse(t);
        return c && !c->isZero();
    }
    }
}

void iifFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite evaluates all three arguments before the call, so an error in the branch that is not
    // chosen still fails the statement. A NULL condition picks the third argument.
    sqlite3_result_value(ctx, truthy(argv[0]) ? argv[1] : argv[2]);
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    // Without a replacement NULL becomes an empty string. SQLITE_STATIC is enough because the
    // literal outlives the call.
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

qint64 argWhole(sqlite3_value *v, bool *ok)
{
    *ok = true;
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    // Ties go to the even neighbour, so 2.5 counts as 2 and 3.5 as 4.
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return qint64(std::nearbyint(sqlite3_value_double(v)));
    auto c = Currency::parse(argText(v));
    if (!c) {
        *ok = false;
        return 0;
    }
    return qint64(std::nearbyint(c->toDouble()));
}

template <int Side> void leftRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool ok;
    qint64 n = argWhole(argv[1], &ok);
    // A count longer than the text is accepted and returns all of it; a negative one is an error.
    if (!ok || n < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument.", -1);
    const QString s = argText(argv[0]);
    resultText(ctx, Side == 0 ? s.left(qsizetype(n)) : s.right(qsizetype(n)));
}

void midFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool ok1, ok2 = true;
    qint64 start = argWhole(argv[1], &ok1);
    // -1 tells QString::mid to go to the end. An explicit negative length is refused below, so the
    // -1 that reaches mid() stems from an omitted argument.
    qint64 length = argc > 2 ? argWhole(argv[2], &ok2) : -1;
    if (!ok1 || !ok2 || start < 1 || (argc > 2 && length < 0))
        return sqlite3_result_error(ctx, "Invalid procedure call or argument.", -1);
    const QString s = argText(argv[0]);
    // Positions count from 1: start 2 and length 3 take "bcd" out of "abcdef". A start beyond the
    // end gives an empty string.
    resultText(ctx, s.mid(qsizetype(start - 1), qsizetype(length)));
}

void instrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    qint64 start = 1;
    int first = 0;
    // The three-argument form has the start position in front, which shifts the two texts by one.
    if (argc == 3) {
        bool ok;
        start = argWhole(argv[0], &ok);
        if (!ok || start < 1)
            return sqlite3_result_error(ctx, "Invalid procedure call or argument.", -1);
        first = 1;
    }
    if (sqlite3_value_type(argv[first]) == SQLITE_NULL || sqlite3_value_type(argv[first + 1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString hay = argText(argv[first]);
    const QString needle = argText(argv[first + 1]);
    qsizetype at = hay.indexOf(needle, qsizetype(start - 1), Qt::CaseInsensitive);
    // Positions are returned from 1 in the whole text, not from the start position: looking for
    // "c" in "abcabc" from 4 gives 6. 0 means not found.
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

template <int Mode> void wholeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Mode 0: Int (toward minus infinity), 1: Fix (toward zero), 2: CLng (to nearest, ties to even)
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (type == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    double d;
    if (type == SQLITE_FLOAT) {
        d = sqlite3_value_double(argv[0]);
    } else {
        auto c = Currency::parse(argText(argv[0]));
        if (!c)
            return sqlite3_result_error(ctx, MismatchMessage, -1);
        d = c->toDouble();
    }
    // For -2.5 the modes give -3, -2 and -2. The limit below lies just under 2^63, so the cast
    // that follows stays in range.
    const double r = Mode == 0 ? std::floor(d) : Mode == 1 ? std::trunc(d) : std::nearbyint(d);
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
        return sqlite3_result_error(ctx, "Overflow.", -1);
    sqlite3_result_int64(ctx, qint64(r));
}

template <int Mode> void numberFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Mode 0: CDbl, 1: CCur (rounded to four decimals)
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        d = sqlite3_value_double(argv[0]);
    } else {
        auto c = Currency::parse(argText(argv[0]));
        if (!c)
            return sqlite3_result_error(ctx, MismatchMessage, -1);
        d = c->toDouble();
    }
    // The result remains a double here even for a whole amount, unlike resultUnits().
    if (Mode == 1) {
        auto c = Currency::fromDouble(d);
        if (!c)
            return sqlite3_result_error(ctx, "Overflow.", -1);
        d = c->toDouble();
    }
    sqlite3_result_double(ctx, d);
}

void cstrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return resultText(ctx, QString::number(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT:
        return resultText(ctx, numberToText(sqlite3_value_double(argv[0])));
    default:
        // Text and blobs are returned unchanged.
        return sqlite3_result_value(ctx, argv[0]);
    }
}

// Format(value, pattern) (JetFormat.h); Format(value) is CStr(value).
void formatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc == 1)
        return cstrFunction(ctx, argc, argv);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::optional<jet::FormatPattern> pattern = jet::parseFormatPattern(argText(argv[1]));
    if (!pattern)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument.", -1);
    if (pattern->kind == jet::FormatPattern::Kind::Date) {
        const std::optional<QDateTime> date = argDate(argv[0]);
        if (!date)
            return sqlite3_result_error(ctx, MismatchMessage, -1);
        return resultText(ctx, jet::formatDate(*pattern, *date));
    }
    QString decimal;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        decimal = QString::number(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT:
        decimal = jet::decimalOfDouble(sqlite3_value_double(argv[0]));
        break;
    default: {
        bool ok = false;
        const double d = argText(argv[0]).trimmed().toDouble(&ok);
        if (!ok)
            return sqlite3_result_error(ctx, MismatchMessage, -1);
        decimal = jet::decimalOfDouble(d);
    }
    }
    resultText(ctx, jet::formatNumber(*pattern, decimal));
}

void add(sqlite3 *db, const char *name, int args, void (*fn)(sqlite3_context *, int, sqlite3_value **),
    bool deterministic = true)
{
    // The deterministic flag lets SQLite evaluate a call with constant arguments once and reuse
    // the result, so functions that read the clock must pass false.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr);
}

} // namespace

void registerFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(
        db, "jet_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, sumStep, sumFinal, nullptr);
    add(db, "jet_datediff", 3, dateDiff);
    add(db, "jet_now", 0, nowFunction, false);
    add(db, "jet_date", 0, dateFunction, false);
    add(db, "jet_year", 1, datePart<0>);
    add(db, "jet_month", 1, datePart<1>);
    add(db, "jet_day", 1, datePart<2>);
    add(db, "jet_iif", 3, iifFunction);
    add(db, "jet_nz", 1, nzFunction);
    add(db, "jet_nz", 2, nzFunction);
    add(db, "jet_left", 2, leftRight<0>);
    add(db, "jet_right", 2, leftRight<1>);
    add(db, "jet_mid", 2, midFunction);
    add(db, "jet_mid", 3, midFunction);
    add(db, "jet_instr", 2, instrFunction);
    add(db, "jet_instr", 3, instrFunction);
    add(db, "jet_int", 1, wholeFunction<0>);
    add(db, "jet_fix", 1, wholeFunction<1>);
    add(db, "jet_clng", 1, wholeFunction<2>);
    add(db, "jet_cdbl", 1, numberFunction<0>);
    add(db, "jet_ccur", 1, numberFunction<1>);
    add(db, "jet_cstr", 1, cstrFunction);
    add(db, "jet_format", 1, formatFunction);
    add(db, "jet_format", 2, formatFunction);
    add(db, "jet_cmul", 2, currencyProduct);
    add(db, "jet_cround", 1, currencyRound);
    registerCaseFolding(db);
}

} // namespace kovra::engine
