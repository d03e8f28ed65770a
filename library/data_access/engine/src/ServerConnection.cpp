// The engine on a PostgreSQL server through libpq: the same Jet texts, translated for the server,
// the same values, types and refusals as on a file. Values travel as text in both directions and
// are kept in the stored form of EngineValues.h, so that the recordset and the value rules are the
// file's own.

#include "EngineBackend.h"
#include "EngineValues.h"

#include "Currency.h"
#include "TextRules.h"

#include <QHash>

#include <libpq-fe.h>

namespace kovra::engine {

namespace {

constexpr int MaxCachedTexts = 512;

// Type oids of the server's built-in types (pg_type.dat).
enum : Oid {
    OidBool = 16,
    OidInt8 = 20,
    OidInt2 = 21,
    OidInt4 = 23,
    OidText = 25,
    OidOid = 26,
    OidFloat4 = 700,
    OidFloat8 = 701,
    OidVarchar = 1043,
    OidDate = 1082,
    OidTimestamp = 1114,
    OidTimestampTz = 1184,
    OidNumeric = 1700,
};

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

FieldType fieldTypeOfOid(Oid type)
{
    switch (type) {
    case OidInt8:
    case OidInt4:
    case OidOid:
        return adInteger;
    // Booleans are stored as smallint, so that Jet's -1 survives.
    case OidBool:
    case OidInt2:
        return adBoolean;
    case OidFloat4:
    case OidFloat8:
        return adDouble;
    case OidNumeric:
        return adCurrency;
    case OidDate:
    case OidTimestamp:
    case OidTimestampTz:
        return adDate;
    default:
        return adVarWChar;
    }
}

// A MEMO column is text, a TEXT column varchar; an expression over texts is text again but Jet
// types it as a TEXT.
FieldType fieldTypeOf(const PGresult *result, int column)
{
    const Oid type = PQftype(result, column);
    if (type == OidText && PQftable(result, column) != 0)
        return adLongVarWChar;
    return fieldTypeOfOid(type);
}

// Jet's name for a column type as format_type() gives it.
QString jetDeclared(const QString &serverType)
{
    if (serverType == QLatin1StringView("integer") || serverType == QLatin1StringView("bigint"))
        return QStringLiteral("LONG");
    if (serverType == QLatin1StringView("smallint") || serverType == QLatin1StringView("boolean"))
        return QStringLiteral("YESNO");
    if (serverType.startsWith(QLatin1StringView("numeric")))
        return QStringLiteral("CURRENCY");
    if (serverType == QLatin1StringView("double precision") || serverType == QLatin1StringView("real"))
        return QStringLiteral("DOUBLE");
    if (serverType.startsWith(QLatin1StringView("timestamp")) || serverType == QLatin1StringView("date"))
        return QStringLiteral("DATETIME");
    if (serverType == QLatin1StringView("text"))
        return QStringLiteral("MEMO");
    return QStringLiteral("TEXT");
}

// A value of the server's text output in the stored form.
QVariant storedFromServer(Oid type, const char *value, int length)
{
    switch (type) {
    case OidBool:
        return QVariant(qint64(value[0] == 't' ? -1 : 0));
    case OidInt2:
    case OidInt4:
    case OidInt8:
    case OidOid:
        return QVariant(QByteArray::fromRawData(value, length).toLongLong());
    case OidFloat4:
    case OidFloat8: {
        bool ok = false;
        const double d = QByteArray::fromRawData(value, length).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(QString::fromLatin1(value, length));
    }
    case OidNumeric: {
        const auto c = Currency::parse(QString::fromLatin1(value, length));
        if (!c)
            return QVariant(QByteArray::fromRawData(value, length).toDouble());
        if (c->units() % Currency::Scale == 0)
            return QVariant(qint64(c->units() / Currency::Scale));
        return QVariant(c->toDouble());
    }
    case OidDate:
        return QVariant(QString::fromLatin1(value, length) + QStringLiteral(" 00:00:00"));
    case OidTimestamp:
    case OidTimestampTz: {
        // Whole seconds, as dates are kept.
        QString text = QString::fromLatin1(value, length);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot > 0)
            text.truncate(dot);
        return QVariant(text);
    }
    default:
        return QVariant(QString::fromUtf8(value, length));
    }
}

// A stored value as the text of a parameter; null stays null.
std::optional<QByteArray> parameterText(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    switch (stored.metaType().id()) {
    case QMetaType::LongLong:
        return QByteArray::number(stored.toLongLong());
    case QMetaType::Double:
        return QByteArray::number(stored.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return stored.toByteArray();
    default:
        return stored.toString().toUtf8();
    }
}

EngineError errorFromResult(PGconn *conn, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    const QByteArray code(state ? state : "");
    if (code == "42P01")
        return EngineError(ErrNoSuchTable, message);
    if (code == "42P02")
        return EngineError(ErrMissingParameter, message);
    if (code == "42804" || code == "42883" || code == "22P02" || code == "22007" || code == "22008")
        return EngineError(code == "42883" ? ErrSyntax : ErrCriteriaMismatch, message);
    // Serialization failure and deadlock: the server undid the whole transaction for another's.
    if (code == "40001" || code == "40P01")
        return EngineError(ErrWriteConflict, message);
    if (code == "55P03" || code == "57014")
        return EngineError(ErrDatabaseLocked, message);
    if (code.startsWith("42"))
        return EngineError(ErrSyntax, message);
    return EngineError(ErrGenericFailure, message);
}

QVariant storedCell(const PGresult *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    return storedFromServer(PQftype(result, column), PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

// The current row of a result, for Connection::readRows.
class ResultRowReader final : public RowReader {
public:
    ResultRowReader(const PGresult *result, const std::vector<FieldType> &types)
        : m_result(result)
        , m_types(types)
    {
    }
    void setRow(int row) { m_row = row; }
    QVariant value(int index) const override { return fromStorage(m_types[check(index)], cell(index)); }
    QString text(int index) const override { return storageText(m_types[check(index)], cell(index)); }
    Stored stored(int index) const override
    {
        check(index);
        if (PQgetisnull(m_result, m_row, index))
            return Stored::Null;
        switch (PQftype(m_result, index)) {
        case OidBool:
        case OidInt2:
        case OidInt4:
        case OidInt8:
        case OidOid:
            return Stored::Integer;
        case OidFloat4:
        case OidFloat8:
            return Stored::Real;
        case OidNumeric:
            return cell(index).metaType().id() == QMetaType::LongLong ? Stored::Integer : Stored::Real;
        default:
            return Stored::Text;
        }
    }

private:
    size_t check(int index) const { return checkedFieldIndex(index, m_types.size()); }
    QVariant cell(int index) const { return storedCell(m_result, m_row, index); }

    const PGresult *m_result;
    const std::vector<FieldType> &m_types;
    int m_row = 0;
};

struct ServerText {
    QString sql; // for the server
    std::vector<jet::Token> tokens; // of the Jet text
    jet::SelectShape shape; // of the Jet text
    jet::WriteShape write;
    int parameters = 0;
    bool changesSchema = false;
    bool isQuery = false;
};

struct ServerSource {
    SourceInfo info;
    Oid oid = 0;
    std::vector<int> attnums;
};

// A recordset is opened on a SELECT: a text that would change the database is refused before
// anything runs.
void requireQuery(const ServerText &text)
{
    if (!text.isQuery)
        throw EngineError(ErrSyntax, QStringLiteral("A recordset can only be opened on a SELECT statement."));
}

bool firstWordIs(QStringView sql, const std::vector<jet::Token> &tokens, QLatin1StringView word)
{
    const int first = jet::nextSignificant(tokens, -1);
    return first < int(tokens.size()) && jet::wordIs(sql, tokens[size_t(first)], word);
}

class ServerDatabase final : public RowStore {
public:
    explicit ServerDatabase(PGconn *conn)
        : m_conn(conn)
    {
    }
    ~ServerDatabase() override { close(); }

    bool isOpen() const { return m_conn != nullptr; }
    void close()
    {
        if (m_conn) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        transactionDepth = 0;
        m_sources.clear();
    }
    void requireOpen() const
    {
        if (!m_conn)
            throw EngineError(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    QString describe() const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)), QString::fromUtf8(PQdb(m_conn)),
                QString::fromUtf8(PQuser(m_conn)));
    }

    // Runs one statement of server SQL with stored values as parameters. Inside a transaction a
    // failing statement is undone alone, as on a file, instead of spoiling the whole transaction.
    Result run(const QString &sql, const std::vector<QVariant> &stored)
    {
        requireOpen();
        const bool guarded = transactionDepth > 0;
        if (guarded)
            command("SAVEPOINT kovra_statement");
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(stored.size());
        std::vector<const char *> values;
        values.reserve(stored.size());
        for (const QVariant &v : stored) {
            texts.push_back(parameterText(v));
            values.push_back(texts.back() ? texts.back()->constData() : nullptr);
        }
        const QByteArray utf8 = sql.toUtf8();
        Result result(
            PQexecParams(m_conn, utf8.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            EngineError error = errorFromResult(m_conn, result.get());
            if (guarded)
                Result(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kovra_statement; RELEASE SAVEPOINT kovra_statement"));
            throw error;
        }
        if (guarded)
            command("RELEASE SAVEPOINT kovra_statement");
        return result;
    }

    void command(const char *sql)
    {
        requireOpen();
        Result result(PQexec(m_conn, sql));
        if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw errorFromResult(m_conn, result.get());
    }

    std::shared_ptr<const ServerText> prepared(const QString &jetSql)
    {
        auto it = m_texts.constFind(jetSql);
        if (it != m_texts.constEnd())
            return *it;
        auto text = std::make_shared<ServerText>();
        text->tokens = jet::tokenize(jetSql);
        text->shape = jet::analyzeSelect(jetSql, text->tokens);
        if (!text->shape.isSelect)
            text->write = jet::analyzeWrite(jetSql, text->tokens);
        for (const jet::Token &t : text->tokens)
            text->parameters += t.kind == jet::TokenKind::Param;
        text->changesSchema = firstWordIs(jetSql, text->tokens, QLatin1StringView("create"))
            || firstWordIs(jetSql, text->tokens, QLatin1StringView("drop"))
            || firstWordIs(jetSql, text->tokens, QLatin1StringView("alter"));
        text->isQuery = text->shape.isSelect && !firstWordIs(jetSql, text->tokens, QLatin1StringView("create"));
        text->sql = jet::translateForServer(jetSql);
        if (m_texts.size() >= MaxCachedTexts)
            m_texts.clear();
        m_texts.insert(jetSql, text);
        return text;
    }

    std::vector<QVariant> parameters(const ServerText &text, const QVariantList &params)
    {
        if (params.size() < text.parameters)
            throw EngineError(
                ErrMissingParameter, QStringLiteral("No value given for one or more required parameters."));
        if (params.size() > text.parameters)
            throw EngineError(ErrSyntax, QStringLiteral("More values given than the statement has placeholders."));
        QVariantList values = params;
        if (!params.isEmpty() && !text.write.table.isEmpty())
            values = storedForColumns(source(text.write.table)->info, text.write, params);
        std::vector<QVariant> stored;
        stored.reserve(size_t(values.size()));
        for (const QVariant &v : values)
            stored.push_back(parameterStorage(v));
        return stored;
    }

    void schemaChanged()
    {
        m_sources.clear();
        m_texts.clear();
    }

    std::shared_ptr<ServerSource> source(const QString &name)
    {
        const QString key = name.toLower();
        auto it = m_sources.constFind(key);
        if (it != m_sources.constEnd())
            return *it;
        auto found = std::make_shared<ServerSource>();
        Result rows = run(
            QStringLiteral("SELECT c.oid, c.relkind, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
                           "a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) "
                           "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT "
                           "a.attisdropped LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                           "WHERE c.oid = to_regclass($1) AND c.relkind IN ('r', 'v', 'p') ORDER BY a.attnum"),
            {QVariant(jet::serverIdentifier(name))});
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            found->oid = Oid(QByteArray(PQgetvalue(rows.get(), r, 0)).toUInt());
            const char kind = PQgetvalue(rows.get(), r, 1)[0];
            found->info.exists = true;
            found->info.isTable = kind != 'v';
            found->info.isView = kind == 'v';
            found->attnums.push_back(QByteArray(PQgetvalue(rows.get(), r, 2)).toInt());
            found->info.names << QString::fromUtf8(PQgetvalue(rows.get(), r, 3));
            found->info.declared << jetDeclared(QString::fromUtf8(PQgetvalue(rows.get(), r, 4)));
            found->info.autoNumber.push_back(PQgetvalue(rows.get(), r, 5)[0] == 't');
        }
        m_sources.insert(key, found);
        return found;
    }

    void deleteRow(const QString &table, const QVariant &key) override
    {
        Result result
            = run(QStringLiteral("DELETE FROM %1 WHERE ctid = $1::tid").arg(jet::serverIdentifier(table)), {key});
        if (QByteArray(PQcmdTuples(result.get())) != "1")
            throw EngineError(ErrRowChanged, rowChangedText());
    }

    QVariant insertRow(const QString &table, const QStringList &columns, const std::vector<QVariant> &values) override
    {
        QStringList quoted, marks;
        for (const QString &column : columns) {
            quoted << jet::serverIdentifier(column);
            marks << QStringLiteral("$%1").arg(quoted.size());
        }
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING ctid").arg(jet::serverIdentifier(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ctid")
                  .arg(jet::serverIdentifier(table), quoted.join(QStringLiteral(", ")),
                      marks.join(QStringLiteral(", ")));
        Result result = run(sql, values);
        return QVariant(QString::fromLatin1(PQgetvalue(result.get(), 0, 0)));
    }

    std::optional<std::vector<QVariant>> readRow(
        const QString &table, const QVariant &key, const QStringList &columns) override
    {
        return readRowLocked(table, key, columns, false);
    }

    QVariant updateRow(const QString &table, const QVariant &key, const QStringList &columns,
        const std::vector<QVariant> &old, const std::vector<QVariant> &values) override
    {
        const bool ownTransaction = transactionDepth == 0;
        if (ownTransaction)
            command("BEGIN");
        try {
            // Optimistic locking: the columns being written must still hold what was read.
            const auto now = readRowLocked(table, key, columns, true);
            if (!now || *now != old)
                throw EngineError(ErrRowChanged, rowChangedText());
            QStringList sets;
            for (const QString &column : columns)
                sets << QStringLiteral("%1 = $%2").arg(jet::serverIdentifier(column)).arg(sets.size() + 1);
            std::vector<QVariant> bound = values;
            bound.push_back(key);
            Result result = run(QStringLiteral("UPDATE %1 SET %2 WHERE ctid = $%3::tid RETURNING ctid")
                                    .arg(jet::serverIdentifier(table), sets.join(QStringLiteral(", ")))
                                    .arg(bound.size()),
                bound);
            if (PQntuples(result.get()) != 1)
                throw EngineError(ErrRowChanged, rowChangedText());
            const QVariant moved(QString::fromLatin1(PQgetvalue(result.get(), 0, 0)));
            if (ownTransaction)
                command("COMMIT");
            return moved;
        } catch (...) {
            if (ownTransaction)
                Result(PQexec(m_conn, "ROLLBACK"));
            throw;
        }
    }

    void requireStoreOpen() const override { requireOpen(); }

    PGconn *handle() const { return m_conn; }
    int transactionDepth = 0;

private:
    std::optional<std::vector<QVariant>> readRowLocked(
        const QString &table, const QVariant &key, const QStringList &columns, bool forUpdate)
    {
        QStringList quoted;
        for (const QString &column : columns)
            quoted << jet::serverIdentifier(column);
        Result result = run(QStringLiteral("SELECT %1 FROM %2 WHERE ctid = $1::tid%3")
                                .arg(quoted.join(QStringLiteral(", ")), jet::serverIdentifier(table),
                                    forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
            {key});
        if (PQntuples(result.get()) == 0)
            return std::nullopt;
        std::vector<QVariant> row;
        for (int k = 0; k < PQnfields(result.get()); ++k)
            row.push_back(storedCell(result.get(), 0, k));
        return row;
    }

    PGconn *m_conn = nullptr;
    QHash<QString, std::shared_ptr<ServerSource>> m_sources;
    QHash<QString, std::shared_ptr<const ServerText>> m_texts;
};

class ServerConnection final : public Connection {
public:
    explicit ServerConnection(std::shared_ptr<ServerDatabase> db)
        : m_db(std::move(db))
    {
    }
    ~ServerConnection() override { m_db->close(); }

    std::unique_ptr<Recordset> openRecordset(const QString &jetSql, const QVariantList &params) override;
    TextResult readTexts(const QString &jetSql, const QVariantList &params) override;
    bool readRows(const QString &jetSql, RowSink &sink, const QVariantList &params) override;
    qint64 execute(const QString &jetSql, const QVariantList &params) override;
    void close() override { m_db->close(); }
    bool isOpen() const override { return m_db->isOpen(); }
    bool onServer() const override { return true; }
    QString path() const override
    {
        m_db->requireOpen();
        return m_db->describe();
    }
    void compactInto(const QString &) override
    {
        throw EngineError(ErrGenericFailure,
            QStringLiteral("A database on a server is not compacted into a file: the server keeps it."));
    }
    void beginTransaction() override
    {
        // Serializable, as a file's writers are: a transaction that read what another changed at
        // the same time is undone (ErrWriteConflict) instead of writing from a stale reading.
        m_db->command(m_db->transactionDepth == 0
                ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                : QStringLiteral("SAVEPOINT kovra_sp%1").arg(m_db->transactionDepth).toUtf8().constData());
        ++m_db->transactionDepth;
    }
    void commitTransaction() override
    {
        m_db->requireOpen();
        if (m_db->transactionDepth == 0)
            throw EngineError(ErrGenericFailure, QStringLiteral("No transaction is active."));
        const int depth = --m_db->transactionDepth;
        m_db->command(depth > 0 ? QStringLiteral("RELEASE SAVEPOINT kovra_sp%1").arg(depth).toUtf8().constData()
                                : QByteArray("COMMIT").constData());
    }
    void rollbackTransaction() override
    {
        m_db->requireOpen();
        if (m_db->transactionDepth == 0)
            throw EngineError(ErrGenericFailure, QStringLiteral("No transaction is active."));
        const int depth = --m_db->transactionDepth;
        m_db->command(depth > 0 ? QStringLiteral("ROLLBACK TO SAVEPOINT kovra_sp%1; RELEASE SAVEPOINT kovra_sp%1")
                                      .arg(depth)
                                      .toUtf8()
                                      .constData()
                                : QByteArray("ROLLBACK").constData());
    }
    int transactionDepth() const override { return m_db->transactionDepth; }

    ServerDatabase &database() { return *m_db; }

private:
    // The rows of a SELECT, with their names and types.
    Result query(const QString &jetSql, const QVariantList &params, QStringList &names, std::vector<FieldType> &types);

    std::shared_ptr<ServerDatabase> m_db;
};

Result ServerConnection::query(
    const QString &jetSql, const QVariantList &params, QStringList &names, std::vector<FieldType> &types)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    requireQuery(*text);
    Result result = m_db->run(text->sql, m_db->parameters(*text, params));
    for (int c = 0; c < PQnfields(result.get()); ++c) {
        names << QString::fromUtf8(PQfname(result.get(), c));
        types.push_back(fieldTypeOf(result.get(), c));
    }
    return result;
}

TextResult ServerConnection::readTexts(const QString &jetSql, const QVariantList &params)
{
    TextResult texts;
    Result result = query(jetSql, params, texts.names, texts.types);
    const int rows = PQntuples(result.get());
    const int cols = int(texts.types.size());
    texts.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row.append(storageText(texts.types[size_t(c)], storedCell(result.get(), r, c)));
        texts.rows.append(std::move(row));
    }
    return texts;
}

bool ServerConnection::readRows(const QString &jetSql, RowSink &sink, const QVariantList &params)
{
    QStringList names;
    std::vector<FieldType> types;
    Result result = query(jetSql, params, names, types);
    if (!sink.columns(names, std::vector<std::optional<FieldType>>(types.begin(), types.end())))
        return false;
    ResultRowReader reader(result.get(), types);
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        reader.setRow(r);
        sink.row(reader);
    }
    return true;
}

std::unique_ptr<Recordset> ServerConnection::openRecordset(const QString &jetSql, const QVariantList &params)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    requireQuery(*text);
    const jet::SelectShape &shape = text->shape;

