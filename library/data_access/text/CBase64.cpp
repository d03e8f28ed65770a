#include "CBase64.h"

#include "CodePage936.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace kovra {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr QChar PadCharacter = u'=';
constexpr int GroupLength = 4;

} // namespace

void CBase64::fillAlphabet()
{
    for (int i = 0; i < 64; ++i)
        m_alphabet[i] = Alphabet[i];
}

QString CBase64::EncodeBase64String(const QString &str2Encode)
{
    fillAlphabet();
    const QByteArray bytes = kovra::toCp936(str2Encode);
    QString out;
    out.reserve((bytes.size() + 2) / 3 * GroupLength);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        // The first byte goes in the top bits, so a short last group has zeros below: "AB" gives
        // 0x414200 and encodes as "QUI=".
        quint32 group = quint32(uchar(bytes[i])) << 16;
        if (n > 1)
            group |= quint32(uchar(bytes[i + 1])) << 8;
        if (n > 2)
            group |= quint32(uchar(bytes[i + 2]));
        out += QLatin1Char(m_alphabet[(group >> 18) & 63]);
        out += QLatin1Char(m_alphabet[(group >> 12) & 63]);
        out += n > 1 ? QChar(QLatin1Char(m_alphabet[(group >> 6) & 63])) : PadCharacter;
        out += n > 2 ? QChar(QLatin1Char(m_alphabet[group & 63])) : PadCharacter;
    }
    return out;
}

QString CBase64::DecodeBase64String(const QString &str2Decode)
{
    if (str2Decode.isEmpty())
        return QString();
    fillAlphabet();
    int value[128];
    std::fill(std::begin(value), std::end(value), -1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(m_alphabet[i])] = i;

    QString text = str2Decode;
    text.remove(QStringLiteral("\r\n"));

    QByteArray bytes;
    bytes.reserve(text.size() / GroupLength * 3 + 3);
    for (qsizetype start = 0; start < text.size(); start += GroupLength) {
        quint32 group = 0;
        int valid = 0;
        bool padded = false;
        for (int k = 0; k < GroupLength; ++k) {
            const qsizetype at = start + k;
            // A position past the end counts as "A", which adds nothing to the group.
            const QChar c = at < text.size() ? text[at] : QChar(u'A');
            if (c == PadCharacter) {
                padded = true;
                break;
            }
            const int v = c.unicode() < 128 ? value[c.unicode()] : -1;
            if (v < 0)
                return QString();
            group |= quint32(v) << (18 - 6 * k);
            ++valid;
        }
        const int count = padded ? std::max(valid - 1, 0) : 3;
        for (int b = 0; b < count; ++b)
            bytes += char((group >> (16 - 8 * b)) & 0xFF);
    }
    return kovra::fromCp936(bytes);
}

} // namespace kovra
