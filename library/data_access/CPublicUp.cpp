// Amounts in Chinese capitals, as printed documents write their totals.

#include "CPublic.h"

#include "Currency.h"
#include "LibStrings.h"

#include <stdexcept>

namespace kovra {

namespace {

// Positions of the integer part counted from the right; each group of four ends in a unit that
// stands even when its digits are all zeros.
constexpr int PosYuan = 1;
constexpr int PosWan = 5;
constexpr int PosBillion = 9;
// Above the 亿 the digits take 拾, 佰, 仟 and 万 again, up to 万亿; a longer amount is refused
// rather than written with digits missing.
constexpr int PosTopWan = 13;

} // namespace

QString CPublic::Up(QString &Dxs) const
{
    const kovra::LibStringTable &s = kovra::LibStrings();

    // Step 1
    if (Dxs.trimmed().isEmpty())
        return QString();

    const std::optional<kovra::Currency> amount = kovra::Currency::parse(Dxs);
    if (!amount)
        throw std::invalid_argument("Up: the amount is not a number: " + Dxs.toStdString());
    // Step 2
    if (amount->isZero())
        return s.StrZero;
    // Step 3
    if (amount->units() == kovra::Currency::MinUnits)
        throw std::out_of_range("Up: the amount is out of range: " + Dxs.toStdString());
    const bool negative = amount->isNegative();
    const QString absolute = amount->abs().toString();

    const qsizetype point = absolute.indexOf(u'.');
    const QString integerDigits = point < 0 ? absolute : absolute.left(point);
    const QString fractionDigits = point < 0 ? QString() : absolute.mid(point + 1);
    if (integerDigits.size() > PosTopWan)
        throw std::invalid_argument("Up: the amount is too large for capitals: " + Dxs.toStdString());
    Dxs = absolute;

    const QString numerals[10] = {
        s.StrNum0, s.StrNum1, s.StrNum2, s.StrNum3, s.StrNum4, s.StrNum5, s.StrNum6, s.StrNum7, s.StrNum8, s.StrNum9};
    // The unit after a digit at positions 2 to 4 within a group of four, and at positions 10 to 13.
    const QString groupUnits[3] = {s.StrNum10, s.StrHundred, s.StrThousand};
    const QString topUnits[PosTopWan - PosBillion] = {s.StrNum10, s.StrHundred, s.StrThousand, s.StrWan};

    // Step 4
    QString integerText;
    for (qsizetype i = integerDigits.size() - 1, pos = 1; i >= 0; --i, ++pos) {
        const int digit = integerDigits[i].digitValue();
        QString piece;
        bool zeroPiece = false;
        if (pos == PosYuan || pos == PosWan || pos == PosBillion) {
            const QString &unit = pos == PosYuan ? s.StrYuan : (pos == PosWan ? s.StrWan : s.StrBillion);
            piece = digit != 0 ? numerals[digit] + unit : unit;
        } else {
            const QString &unit = pos < PosBillion ? groupUnits[(pos - 1) % 4 - 1] : topUnits[pos - PosBillion - 1];
            if (digit != 0)
                piece = numerals[digit] + unit;
            else
                zeroPiece = true;
        }
        if (zeroPiece) {
            if (integerText.startsWith(s.StrNum0) || integerText.startsWith(s.StrYuan)
                || integerText.startsWith(s.StrWan) || integerText.startsWith(s.StrBillion))
                continue;
            piece = s.StrNum0;
        }
        integerText.prepend(piece);
    }

    // Step 5
    QString fractionText;
    if (fractionDigits.size() >= 1 && fractionDigits[0] != u'0')
        fractionText += numerals[fractionDigits[0].digitValue()] + s.StrJiao;
    if (fractionDigits.size() >= 2 && fractionDigits[1] != u'0')
        fractionText += numerals[fractionDigits[1].digitValue()] + s.StrFen;

    // Step 6
    return (negative ? s.StrNegative : QString()) + integerText + fractionText + s.StrInteger;
}

} // namespace kovra
