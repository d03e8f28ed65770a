#include "SqliteConnection.h"

#include "EngineValues.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/vfs.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace kovra::engine {

namespace {

// Cached translations; texts built from typed filter words vary, so the cache is bounded.
constexpr int MaxCachedTexts = 512;

// The character after the word must not be a letter or digit: "CREATE TABLE t" matches "create",
// "created" does not. Leading white space is ignored, and a text that is just the word matches
// too.
bool startsWithWord(QStringView sql, QLatin1StringView word)
{
    QStringView s = sql.trimmed();
    return s.size() >= word.size() && s.left(word.size()).compare(word, Qt::CaseInsensitive) == 0
        && (s.size() == word.size() || !s[word.size()].isLetterOrNumber());
}

} // namespace

// The statement already held is finalized first, or it would leak. Without the self-check, moving
// an object onto itself would finalize the very statement it keeps. Finalizing null does nothing,
// so an empty target needs no special case.
Statement &Statement::operator=(Statement &&o) noexcept
{
    if (this != &o) {
        sqlite3_finalize(m_stmt);
        m_stmt = o.m_stmt;
        o.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

// Reads the message from the connection, where the next SQLite call may replace it, so call this
// before any cleanup on the same handle. Without a handle, the general text for the code is used.
EngineError errorFromSqlite(sqlite3 *db, int rc)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte is the primary code, so extended codes land in the same case: 517 & 0xff is 5,
    // SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_ERROR:
        // SQLITE_ERROR covers many causes, and only the message tells them apart. What matches
        // none of these prefixes counts as a syntax error.
        if (message.startsWith(QLatin1StringView("no such table"))
            || message.startsWith(QLatin1StringView("no such view")))
            return EngineError(ErrNoSuchTable, message);
        if (message.startsWith(QLatin1StringView("Data type mismatch")))
            return EngineError(ErrCriteriaMismatch, message);
        return EngineError(ErrSyntax, message);
    case SQLITE_MISMATCH:
        return EngineError(ErrTypeMismatch, message);
    case SQLITE_RANGE:
        return EngineError(ErrMissingParameter, message);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError(ErrDatabaseLocked, message);
    default:
        return EngineError(ErrGenericFailure, message);
    }
}

