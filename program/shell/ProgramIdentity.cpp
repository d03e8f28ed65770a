#include "ProgramIdentity.h"

#include <QApplication>

namespace kovra {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kovra-icons/%1x%1/apps/kovra.png").arg(size), QSize(size, size));
    return icon;
}

void setProgramIdentity()
{
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(DesktopFileName);
}

} // namespace kovra
