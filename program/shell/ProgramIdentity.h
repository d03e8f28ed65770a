#pragma once

// How the desktop knows the program: its icon on every window (title bar, task bar, Alt-Tab) and
// the desktop entry its windows belong to.

#include <QIcon>
#include <QString>

namespace kovra {

// The desktop entry kovra.desktop; its StartupWMClass is the windows' class, kovra's WindowClass.
inline const QString DesktopFileName = QStringLiteral("kovra");
// The class part of the windows' WM_CLASS: Qt takes the application name.
inline const QString WindowClass = QStringLiteral("KovraDB");

// The program's icon in the sizes the package installs (16 to 256 pixels), built into the program.
QIcon programIcon();

// Gives every window of the application the program's icon and ties them to the desktop entry.
// Called once the application object exists.
void setProgramIdentity();

} // namespace kovra
