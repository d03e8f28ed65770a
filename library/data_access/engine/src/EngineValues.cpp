/*
 * Converts values between three forms: what SQLite holds (integer, real, text, blob, null), typed
 * QVariants for the column types, and display text. On the way in, toStorage shapes a value for a
 * column, or parameterStorage shapes one with no column known, and bindStored hands the result to
 * a statement. On the way out, readColumn and readValue fetch the raw value, fromStorage gives it
 * the column's type, and storageText and the columnText functions turn it into text. Null travels
 * as an invalid QVariant. The display functions repeat some of fromStorage's rules as shortcuts,
 * so a change to one storage form has to be carried through all of these paths.
 */
#include "EngineValues.h"

#include "Currency.h"
#include "TextRules.h"

#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace kovra::engine {

namespace {

// Cuts the declaration at the first character that is not a letter, number or underscore: "
// varchar(50)" gives "VARCHAR" and "double precision" gives "DOUBLE". An empty declaration, or one
// starting with punctuation, gives an empty string.
QString upperLeadingWord(QStringView declared)
{
    QStringView s = declared.trimmed();
    qsizetype n = 0;
    while (n < s.size() && (s[n].isLetterOrNumber() || s[n] == QLatin1Char('_')))
        ++n;
    return s.left(n).toString().toUpper();
}

// Bool is left out on purpose of the conversions below: Qt would turn true into 1, while this
// engine stores -1, so callers handle Bool separately.
bool isIntegerKind(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDoubleKind(const QVariant &v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

bool isTextKind(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString;
}

// For a value of an acceptable kind whose content does not fit, such as a number out of range.
// Being noreturn, it lets the branches of toStorage end here without a return and lets them use an
// optional straight after the check.
[[noreturn]] void cantConvert(const QVariant &value)
{
    throw EngineError(ErrCantConvertValue,
        QStringLiteral("Multiple-step operation generated errors. Check each status value. "
                       "(The value '%1' cannot be converted to the column's type.)")
            .arg(valueToText(value)));
}

// For a value whose kind the column does not take, and also for text that cannot be read as a date
// or a Yes/No value.
[[noreturn]] void typeMismatch(const QVariant &value)
{
    throw EngineError(ErrTypeMismatch, QStringLiteral("Type mismatch: '%1'.").arg(valueToText(value)));
}

// Whole amounts are stored as integers and the rest as reals, so one currency column can hold both
// storage classes. With four decimals, 12 is 120000 units, remainder 0, stored as integer 12;
// 12.34 is 123400 units, remainder 3400, stored as real 12.34. Readers of currency columns must
// accept both.
QVariant currencyStorage(Currency c)
{
    if (c.units() % Currency::Scale == 0)
        return QVariant(qint64(c.units() / Currency::Scale));
    return QVariant(c.toDouble());
}

// Round half to even, as Jet converts to whole numbers.
std::optional<qint64> roundToWhole(double d)
{
    // Tested before the cast because converting a double outside the qint64 range is undefined
    // behaviour. The limit sits just below 2^63, about 9.223e18; NaN and infinities give nullopt
    // too.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        return std::nullopt;
    double r = std::nearbyint(d); // default rounding mode: to nearest, ties to even
    return qint64(r);
}

// Rounds half to even in integer arithmetic, matching roundToWhole. Division truncates toward zero
// and the remainder keeps the sign, so the correction moves away from zero: 2.5 is q 2, remainder
// 5000, a tie on an even q, and stays 2; 3.5 becomes 4; -3.5 becomes -4.
std::optional<qint64> wholeFromCurrency(Currency c)
{
    std::int64_t q = c.units() / Currency::Scale;
    std::int64_t rem = c.units() % Currency::Scale;
    std::int64_t absRem = rem < 0 ? -rem : rem;
    if (absRem * 2 > Currency::Scale || (absRem * 2 == Currency::Scale && (q % 2 != 0)))
        q += rem < 0 ? -1 : 1;
    return q;
}

bool fitsLong(qint64 v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

QDateTime fromOleSerial(double serial)
{
    double days = std::floor(serial);
    double frac = serial - days;
    QDate d = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(d, QTime(0, 0).addMSecs(int(std::llround(frac * 86400.0) * 1000)));
}

// Reads s[at] and s[at + 1] with no length check, so the caller must have tested the size. A
// non-digit gives -1, which cannot be mistaken for a value from 0 to 99.
int twoDigits(QStringView s, qsizetype at)
{
    QChar a = s[at], b = s[at + 1];
    if (!a.isDigit() || !b.isDigit())
        return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

// A stored currency REAL is the double nearest to a value with four decimals: scaling and
// rounding recovers it exactly, without the detour through text that other doubles need.
std::optional<Currency> currencyFromStored(double d)
{
    const double scaled = d * double(Currency::Scale);
    const double rounded = std::nearbyint(scaled);
    // The quick path is taken only if the scaled value is practically a whole number and small
    // enough for a double to hold every integer exactly (below 2^53, about 9.007e15). 0.1 scales
    // to 1000 and passes; 1.23455 scales to about 12345.5, misses by a half and goes to
    // Currency::fromDouble.
    if (std::isfinite(scaled) && std::fabs(rounded) < 9.0e15 && std::fabs(scaled - rounded) < 1e-6)
        return Currency::fromUnits(std::int64_t(rounded));
    return Currency::fromDouble(d);
}

} // namespace

// Exact names are tested first and the substring tests come last, so their order matters. "INT"
// anywhere in the word catches INTEGER, SMALLINT and BIGINT, and is tried before the
// floating-point names. A word that matches nothing, such as VARCHAR, is text; nullopt means only
// that there was no leading word, and the display functions then treat the column like text.
std::optional<FieldType> fieldTypeOfDeclared(QStringView declared)
{
    const QString w = upperLeadingWord(declared);
    if (w.isEmpty())
        return std::nullopt;
    if (w == QLatin1StringView("CURRENCY") || w == QLatin1StringView("MONEY"))
        return adCurrency;
    if (w == QLatin1StringView("YESNO") || w == QLatin1StringView("BIT") || w == QLatin1StringView("BOOLEAN")
        || w == QLatin1StringView("BOOL") || w == QLatin1StringView("LOGICAL") || w == QLatin1StringView("LOGICAL1"))
        return adBoolean;
    if (w == QLatin1StringView("DATETIME") || w == QLatin1StringView("DATE") || w == QLatin1StringView("TIME")
        || w == QLatin1StringView("TIMESTAMP"))
        return adDate;
    if (w == QLatin1StringView("MEMO") || w == QLatin1StringView("LONGTEXT") || w == QLatin1StringView("LONGCHAR")
        || w == QLatin1StringView("NOTE") || w == QLatin1StringView("NTEXT") || w == QLatin1StringView("CLOB"))
        return adLongVarWChar;
    if (w == QLatin1StringView("COUNTER") || w == QLatin1StringView("AUTOINCREMENT") || w == QLatin1StringView("LONG")
        || w == QLatin1StringView("SHORT") || w == QLatin1StringView("BYTE") || w.contains(QLatin1StringView("INT")))
        return adInteger;
    if (w.contains(QLatin1StringView("DOUB")) || w.contains(QLatin1StringView("FLOA"))
        || w.contains(QLatin1StringView("REAL")) || w == QLatin1StringView("SINGLE")
        || w == QLatin1StringView("NUMERIC") || w == QLatin1StringView("DECIMAL") || w == QLatin1StringView("NUMBER"))
        return adDouble;
    return adVarWChar;
}

// Looks at the leading word alone, so "INTEGER PRIMARY KEY AUTOINCREMENT" gives false while
// "COUNTER" gives true.
bool isAutoNumberDeclared(QStringView declared)
{
    const QString w = upperLeadingWord(declared);
    return w == QLatin1StringView("COUNTER") || w == QLatin1StringView("AUTOINCREMENT");
}

std::optional<QDateTime> parseStoredDate(QStringView s)
{
    // The size test has to come first, as the fixed positions are indexed unchecked. This path
    // takes exactly yyyy-MM-dd, with an optional hh:mm:ss after one space; a date without time
    // gets midnight.
    if ((s.size() == 19 || s.size() == 10) && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        int y1 = twoDigits(s, 0), y2 = twoDigits(s, 2), mo = twoDigits(s, 5), d = twoDigits(s, 8);
        int h = 0, mi = 0, se = 0;
        bool ok = y1 >= 0 && y2 >= 0 && mo >= 0 && d >= 0;
        if (ok && s.size() == 19) {
            ok = s[10] == QLatin1Char(' ') && s[13] == QLatin1Char(':') && s[16] == QLatin1Char(':');
            if (ok) {
                h = twoDigits(s, 11);
                mi = twoDigits(s, 14);
                se = twoDigits(s, 17);
                ok = h >= 0 && mi >= 0 && se >= 0;
            }
        }
        if (ok) {
            QDate date(y1 * 100 + y2, mo, d);
            QTime time(h, mi, se);
            // Digits in the right places can still name no real day: 2023-02-30 fails here and
            // falls through to parseDateText, like any other layout.
            if (date.isValid() && time.isValid())
                return QDateTime(date, time);
        }
    }
    return parseDateText(s);
}

// Expects the QVariant kinds readColumn and readValue produce: qint64, double, QString or
// QByteArray. A value that does not suit the column is not an error here; its case breaks out of
// the switch and the value is returned much as stored, so callers cannot assume the result has the
// column's type.
QVariant fromStorage(FieldType type, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    const int id = stored.metaType().id();
    const bool isInt = id == QMetaType::LongLong;
    const bool isReal = id == QMetaType::Double;
    const bool isText = id == QMetaType::QString;
    switch (type) {
    // The result is a 32-bit int when the number fits and a qint64 otherwise. Reals are rounded
    // half to even, so 2.5 reads as 2. Text is not parsed and comes back as text.
    case adInteger:
        if (isInt) {
            qint64 v = stored.toLongLong();
            return fitsLong(v) ? QVariant(qint32(v)) : QVariant(v);
        }
        if (isReal) {
            if (auto w = roundToWhole(stored.toDouble()))
                return fitsLong(*w) ? QVariant(qint32(*w)) : QVariant(*w);
        }
        break;
    case adDouble:
        if (isInt || isReal)
            return QVariant(stored.toDouble());
        if (isText) {
            bool ok = false;
            double d = QLocale::c().toDouble(stored.toString().trimmed(), &ok);
            if (ok)
                return QVariant(d);
        }
        break;
    case adCurrency:
        if (isInt) {
            qint64 v = stored.toLongLong();
            // Compares in whole currency units by dividing the limits, so v is never multiplied by
            // Scale before it is known to fit. An integer beyond the limits is returned as a
            // double.
            if (v <= Currency::MaxUnits / Currency::Scale && v >= Currency::MinUnits / Currency::Scale)
                return QVariant::fromValue(Currency::fromInt(v));
            return QVariant(double(v));
        }
        if (isReal) {
            if (auto c = currencyFromStored(stored.toDouble()))
                return QVariant::fromValue(*c);
            return stored;
        }
        if (isText) {
            if (auto c = Currency::parse(stored.toString()))
                return QVariant::fromValue(*c);
        }
        break;
    // Numbers are read as day serials here, although toStorage writes dates only as text and
    // refuses numbers.
    case adDate:
        if (isText) {
            if (auto d = parseStoredDate(stored.toString()))
                return QVariant(*d);
        }
        if (isInt || isReal)
            return QVariant(fromOleSerial(stored.toDouble()));
        break;
    // Any nonzero number is true, so 1 reads the same as the -1 that toStorage writes. Of texts
    // only "true" and "false" are recognised; "yes" stays text.
    case adBoolean:
        if (isInt || isReal)
            return QVariant(stored.toDouble() != 0.0);
        if (isText) {
            QString t = stored.toString().trimmed();
            if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        break;
    case adVarWChar:
    case adLongVarWChar:
        if (isText)
            return stored;
        if (isInt)
            return QVariant(QString::number(stored.toLongLong()));
        if (isReal)
            return QVariant(numberToText(stored.toDouble()));
        if (id == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(stored.toByteArray()));
        break;
    }
    // A stored value the column's type does not describe (written around the engine): as stored.
    if (isInt) {
        qint64 v = stored.toLongLong();
        return fitsLong(v) ? QVariant(qint32(v)) : QVariant(v);
    }
    return stored;
}

// The cases are shortcuts that make the display text straight from the stored form. Whatever they
// do not cover breaks out and takes the general route at the end, through fromStorage and
// valueToText. Null gives a null QString.
QString storageText(FieldType type, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    const int id = stored.metaType().id();
    switch (type) {
    case adVarWChar:
    case adLongVarWChar:
        if (id == QMetaType::QString)
            return stored.toString();
        break;
    case adInteger:
        if (id == QMetaType::LongLong)
            return QString::number(stored.toLongLong());
        break;
    case adCurrency:
        if (id == QMetaType::LongLong)
            return QString::number(stored.toLongLong());
        if (id == QMetaType::Double) {
            if (auto c = currencyFromStored(stored.toDouble()))
                return c->toString();
        }
        break;
    case adBoolean:
        if (id == QMetaType::LongLong)
            return stored.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case adDate:
        if (id == QMetaType::QString) {
            const QString s = stored.toString();
            // Only the separators are checked, not the digits. Midnight drops the time, and
            // otherwise one leading zero of the hour goes: "2024-03-05 09:07:00" becomes
            // "2024-03-05 9:07:00", and "2024-03-05 00:30:00" becomes "2024-03-05 0:30:00".
            // storedTextColumn applies the same rule to raw bytes, so change both together.
            if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')
                && s[13] == QLatin1Char(':') && s[16] == QLatin1Char(':')) {
                if (QStringView(s).mid(11) == QLatin1StringView("00:00:00"))
                    return s.left(10);
                QString text = s.left(11);
                text += s[11] == QLatin1Char('0') ? QStringView(s).mid(12) : QStringView(s).mid(11);
                return text;
            }
        }
        break;
    case adDouble:
        break;
    }
    return valueToText(fromStorage(type, stored));
}

// Turns a caller's value into the form the column stores, or throws EngineError. The result is an
// invalid QVariant, qint64, double or QString, all of which bindStored binds natively.
QVariant toStorage(FieldType type, const QVariant &value)
{
    // A Yes/No column holds no Null: Jet stores No.
    if (!value.isValid() || value.isNull())
        return type == adBoolean ? QVariant(qint64(0)) : QVariant();
    const bool text = isTextKind(value);
    // The trimmed copy is for parsing numbers, dates and Yes/No words. Text columns take
    // value.toString() instead, so their surrounding spaces are kept.
    const QString s = text ? value.toString().trimmed() : QString();
    const bool isBool = value.metaType().id() == QMetaType::Bool;
    switch (type) {
    case adVarWChar:
    case adLongVarWChar:
        if (text)
            return QVariant(value.toString());
        if (value.metaType().id() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
        return QVariant(valueToText(value));
    case adInteger: {
        std::optional<qint64> whole;
        if (text) {
            // Text goes through Currency, so it is limited to Currency's range and rounded by
            // wholeFromCurrency: "2.5" is stored as 2 and "3.5" as 4.
            if (auto c = Currency::parse(s))
                whole = wholeFromCurrency(*c);
            else
                cantConvert(value);
        } else if (isBool) {
            whole = value.toBool() ? -1 : 0;
        } else if (isIntegerKind(value)) {
            whole = value.toLongLong();
        } else if (isDoubleKind(value)) {
            whole = roundToWhole(value.toDouble());
        } else if (isCurrency(value)) {
            whole = wholeFromCurrency(value.value<Currency>());
        } else {
            typeMismatch(value);
        }
        // An empty result comes from a double that roundToWhole refused. Even though storage is
        // 64-bit, a column of this type accepts only the 32-bit range, so 2147483648 is rejected.
        if (!whole || !fitsLong(*whole))
            cantConvert(value);
        return QVariant(*whole);
    }
    case adDouble: {
        if (text) {
            bool ok = false;
            double d = QLocale::c().toDouble(s, &ok);
            if (!ok) {
                // Text that is not a plain C-locale number gets a second chance with the forms
                // Currency::parse accepts.
                auto c = Currency::parse(s);
                if (!c)
                    cantConvert(value);
                d = c->toDouble();
            }
            return QVariant(d);
        }
        if (isBool)
            return QVariant(value.toBool() ? -1.0 : 0.0);
        if (isIntegerKind(value) || isDoubleKind(value)) {
            double d = value.toDouble();
            // NaN and infinity arriving as numbers are refused before they can reach the column.
            if (!std::isfinite(d))
                cantConvert(value);
            return QVariant(d);
        }
        if (isCurrency(value))
            return QVariant(value.value<Currency>().toDouble());
        typeMismatch(value);
    }
    case adCurrency: {
        std::optional<Currency> c;
        if (text)
            c = Currency::parse(s);
        else if (isBool)
            c = Currency::fromInt(value.toBool() ? -1 : 0);
        else if (isIntegerKind(value)) {
            qint64 v = value.toLongLong();
            // Out-of-range integers leave c empty, as does a failed text or double conversion, so
            // all of them end in the one cantConvert below.
            if (v <= Currency::MaxUnits / Currency::Scale && v >= Currency::MinUnits / Currency::Scale)
                c = Currency::fromInt(v);
        } else if (isDoubleKind(value))
            c = Currency::fromDouble(value.toDouble());
        else if (isCurrency(value))
            c = value.value<Currency>();
        else
            typeMismatch(value);
        if (!c)
            cantConvert(value);
        return currencyStorage(*c);
    }
    case adDate: {
        if (text) {
            // Input goes to parseDateText directly, without the fixed-layout path of
            // parseStoredDate, and is then rewritten by storedDateText so the column holds one
            // text form.
            auto d = parseDateText(s);
            if (!d)
                typeMismatch(value);
            return QVariant(storedDateText(*d));
        }
        if (value.metaType().id() == QMetaType::QDateTime) {
            QDateTime d = value.toDateTime();
            if (!d.isValid())
                typeMismatch(value);
            return QVariant(storedDateText(d));
        }
        if (value.metaType().id() == QMetaType::QDate) {
            QDate d = value.toDate();
            if (!d.isValid())
                typeMismatch(value);
            return QVariant(storedDateText(QDateTime(d, QTime(0, 0))));
        }
        typeMismatch(value);
    }
    // True is stored as -1 and false as 0. Text is first compared with the listed words ignoring
    // case, then tried as a number, where anything but zero is true: "5" gives -1 and "0" gives 0.
    case adBoolean: {
        if (text) {
            static const QLatin1StringView yes[]
                = {QLatin1StringView("true"), QLatin1StringView("yes"), QLatin1StringView("on")};
            static const QLatin1StringView no[]
                = {QLatin1StringView("false"), QLatin1StringView("no"), QLatin1StringView("off")};
            for (auto w : yes)
                if (s.compare(w, Qt::CaseInsensitive) == 0)
                    return QVariant(qint64(-1));
            for (auto w : no)
                if (s.compare(w, Qt::CaseInsensitive) == 0)
                    return QVariant(qint64(0));
            if (auto c = Currency::parse(s))
                return QVariant(qint64(c->isZero() ? 0 : -1));
            typeMismatch(value);
        }
        if (isBool)
            return QVariant(qint64(value.toBool() ? -1 : 0));
        if (isIntegerKind(value) || isDoubleKind(value))
            return QVariant(qint64(value.toDouble() != 0.0 ? -1 : 0));
        if (isCurrency(value))
            return QVariant(qint64(value.value<Currency>().isZero() ? 0 : -1));
        typeMismatch(value);
    }
    }
    // Each case above returns or throws, so this is reached only by a type value that has no case.
    typeMismatch(value);
}

// With no column type to go by, the value's own kind decides. The results follow toStorage (true
// as -1, whole currency as integer, dates through storedDateText) so that a parameter can be
// compared with stored values. Unlike there, a null always stays null, and text is neither trimmed
// nor parsed: "5" remains text.
QVariant parameterStorage(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.metaType().id() == QMetaType::Bool)
        return QVariant(qint64(value.toBool() ? -1 : 0));
    if (isIntegerKind(value))
        return QVariant(value.toLongLong());
    if (isDoubleKind(value))
        return QVariant(value.toDouble());
    if (isCurrency(value))
        return currencyStorage(value.value<Currency>());
    if (value.metaType().id() == QMetaType::QDateTime)
        return QVariant(storedDateText(value.toDateTime()));
    if (value.metaType().id() == QMetaType::QDate)
        return QVariant(storedDateText(QDateTime(value.toDate(), QTime(0, 0))));
    if (value.metaType().id() == QMetaType::QByteArray)
        return value;
    return QVariant(value.toString());
}

QVariant readColumn(sqlite3_stmt *stmt, int column)
{
    return readColumn(stmt, column, sqlite3_column_type(stmt, column));
}

// storageClass must be what sqlite3_column_type reported for this column on the current row, taken
// before any call that converts the value. Passing it in saves callers that already know it a
// second lookup.
QVariant readColumn(sqlite3_stmt *stmt, int column, int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, so the byte count belongs to the UTF-8 form. The
        // explicit length keeps embedded zero characters, and QString makes its own copy, since
        // SQLite's pointer does not outlive the next step.
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

// The counterpart of readColumn for an sqlite3_value. Both must map storage classes alike, since
// fromStorage and storageText recognise only these QVariant kinds.
QVariant readValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(p, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_value_blob(value));
        return QVariant(QByteArray(p, sqlite3_value_bytes(value)));
    }
    default:
        return QVariant();
    }
}

namespace {

// A false result also proves that type holds a value. Callers rely on this when they dereference
// type later in the same condition or after the test.
bool textTypeOrUnknown(std::optional<FieldType> type)
{
    return !type || *type == adVarWChar || *type == adLongVarWChar;
}

QString storedTextColumn(sqlite3_stmt *stmt, int column, std::optional<FieldType> type)
{
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int n = sqlite3_column_bytes(stmt, column);
    // Works on bytes, so n is the UTF-8 length; the length test precedes the indexing. Comparing
    // an empty optional with adDate is simply false.
    if (type == adDate && n == 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
        // yyyy-MM-dd hh:mm:ss -> yyyy-MM-dd, then " H:mm:ss" when not midnight
        if (std::memcmp(p + 11, "00:00:00", 8) == 0)
            return QString::fromLatin1(p, 10);
        char buf[19];
        std::memcpy(buf, p, 11);
        int k = 11;
        // Skips one leading zero of the hour. The date and its space fill 11 bytes, then 7 or 8
        // bytes of time follow, so k ends at 18 or 19 and never passes the buffer. There is no
        // terminator, which is why k is passed on.
        const int from = p[11] == '0' ? 12 : 11;
        std::memcpy(buf + k, p + from, size_t(19 - from));
        k += 19 - from;
        return QString::fromLatin1(buf, k);
    }
    if (textTypeOrUnknown(type))
        return QString::fromUtf8(p, n);
    return storageText(*type, QVariant(QString::fromUtf8(p, n)));
}

} // namespace

QString columnText(sqlite3_stmt *stmt, int column, std::optional<FieldType> type)
{
    return columnText(stmt, column, sqlite3_column_type(stmt, column), type);
}

// Gives the text of one cell, avoiding a QVariant for the common pairs of storage class and type
// and leaving the rest to storageText. As in readColumn, storageClass must describe the current
// row's value.
QString columnText(sqlite3_stmt *stmt, int column, int storageClass, std::optional<FieldType> type)
{
    static const QString trueText = QStringLiteral("True");
    static const QString falseText = QStringLiteral("False");
    switch (storageClass) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, column);
        if (type == adBoolean)
            return v != 0 ? trueText : falseText;
        // Yes/No has already returned, so what remains after this test is a date column holding a
        // number, which storageText reads as a day serial.
        if (textTypeOrUnknown(type) || *type == adInteger || *type == adCurrency || *type == adDouble)
            return QString::number(v);
        return storageText(*type, QVariant(v));
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        if (type == adCurrency) {
            if (auto c = currencyFromStored(d))
                return c->toString();
        }
        if (textTypeOrUnknown(type) || *type == adDouble)
            return numberToText(d);
        // Reached, for example, by a real in an integer column: storageText rounds it through
        // fromStorage, so 2.5 shows as "2".
        return storageText(*type, QVariant(d));
    }
    case SQLITE_TEXT:
        return storedTextColumn(stmt, column, type);
    default:
        // Blobs arrive here. With no declared type the column counts as text, so the bytes are
        // decoded as UTF-8.
        return storageText(type.value_or(adVarWChar), readColumn(stmt, column));
    }
}

