// KovraPrep: rebuilds the ten saved views of the shop database after its tables' extra columns
// changed, then shows a small window saying so.
#include "Platform.h"
#include "QtPlatform.h"
#include "shell/ProgramIdentity.h"
#include "shop_file/KovraPrepRun.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KovraPrep"));
    kovra::setProgramIdentity();
    kovra::QtPlatform desktop;
    kovra::setPlatform(&desktop);

    // The work is done while the window loads, before it is shown.
    if (kovra::shop_file::runKovraPrep(kovra::platform().programFolder())
        != kovra::shop_file::PrepOutcome::ViewsReplaced) {
        return 1;
    }
    kovra::shop_file::FrmPrep window;
    window.show();
    return app.exec();
}
