#pragma once

// The database engine as the system sees it: a connection that speaks the Jet dialect, and
// materialised recordsets over it. The SQLite backend lives in SqliteConnection.cpp, the
// PostgreSQL one in ServerConnection.cpp; callers only know these interfaces.

// <cstdio> defines EOF as a macro, which would swallow Recordset::EOF(). Include it first so that
// its guard keeps later includes from defining the macro again.
#include <cstdio>
#undef EOF

#include "Platform.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovra {

// HRESULT-style codes of engine failures, as Jet/ADO report them.
inline constexpr quint32 ErrGenericFailure = 0x80004005; // missing/unreadable file, generic failure
inline constexpr quint32 ErrCantConvertValue = 0x80040E21; // the column's type cannot take the value
inline constexpr quint32 ErrTypeMismatch = 0x80020005; // a value of the wrong kind
inline constexpr quint32 ErrSyntax = 0x80040E14; // syntax error, unknown column or function
inline constexpr quint32 ErrCriteriaMismatch = 0x80040E07; // a function got a value of the wrong kind
inline constexpr quint32 ErrNoSuchTable = 0x80040E37; // a table or view that does not exist
inline constexpr quint32 ErrMissingParameter = 0x80040E10; // fewer values than placeholders
inline constexpr quint32 ErrNoCurrentRecord = 0x800A0BCD; // BOF or EOF, or the row was deleted
inline constexpr quint32 ErrItemNotFound = 0x800A0CC1; // no field of that name or index
inline constexpr quint32 ErrObjectClosed = 0x800A0E78; // the connection or recordset is closed
inline constexpr quint32 ErrNotUpdatable = 0x800A0CB3; // the recordset or field cannot be written
inline constexpr quint32 ErrRowChanged = 0x80040E38; // optimistic conflict: row changed or gone
// Another process held the file's lock past the busy time-out (ADO's "timeout expired").
inline constexpr quint32 ErrDatabaseLocked = 0x80040E31;
// The server undid the transaction because another connection wrote what it read, at the same
// time and in an order no serial run of the two could give (XACT_E_ABORTED). The transaction's
// work may be tried again from its start.
inline constexpr quint32 ErrWriteConflict = 0x8004D019;
// The database server wants a password that was not given, or refused the one given.
inline constexpr quint32 ErrAuthenticationFailed = 0x80040E4D;

struct EngineError : DescribedError {
    EngineError(quint32 code, QString description);
    const char *what() const noexcept override { return m_what.constData(); }
    QString errorDescription() const override { return description; }

    quint32 code;
    QString description;

private:
    QByteArray m_what;
};

// ADO type codes of the fields the system distinguishes.
enum FieldType {
    adInteger = 3,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adVarWChar = 202,
    adLongVarWChar = 203,
};

// The rows of one SELECT text, read completely when it is opened (RecordCount is exact), with a
// forward cursor. A text that selects from one table is updatable.
//
// Values: Null is an invalid QVariant; booleans bool; LONG/COUNTER qint32 (qint64 when out of
// range); DOUBLE double; CURRENCY kovra::Currency; DATETIME QDateTime; text QString.
class Recordset {
public:
    virtual ~Recordset() = default;

    virtual long RecordCount() const = 0;
    virtual bool BOF() const = 0;
    virtual bool EOF() const = 0;
    virtual void MoveFirst() = 0;
    // Stores a pending edit of the current row first, as Jet does when the cursor moves on.
    virtual void MoveNext() = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    virtual FieldType fieldType(int index) const = 0;
    // -1 when there is no field of that name (names compare case-insensitively).
    virtual int fieldIndex(const QString &name) const = 0;

    virtual QVariant value(int index) const = 0;
    QVariant value(const QString &name) const { return value(requireField(name)); }
    // The value by the value-to-text rule of the query helpers.
    virtual QString text(int index) const = 0;

    // Throws ErrCantConvertValue or ErrTypeMismatch for a value the column cannot take; the
    // field then keeps its value.
    virtual void setValue(int index, const QVariant &value) = 0;
    void setValue(const QString &name, const QVariant &v) { setValue(requireField(name), v); }

