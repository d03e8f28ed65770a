// KovraNewDB PATH [--demo]: makes a new shop database; with --demo, a small shop to try the
// program on. Never overwrites an existing file.
#include "Engine.h"
#include "shop_file/DemoShop.h"
#include "shop_file/ShopDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: KovraNewDB PATH [--demo]\n"
               "  makes a new shop database at PATH (which must not exist);\n"
               "  --demo adds items, partners, users and documents and prints the users' passwords\n",
        stderr);
    return 2;
}

void print(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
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
            print(QStringLiteral("demo shop database: ") + path);
            print(QStringLiteral("  user 1 管理员 (manager)  password: ") + passwords.manager);
            print(QStringLiteral("  user 2 王芳 (sales)      password: ") + passwords.sales);
            print(QStringLiteral("  user 3 刘强 (purchasing) password: ") + passwords.buyer);
        } else {
            print(QStringLiteral("new shop database: ") + path + QStringLiteral(" (user 1 管理员, empty password)"));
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
