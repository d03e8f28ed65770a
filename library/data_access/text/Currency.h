#pragma once

// Fixed-point amount with four decimals: quantities, prices, amounts and sums.

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace kovra {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr std::int64_t MaxUnits = INT64_MAX; //  922337203685477.5807
    static constexpr std::int64_t MinUnits = INT64_MIN; // -922337203685477.5808

    constexpr Currency() = default;
    static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
    static constexpr Currency fromInt(std::int64_t whole) { return Currency(whole * Scale); }
    // Rounds half to even at the fourth decimal; nothing for NaN or values out of range.
    static std::optional<Currency> fromDouble(double value);
    // Blanks around, a leading sign, group separators ',' in the integer part, '.' as decimal
    // point and an exponent are accepted; more than four decimals round half to even.
    static std::optional<Currency> parse(QStringView text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Plain decimal notation without trailing zeros: "12.5", "-0.3", "0".
    QString toString() const;
    // Always four decimals: "12.5000".
    QString toFixed4() const;

    Currency operator-() const { return Currency(-m_units); }
    Currency operator+(Currency o) const { return Currency(m_units + o.m_units); }
    Currency operator-(Currency o) const { return Currency(m_units - o.m_units); }
    Currency &operator+=(Currency o)
    {
        m_units += o.m_units;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Product rounded half to even to four decimals.
    Currency operator*(Currency o) const;
    Currency abs() const { return Currency(m_units < 0 ? -m_units : m_units); }

    // clang-tidy 14 takes the literal 0 that the defaulted <=> compares with for a null pointer.
    constexpr auto operator<=>(const Currency &) const = default; // NOLINT(modernize-use-nullptr)

private:
    constexpr explicit Currency(std::int64_t units)
        : m_units(units)
    {
    }
    std::int64_t m_units = 0;
};

} // namespace kovra

Q_DECLARE_METATYPE(kovra::Currency)
