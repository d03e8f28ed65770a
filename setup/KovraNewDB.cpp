// KovraNewDB PATH [--demo]: makes a new shop database; with --demo, a small shop to try the
// program on. Never overwrites an existing file. KovraNewDB --server "CONNINFO" [--demo] makes the
// shop in the database on a server that the libpq connection string names, making that database
// when it does not exist; never in one that holds a shop already. KovraNewDB --server "CONNINFO"
// --from FILE.mdb moves the shop file there instead, into a database without tables.
#include "Engine.h"
#include "shop_file/DemoShop.h"
#include "shop_file/ShopDatabase.h"
#include "shop_file/ShopMove.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

int usage()
{
    std::fputs("usage: KovraNewDB PATH [--demo]\n"
               "       KovraNewDB --server CONNINFO [--demo]\n"
               "       KovraNewDB --server CONNINFO --from FILE\n"
               "  makes a new shop database at PATH (which must not exist), or in the database on a\n"
               "  PostgreSQL server that the libpq connection string CONNINFO names (made when it does\n"
               "  not exist; one that holds a shop already is refused);\n"
               "  --demo adds items, partners, users and documents and prints the users' passwords;\n"
               "  --from copies the shop file FILE, every table and row, into a server database that\n"
               "  holds no table yet, and checks each table's row count and sums\n",
        stderr);
    return 2;
}

void print(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
}

void printDemoPasswords(const QString &where, const kovra::shop_file::DemoPasswords &passwords)
{
    print(QStringLiteral("demo shop database: ") + where);
    print(QStringLiteral("  user 1 管理员 (manager)  password: ") + passwords.manager);
    print(QStringLiteral("  user 2 王芳 (sales)      password: ") + passwords.sales);
    print(QStringLiteral("  user 3 刘强 (purchasing) password: ") + passwords.buyer);
}

void printNewShop(const QString &where)
{
    print(QStringLiteral("new shop database: ") + where + QStringLiteral(" (user 1 管理员, empty password)"));
}

// The shop and, with demo, the demo shop in one transaction: a failure leaves no half shop. The
// connection string is never printed (it may hold a password): the server's own account of the
// connection names the place.
int makeServerShop(const QString &connectionString, bool demo)
{
    const bool made = kovra::createServerDatabase(connectionString);
    std::unique_ptr<kovra::Connection> db = kovra::openServerDatabase(connectionString);
    const QString where = db->path();
    if (made)
        print(QStringLiteral("made the database: ") + where);
    std::optional<kovra::shop_file::DemoPasswords> passwords;
    {
        kovra::Transaction transaction(*db);
        try {
            kovra::shop_file::createServerShop(*db);
        } catch (const kovra::shop_file::ShopExists &) {
            std::fprintf(
                stderr, "KovraNewDB: %s already holds a shop; it is left as it is\n", where.toLocal8Bit().constData());
            return 1;
        }
        if (demo) {
            passwords = kovra::shop_file::generateDemoPasswords();
            kovra::shop_file::addDemoShop(*db, *passwords, QDate::currentDate());
            kovra::shop_file::rebuildViews(*db);
        }
        transaction.commit();
    }
    db->close();
    if (passwords)
        printDemoPasswords(where, *passwords);
    else
        printNewShop(where);
    return 0;
}

// The file's shop into the server's database, made when missing; refused when it has tables.
int moveServerShop(const QString &connectionString, const QString &file)
{
    const bool made = kovra::createServerDatabase(connectionString);
    std::unique_ptr<kovra::Connection> db = kovra::openServerDatabase(connectionString);
    const QString where = db->path();
    if (made)
        print(QStringLiteral("made the database: ") + where);
    kovra::shop_file::moveShopToServer(file, *db, [](const QString &table, qint64 done, qint64 total) {
        std::fprintf(stderr, "\r%s: %lld / %lld", table.toLocal8Bit().constData(), static_cast<long long>(done),
            static_cast<long long>(total));
        if (done == total)
            std::fputc('\n', stderr);
    });
    db->close();
    print(QStringLiteral("moved the shop file ") + file + QStringLiteral(" to: ") + where
        + QStringLiteral(" (row counts and sums checked)"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() == 4 && args[0] == QStringLiteral("--server") && args[2] == QStringLiteral("--from") && !demo) {
        try {
            return moveServerShop(args[1], args[3]);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "KovraNewDB: %s\n", e.what());
            return 1;
        }
    }
    if (args.size() == 2 && args[0] == QStringLiteral("--server")) {
        try {
            return makeServerShop(args[1], demo);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "KovraNewDB: %s\n", e.what());
            return 1;
        }
    }
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        return usage();
    }
    const QString path = args[0];
    if (QFile::exists(path)) {
        std::fprintf(stderr, "KovraNewDB: %s already exists; it is left as it is\n", path.toLocal8Bit().constData());
        return 1;
    }
    try {
        kovra::shop_file::createShopDatabase(path);
        if (demo) {
            const kovra::shop_file::DemoPasswords passwords = kovra::shop_file::generateDemoPasswords();
            try {
                auto db = kovra::openDatabase(path);
                kovra::shop_file::addDemoShop(*db, passwords, QDate::currentDate());
                kovra::shop_file::rebuildViews(*db);
                db->close();
            } catch (...) {
                QFile::remove(path);
                throw;
            }
            printDemoPasswords(path, passwords);
        } else {
            printNewShop(path);
        }
    } catch (const kovra::EngineError &e) {
        std::fprintf(stderr, "KovraNewDB: %s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "KovraNewDB: %s\n", e.what());
        return 1;
    }
    return 0;
}
