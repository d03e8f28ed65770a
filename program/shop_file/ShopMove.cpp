#include "ShopMove.h"

#include "SchemaVersion.h"
#include "ShopDatabase.h"

#include "CPublic.h"
#include "Engine.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <vector>

namespace kovra::shop_file {

namespace {

const QString FileTablesQuery
    = QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
const QString TargetTablesQuery
    = QStringLiteral("select count(*) from information_schema.tables where table_schema=current_schema()");
const QString IdentityColumnsQuery = QStringLiteral("select table_name, column_name from information_schema.columns "
                                                    "where table_schema=current_schema() and is_identity='YES'");
const QString ContinueIdentity = QStringLiteral("select setval(pg_get_serial_sequence(?, ?), ?)");

// Rows go in by the hundred: one statement a row would make a large ledger wait for as many round
// trips; the server takes at most 65,535 bound values a statement.
constexpr int RowsPerInsert = 100;

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// The Jet name of a column type, for a column the server's shop lacks.
QString jetType(FieldType type)
{
    switch (type) {
    case adInteger:
        return QStringLiteral("LONG");
    case adDouble:
        return QStringLiteral("DOUBLE");
    case adCurrency:
        return QStringLiteral("CURRENCY");
    case adDate:
        return QStringLiteral("DATETIME");
    case adBoolean:
        return QStringLiteral("YESNO");
    case adLongVarWChar:
        return QStringLiteral("MEMO");
    default:
        return QStringLiteral("TEXT");
    }
}

struct FileColumn {
    QString name;
    FieldType type;
};

std::vector<FileColumn> fileColumns(Connection &file, const QString &table)
{
    auto rs = file.openRecordset(columnsQuery(bracketed(table)));
    std::vector<FileColumn> columns;
    for (int c = 0; c < rs->fieldCount(); ++c)
        columns.push_back({rs->fieldName(c), rs->fieldType(c)});
    rs->Close();
    return columns;
}

QString first(Connection &db, const QString &sql)
{
    const TextResult r = db.readTexts(sql);
    return r.rows.isEmpty() ? QString() : r.rows.first().value(0);
}

// The server's table gets what the file's has beyond it.
void fitTable(Connection &server, const QString &table, const std::vector<FileColumn> &columns)
{
    QSet<QString> present;
    bool exists = true;
    try {
        for (const QString &name : columnNames(server, columnsQuery(bracketed(table))))
            present.insert(name.toLower());
    } catch (const EngineError &e) {
        if (e.code != ErrNoSuchTable)
            throw;
        exists = false;
    }
    if (!exists) {
        QStringList definitions;
        for (const FileColumn &c : columns)
            definitions << bracketed(c.name) + QLatin1Char(' ') + jetType(c.type);
        server.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(bracketed(table), definitions.join(u',')));
        return;
    }
    for (const FileColumn &c : columns)
        if (!present.contains(c.name.toLower()))
            server.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(bracketed(table), bracketed(c.name), jetType(c.type)));
}

// Gathers the rows of the file's table and writes them to the server in batches.
class RowCopier final : public RowSink {
public:
    RowCopier(Connection &server, const QString &table, const std::vector<FileColumn> &columns, qint64 total,
        const MoveProgress &progress)
        : m_server(server)
        , m_table(table)
        , m_columns(columns)
        , m_total(total)
        , m_progress(progress)
    {
        QStringList names, marks;
        for (const FileColumn &c : columns) {
            names << bracketed(c.name);
            marks << QStringLiteral("?");
        }
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(bracketed(table), names.join(u','));
        m_row = QLatin1Char('(') + marks.join(u',') + QLatin1Char(')');
    }
    bool columns(const QStringList &, const std::vector<std::optional<FieldType>> &) override { return true; }
    void row(const RowReader &row) override
    {
        for (size_t c = 0; c < m_columns.size(); ++c)
            m_values << row.value(int(c));
        if (++m_pending == RowsPerInsert)
            flush();
    }
    void flush()
    {
        if (m_pending == 0)
            return;
        m_server.execute(m_head + QStringList(m_pending, m_row).join(u','), m_values);
        m_done += m_pending;
        m_pending = 0;
        m_values.clear();
        if (m_progress)
            m_progress(m_table, m_done, m_total);
    }

private:
    Connection &m_server;
    QString m_table;
    const std::vector<FileColumn> &m_columns;
    qint64 m_total;
    const MoveProgress &m_progress;
    QString m_head, m_row;
    QVariantList m_values;
    int m_pending = 0;
    qint64 m_done = 0;
};

