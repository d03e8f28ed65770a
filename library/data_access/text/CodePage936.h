#pragma once

// Conversion between text and the legacy code page 936 (GBK) bytes that "Setting.ini",
// the Base64 database path, templates and the QR code's byte mode use.

#include <QByteArray>
#include <QString>

namespace kovra {

// A character the code page cannot represent becomes its default character '?'.
QByteArray toCp936(const QString &text);
// A byte sequence that is not valid in the code page becomes '?' for each offending byte.
QString fromCp936(const QByteArray &bytes);

} // namespace kovra
