// The login screen read over the real accessibility bus (AT-SPI), as Orca or a desktop automation
// tool reads it: a virtual display, a private session bus, and pyatspi as the client.

#include "AccessibilitySupport.h"
#include "MasterDataFixture.h"

#include "users/FrmLogin.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace kovra;
using namespace kovra::test;

namespace {

class LoginOverTheBus : public MasterDataTest { };

// Run by the script only, in its own process on the xcb platform: the login until it is killed.
TEST_F(LoginOverTheBus, DISABLED_ShowsTheLogin)
{
    FrmLogin screen(dbf);
    screen.show();
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(LoginOverTheBusClient, ReadsTheBoxesByTheirLabelsAndTheButtonByItsCaption)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (!QFileInfo::exists(python) || xvfb.isEmpty() || session.isEmpty())
        GTEST_SKIP() << "needs python3, xvfb-run and dbus-run-session";
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        GTEST_SKIP() << "needs python3-pyatspi";

    QProcess reader;
    reader.start(xvfb,
        {QStringLiteral("-a"), session, QStringLiteral("--"), python, QStringLiteral(KOVRA_READ_LOGIN),
            QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(reader.waitForFinished(90000)) << "the reader did not finish";
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    if (reader.exitCode() == 77)
        GTEST_SKIP() << "the accessibility bus could not start: " << errors.toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << errors.toStdString();

    const QStringList nodes = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &node : {QStringLiteral("text\t用户编号"), QStringLiteral("password text\t密码"),
             QStringLiteral("push button\t登入"), QStringLiteral("label\t用户编号:")})
        EXPECT_TRUE(nodes.contains(node)) << node.toStdString() << " not among:\n" << nodes.join(u'\n').toStdString();
}

} // namespace
