// A shop on a database server: the setting that names it, the password dialog's logic, and the
// day's maintenance with its pg_dump backup, on the test server.
#include "shell/ServerShop.h"
#include "shell/DailyCompaction.h"
#include "shell/FrmServerPassword.h"

#include "Engine.h"
#include "RecordingPlatform.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

TEST(ServerSetting, APasswordInTheStringOrAStringLibpqCannotReadIsRefused)
{
    struct Case {
        const char *string;
        std::optional<QString> refusal;
    };
    for (const Case &c : {
             Case {"host=db.shop port=5432 dbname=kovra user=counter1", std::nullopt},
             Case {"service=kovra", std::nullopt},
             Case {"host=db.shop dbname=kovra password=secret", MsgServerHoldsPassword},
             Case {"postgresql://counter1:secret@db.shop/kovra", MsgServerHoldsPassword},
             Case {"postgresql://counter1@db.shop/kovra", std::nullopt},
         }) {
        EXPECT_EQ(serverSettingRefusal(QString::fromUtf8(c.string)), c.refusal) << c.string;
    }
    for (const char *malformed : {"host='db.shop", "kovra"}) {
        const auto refusal = serverSettingRefusal(QString::fromUtf8(malformed));
        ASSERT_TRUE(refusal) << malformed;
        EXPECT_TRUE(refusal->startsWith(MsgServerMalformed)) << malformed;
        EXPECT_GT(refusal->size(), MsgServerMalformed.size()) << malformed; // libpq's reason follows
    }
}

TEST(ServerPassword, AnEmptyPasswordIsRefusedAndARefusedOneIsSaid)
{
    ScopedRecordingPlatform plat;
    ServerPasswordLogic first(QStringLiteral("db.shop / kovra"), false);
    EXPECT_TRUE(first.prompt().endsWith(QStringLiteral("db.shop / kovra")));
    EXPECT_EQ(first.problem(), QString());
    EXPECT_FALSE(first.accept(QString()));
    EXPECT_EQ(plat.messageTexts(), QStringList {MsgPasswordEmpty});
    EXPECT_TRUE(first.accept(QStringLiteral("s3cret")));
    EXPECT_EQ(first.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(ServerPasswordLogic(QStringLiteral("x"), true).problem(), MsgPasswordRefused);
}

// The dialog shows the whole prompt and the reason of a refusal, keeps the typed password out of
// sight, stays open for an empty one and closes with the one typed.
TEST(ServerPasswordDialog, ShowsItsTextsWholeAndClosesWithTheTypedPassword)
{
    ScopedRecordingPlatform plat;
    ServerPasswordLogic logic(QStringLiteral("db.shop.example / kovra_shop_main"), true);
    FrmServerPassword dialog(logic);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (QLabel *label : {dialog.LabPrompt, dialog.LabProblem}) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), dialog.width());
    }
    EXPECT_EQ(dialog.LabProblem->text(), MsgPasswordRefused);
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
    if (const QString shots = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/FrmServerPassword.png"));

    dialog.CmdOK->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(plat.messageTexts(), QStringList {MsgPasswordEmpty});
    QTest::keyClicks(dialog.txtPassword, QStringLiteral("s3cret"));
    dialog.CmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(logic.password(), QStringLiteral("s3cret"));
}

TEST(ServerBackupName, TheDatabasesNameInTheFolderAndNeverOutOfIt)
{
    EXPECT_EQ(serverBackupBase(QStringLiteral("/d"), QStringLiteral("host=h dbname=shop")), "/d/shop.pgdump");
    EXPECT_EQ(serverBackupBase(QStringLiteral("/d"), QStringLiteral("host=h dbname=../x/y")), "/d/kovra.._x_y.pgdump");
}

