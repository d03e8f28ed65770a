#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {

QString sourcePath(const QString &relative)
{
    QString root = qEnvironmentVariable("KOVRA_SOURCE_DIR", QStringLiteral(KOVRA_SOURCE_DIR));
    return QDir(root).filePath(relative);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void saveScreenshotIfAsked(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name))) << name.toStdString();
}

void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClicks(widget, QString(ch));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(widget, &commit);
    }
}

} // namespace kovra::test
