#include "ServerShop.h"

#include "DailyCompaction.h"
#include "shop_file/SchemaVersion.h"
#include "shop_file/ShopDatabase.h"

#include "Engine.h"
#include "Platform.h"
#include "cIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace kovra {

namespace {

const QString MainSectionName = QStringLiteral("Main");

// Runs a tool with its arguments as a list; throws with what it said when it does not end well.
QByteArray runTool(const QString &program, const QStringList &arguments, const QString &password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(program, process.errorString()).toStdString());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed())
                                     .toStdString());
    return out;
}

} // namespace

QString serverSetting(const cIniFile &settings)
{
    return settings.GetFile(MainSectionName, ServerKey).trimmed();
}

std::optional<QString> serverSettingRefusal(const QString &connectionString)
{
    const auto problem = checkServerConnectionString(connectionString);
    if (!problem)
        return std::nullopt;
    if (problem->fault == ServerStringFault::HoldsPassword)
        return MsgServerHoldsPassword;
    return MsgServerMalformed + problem->detail;
}

ServerPasswordLogic::ServerPasswordLogic(QString server, bool refused)
    : m_server(std::move(server))
    , m_refused(refused)
{
}

QString ServerPasswordLogic::prompt() const
{
    return QStringLiteral("请输入数据库服务器的密码:\r\n") + m_server;
}

QString ServerPasswordLogic::problem() const
{
    return m_refused ? MsgPasswordRefused : QString();
}

bool ServerPasswordLogic::accept(const QString &typed)
{
    if (typed.isEmpty()) {
        platform().messageBox(MsgPasswordEmpty, MsgButtons::Ok, MsgIcon::Exclamation, ServerPasswordTitle);
        return false;
    }
    m_password = typed;
    return true;
}

std::unique_ptr<Connection> connectServerShop(
    const QString &connectionString, const PasswordAsker &ask, QString &password)
{
    password.clear();
    const QString server = QStringLiteral("%1 / %2").arg(
        serverConnectionValue(connectionString, "host"), serverConnectionValue(connectionString, "dbname"));
    bool refused = false;
    for (int attempt = 0;; ++attempt) {
        try {
            return shop_file::openServerShop(connectionString, password);
        } catch (const EngineError &e) {
            if (e.code != ErrAuthenticationFailed || attempt >= ServerPasswordAttempts)
                throw;
        }
        refused = !password.isEmpty();
        ServerPasswordLogic logic(server, refused);
        const std::optional<QString> typed = ask(logic);
        if (!typed)
            return nullptr;
        password = *typed;
    }
}

QString serverBackupBase(const QString &folder, const QString &connectionString)
{
    QString name = serverConnectionValue(connectionString, "dbname");
    // The name becomes a file name: nothing of it may lead out of the folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("kovra"));
    return QDir(folder).filePath(name + QStringLiteral(".pgdump"));
}

void writeServerBackup(
    const QString &connectionString, const QString &password, const QString &backup, const ServerTools &tools)
{
    const QString working = backup + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(working);
    try {
        // --no-password: a password missing from the environment and libpq's files fails the
        // backup instead of waiting for a terminal that nobody watches.
        runTool(tools.dump,
            {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + working,
                QStringLiteral("--dbname=") + connectionString},
            password);
        QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray listing = runTool(tools.restore, {QStringLiteral("--list"), working}, QString());
        if (!listing.contains("TABLE DATA"))
            throw std::runtime_error("pg_restore --list shows no table in the dump");
        syncFileToDisk(working);
        renameFileSynced(working, backup);
    } catch (...) {
        QFile::remove(working);
        throw;
    }
}

bool upgradeServerShopAtStart(Connection &connection, const QString &connectionString, const QString &password,
    const QString &folder, const QDate &today)
{
    const QString backup = compactionBackupPath(serverBackupBase(folder, connectionString), today);
    if (!QFileInfo(backup).isFile()) {
        try {
            QDir().mkpath(folder);
            writeServerBackup(connectionString, password, backup);
        } catch (const std::exception &e) {
            platform().messageBox(
                MsgServerNoBackup + QStringLiteral("\r\n") + describeError(e), MsgButtons::Ok, MsgIcon::Critical);
            return false;
        }
    }
    // This counter's own share does not stand in the way; another's does.
    if (!tryServerLock(connection, ServerInUseLock, false)) {
        platform().messageBox(MsgServerInUse, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    const bool upgraded = shop_file::upgradeServerShop(connection, shop_file::upgradeSteps());
    releaseServerLock(connection, ServerInUseLock, false);
    return upgraded;
}

ServerMaintenanceReport maintainServerShop(Connection &connection, const QString &connectionString,
    const QString &password, const QString &folder, const QDate &today, const ServerTools &tools)
{
    ServerMaintenanceReport report;
    try {
        if (!tryServerLock(connection, ServerMaintenanceLock, false)) {
            report.skipped = true;
            return report;
        }
    } catch (const std::exception &e) {
        report.failure = describeError(e);
        return report;
    }
    try {
        maintainServerDatabase(connection);
        QDir().mkpath(folder);
        writeServerBackup(
            connectionString, password, compactionBackupPath(serverBackupBase(folder, connectionString), today), tools);
        report.done = true;
    } catch (const std::exception &e) {
        report.failure = describeError(e);
    }
    try {
        releaseServerLock(connection, ServerMaintenanceLock, false);
    } catch (const std::exception &) {
        // The lock ends with the session at the latest.
    }
    return report;
}

} // namespace kovra
