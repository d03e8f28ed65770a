// KovraPrep: rebuilds the ten saved views of the shop database after its tables' extra columns
// changed, then shows a small window saying so. KovraPrep --server "CONNINFO" does it for the shop
// on a database server.
#include "Platform.h"
#include "QtPlatform.h"
#include "shell/ProgramIdentity.h"
#include "shop_file/KovraPrepRun.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KovraPrep"));
    kovra::setProgramIdentity();
    kovra::QtPlatform desktop;
    kovra::setPlatform(&desktop);

    // KovraPrep --server "CONNINFO": the shop on a database server that the connection string names.
    const QStringList args = QApplication::arguments().mid(1);
    const bool onServer = args.value(0) == QStringLiteral("--server");
    if (onServer && args.size() != 2) {
        std::fputs("usage: KovraPrep [--server CONNINFO]\n", stderr);
        return 2;
    }
    // The work is done while the window loads, before it is shown.
    const kovra::shop_file::PrepOutcome outcome = onServer
        ? kovra::shop_file::runKovraPrepOnServer(args[1])
        : kovra::shop_file::runKovraPrep(kovra::platform().programFolder());
    if (outcome != kovra::shop_file::PrepOutcome::ViewsReplaced) {
        return 1;
    }
    kovra::shop_file::FrmPrep window;
    window.show();
    return app.exec();
}
