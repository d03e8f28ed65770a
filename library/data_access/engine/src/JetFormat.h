#pragma once

// Jet's Format(value, pattern) for the patterns of dates and of numbers, alike on both backends: the
// file's connection formats by formatValue, the server by to_char with serverPattern's pattern.
//   dates:   yyyy yy m mm d dd h hh n nn s ss (m and mm after h or hh are minutes) and any other
//            character as it stands: "yyyy-mm-dd hh:nn:ss", "yyyy年m月d日"
//   numbers: 0 a digit always shown, # one shown when it counts, "," groups by thousands, "." the
//            decimal point: "0", "0.00", "#,##0.00", "#.##"
// Numbers are rounded half away from zero at the pattern's last decimal, as decimals (a Double as
// its 15 significant digits, as the server reads one as a decimal).

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kovra::jet {

struct FormatPattern {
    enum class Kind { Date, Number };
    enum class Part { Literal, Year4, Year2, Month, Month2, Day, Day2, Hour, Hour2, Minute, Minute2, Second, Second2 };
    struct Element {
        Part part;
        QString literal;
    };

    Kind kind = Kind::Date;
    std::vector<Element> elements; // of a date pattern
    // Of a number pattern.
    int integerDigits = 0; // the 0s before the point
    bool grouped = false;
    bool point = false; // shown even with no decimal after it, as Jet shows it
    int decimals = 0; // the 0s after the point
    int optionalDecimals = 0; // the #s after them
};

// Nothing for a pattern of neither kind (a named format, text placeholders, sections).
std::optional<FormatPattern> parseFormatPattern(QStringView pattern);

QString formatDate(const FormatPattern &pattern, const QDateTime &date);
// A number as decimal text ("-12.5", "3").
QString formatNumber(const FormatPattern &pattern, const QString &decimal);
// A Double as the decimal of its 15 significant digits.
QString decimalOfDouble(double d);

// The pattern of the server's to_char for the same text (a number rounded to the pattern's last
// decimal first: to_char itself rounds in its own way).
QString serverPattern(const FormatPattern &pattern);

} // namespace kovra::jet
