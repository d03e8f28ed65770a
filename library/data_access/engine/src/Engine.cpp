#include "Engine.h"

#include <algorithm>
#include <random>
#include <thread>

namespace kovra {

EngineError::EngineError(quint32 code_, QString description_)
    : code(code_)
    , description(std::move(description_))
    , m_what(QStringLiteral("0x%1 %2").arg(code_, 8, 16, QLatin1Char('0')).arg(description).toUtf8())
{
}

int Recordset::requireField(const QString &name) const
{
    int index = fieldIndex(name);
    if (index < 0)
        throw EngineError(ErrItemNotFound,
            QStringLiteral("Item cannot be found in the collection corresponding to "
                           "the requested name or ordinal. (%1)")
                .arg(name));
    return index;
}

QStringList columnNames(const Recordset &rs)
{
    QStringList names;
    names.reserve(rs.fieldCount());
    for (int c = 0; c < rs.fieldCount(); ++c)
        names << rs.fieldName(c);
    return names;
}

QStringList columnNames(Connection &db, const QString &jetSql, const QVariantList &params)
{
    auto rs = db.openRecordset(jetSql, params);
    QStringList names = columnNames(*rs);
    rs->Close();
    return names;
}

QString columnsQuery(const QString &table)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2");
}

TextResult Connection::readTexts(const QString &jetSql, const QVariantList &params)
{
    auto rs = openRecordset(jetSql, params);
    TextResult result;
    const int cols = rs->fieldCount();
    result.names = columnNames(*rs);
    for (int c = 0; c < cols; ++c)
        result.types.push_back(rs->fieldType(c));
    result.rows.reserve(rs->RecordCount());
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        QStringList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << rs->text(c);
        result.rows << row;
    }
    rs->Close();
    return result;
}

bool Connection::readRows(const QString &jetSql, RowSink &sink, const QVariantList &params)
{
    auto rs = openRecordset(jetSql, params);
    std::vector<std::optional<FieldType>> types;
    for (int c = 0; c < rs->fieldCount(); ++c)
        types.push_back(rs->fieldType(c));
    if (!sink.columns(columnNames(*rs), types))
        return false;
    const RecordsetRowReader reader(*rs);
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        sink.row(reader);
    rs->Close();
    return true;
}

void retryWriteConflicts(const std::function<void()> &attempt, int attempts)
{
    std::uniform_int_distribution<int> spread(0, 1000);
    for (int n = 1;; ++n) {
        try {
            attempt();
            return;
        } catch (const EngineError &e) {
            if (e.code != ErrWriteConflict || n >= attempts)
                throw;
        }
        // Two counters that both wait the same time meet again: each waits a random share of a
        // span that doubles, up to about a quarter of a second.
        const int span = 2 << std::min(n, 7);
        thread_local std::minstd_rand random(std::random_device {}());
        std::this_thread::sleep_for(std::chrono::microseconds(span * (500 + spread(random))));
    }
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollbackTransaction();
    } catch (const EngineError &) {
        // Destructors must not throw; a failed rollback leaves SQLite to roll back on close.
    }
}

void Transaction::commit()
{
    if (m_done)
        throw EngineError(ErrGenericFailure, QStringLiteral("The transaction has already ended."));
    m_done = true;
    m_connection.commitTransaction();
}

} // namespace kovra
