#pragma once

// The font printed pages and saved PDFs are written in. Noto Sans CJK, the Chinese font the package
// depends on, draws a Kangxi or supplementary radical (⾦ U+2FA6, ⻚ U+2EDA) with the very glyph of
// its ideograph (金, 页). Qt's PDF writer names each glyph in the text layer by the lowest character
// that maps to it, and the radicals lie below the ideographs: 金额 became ⾦额 for pdftotext, for a
// search and for copied text, in the saved PDF and in the file a PDF printer queue writes from it.
// The print font is that font with those radical aliases taken out of its character map, under a
// name of its own; its glyphs, and so the look of the page, are the same.
//
// Latin letters, figures and Western punctuation come from a second face of the same font that holds
// only those characters, under another name. A PDF printer queue that goes through PostScript
// (cups-pdf with Cairo's conversion) splits every font into a part for these characters and a part
// for the rest, both under the font's name; Ghostscript, writing the PDF back, takes the two for one
// font and files the figures under the Chinese part's codes: 2024-03-15 came out of the text layer as
// other characters, although the page showed it right. Two names keep the parts apart.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kovra {

inline const QString PrintFontFamily = QStringLiteral("Kovra Print SC");
// The face printed Latin text is set in: the same glyphs, only the characters of Windows-1252.
inline const QString PrintLatinFontFamily = QStringLiteral("Kovra Print Latin");
// The installed font it is made from.
inline const QString PrintFontSourceFamily = QStringLiteral("Noto Sans CJK SC");

// From the bytes of an OpenType/TrueType font file or collection, the face at `faceIndex` as a font
// file of its own: every character that shares its glyph with a CJK ideograph above it is left out
// of the character map, and the font is named `family`. Empty when the bytes are not such a font
// or the face has no Unicode character map.
QByteArray fontWithoutRadicalAliases(const QByteArray &fontFile, int faceIndex, const QString &family);

// The same face named `family` with only the characters of the standard Latin text encoding
// (Windows-1252) in its character map; empty as above.
QByteArray standardLatinFont(const QByteArray &fontFile, int faceIndex, const QString &family);

// The installed file and face index of the source font, as fontconfig finds it; nothing when it
// is not installed (fontconfig then offers another font, which will not do).
std::optional<std::pair<QString, int>> printFontSource();

// The print fonts' families, the Latin face first, made and registered with the application on the
// first call; empty when the source font is not installed or could not be read (said once on the
// standard error), and pages are then printed in the system's fonts as they come.
QStringList printFontFamilies();

// A template's font for printing: its family first, then the print fonts for what that family does
// not draw (a template's 宋体 is not installed on Linux: its text comes from the print fonts).
QFont printFont(const QString &templateFamily, double pointSize, bool italic = false);

} // namespace kovra
