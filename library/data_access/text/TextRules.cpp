#include "TextRules.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kovra {

bool IsStringNumeric(QStringView text)
{
    return Currency::parse(text).has_value();
}

namespace {

std::optional<QTime> parseTimePart(QStringView text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt();
    int mi = m.captured(2).toInt();
    int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    QTime t(h, mi, se);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The long form of a Chinese system, 2024年3月5日.
const QString LongYear = QStringLiteral("年");
const QString LongMonth = QStringLiteral("月");
const QString LongDay = QStringLiteral("日");

// A two-digit year is 19xx or 20xx.
std::optional<QDate> dateOf(const QString &year, const QString &month, const QString &day)
{
    int y = year.toInt();
    if (year.size() == 2)
        y += y < 30 ? 2000 : 1900;
    const QDate d(y, month.toInt(), day.toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> parseDatePart(QStringView text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4}|\\d{2})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression longForm(QStringLiteral("^(\\d{4}|\\d{2})") + LongYear
        + QStringLiteral("(\\d{1,2})") + LongMonth + QStringLiteral("(\\d{1,2})") + LongDay + u'$');
    const QString t = text.toString();
    if (auto m = re.match(t); m.hasMatch())
        return dateOf(m.captured(1), m.captured(3), m.captured(4));
    if (auto m = longForm.match(t); m.hasMatch())
        return dateOf(m.captured(1), m.captured(2), m.captured(3));
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseDateText(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype dateEnd = s.indexOf(QLatin1Char(' '));
    // The long form's day mark ends the date, also when no blank stands before the time.
    if (const qsizetype day = s.indexOf(LongDay); day >= 0 && day + 1 < s.size())
        dateEnd = day + 1;
    if (dateEnd < 0) {
        if (auto d = parseDatePart(s))
            return QDateTime(*d, QTime(0, 0));
        if (auto t = parseTimePart(s))
            return QDateTime(QDate(1899, 12, 30), *t);
        return std::nullopt;
    }
    auto d = parseDatePart(s.left(dateEnd));
    auto t = parseTimePart(s.mid(dateEnd).trimmed());
    if (!d || !t)
        return std::nullopt;
    return QDateTime(*d, *t);
}

bool isDateText(QStringView text)
{
    return parseDateText(text).has_value();
}

QString formatDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString formatShortDateTime(const QDateTime &value)
{
    QString text = formatDate(value.date());
    if (value.time() != QTime(0, 0))
        text += value.time().toString(QStringLiteral(" H:mm:ss"));
    return text;
}

QString storedDateText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

std::optional<QDateTime> parseStoredDateText(QStringView text)
{
    QDateTime dt = QDateTime::fromString(text.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (dt.isValid())
        return dt;
    return parseDateText(text);
}

QString numberToText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'f', 15);
    // Keep at most 15 significant digits as the classic conversion does, then trim.
    QString g = QString::number(value, 'g', 15);
    if (!g.contains(QLatin1Char('e')))
        text = g;
    else {
        int digitsBefore = int(std::floor(std::log10(std::fabs(value)))) + 1;
        int decimals = std::max(0, 15 - digitsBefore);
        text = QString::number(value, 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QString valueToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberToText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::QDateTime:
        return formatShortDateTime(value.toDateTime());
    case QMetaType::QDate:
        return formatDate(value.toDate());
    default:
        return value.toString();
    }
}

} // namespace kovra
