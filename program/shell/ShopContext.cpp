#include "ShopContext.h"

#include "CPublic.h"
#include "Engine.h"

namespace kovra {

Connection &ShopContext::connection() const
{
    Connection *connection = libraryConnection();
    if (!connection)
        throw EngineError(ErrGenericFailure, QStringLiteral("没有打开的信息库"));
    return *connection;
}

bool ShopContext::hasConnection() const
{
    return libraryConnection() != nullptr;
}

} // namespace kovra