// A database of its own on the test server (pg_dump takes a whole database), with one table.
class ServerMaintenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testServerConnectionString().isEmpty())
            GTEST_SKIP() << "no database server given (KOVRA_TEST_SERVER; tools/pg-setup.sh starts one)";
        ASSERT_TRUE(dir.isValid());
        name = QStringLiteral("kovra_backup_%1_%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::global()->generate(), 0, 36);
        openServerDatabase(testServerConnectionString())->execute(QStringLiteral("CREATE DATABASE ") + name);
        shop = testServerConnectionString() + QStringLiteral(" dbname=") + name;
        db = openServerDatabase(shop);
        db->execute(QStringLiteral("CREATE TABLE 流水清单 (编号 COUNTER PRIMARY KEY, 数量 CURRENCY)"));
        db->execute(QStringLiteral("INSERT INTO 流水清单 (数量) VALUES (5)"));
    }
    void TearDown() override
    {
        if (name.isEmpty())
            return;
        db.reset();
        openServerDatabase(testServerConnectionString())
            ->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString name, shop;
    std::unique_ptr<Connection> db;
};

TEST_F(ServerMaintenance, TheDaysBackupIsACheckedCustomFormatDumpOfTheShop)
{
    const QDate day(2026, 12, 20);
    const ServerMaintenanceReport report = maintainServerShop(*db, shop, QString(), dir.path(), day);
    EXPECT_TRUE(report.done) << report.failure.toStdString();
    const QString backup = dir.filePath(name + QStringLiteral(".pgdump12-20-2026"));
    EXPECT_EQ(files(), QStringList {QFileInfo(backup).fileName()});
    QProcess list;
    list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), backup});
    ASSERT_TRUE(list.waitForFinished());
    EXPECT_EQ(list.exitCode(), 0);
    EXPECT_TRUE(list.readAllStandardOutput().contains("TABLE DATA public 流水清单"));
    EXPECT_EQ(QFile::permissions(backup) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The counters' work goes on beside it: nothing was locked away.
    EXPECT_EQ(db->execute(QStringLiteral("INSERT INTO 流水清单 (数量) VALUES (1)")), 1);
}

TEST_F(ServerMaintenance, OneCounterMaintainsWhileAnotherStartingThenSkipsIt)
{
    auto other = openServerDatabase(shop);
    ASSERT_TRUE(tryServerLock(*other, ServerMaintenanceLock, false));
    const ServerMaintenanceReport report = maintainServerShop(*db, shop, QString(), dir.path(), QDate(2026, 12, 20));
    EXPECT_TRUE(report.skipped);
    EXPECT_FALSE(report.done);
    EXPECT_EQ(files(), QStringList());
    releaseServerLock(*other, ServerMaintenanceLock, false);
    EXPECT_TRUE(maintainServerShop(*db, shop, QString(), dir.path(), QDate(2026, 12, 20)).done);
}

// A dump the check refuses, or a dump that fails, leaves the day's earlier backup as it was and
// no working file.
TEST_F(ServerMaintenance, AFailedBackupLeavesTheEarlierOneAndNoPart)
{
    const QString backup = dir.filePath(QStringLiteral("shop.pgdump12-20-2026"));
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    ServerTools refusing;
    refusing.restore = QStringLiteral("false");
    EXPECT_THROW(writeServerBackup(shop, QString(), backup, refusing), std::runtime_error);
    EXPECT_THROW(writeServerBackup(shop + QStringLiteral(" dbname=no_such_db"), QString(), backup), std::runtime_error);
    EXPECT_EQ(files(), QStringList {QStringLiteral("shop.pgdump12-20-2026")});
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
}

// The tools get the password in their environment, never among their arguments, where any user
// of the machine could read it.
TEST(ServerBackupTools, ThePasswordTravelsInTheEnvironmentOnly)
{
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("fake_dump"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "echo \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                "echo \"$PGPASSWORD\" > \"$(dirname \"$0\")/environment\"\n"
                "exit 1\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ServerTools tools;
    tools.dump = fake;
    EXPECT_THROW(writeServerBackup(QStringLiteral("host=h dbname=shop"), QStringLiteral("s3cret"),
                     dir.filePath(QStringLiteral("shop.pgdump01-01-2027")), tools),
        std::runtime_error);
    auto read = [&](const char *name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QStringLiteral("<none>");
    };
    EXPECT_FALSE(read("arguments").contains(QStringLiteral("s3cret"))) << read("arguments").toStdString();
    EXPECT_TRUE(read("arguments").contains(QStringLiteral("--dbname=host=h dbname=shop")));
    EXPECT_EQ(read("environment"), QStringLiteral("s3cret"));
}

} // namespace
