#pragma once

// Base64 of a text's bytes in the legacy code page 936, as the settings file stores the database
// path. Decoding is lenient at the end (missing characters count as "A") and strict inside: any
// character outside the alphabet makes the whole result empty.

#include <QString>

namespace kovra {

class CBase64 {
public:
    QString EncodeBase64String(const QString &str2Encode);
    QString DecodeBase64String(const QString &str2Decode);

private:
    void fillAlphabet();

    // The 64 characters of the alphabet, filled before each use.
    char m_alphabet[64] = {};
};

} // namespace kovra