    bool updatable = !shape.distinct && !shape.grouped && !shape.compound && !shape.joined && !shape.subqueryInFrom
        && !shape.aggregate && shape.sources.size() == 1 && shape.firstItemToken >= 0
        && shape.firstItemToken < int(text->tokens.size());
    std::shared_ptr<ServerSource> table;
    if (updatable) {
        table = m_db->source(shape.sources[0].name);
        updatable = table->info.isTable;
    }
    QString sql = text->sql;
    if (updatable) {
        // Each row keeps its address, so that writes find it again.
        const jet::SourceRef &src = shape.sources[0];
        QString keyed = jetSql;
        // After "TOP n [PERCENT]", which belongs before the first item.
        int first = shape.firstItemToken;
        const int count = int(text->tokens.size());
        if (jet::wordIs(jetSql, text->tokens[size_t(first)], QLatin1StringView("top"))) {
            first = jet::nextSignificant(text->tokens, jet::nextSignificant(text->tokens, first));
            if (first < count && jet::wordIs(jetSql, text->tokens[size_t(first)], QLatin1StringView("percent")))
                first = jet::nextSignificant(text->tokens, first);
        }
        if (first >= count)
            throw EngineError(ErrSyntax, QStringLiteral("A SELECT with TOP names no column."));
        keyed.insert(text->tokens[size_t(first)].begin,
            QLatin1Char('[') + (src.alias.isEmpty() ? src.name : src.alias) + QStringLiteral("].ctid, "));
        sql = jet::translateForServer(keyed);
    }
    Result result = m_db->run(sql, m_db->parameters(*text, params));
    PGresult *res = result.get();
    const int offset = updatable ? 1 : 0;
    const int cols = PQnfields(res) - offset;
    const int rows = PQntuples(res);
    RecordsetData data;
    data.updatable = updatable;
    for (int c = 0; c < cols; ++c) {
        data.names << QString::fromUtf8(PQfname(res, c + offset));
        data.types.push_back(fieldTypeOf(res, c + offset));
        if (updatable) {
            QString column;
            bool autoNumber = false;
            if (PQftable(res, c + offset) == table->oid) {
                const int attnum = PQftablecol(res, c + offset);
                for (size_t k = 0; k < table->attnums.size(); ++k)
                    if (table->attnums[k] == attnum) {
                        column = table->info.names[qsizetype(k)];
                        autoNumber = table->info.autoNumber[k];
                    }
            }
            data.originColumns << column;
            data.autoNumber.push_back(autoNumber);
        }
    }
    data.cells.reserve(size_t(rows) * size_t(cols));
    for (int r = 0; r < rows; ++r) {
        if (updatable)
            data.keys.emplace_back(QString::fromLatin1(PQgetvalue(res, r, 0)));
        for (int c = offset; c < cols + offset; ++c)
            data.cells.push_back(storedCell(res, r, c));
    }
    data.rows = rows;
    if (updatable)
        data.table = shape.sources[0].name;
    return makeRecordset(m_db, std::move(data));
}

