#pragma once

// The number and date text rules every part of the system shares.

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovra {

// True when the text converts to a currency amount (blanks, sign, decimal point and group
// separators accepted); the empty text and values beyond the currency range are not numeric.
bool IsStringNumeric(QStringView text);

// A date text as the system reads one: year-month-day with '-', '/' or '.', the year in four
// digits (or two, read as 19xx/20xx), or the long form 2024年3月5日, optionally followed by a time
// H:mm or H:mm:ss; or a time alone.
std::optional<QDateTime> parseDateText(QStringView text);
bool isDateText(QStringView text);

// "yyyy-MM-dd"
QString formatDate(const QDate &date);
// The system's short date form: "yyyy-MM-dd", then " H:mm:ss" when the time is not midnight.
QString formatShortDateTime(const QDateTime &value);
// The stored form in the database: "yyyy-MM-dd hh:mm:ss".
QString storedDateText(const QDateTime &value);
std::optional<QDateTime> parseStoredDateText(QStringView text);

// A double in plain decimal notation: no exponent, no group separators, no trailing zeros.
QString numberToText(double value);

// The value-to-text rule of the query helpers: Null gives "", booleans "True"/"False",
// currency without trailing zeros, dates by formatShortDateTime, numbers in plain notation.
QString valueToText(const QVariant &value);

} // namespace kovra