namespace {

// QString::fromUtf8 into out: every UTF-8 byte gives at most one UTF-16 unit, so out is sized to
// the byte count first (resize reallocates only when out is shared or too small).
void assignUtf8(QString &out, const char *p, qsizetype n)
{
    out.resize(n);
    // Stateless because each cell is complete in itself: a sequence cut off at the end must not
    // wait for bytes of a later call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QChar *end = decoder.appendToBuffer(out.data(), QByteArrayView(p, n));
    // Trims to what was written. A two-byte character such as é gives one UTF-16 unit, so the size
    // goes from 2 to 1.
    out.resize(end - out.constData());
}

void assignInteger(QString &out, qint64 v)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars always has room
    // and ec needs no check. It writes no terminator; the length comes from end.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    const qsizetype n = end - buf;
    out.resize(n);
    QChar *to = out.data();
    for (qsizetype i = 0; i < n; ++i)
        to[i] = QLatin1Char(buf[i]);
}

} // namespace

// Same result as columnText, but the two commonest cases write into out, so a caller that passes
// the same string for many cells can reuse its memory. Both conditions must stay in step with the
// matching branches of columnText; Yes/No is absent from the integer one because it shows True or
// False, not digits.
void columnTextInto(sqlite3_stmt *stmt, int column, int storageClass, std::optional<FieldType> type, QString &out)
{
    if (storageClass == SQLITE_TEXT && textTypeOrUnknown(type)) {
        assignUtf8(
            out, reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    } else if (storageClass == SQLITE_INTEGER
        && (textTypeOrUnknown(type) || *type == adInteger || *type == adCurrency || *type == adDouble)) {
        assignInteger(out, sqlite3_column_int64(stmt, column));
    } else {
        out = columnText(stmt, column, storageClass, type);
    }
}

// Expects a value already shaped by toStorage or parameterStorage. Kinds not listed are bound as
// text, so a raw bool would be stored as the word "true" instead of -1. The SQLite result code is
// returned unexamined for the caller to check.
int bindStored(sqlite3_stmt *stmt, int index, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (stored.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return sqlite3_bind_int64(stmt, index, stored.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, stored.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = stored.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call, which is needed because
        // b, like s below, is destroyed on return.
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = stored.toString();
        // The length is in bytes, two for each UTF-16 unit: "abc" passes 6.
        return sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

} // namespace kovra::engine