qint64 ServerConnection::execute(const QString &jetSql, const QVariantList &params)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    Result result = m_db->run(text->sql, m_db->parameters(*text, params));
    if (text->changesSchema)
        m_db->schemaChanged();
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK)
        return 0;
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}

// The functions the Jet texts call that the server lacks, in the schema of the connection.
const char *const ServerFunctions[] = {
    // Texts compare without regard to case, as Jet compares them. (ICU's secondary strength also
    // takes full-width and half-width forms as one.)
    "DO 'BEGIN CREATE COLLATION kovra_nocase (provider = icu, locale = ''und-u-ks-level2'', deterministic = false); "
    "EXCEPTION WHEN duplicate_object THEN NULL; END'",
    "CREATE OR REPLACE FUNCTION kovra_iif(boolean, anycompatible, anycompatible) RETURNS anycompatible "
    "LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END'",
    // Jet's conditions are numbers too: anything but 0 is true.
    "CREATE OR REPLACE FUNCTION kovra_iif(bigint, anycompatible, anycompatible) RETURNS anycompatible "
    "LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END'",
    "CREATE OR REPLACE FUNCTION kovra_year(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT extract(year FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION kovra_month(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT extract(month FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION kovra_day(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT extract(day FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION kovra_now() RETURNS timestamp(0) LANGUAGE sql STABLE AS 'SELECT localtimestamp(0)'",
    "CREATE OR REPLACE FUNCTION kovra_date() RETURNS timestamp(0) LANGUAGE sql STABLE "
    "AS 'SELECT current_date::timestamp(0)'",
    // Jet counts the boundaries crossed between the two dates.
    "CREATE OR REPLACE FUNCTION kovra_datediff(text, timestamp, timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT CASE lower($1) "
    "WHEN ''yyyy'' THEN extract(year FROM $3)::integer - extract(year FROM $2)::integer "
    "WHEN ''q'' THEN (extract(year FROM $3)::integer * 4 + extract(quarter FROM $3)::integer) "
    "- (extract(year FROM $2)::integer * 4 + extract(quarter FROM $2)::integer) "
    "WHEN ''m'' THEN (extract(year FROM $3)::integer * 12 + extract(month FROM $3)::integer) "
    "- (extract(year FROM $2)::integer * 12 + extract(month FROM $2)::integer) "
    "WHEN ''ww'' THEN (($3::date - extract(dow FROM $3)::integer) - ($2::date - extract(dow FROM $2)::integer)) / 7 "
    "WHEN ''w'' THEN ($3::date - $2::date) / 7 "
    "WHEN ''h'' THEN (extract(epoch FROM date_trunc(''hour'', $3) - date_trunc(''hour'', $2)) / 3600)::integer "
    "WHEN ''n'' THEN (extract(epoch FROM date_trunc(''minute'', $3) - date_trunc(''minute'', $2)) / 60)::integer "
    "WHEN ''s'' THEN extract(epoch FROM date_trunc(''second'', $3) - date_trunc(''second'', $2))::integer "
    "ELSE $3::date - $2::date END'",
    "CREATE OR REPLACE FUNCTION kovra_dateadd(text, double precision, timestamp) RETURNS timestamp(0) "
    "LANGUAGE sql IMMUTABLE AS 'SELECT CASE lower($1) "
    "WHEN ''yyyy'' THEN $3 + make_interval(years => trunc($2)::integer) "
    "WHEN ''q'' THEN $3 + make_interval(months => 3 * trunc($2)::integer) "
    "WHEN ''m'' THEN $3 + make_interval(months => trunc($2)::integer) "
    "WHEN ''ww'' THEN $3 + make_interval(weeks => trunc($2)::integer) "
    "WHEN ''h'' THEN $3 + make_interval(hours => trunc($2)::integer) "
    "WHEN ''n'' THEN $3 + make_interval(mins => trunc($2)::integer) "
    "WHEN ''s'' THEN $3 + make_interval(secs => trunc($2)) "
    "ELSE $3 + make_interval(days => trunc($2)::integer) END'",
    // Jet rounds halves to even.
    "CREATE OR REPLACE FUNCTION kovra_clng(double precision) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT (CASE WHEN abs($1 - trunc($1)) = 0.5 THEN 2 * round($1 / 2) ELSE round($1) END)::integer'",
    "CREATE OR REPLACE FUNCTION kovra_cdbl(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "AS 'SELECT $1'",
    "CREATE OR REPLACE FUNCTION kovra_ccur(numeric) RETURNS numeric(19,4) LANGUAGE sql IMMUTABLE "
    "AS 'SELECT round($1, 4)::numeric(19,4)'",
    "CREATE OR REPLACE FUNCTION kovra_ccur(double precision) RETURNS numeric(19,4) LANGUAGE sql IMMUTABLE "
    "AS 'SELECT round($1::numeric, 4)::numeric(19,4)'",
    // Jet sums whole numbers as Doubles and averages them so; currency stays exact.
    "CREATE OR REPLACE FUNCTION kovra_sum_step(double precision, integer) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE AS 'SELECT CASE WHEN $2 IS NULL THEN $1 ELSE coalesce($1, 0) + $2 END'",
    "CREATE OR REPLACE AGGREGATE kovra_sum(integer) (SFUNC = kovra_sum_step, STYPE = double precision)",
    "CREATE OR REPLACE AGGREGATE kovra_sum(numeric) (SFUNC = numeric_add, STYPE = numeric)",
    "CREATE OR REPLACE AGGREGATE kovra_sum(double precision) (SFUNC = float8pl, STYPE = double precision)",
    "CREATE OR REPLACE FUNCTION kovra_avg_final(bigint[]) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "AS 'SELECT CASE WHEN $1[1] = 0 THEN NULL ELSE $1[2]::double precision / $1[1] END'",
    "CREATE OR REPLACE AGGREGATE kovra_avg(integer) (SFUNC = int4_avg_accum, STYPE = bigint[], "
    "FINALFUNC = kovra_avg_final, INITCOND = '{0,0}')",
    "CREATE OR REPLACE AGGREGATE kovra_avg(double precision) (SFUNC = float8_accum, STYPE = double precision[], "
    "FINALFUNC = float8_avg, INITCOND = '{0,0,0}')",
    "CREATE OR REPLACE FUNCTION kovra_avg_step(numeric[], numeric) RETURNS numeric[] LANGUAGE sql IMMUTABLE STRICT "
    "AS 'SELECT ARRAY[$1[1] + 1, $1[2] + $2]'",
    "CREATE OR REPLACE FUNCTION kovra_avg_currency(numeric[]) RETURNS numeric LANGUAGE sql IMMUTABLE "
    "AS 'SELECT CASE WHEN $1[1] = 0 THEN NULL ELSE round($1[2] / $1[1], 4) END'",
    "CREATE OR REPLACE AGGREGATE kovra_avg(numeric) (SFUNC = kovra_avg_step, STYPE = numeric[], "
    "FINALFUNC = kovra_avg_currency, INITCOND = '{0,0}')",
    // A currency reads as its digits without the zeros its four decimals add ("0.1", "2"), as a
    // file's does; the text of every other type is the server's own.
    "CREATE OR REPLACE FUNCTION kovra_cstr(anyelement) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN "
    "pg_typeof($1) = ''numeric''::regtype THEN regexp_replace(regexp_replace($1::text, ''(\\.[0-9]*?)0+$'', ''\\1''), "
    "''\\.$'', '''') ELSE $1::text END'",
};

