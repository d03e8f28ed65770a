#pragma once

// A shop on a PostgreSQL server, which several counters use at once: Setting.ini's [Main] Server
// names it by a libpq connection string without a password; the password comes from libpq's own
// files or is asked for at the start and kept in memory only. The daily maintenance there
// compacts nothing: it brings the statistics up to date and keeps the day's pg_dump.

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kovra {

class Connection;
class cIniFile;

inline const QString ServerKey = QStringLiteral("Server");

inline const QString MsgServerHoldsPassword
    = QStringLiteral("Setting.ini 的 Server 中不能写入密码!\r\n请把密码写入 ~/.pgpass,或在启动时输入!");
inline const QString MsgServerMalformed = QStringLiteral("Setting.ini 的 Server 无法识别:\r\n");
inline const QString MsgServerUnreachable = QStringLiteral("无法连接数据库服务器:\r\n");
inline const QString MsgPasswordRefused = QStringLiteral("密码不正确,请重新输入!");
inline const QString MsgPasswordEmpty = QStringLiteral("请输入密码!");
inline const QString ServerPasswordTitle = QStringLiteral("连接数据库服务器");
inline const QString MsgServerNoBackup = QStringLiteral("无法备份数据库服务器上的信息库,未进行升级!");
inline const QString MsgServerInUse = QStringLiteral("信息库需要升级,但其他收银台正在使用,请关闭其他收银台后再启动!");

// [Main] Server with blanks removed; empty when the settings name no server.
QString serverSetting(const cIniFile &settings);

// Why the setting cannot be used: it holds a password, or libpq cannot read it. Nothing when it
// may be used.
std::optional<QString> serverSettingRefusal(const QString &connectionString);

// The password dialog's side without widgets: what it says, and whether what was typed may be
// tried.
class ServerPasswordLogic {
public:
    // `server`: the server and database as the operator knows them; `refused`: a password typed
    // before was refused.
    ServerPasswordLogic(QString server, bool refused);

    QString prompt() const;
    // Said above the box after a refused password, empty otherwise.
    QString problem() const;
    // "确定": false, with the message shown, for an empty password.
    bool accept(const QString &typed);
    QString password() const { return m_password; }

private:
    QString m_server;
    bool m_refused;
    QString m_password;
};

// Asks the operator for the password; nothing when he cancelled.
using PasswordAsker = std::function<std::optional<QString>(ServerPasswordLogic &)>;

// How often a refused password is asked for again before the start-up gives up.
inline constexpr int ServerPasswordAttempts = 3;

// Opens the shop on the server (shop_file::openServerShop): with libpq's own password files first, then, while the
// server wants a password or refuses the one typed, with one asked for (at most ServerPasswordAttempts times).
// `password` gets the one that opened it (empty: none was asked). Null when the operator cancelled; throws the engine's
// error when the server cannot be reached or the last password was refused.
std::unique_ptr<Connection> connectServerShop(
    const QString &connectionString, const PasswordAsker &ask, QString &password);

// The server form of the in-use lock: every counter's session holds it shared while the program
// runs; work that needs the shop alone takes it exclusive.
inline constexpr qint64 ServerInUseLock = 0x4b6f767261'01;
// Held by the one counter that does the day's maintenance, so that two starting together do not
// both do it.
inline constexpr qint64 ServerMaintenanceLock = 0x4b6f767261'02;

// The base of the day's server backups in `folder`: the database's name and ".pgdump"; each day's
// file is the base followed at once by MM-dd-yyyy, as the dated copies of a file shop are named, so
// that the same retention rule (pruneDatedBackups) keeps them.
QString serverBackupBase(const QString &folder, const QString &connectionString);

// What the maintenance runs: pg_dump and pg_restore, found on the PATH.
struct ServerTools {
    QString dump = QStringLiteral("pg_dump");
    QString restore = QStringLiteral("pg_restore");
};

// Writes the day's backup of the server database as a pg_dump custom-format file: into a working
// file beside `backup`, checked with pg_restore --list, then renamed over `backup`. The commands
// get their arguments as a list, never through a shell; the password (when one was typed) goes
// to them in their environment only. Throws std::runtime_error with the reason; nothing of a
// failed backup is left, and a file at `backup` stays as it was.
void writeServerBackup(
    const QString &connectionString, const QString &password, const QString &backup, const ServerTools &tools = {});

// Brings an older shop on the server up to date (shop_file::upgradeServerShop), only once the day's
// backup in `folder` holds it as it was (it is made first when missing) and while no other counter
// holds the in-use lock. False, with the message shown, when it did not.
bool upgradeServerShopAtStart(Connection &connection, const QString &connectionString, const QString &password,
    const QString &folder, const QDate &today);

struct ServerMaintenanceReport {
    bool done = false; // the statistics are up to date and the day's backup was kept
    bool skipped = false; // another counter was doing it
    QString failure;
};

// The day's maintenance of a shop on the server: VACUUM (ANALYZE) beside the counters' work (never
// VACUUM FULL, which would take every table from them) and the day's backup in `folder`, under
// ServerMaintenanceLock.
ServerMaintenanceReport maintainServerShop(Connection &connection, const QString &connectionString,
    const QString &password, const QString &folder, const QDate &today, const ServerTools &tools = {});

} // namespace kovra
