#pragma once

// The database server the server benchmarks run on: KOVRA_BENCH_SERVER, or else KOVRA_TEST_SERVER,
// a libpq connection string (tools/pg-setup.sh starts one). Each benchmark's data lives in a schema
// of its own, made once and kept for later runs.

#include "Engine.h"

#include <QString>

#include <functional>

namespace kovra::bench {

inline QString benchServer()
{
    const QString server = qEnvironmentVariable("KOVRA_BENCH_SERVER");
    return server.isEmpty() ? qEnvironmentVariable("KOVRA_TEST_SERVER") : server;
}

// The connection string into the schema.
inline QString benchServerSchema(const char *schema)
{
    return benchServer() + QStringLiteral(" options='-c search_path=%1'").arg(QLatin1StringView(schema));
}

// Makes the schema with the engine's functions and fills it once; false when no server is given.
inline bool ensureBenchSchema(const char *schema, const std::function<void(Connection &)> &fill)
{
    if (benchServer().isEmpty())
        return false;
    auto admin = openServerDatabase(benchServer());
    if (!admin->readTexts(QStringLiteral("select 1 from pg_namespace where nspname = ?"), {QLatin1StringView(schema)})
             .rows.isEmpty())
        return true;
    admin->execute(QStringLiteral("CREATE SCHEMA %1").arg(QLatin1StringView(schema)));
    auto db = openServerDatabase(benchServerSchema(schema));
    installServerFunctions(*db);
    fill(*db);
    return true;
}

inline const char *const NoBenchServer = "no database server given (KOVRA_BENCH_SERVER or KOVRA_TEST_SERVER)";

} // namespace kovra::bench