Database::Database(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

Database::~Database()
{
    close();
}

void Database::close()
{
    m_rowStatements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_sources.clear();
    transactionDepth = 0;
}

void Database::requireOpen() const
{
    if (!m_db)
        throw EngineError(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

// Never returns. Callers rely on that and carry no error path after it.
void Database::fail(int rc) const
{
    throw errorFromSqlite(m_db, rc);
}

// sqlite3_exec runs all statements in the text, separated by semicolons, and stops at the first
// error; rollbackTransaction() passes two at once. Rows are discarded.
void Database::exec(const char *sql)
{
    requireOpen();
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

// The cache key is the caller's text, while the entry holds the translated and possibly rewritten
// SQL with its analysis. Entries are shared pointers, so a caller may keep one after the cache has
// been emptied.
std::shared_ptr<const PreparedText> Database::prepared(const QString &jetSql)
{
    auto it = m_texts.constFind(jetSql);
    if (it != m_texts.constEnd())
        return *it;
    auto text = std::make_shared<PreparedText>();
    // Tokens and shape describe positions in text->sql, so this has to run again whenever that
    // string changes. The write analysis is made only for texts that are not a SELECT.
    auto analyze = [&text] {
        text->tokens = jet::tokenize(text->sql);
        text->shape = jet::analyzeSelect(text->sql, text->tokens);
        if (!text->shape.isSelect)
            text->write = jet::analyzeWrite(text->sql, text->tokens);
    };
    text->sql = jet::translate(jetSql);
    analyze();
    // The rewriting depends on the columns' types: the cache goes when the schema changes.
    checkSchema();
    // checkSchema() may empty m_texts, which is harmless here because this text has not been
    // inserted yet. It has to come first so that the rewriting sees current column types.
    QString exact = exactCurrencyArithmetic(*this, text->sql, text->tokens, text->shape, text->write);
    if (exact != text->sql) {
        // The rewriting may have moved every later token, and openRecordset() inserts text at a
        // token's offset, so the old analysis cannot be kept.
        text->sql = std::move(exact);
        analyze();
    }
    // The whole cache is dropped at 512 entries instead of evicting single ones; a dropped text is
    // simply translated again on its next use.
    if (m_texts.size() >= MaxCachedTexts)
        m_texts.clear();
    m_texts.insert(jetSql, text);
    return text;
}

// Compiles exactly one statement. "SELECT 1; " is accepted, since only semicolons and white space
// follow it, while "SELECT 1; SELECT 2" throws instead of silently ignoring the second part. A
// comment after the semicolon is refused as well.
Statement Database::prepare(const QString &sql)
{
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    // Ownership passes to the guard before the checks below, so the statement is finalized when
    // one of them throws.
    Statement guard(stmt);
    // SQLite reports success with a null statement when the text is empty or holds only comments.
    if (!stmt)
        throw EngineError(ErrSyntax,
            QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', "
                           "'PROCEDURE', 'SELECT', or 'UPDATE'."));
    // The tail points into utf8's buffer, so that array has to stay alive until the scan ends.
    const char *end = utf8.constData() + utf8.size();
    for (const char *p = tail; p && p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            throw EngineError(ErrSyntax, QStringLiteral("Characters found after end of SQL statement."));
    }
    return guard;
}

void Database::requireQuery(sqlite3_stmt *stmt)
{
    // A recordset is opened on a SELECT: a text that would change the database is refused before
    // anything runs.
    if (!sqlite3_stmt_readonly(stmt))
        throw EngineError(ErrSyntax, QStringLiteral("A recordset can only be opened on a SELECT statement."));
}

// The count must match exactly. SQLite reports the highest parameter index, so a text using ?1
// twice wants one value. Lists start at 0 and SQLite's parameters at 1, hence params[0] goes to
// index 1.
void Database::bindParameters(sqlite3_stmt *stmt, const QVariantList &params)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (params.size() < wanted)
        throw EngineError(ErrMissingParameter, QStringLiteral("No value given for one or more required parameters."));
    if (params.size() > wanted)
        throw EngineError(ErrSyntax, QStringLiteral("More values given than the statement has placeholders."));
    for (int i = 0; i < wanted; ++i) {
        int rc = bindStored(stmt, i + 1, parameterStorage(params[i]));
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

// The version is stored in the database file and changes with its schema, so changes made through
// other connections are noticed too. On a difference both caches go, because table descriptions
// and rewritten texts rest on the same column types.
void Database::checkSchema()
{
    requireOpen();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &stmt, nullptr) != SQLITE_OK)
        fail(sqlite3_errcode(m_db));
    // Compiled directly instead of through prepare(), so the guard is what finalizes it on
    // leaving.
    Statement guard(stmt);
    int version = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    if (version != m_schemaVersion) {
        m_sources.clear();
        m_texts.clear();
        m_schemaVersion = version;
    }
}

// Describes a table or view, looked up without regard to case. An unknown name is cached as well,
// with exists false and no columns, until the cache is cleared. Callers run checkSchema() first to
// avoid a description from before a schema change.
std::shared_ptr<SourceInfo> Database::source(const QString &name)
{
    const QString key = name.toLower();
    auto it = m_sources.constFind(key);
    if (it != m_sources.constEnd())
        return *it;
    auto info = std::make_shared<SourceInfo>();
    {
        Statement kind = prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
                                                "AND type IN ('table','view')"));
        bindStored(kind.get(), 1, QVariant(name));
        if (sqlite3_step(kind.get()) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(kind.get(), 0)));
            info->exists = true;
            info->isTable = type == QLatin1StringView("table");
            info->isView = type == QLatin1StringView("view");
        }
    }
    if (info->exists) {
        Statement cols = prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
        bindStored(cols.get(), 1, QVariant(name));
        std::vector<int> pks;
        while (sqlite3_step(cols.get()) == SQLITE_ROW) {
            info->names << readColumn(cols.get(), 0).toString();
            const QString declared = readColumn(cols.get(), 1).toString();
            info->declared << declared;
            info->autoNumber.push_back(isAutoNumberDeclared(declared));
            pks.push_back(sqlite3_column_int(cols.get(), 2));
        }
        // INTEGER PRIMARY KEY is the rowid: numbered by the database as well.
        int pkCount = 0;
        // Counts the columns in the key. A key over two columns has pk values 1 and 2, giving 2,
        // and then neither column stands for the rowid.
        for (int pk : pks)
            pkCount += pk > 0;
        // The declared type has to be INTEGER itself, in any case: "INT PRIMARY KEY" is an
        // ordinary column to SQLite and is not numbered through the rowid.
        if (info->isTable && pkCount == 1) {
            for (size_t i = 0; i < pks.size(); ++i)
                if (pks[i] > 0
                    && info->declared[int(i)].trimmed().compare(QLatin1StringView("INTEGER"), Qt::CaseInsensitive) == 0)
                    info->autoNumber[i] = true;
        }
    }
    m_sources.insert(key, info);
    return info;
}

