#pragma once

// Mnemonic codes: the pinyin initials of a text and the text a mnemonic column stores.

#include <QString>

#include <optional>

namespace kovra {

class CPublic;

// A column whose name holds this word keeps mnemonic codes. The shop's own tables use the
// simplified form; a grid also meets the traditional one in the queries it is given.
inline const QString MnemonicMarker = QStringLiteral("助记码");
inline const QString MnemonicMarkerTraditional = QStringLiteral("助記碼");

inline bool isMnemonicColumnName(const QString &name)
{
    return name.contains(MnemonicMarker);
}

// Every r, R, l and L becomes n; nothing else changes.
QString ReplaceRLtoN(const QString &str);

// What a mnemonic column stores for text: text, "|" and its initials (CPublic::GetPY2), the whole
// folded by ReplaceRLtoN. Throws what GetPY2 throws.
QString mnemonicText(CPublic &pub, const QString &text);

// The initial letter for a place in pinyin order (WINPY's "id"); nothing when the place lies in
// no range, so that the character stands for itself. Places of l and r give n.
std::optional<QChar> pinyinLetterForId(qint64 id);

// WINPY's key of a character: its UTF-16 code unit read as a signed 16-bit number.
inline qint16 winpyKey(QChar c)
{
    return qint16(c.unicode());
}

} // namespace kovra
