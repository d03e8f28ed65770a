// KovraDB: the shop's purchase, sales and inventory program.
#include "QtPlatform.h"
#include "shell/ModMain.h"
#include "shell/ProgramIdentity.h"
#include "shell/ProgramState.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kovra::WindowClass);
    kovra::setProgramIdentity();
    kovra::QtPlatform desktop;
    kovra::setPlatform(&desktop);

    int status = 0;
    kovra::program().compactionBehindLogin = true;
    if (kovra::Main())
        status = app.exec();
    kovra::resetProgram();
    kovra::setPlatform(nullptr);
    return status;
}