sqlite3_stmt *Database::rowStatement(const QString &sql)
{
    auto it = m_rowStatements.constFind(sql);
    if (it == m_rowStatements.constEnd()) {
        if (m_rowStatements.size() >= MaxCachedTexts)
            m_rowStatements.clear();
        it = m_rowStatements.insert(sql, std::make_shared<Statement>(prepare(sql)));
    }
    sqlite3_stmt *stmt = (*it)->get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
}

void Database::deleteRow(const QString &table, const QVariant &key)
{
    requireOpen();
    Statement stmt = prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdentifier(table)));
    sqlite3_bind_int64(stmt.get(), 1, key.toLongLong());
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE)
        fail(rc);
    if (sqlite3_changes(m_db) != 1)
        throw EngineError(ErrRowChanged, rowChangedText());
}

QVariant Database::insertRow(const QString &table, const QStringList &columns, const std::vector<QVariant> &values)
{
    requireOpen();
    QStringList quoted, marks;
    for (const QString &column : columns) {
        quoted << quoteIdentifier(column);
        marks << QStringLiteral("?%1").arg(quoted.size());
    }
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quoteIdentifier(table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    sqlite3_stmt *stmt = rowStatement(sql);
    for (size_t k = 0; k < values.size(); ++k)
        bindStored(stmt, int(k) + 1, values[k]);
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        fail(rc);
    return QVariant(qint64(sqlite3_last_insert_rowid(m_db)));
}

std::optional<std::vector<QVariant>> Database::readRow(
    const QString &table, const QVariant &key, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << quoteIdentifier(column);
    sqlite3_stmt *stmt = rowStatement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                          .arg(quoted.join(QStringLiteral(", ")), quoteIdentifier(table)));
    // Reset however the read ends, so that the kept statement holds no lock.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> resetAtEnd(stmt, sqlite3_reset);
    sqlite3_bind_int64(stmt, 1, key.toLongLong());
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        fail(rc);
    std::vector<QVariant> row;
    for (int k = 0; k < columns.size(); ++k)
        row.push_back(readColumn(stmt, k));
    return row;
}

