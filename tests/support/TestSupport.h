#pragma once

// Small helpers shared by the test binaries.

#include <QString>
#include <QTemporaryDir>

#include <ostream>

class QImage;
class QWidget;

// Readable failures: a QString as UTF-8 text, not as bytes. Beside QString (the global namespace),
// where the test framework's printer looks for it.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kovra::test {

// The source tree, for reading committed data (data/, tests/fixtures/).
QString sourcePath(const QString &relative);

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// The picture saved in the folder $KOVRA_SCREENSHOT_DIR names, when it names one, for looking at a
// screen as its user sees it.
void saveScreenshotIfAsked(const QImage &image, const QString &name);

// Typing as an operator does: ASCII by keys, Chinese characters committed by the input method.
void typeText(QWidget *widget, const QString &text);

} // namespace kovra::test