    virtual bool isUpdatable() const = 0;
    virtual void AddNew() = 0;
    // Stores the pending new row or edit; after storing a new row its fields read back what the
    // database assigned (automatic numbers, defaults), the first time one of them is read.
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    // Deletes the current row; the cursor stays on it until the next move.
    virtual void Delete() = 0;

    // Discards a pending edit.
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

protected:
    int requireField(const QString &name) const;
};

// Every value of a SELECT as text by the value-to-text rule of the query helpers.
struct TextResult {
    QStringList names;
    std::vector<FieldType> types;
    QList<QStringList> rows;
};

// The current row of Connection::readRows, read from the database as it is asked for.
class RowReader {
public:
    virtual ~RowReader() = default;
    // As Recordset::value and Recordset::text give them.
    virtual QVariant value(int index) const = 0;
    virtual QString text(int index) const = 0;
    // text(index) written into out. A reader may write into out's own storage when it is large
    // enough and not shared, so that a load of many rows into kept texts allocates little.
    virtual void textInto(int index, QString &out) const { out = text(index); }
    // How the database holds the value; Unknown when the reader cannot tell.
    enum class Stored { Unknown, Null, Integer, Real, Text, Blob };
    virtual Stored stored(int index) const = 0;
};

// The current record of a recordset as a RowReader.
class RecordsetRowReader final : public RowReader {
public:
    explicit RecordsetRowReader(const Recordset &rs)
        : m_rs(rs)
    {
    }
    QVariant value(int index) const override { return m_rs.value(index); }
    QString text(int index) const override { return m_rs.text(index); }
    Stored stored(int) const override { return Stored::Unknown; }

private:
    const Recordset &m_rs;
};

// Takes the rows of Connection::readRows one at a time.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row: the names and the types (nothing where the type shows only from the
    // values). False stops the reading.
    virtual bool columns(const QStringList &names, const std::vector<std::optional<FieldType>> &types) = 0;
    virtual void row(const RowReader &row) = 0;
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual std::unique_ptr<Recordset> openRecordset(const QString &jetSql, const QVariantList &params = {}) = 0;
    // The same rows as openRecordset, read straight into texts (what the query helpers hand back).
    virtual TextResult readTexts(const QString &jetSql, const QVariantList &params = {});
    // The same rows as openRecordset, handed to the sink as they are read, without keeping them.
    // False when the sink stopped the reading at the columns.
    virtual bool readRows(const QString &jetSql, RowSink &sink, const QVariantList &params = {});
    // Runs one statement; returns the number of changed rows (0 for statements that change none).
    virtual qint64 execute(const QString &jetSql, const QVariantList &params = {}) = 0;

    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString path() const = 0;
    // Whether the database is on a server (openServerDatabase) rather than in a file: the few texts
    // that read the database's own catalogue, and its schema version, differ between the two.
    virtual bool onServer() const { return false; }

    // A compacted copy of the database into newPath, which must not exist. The live file is
    // neither deleted nor overwritten.
    virtual void compactInto(const QString &newPath) = 0;

    // Called at most once in `every` while a statement of this connection runs, on the calling
    // thread, so that a long one (a compaction, an integrity check) can show that it works. The
    // tick must not use this connection; one that throws interrupts the statement, which then
    // fails. Empty: none.
    virtual void setProgressTick(std::function<void()> tick, std::chrono::milliseconds every)
    {
        (void)tick;
        (void)every;
    }

    // Transactions nest: the outermost one is BEGIN IMMEDIATE on a file and serializable on a
    // server, inner ones are savepoints.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    virtual int transactionDepth() const = 0;
};

// The names of the recordset's fields, in order.
QStringList columnNames(const Recordset &rs);
// The column names of a SELECT text (its rows are read too: give a text that returns none when only
// the names are wanted, such as columnsQuery's).
QStringList columnNames(Connection &db, const QString &jetSql, const QVariantList &params = {});
// A SELECT with the columns of a table and no row.
QString columnsQuery(const QString &table);

// How often a long statement shows that it works.
inline constexpr std::chrono::milliseconds ProgressTickInterval {50};

// How long a statement, the opening included, waits for a lock that another process holds: the
// start-up's connection time-out.
inline constexpr int DefaultBusyTimeoutMs = 25000;