QVariant Database::updateRow(const QString &table, const QVariant &key, const QStringList &columns,
    const std::vector<QVariant> &old, const std::vector<QVariant> &values)
{
    requireOpen();
    const bool ownTransaction = transactionDepth == 0;
    if (ownTransaction)
        exec("BEGIN IMMEDIATE");
    try {
        // Optimistic locking: the columns being written must still hold what was read.
        const auto now = readRow(table, key, columns);
        if (!now || *now != old)
            throw EngineError(ErrRowChanged, rowChangedText());
        QStringList sets;
        for (const QString &column : columns)
            sets << QStringLiteral("%1 = ?%2").arg(quoteIdentifier(column)).arg(sets.size() + 1);
        Statement stmt = prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                     .arg(quoteIdentifier(table), sets.join(QStringLiteral(", ")))
                                     .arg(columns.size() + 1));
        for (size_t k = 0; k < values.size(); ++k)
            bindStored(stmt.get(), int(k) + 1, values[k]);
        sqlite3_bind_int64(stmt.get(), int(values.size()) + 1, key.toLongLong());
        int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_DONE)
            fail(rc);
        if (ownTransaction)
            exec("COMMIT");
    } catch (...) {
        if (ownTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return key;
}

namespace {

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(std::shared_ptr<Database> db)
        : m_db(std::move(db))
    {
    }
    ~SqliteConnection() override
    {
        m_lastWrite = Statement();
        if (m_db->isOpen() && m_db->transactionDepth > 0)
            sqlite3_exec(m_db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_db->close();
    }

    std::unique_ptr<Recordset> openRecordset(const QString &jetSql, const QVariantList &params) override;
    TextResult readTexts(const QString &jetSql, const QVariantList &params) override;
    bool readRows(const QString &jetSql, RowSink &sink, const QVariantList &params) override;
    qint64 execute(const QString &jetSql, const QVariantList &params) override;
    void close() override
    {
        m_lastWrite = Statement();
        m_lastWriteSql.clear();
        m_db->close();
    }
    bool isOpen() const override { return m_db->isOpen(); }
    bool onServer() const override { return false; }
    QString path() const override { return m_db->path(); }
    void compactInto(const QString &newPath) override;
    void setProgressTick(std::function<void()> tick, std::chrono::milliseconds every) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    int transactionDepth() const override { return m_db->transactionDepth; }

private:
    // A prepared and bound SELECT with its column names and types.
    Statement prepareQuery(
        const QString &jetSql, const QVariantList &params, QStringList &names, std::vector<TypeGuess> &guesses);
    // Types SQLite does not declare, worked out from the text.
    void completeTypes(const PreparedText &text, std::vector<TypeGuess> &guesses);
    QVariantList storedForWrite(const PreparedText &text, const QVariantList &params);
    static int progressHandler(void *self);

    std::shared_ptr<Database> m_db;
    std::function<void()> m_tick;
    std::chrono::milliseconds m_tickEvery {0};
    std::chrono::steady_clock::time_point m_lastTick;
    // The last INSERT, UPDATE or DELETE that execute ran, kept prepared: a write repeated row by
    // row (an import) then costs a reset and new values, not a new statement each time.
    QString m_lastWriteSql;
    Statement m_lastWrite;
};

// Fills only the gaps: a type already taken from a declaration stays. If the typer returns a
// different number of columns, positions cannot be matched and nothing is used. The caller's
// shared pointer keeps the text alive should checkSchema() empty the cache.
void SqliteConnection::completeTypes(const PreparedText &text, std::vector<TypeGuess> &guesses)
{
    m_db->checkSchema();
    auto typed = selectColumnTypes(*m_db, text.sql, text.tokens, text.shape);
    if (typed.size() == guesses.size())
        for (size_t c = 0; c < guesses.size(); ++c)
            if (!guesses[c])
                guesses[c] = typed[c];
}

// Returns the statement bound but not yet stepped, so callers can inspect the columns before any
// row is read. Names are appended to the given list, while guesses are reset to one per column.
Statement SqliteConnection::prepareQuery(
    const QString &jetSql, const QVariantList &params, QStringList &names, std::vector<TypeGuess> &guesses)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    Statement stmt = m_db->prepare(text->sql);
    sqlite3_stmt *s = stmt.get();
    m_db->requireQuery(s);
    m_db->bindParameters(s, params);
    const int cols = sqlite3_column_count(s);
    guesses.assign(static_cast<size_t>(cols), TypeGuess());
    bool needTyper = false;
    for (int c = 0; c < cols; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(s, c));
        // SQLite gives a declared type only for a result that comes straight from a table column.
        // In SELECT Price, Price * 2 the second column has none, which sends the query to
        // completeTypes().
        if (const char *decl = sqlite3_column_decltype(s, c))
            guesses[size_t(c)] = fieldTypeOfDeclared(QString::fromUtf8(decl));
        needTyper = needTyper || !guesses[size_t(c)];
    }
    if (needTyper)
        completeTypes(*text, guesses);
    return stmt;
}

namespace {

class StatementRowReader final : public RowReader {
public:
    StatementRowReader(sqlite3_stmt *s, const std::vector<TypeGuess> &types)
        : m_stmt(s)
        , m_types(types)
        , m_classes(types.size(), SQLITE_NULL)
    {
    }
    // Each column's storage class is asked once a row: every call into SQLite takes its mutex.
    void step()
    {
        // The classes have to be taken before values are read, because sqlite3_column_type is
        // undefined once SQLite has converted a value.
        for (size_t c = 0; c < m_classes.size(); ++c)
            m_classes[c] = sqlite3_column_type(m_stmt, int(c));
    }
    // Converts through the column's type where one is known; otherwise the value is returned as
    // stored.
    QVariant value(int index) const override
    {
        const TypeGuess &type = m_types[check(index)];
        const QVariant stored = readColumn(m_stmt, index, m_classes[size_t(index)]);
        return type ? fromStorage(*type, stored) : stored;
    }
    QString text(int index) const override
    {
        const size_t c = check(index);
        return columnText(m_stmt, index, m_classes[c], m_types[c]);
    }
    void textInto(int index, QString &out) const override
    {
        const size_t c = check(index);
        columnTextInto(m_stmt, index, m_classes[c], m_types[c], out);
    }
    Stored stored(int index) const override
    {
        switch (m_classes[check(index)]) {
        case SQLITE_INTEGER:
            return Stored::Integer;
        case SQLITE_FLOAT:
            return Stored::Real;
        case SQLITE_TEXT:
            return Stored::Text;
        case SQLITE_BLOB:
            return Stored::Blob;
        default:
            return Stored::Null;
        }
    }

private:
    size_t check(int index) const { return checkedFieldIndex(index, m_types.size()); }
    sqlite3_stmt *m_stmt;
    const std::vector<TypeGuess> &m_types;
    std::vector<int> m_classes;
};

} // namespace