bool sameSum(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    // Doubles summed in another order may differ in their last bits.
    return okA && okB && std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
}

// Refuses the move when a table differs in its row count or the sum of a numeric column.
void compareTable(Connection &file, Connection &server, const QString &table, const std::vector<FileColumn> &columns)
{
    QStringList parts {QStringLiteral("Count(*)")};
    QStringList what {QStringLiteral("rows")};
    for (const FileColumn &c : columns)
        if (c.type == adInteger || c.type == adDouble || c.type == adCurrency || c.type == adBoolean) {
            parts << QStringLiteral("Sum(%1)").arg(bracketed(c.name));
            what << QStringLiteral("the sum of ") + c.name;
        }
    const QString sql = QStringLiteral("select %1 from %2").arg(parts.join(u','), bracketed(table));
    const QStringList there = file.readTexts(sql).rows.value(0);
    const QStringList here = server.readTexts(sql).rows.value(0);
    for (qsizetype i = 0; i < what.size(); ++i)
        if (!sameSum(there.value(i), here.value(i)))
            throw MoveRefused(QStringLiteral("%1: %2 is %3 in the file but %4 on the server")
                                  .arg(table, what[i], there.value(i), here.value(i))
                                  .toStdString());
}

} // namespace

void moveShopToServer(const QString &filePath, Connection &server, const MoveProgress &progress)
{
    if (!server.onServer())
        throw MoveRefused("the target is not a database on a server");
    std::unique_ptr<Connection> file = openShopFile(filePath);
    const int version = schemaVersion(*file);
    if (version != CurrentSchemaVersion)
        throw MoveRefused(QStringLiteral("the shop file has version %1, this program %2: open it with KovraPrep first")
                              .arg(version)
                              .arg(CurrentSchemaVersion)
                              .toStdString());
    if (first(server, TargetTablesQuery).toInt() != 0)
        throw MoveRefused(("the target " + server.path() + " holds tables already; it is left as it is").toStdString());

    QStringList tables;
    for (const QStringList &row : file->readTexts(FileTablesQuery).rows)
        tables << row.value(0);

    Transaction transaction(server);
    createServerShop(server);
    ScopedLibraryShop library(&server);
    for (const QString &table : tables) {
        const std::vector<FileColumn> columns = fileColumns(*file, table);
        fitTable(server, table, columns);
        server.execute(QStringLiteral("DELETE FROM ") + bracketed(table));
        RowCopier copier(server, table, columns,
            first(*file, QStringLiteral("select Count(*) from ") + bracketed(table)).toLongLong(), progress);
        file->readRows(QStringLiteral("select * from ") + bracketed(table), copier);
        copier.flush();
    }
    // A row added on the server gets the number after the file's last, as it would in the file.
    for (const QStringList &row : server.readTexts(IdentityColumnsQuery).rows) {
        const QString highest = first(
            server, QStringLiteral("select Max(%1) from %2").arg(bracketed(row.value(1)), bracketed(row.value(0))));
        if (!highest.isEmpty())
            server.readTexts(ContinueIdentity,
                {QLatin1Char('"') + QString(row.value(0)).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"'),
                    row.value(1), highest.toLongLong()});
    }
    rebuildViews(server);
    for (const QString &table : tables)
        compareTable(*file, server, table, fileColumns(*file, table));
    transaction.commit();
}

} // namespace kovra::shop_file