void ignoreNotice(void *, const char *) { }

struct OptionsDeleter {
    void operator()(PQconninfoOption *o) const { PQconninfoFree(o); }
};
struct ConnDeleter {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

EngineError connectionError(PGconn *conn)
{
    return EngineError(ErrGenericFailure,
        QStringLiteral("Cannot connect to the database server: %1")
            .arg(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory")));
}

// The settings of a connection string, keyword by keyword.
std::vector<std::pair<QByteArray, QByteArray>> connectionSettings(const QString &connectionString)
{
    char *error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsDeleter> options(
        PQconninfoParse(connectionString.toUtf8().constData(), &error));
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw EngineError(ErrGenericFailure, QStringLiteral("Cannot read the connection string: %1").arg(message));
    }
    std::vector<std::pair<QByteArray, QByteArray>> settings;
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (o->val)
            settings.emplace_back(o->keyword, o->val);
    }
    return settings;
}

// A connection with the settings, the database replaced.
Conn connectTo(const std::vector<std::pair<QByteArray, QByteArray>> &settings, const char *database)
{
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &[keyword, value] : settings) {
        if (keyword != "dbname") {
            keywords.push_back(keyword.constData());
            values.push_back(value.constData());
        }
    }
    keywords.push_back("dbname");
    values.push_back(database);
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    return Conn(PQconnectdbParams(keywords.data(), values.data(), 0));
}

} // namespace

} // namespace kovra::engine