// Streams rows without collecting them. False means the sink declined the columns, before the
// first step; true means all rows were delivered. An error midway throws after earlier rows have
// already reached the sink.
bool SqliteConnection::readRows(const QString &jetSql, RowSink &sink, const QVariantList &params)
{
    QStringList names;
    std::vector<TypeGuess> guesses;
    Statement stmt = prepareQuery(jetSql, params, names, guesses);
    if (!sink.columns(names, guesses))
        return false;
    sqlite3_stmt *s = stmt.get();
    StatementRowReader reader(s, guesses);
    // SQLite takes the connection's (recursive) mutex in every call; holding it over the whole read
    // makes the several calls for each value cheap.
    sqlite3_mutex *mutex = sqlite3_db_mutex(m_db->handle());
    sqlite3_mutex_enter(mutex);
    // Releases the mutex on every way out, including a throw from the sink, and before the
    // statement is finalized, since it is declared later. If SQLite runs without connection
    // mutexes the pointer is null: entering does nothing and unique_ptr skips its deleter.
    const std::unique_ptr<sqlite3_mutex, void (*)(sqlite3_mutex *)> held(mutex, sqlite3_mutex_leave);
    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            m_db->fail(rc);
        reader.step();
        // The sink sees the same reader each time, showing a new row, so it must copy what it
        // wants to keep.
        sink.row(reader);
    }
}

// Collects all rows as text. Column types are settled only after the loop, because an untyped
// column takes its type from the first value that is not NULL.
TextResult SqliteConnection::readTexts(const QString &jetSql, const QVariantList &params)
{
    TextResult result;
    std::vector<TypeGuess> guesses;
    Statement stmt = prepareQuery(jetSql, params, result.names, guesses);
    sqlite3_stmt *s = stmt.get();
    const int cols = int(guesses.size());
    std::vector<int> firstKind(size_t(cols), SQLITE_NULL);
    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            m_db->fail(rc);
        QStringList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            // Keeps the first class other than NULL: values NULL, 3.5, 7 leave SQLITE_FLOAT, hence
            // adDouble. It is asked before columnText(), which may convert the value.
            if (!guesses[size_t(c)] && firstKind[size_t(c)] == SQLITE_NULL)
                firstKind[size_t(c)] = sqlite3_column_type(s, c);
            row.append(columnText(s, c, guesses[size_t(c)]));
        }
        result.rows.append(std::move(row));
    }
    for (int c = 0; c < cols; ++c) {
        const TypeGuess &g = guesses[size_t(c)];
        // A known type wins. Without one, text, blobs and columns holding only NULL all become
        // adVarWChar.
        result.types.push_back(g                         ? *g
                : firstKind[size_t(c)] == SQLITE_INTEGER ? adInteger
                : firstKind[size_t(c)] == SQLITE_FLOAT   ? adDouble
                                                         : adVarWChar);
    }
    return result;
}