// Opens an existing database file; never creates one. A missing, unreadable or non-database file
// fails with ErrGenericFailure; a lock held longer than busyTimeoutMs with ErrDatabaseLocked.
std::unique_ptr<Connection> openDatabase(const QString &path, int busyTimeoutMs = DefaultBusyTimeoutMs);

// Creates a new database file from schema SQL (native SQLite DDL); fails when the file exists.
// The file is made readable and writable by its owner only (0600), before anything is written to
// it; its journals take the same mode. On failure the half-made file is removed.
void createDatabase(const QString &path, const QString &schemaSql);

// Connects to a database on a PostgreSQL server from a libpq connection string ("host=… port=…
// dbname=… user=…"); the same Jet texts run there, translated for the server. The password, when
// given, travels apart from the string (it never becomes part of a text that could be shown);
// without it libpq looks in its own files (~/.pgpass, the service file). A server that wants a
// password none was given for, or refuses the one given, fails with ErrAuthenticationFailed; one
// that cannot be reached with ErrGenericFailure and the server's message.
std::unique_ptr<Connection> openServerDatabase(const QString &connectionString, const QString &password = {});

// What is wrong with a connection string for a shop: libpq cannot read it (its message), or it
// holds a password, which belongs into libpq's password file or is asked for. Nothing when sound.
enum class ServerStringFault { Malformed, HoldsPassword };
struct ServerStringProblem {
    ServerStringFault fault;
    QString detail;
};
std::optional<ServerStringProblem> checkServerConnectionString(const QString &connectionString);

// The value of one key of a connection string ("dbname", "host" …), libpq's default included;
// empty when it has none or the string cannot be read.
QString serverConnectionValue(const QString &connectionString, const char *key);

// Brings the statistics of the server database's tables up to date and makes the room of deleted
// rows usable again (VACUUM (ANALYZE)), beside the other connections' work: the daily
// maintenance of a shop on a server, which never takes a table from the counters. Not inside a
// transaction. Fails for a file's connection.
void maintainServerDatabase(Connection &server);

// An advisory lock of the server database, named by a number: held by this connection's session
// until it is released or the connection closes, shared with other sessions or by one alone.
// False, without waiting, while another session holds it in the other way (or alone). Fails for a
// file's connection.
bool tryServerLock(Connection &server, qint64 key, bool shared);
void releaseServerLock(Connection &server, qint64 key, bool shared);

// Makes the database that a libpq connection string names when the server has none of that name,
// working through the server's maintenance database (postgres, else template1) with the string's
// other settings: UTF-8, ordered by code point as a file's texts are. True when it made one. A
// role that may not make databases fails with ErrGenericFailure and the server's message.
bool createServerDatabase(const QString &connectionString);

// Makes the SQL functions that translated Jet texts call (IIf, DateDiff, Year …) in the schema the
// server connection works in; run with the schema of a new shop. Fails for a file's connection.
void installServerFunctions(Connection &server);

// The Jet dialect as SQLite reads it (see JetTranslator.h). Throws ErrSyntax on a malformed
// date literal, an unterminated literal or text after the end of the statement.
QString translateJet(const QString &jetSql);

// The database file's own check on a connection of its own, read-only: empty when it says "ok",
// otherwise what it found, or why it could not run. Quick: the pages and records
// (PRAGMA quick_check); otherwise also every index against its table (PRAGMA integrity_check),
// which takes many times longer. Once *stop is set the check ends early with "interrupted".
QString checkDatabaseFile(const QString &path, bool quick, const std::atomic<bool> *stop = nullptr);

// <0, 0 or >0 as the texts order in a column of the database's NOCASE collation (every cased
// letter folded), so that a list kept in the order of a query can be kept so by hand.
int compareNoCase(const QString &a, const QString &b);

// How often a transaction's work is tried before a write conflict is reported.
inline constexpr int WriteConflictAttempts = 12;

// Runs `attempt`, which makes and commits one transaction of its own, again from its start while
// it fails with ErrWriteConflict, after a short wait of growing random length; the last attempt's
// conflict is thrown. Another counter's work that overlapped this one is then complete, so that
// the next attempt reads what it wrote. On a file no attempt fails so: it runs once.
void retryWriteConflicts(const std::function<void()> &attempt, int attempts = WriteConflictAttempts);

// All-or-nothing for multi-statement writes: rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};

} // namespace kovra
