#pragma once

// Template files written for a test, in code page 936 unless a test asks for other bytes.

#include "CodePage936.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kovra::test {

inline const QString PageKeys = QStringLiteral("[PaperSize]\nPageWidth=13665\nPageHeight=7935\nOrientation=1\n");

class TemplateFiles {
public:
    QString write(const QString &text, const QString &name = QStringLiteral("t.ini"))
    {
        return writeBytes(toCp936(text), name);
    }
    QString writeBytes(const QByteArray &bytes, const QString &name = QStringLiteral("t.ini"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace kovra::test