std::unique_ptr<Recordset> SqliteConnection::openRecordset(const QString &jetSql, const QVariantList &params)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    const jet::SelectShape &shape = text->shape;

    bool updatable = shape.isSelect && !shape.distinct && !shape.grouped && !shape.compound && !shape.joined
        && !shape.subqueryInFrom && !shape.aggregate && shape.sources.size() == 1 && shape.firstItemToken >= 0
        && shape.firstItemToken < int(text->tokens.size());
    std::shared_ptr<SourceInfo> table;
    if (updatable) {
        m_db->checkSchema();
        table = m_db->source(shape.sources[0].name);
        updatable = table->isTable;
    }
    QString sql = text->sql;
    if (updatable) {
        // Each row keeps its rowid, so that writes find it again.
        const jet::SourceRef &src = shape.sources[0];
        const QString qualifier = quoteIdentifier(src.alias.isEmpty() ? src.name : src.alias);
        sql.insert(text->tokens[shape.firstItemToken].begin, qualifier + QStringLiteral(".rowid, "));
    }

    Statement stmt = m_db->prepare(sql);
    sqlite3_stmt *s = stmt.get();
    m_db->requireQuery(s);
    m_db->bindParameters(s, params);

    const int offset = updatable ? 1 : 0;
    const int cols = sqlite3_column_count(s) - offset;
    RecordsetData data;
    data.updatable = updatable;
    data.types.resize(size_t(cols), adVarWChar);
    std::vector<TypeGuess> guesses(static_cast<size_t>(cols));
    bool needTyper = false;
    for (int c = 0; c < cols; ++c) {
        data.names << QString::fromUtf8(sqlite3_column_name(s, c + offset));
        const char *decl = sqlite3_column_decltype(s, c + offset);
        if (decl)
            guesses[size_t(c)] = fieldTypeOfDeclared(QString::fromUtf8(decl));
        needTyper = needTyper || !guesses[size_t(c)];
        if (updatable) {
            const char *origin = sqlite3_column_origin_name(s, c + offset);
            const char *originTable = sqlite3_column_table_name(s, c + offset);
            QString column;
            bool autoNumber = false;
            if (origin && originTable
                && QString::fromUtf8(originTable).compare(shape.sources[0].name, Qt::CaseInsensitive) == 0) {
                column = QString::fromUtf8(origin);
                int idx = table->indexOf(column);
                autoNumber = idx >= 0 && table->autoNumber[size_t(idx)];
            }
            data.originColumns << column;
            data.autoNumber.push_back(autoNumber);
        }
    }
    if (needTyper)
        completeTypes(*text, guesses);

    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (updatable)
                data.keys.emplace_back(sqlite3_column_int64(s, 0));
            for (int c = 0; c < cols; ++c)
                data.cells.push_back(readColumn(s, c + offset));
            ++data.rows;
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            m_db->fail(rc);
        }
    }

    for (int c = 0; c < cols; ++c) {
        if (guesses[size_t(c)]) {
            data.types[size_t(c)] = *guesses[size_t(c)];
            continue;
        }
        // Nothing tells the type: the first stored value does.
        for (long r = 0; r < data.rows; ++r) {
            const QVariant &v = data.cells[size_t(r) * size_t(cols) + size_t(c)];
            if (!v.isValid())
                continue;
            if (v.metaType().id() == QMetaType::LongLong)
                data.types[size_t(c)] = adInteger;
            else if (v.metaType().id() == QMetaType::Double)
                data.types[size_t(c)] = adDouble;
            break;
        }
    }
    if (updatable)
        data.table = shape.sources[0].name;
    return makeRecordset(m_db, std::move(data));
}

QVariantList SqliteConnection::storedForWrite(const PreparedText &text, const QVariantList &params)
{
    m_db->checkSchema();
    return storedForColumns(*m_db->source(text.write.table), text.write, params);
}

qint64 SqliteConnection::execute(const QString &jetSql, const QVariantList &params)
{
    m_db->requireOpen();
    auto text = m_db->prepared(jetSql);
    const QStringView sql(text->sql);
    const bool write = startsWithWord(sql, QLatin1StringView("insert"))
        || startsWithWord(sql, QLatin1StringView("update")) || startsWithWord(sql, QLatin1StringView("delete"))
        || startsWithWord(sql, QLatin1StringView("replace"));
    Statement fresh;
    sqlite3_stmt *stmt = nullptr;
    if (write && m_lastWrite.get() && m_lastWriteSql == text->sql) {
        stmt = m_lastWrite.get();
        sqlite3_clear_bindings(stmt);
    } else {
        fresh = m_db->prepare(text->sql);
        stmt = fresh.get();
    }
    // Reset however the step ends, so that a kept statement holds no lock between writes.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> resetAtEnd(stmt, sqlite3_reset);
    m_db->bindParameters(
        stmt, params.isEmpty() || text->write.table.isEmpty() ? params : storedForWrite(*text, params));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        m_db->fail(rc);
    if (startsWithWord(sql, QLatin1StringView("create")) || startsWithWord(sql, QLatin1StringView("drop"))
        || startsWithWord(sql, QLatin1StringView("alter")))
        m_db->schemaChanged();
    if (sqlite3_stmt_readonly(stmt))
        return 0;
    if (!write)
        return 0;
    const qint64 changed = sqlite3_changes64(m_db->handle());
    if (fresh.get()) {
        m_lastWrite = std::move(fresh);
        m_lastWriteSql = text->sql;
    }
    return changed;
}

// Writes a compacted copy to a new file and leaves the open database where it is. The transaction
// check comes first because SQLite refuses VACUUM inside one.
void SqliteConnection::compactInto(const QString &newPath)
{
    m_db->requireOpen();
    if (m_db->transactionDepth > 0)
        throw EngineError(ErrGenericFailure, QStringLiteral("The database cannot be compacted inside a transaction."));
    const QString target = QFileInfo(newPath).absoluteFilePath();
    if (QFileInfo::exists(target))
        throw EngineError(ErrGenericFailure, QStringLiteral("Database already exists: '%1'.").arg(newPath));
    if (target == QFileInfo(m_db->path()).absoluteFilePath())
        throw EngineError(ErrGenericFailure, QStringLiteral("The database cannot be compacted onto itself."));
    Statement stmt = m_db->prepare(QStringLiteral("VACUUM INTO ?1"));
    bindStored(stmt.get(), 1, QVariant(target));
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE) {
        EngineError error = errorFromSqlite(m_db->handle(), rc);
        // The target did not exist before: whatever is there now is a partial copy of ours.
        QFile::remove(target);
        throw error;
    }
}