namespace kovra {

using namespace engine;

std::unique_ptr<Connection> openServerDatabase(const QString &connectionString, const QString &password)
{
    // The string is expanded as the "dbname" value, so that its own keys hold and the password
    // stays a value of its own.
    const QByteArray string = connectionString.toUtf8();
    const QByteArray secret = password.toUtf8();
    const char *keys[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char *values[] = {string.constData(), password.isEmpty() ? nullptr : secret.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        EngineError error = connectionError(conn);
        if (conn && (PQconnectionNeedsPassword(conn) || (!password.isEmpty() && PQconnectionUsedPassword(conn))))
            error.code = ErrAuthenticationFailed;
        PQfinish(conn);
        throw error;
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    auto db = std::make_shared<ServerDatabase>(conn);
    if (PQsetClientEncoding(conn, "UTF8") != 0)
        throw EngineError(ErrGenericFailure, QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    // Dates in the stored form's order, whatever the server's own settings.
    db->command("SET datestyle = 'ISO, YMD'");
    db->command("SET intervalstyle = 'postgres'");
    // A row another counter holds is waited for as long as a file's lock is, then reported as a lock.
    db->command(QStringLiteral("SET lock_timeout = %1").arg(DefaultBusyTimeoutMs).toUtf8().constData());
    return std::make_unique<ServerConnection>(std::move(db));
}

bool createServerDatabase(const QString &connectionString)
{
    const auto settings = connectionSettings(connectionString);
    QByteArray database;
    QByteArray user;
    for (const auto &[keyword, value] : settings) {
        if (keyword == "dbname")
            database = value;
        else if (keyword == "user")
            user = value;
    }
    // libpq's own defaults where the string names no database.
    if (database.isEmpty())
        database = qgetenv("PGDATABASE");
    if (database.isEmpty())
        database = user.isEmpty() ? qgetenv("PGUSER") : user;
    Conn conn = connectTo(settings, "postgres");
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        conn = connectTo(settings, "template1");
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        throw connectionError(conn.get());
    if (database.isEmpty())
        database = PQuser(conn.get());
    auto fail = [&conn](const PGresult *result) {
        const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return EngineError(
            ErrGenericFailure, QString::fromUtf8(primary ? primary : PQerrorMessage(conn.get())).trimmed());
    };
    const char *name = database.constData();
    Result found(PQexecParams(
        conn.get(), "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, &name, nullptr, nullptr, 0));
    if (!found || PQresultStatus(found.get()) != PGRES_TUPLES_OK)
        throw fail(found.get());
    if (PQntuples(found.get()) > 0)
        return false;
    char *quoted = PQescapeIdentifier(conn.get(), database.constData(), size_t(database.size()));
    if (!quoted)
        throw fail(nullptr);
    // Code-point order whatever the cluster's locale, as a file orders texts that name no collation.
    const QByteArray create
        = QByteArray("CREATE DATABASE ") + quoted + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'";
    PQfreemem(quoted);
    Result made(PQexec(conn.get(), create.constData()));
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        const EngineError error = fail(made.get());
        throw EngineError(error.code,
            QStringLiteral("Cannot make the database \"%1\": %2").arg(QString::fromUtf8(database), error.description));
    }
    return true;
}

namespace {

using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

Options parseConnectionString(const QString &connectionString, QString *error)
{
    char *message = nullptr;
    Options options(PQconninfoParse(connectionString.toUtf8().constData(), &message));
    if (!options && error)
        *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
    PQfreemem(message);
    return options;
}

ServerConnection &serverConnection(Connection &server)
{
    auto *connection = dynamic_cast<ServerConnection *>(&server);
    if (!connection)
        throw EngineError(ErrGenericFailure, QStringLiteral("Not a connection to a database server."));
    return *connection;
}

} // namespace

std::optional<ServerStringProblem> checkServerConnectionString(const QString &connectionString)
{
    QString error;
    const Options options = parseConnectionString(connectionString, &error);
    if (!options)
        return ServerStringProblem {ServerStringFault::Malformed, error};
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            return ServerStringProblem {ServerStringFault::HoldsPassword, QString()};
    return std::nullopt;
}

QString serverConnectionValue(const QString &connectionString, const char *key)
{
    const Options options = parseConnectionString(connectionString, nullptr);
    if (!options)
        return QString();
    PQconninfoOption *defaults = PQconndefaults();
    QString value;
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o)
        if (qstrcmp(o->keyword, key) == 0 && o->val)
            value = QString::fromUtf8(o->val);
    for (const PQconninfoOption *o = defaults; value.isEmpty() && o && o->keyword; ++o)
        if (qstrcmp(o->keyword, key) == 0 && o->val)
            value = QString::fromUtf8(o->val);
    PQconninfoFree(defaults);
    return value;
}

void maintainServerDatabase(Connection &server)
{
    serverConnection(server).database().command("VACUUM (ANALYZE)");
}

bool tryServerLock(Connection &server, qint64 key, bool shared)
{
    ServerDatabase &db = serverConnection(server).database();
    const Result result = db.run(shared ? QStringLiteral("SELECT pg_try_advisory_lock_shared($1::bigint)")
                                        : QStringLiteral("SELECT pg_try_advisory_lock($1::bigint)"),
        {QVariant(key)});
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

void releaseServerLock(Connection &server, qint64 key, bool shared)
{
    serverConnection(server).database().run(shared ? QStringLiteral("SELECT pg_advisory_unlock_shared($1::bigint)")
                                                   : QStringLiteral("SELECT pg_advisory_unlock($1::bigint)"),
        {QVariant(key)});
}

void installServerFunctions(Connection &server)
{
    ServerConnection &connection = serverConnection(server);
    for (const char *sql : ServerFunctions)
        connection.database().command(sql);
}

} // namespace kovra
