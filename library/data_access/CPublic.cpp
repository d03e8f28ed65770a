#include "CPublic.h"

#include "Engine.h"
#include "TextRules.h"
#include "cIniFile.h"

#include <QVariant>

namespace kovra {

namespace {

// One copy for the whole library, shared by every CPublic object.
kovra::Connection *g_connection = nullptr;
cIniFile *g_settingsFile = nullptr;

// A control array's elements carry their place in this property, as control arrays number them.
constexpr char IndexProperty[] = "Index";

} // namespace

CPublic::CPublic() = default;

CPublic::~CPublic() = default;

void CPublic::setCdb(kovra::Connection *connection)
{
    g_connection = connection;
}

void CPublic::setCmyIniFile(cIniFile *iniFile)
{
    g_settingsFile = iniFile;
}

bool CPublic::fChkControls(const QObject *frmObject, const QString &strControlsName, short lngIndex) const
{
    if (!frmObject || strControlsName.isEmpty())
        return false;
    // Control names compare without regard to case, as the form's control collection does.
    const QList<QObject *> children = frmObject->findChildren<QObject *>();
    for (const QObject *child : children) {
        if (child->objectName().compare(strControlsName, Qt::CaseInsensitive) != 0)
            continue;
        if (lngIndex == -1)
            return true;
        bool ok = false;
        const QVariant index = child->property(IndexProperty);
        if (index.isValid() && index.toInt(&ok) == lngIndex && ok)
            return true;
    }
    return false;
}

bool CPublic::IsStringNumeric(const QString &numString) const
{
    return kovra::IsStringNumeric(numString);
}

Connection *libraryConnection()
{
    return g_connection;
}

cIniFile *librarySettingsFile()
{
    return g_settingsFile;
}

ScopedLibraryShop::ScopedLibraryShop(Connection *connection)
    : ScopedLibraryShop(connection, g_settingsFile)
{
}

ScopedLibraryShop::ScopedLibraryShop(Connection *connection, cIniFile *settingsFile)
    : m_previousConnection(g_connection)
    , m_previousSettingsFile(g_settingsFile)
{
    g_connection = connection;
    g_settingsFile = settingsFile;
}

ScopedLibraryShop::~ScopedLibraryShop()
{
    g_connection = m_previousConnection;
    g_settingsFile = m_previousSettingsFile;
}

} // namespace kovra