int SqliteConnection::progressHandler(void *self)
{
    auto *connection = static_cast<SqliteConnection *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (now - connection->m_lastTick < connection->m_tickEvery)
        return 0;
    connection->m_lastTick = now;
    // Nothing may unwind through SQLite: a failing tick interrupts the statement instead.
    try {
        connection->m_tick();
    } catch (...) {
        return 1;
    }
    return 0;
}

void SqliteConnection::setProgressTick(std::function<void()> tick, std::chrono::milliseconds every)
{
    m_db->requireOpen();
    m_tick = std::move(tick);
    m_tickEvery = every;
    m_lastTick = std::chrono::steady_clock::now();
    // A check every thousand virtual machine steps is cheap; the clock decides whether to tick.
    if (m_tick)
        sqlite3_progress_handler(m_db->handle(), 1000, &SqliteConnection::progressHandler, this);
    else
        sqlite3_progress_handler(m_db->handle(), 0, nullptr, nullptr);
}

// The depth rises only after SQLite has accepted the statement, so a failed start leaves it
// unchanged. IMMEDIATE claims the write lock now, so a busy database shows here and not at the
// first write.
void SqliteConnection::beginTransaction()
{
    m_db->requireOpen();
    if (m_db->transactionDepth == 0)
        m_db->exec("BEGIN IMMEDIATE");
    else
        m_db->exec(QStringLiteral("SAVEPOINT kovra_sp%1").arg(m_db->transactionDepth).toUtf8().constData());
    ++m_db->transactionDepth;
}

void SqliteConnection::commitTransaction()
{
    m_db->requireOpen();
    if (m_db->transactionDepth == 0)
        throw EngineError(ErrGenericFailure, QStringLiteral("No transaction is active."));
    // Lowering first yields the name used at the matching begin: from depth 2 it becomes 1 and
    // kovra_sp1 is released. Those changes become permanent only with the outermost COMMIT.
    const int depth = --m_db->transactionDepth;
    if (depth > 0) {
        m_db->exec(QStringLiteral("RELEASE kovra_sp%1").arg(depth).toUtf8().constData());
        return;
    }
    int rc = sqlite3_exec(m_db->handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before ROLLBACK, which would replace the connection's message. The
        // rollback is needed because a failed COMMIT can leave the transaction open, while the
        // depth already says 0.
        EngineError error = errorFromSqlite(m_db->handle(), rc);
        sqlite3_exec(m_db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw error;
    }
}

void SqliteConnection::rollbackTransaction()
{
    m_db->requireOpen();
    if (m_db->transactionDepth == 0)
        throw EngineError(ErrGenericFailure, QStringLiteral("No transaction is active."));
    const int depth = --m_db->transactionDepth;
    // ROLLBACK TO undoes the changes but leaves the savepoint standing, so RELEASE has to remove
    // it. From depth 3 both act on kovra_sp2, and the outer levels stay active.
    if (depth > 0)
        m_db->exec(QStringLiteral("ROLLBACK TO kovra_sp%1; RELEASE kovra_sp%1").arg(depth).toUtf8().constData());
    else
        m_db->exec("ROLLBACK");
}

// The caller owns the returned handle.
sqlite3 *openHandle(const QString &absolutePath, int flags)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(absolutePath).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        EngineError error(ErrGenericFailure,
            QStringLiteral("Cannot open the database file '%1': %2")
                .arg(absolutePath, QString::fromUtf8(sqlite3_errstr(rc))));
        // SQLite usually supplies a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close_v2(db);
        throw error;
    }
    // Keeps result codes primary, so callers can compare them directly with values such as
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    return db;
}

// Whether the file lies on a file system of another machine, where a mapped page that cannot be
// read kills the process instead of failing the statement.
bool onNetworkFileSystem(const QString &path)
{
    struct statfs fs { };
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return true;
    constexpr unsigned long NfsMagic = 0x6969, SmbMagic = 0x517B, CifsMagic = 0xFF534D42, Smb2Magic = 0xFE534D42;
    const auto type = static_cast<unsigned long>(fs.f_type);
    return type == NfsMagic || type == SmbMagic || type == CifsMagic || type == Smb2Magic;
}

// SQLite's default page cache is 2 MB: a 1M-row ledger (about 200 MB) then re-reads the same
// index pages from the kernel for every lot of a view. The cache takes a quarter of the file,
// between 8 and 128 MB; the file is also read through a memory map (up to 4 GB, room to grow
// included), which serves the rest from the kernel's cache without copying, except on a network
// file system.
void sizeCaches(Database &db, const QString &path, qint64 fileSize)
{
    constexpr qint64 MiB = qint64(1024) * 1024;
    const qint64 cacheKiB = std::clamp(fileSize / 4, 8 * MiB, 128 * MiB) / 1024;
    db.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB).toUtf8().constData());
    if (!onNetworkFileSystem(path)) {
        const qint64 map = std::min(fileSize + 256 * MiB, 4096 * MiB);
        db.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(map).toUtf8().constData());
    }
}

} // namespace

} // namespace kovra::engine

namespace kovra {

using namespace engine;

std::unique_ptr<Connection> openDatabase(const QString &path, int busyTimeoutMs)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        throw EngineError(ErrGenericFailure, QStringLiteral("Could not find file '%1'.").arg(path));
    const QString absolute = info.absoluteFilePath();
    if (!info.isReadable())
        throw EngineError(ErrGenericFailure, QStringLiteral("Cannot read the database file '%1'.").arg(path));
    const QString unrecognized = QStringLiteral("Unrecognized database format '%1'.").arg(path);
    // An empty file would silently become a new database.
    if (info.size() == 0)
        throw EngineError(ErrGenericFailure, unrecognized);

    // No SQLITE_OPEN_CREATE: opening never makes a file.
    auto db = std::make_shared<Database>(openHandle(absolute, SQLITE_OPEN_READWRITE), absolute);
    // Reading the schema takes the file's lock: a second process waits for it here too, instead of
    // failing at once while another copy writes.
    sqlite3_busy_timeout(db->handle(), busyTimeoutMs);
    int rc = sqlite3_exec(db->handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        throw EngineError(ErrGenericFailure, unrecognized);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw errorFromSqlite(db->handle(), rc);
    if (rc != SQLITE_OK)
        throw EngineError(ErrGenericFailure,
            QStringLiteral("Cannot open the database file '%1': %2")
                .arg(path, QString::fromUtf8(sqlite3_errmsg(db->handle()))));
    // One file at rest.
    db->exec("PRAGMA journal_mode=DELETE");
    db->exec("PRAGMA synchronous=FULL");
    sizeCaches(*db, absolute, info.size());
    registerFunctions(db->handle());
    return std::make_unique<SqliteConnection>(std::move(db));
}

QString checkDatabaseFile(const QString &path, bool quick, const std::atomic<bool> *stop)
{
    sqlite3 *raw = nullptr;
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    QStringList found;
    if (rc == SQLITE_OK) {
        if (stop)
            sqlite3_progress_handler(
                raw, 10000, [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
                const_cast<std::atomic<bool> *>(stop));
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(raw, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1StringView("ok"))
                found << line;
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_INTERRUPT)
        found << QStringLiteral("interrupted");
    else if (rc != SQLITE_OK && rc != SQLITE_DONE)
        found << QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_close_v2(raw);
    return found.join(QLatin1Char('\n'));
}

void createDatabase(const QString &path, const QString &schemaSql)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        throw EngineError(ErrGenericFailure, QStringLiteral("No database file name given."));
    if (info.exists())
        throw EngineError(ErrGenericFailure, QStringLiteral("Database already exists: '%1'.").arg(path));
    const QString absolute = info.absoluteFilePath();
    // The shop's data is private: the file exists with the owner's mode only from its first byte on
    // (SQLite would make it with the umask's, usually readable by everyone), and SQLite gives its
    // journals the mode of the database file. O_EXCL: a file made meanwhile is not taken over.
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EngineError(ErrGenericFailure,
            QStringLiteral("Cannot create the database file '%1': %2")
                .arg(absolute, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    sqlite3 *raw = nullptr;
    try {
        raw = openHandle(absolute, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (...) {
        QFile::remove(absolute);
        throw;
    }
    auto fail = [&](int rc) {
        EngineError error = errorFromSqlite(raw, rc);
        sqlite3_close_v2(raw);
        QFile::remove(absolute);
        QFile::remove(absolute + QStringLiteral("-journal"));
        throw error;
    };
    int rc = sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    rc = sqlite3_exec(raw, schemaSql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_close_v2(raw);
}

} // namespace kovra
