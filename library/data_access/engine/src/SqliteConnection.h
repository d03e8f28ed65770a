#pragma once

// Internals of the SQLite backend shared by the connection, its recordsets and the column typer.

#include "Engine.h"
#include "EngineBackend.h"
#include "JetTranslator.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovra::engine {

struct PreparedText {
    QString sql; // translated
    std::vector<jet::Token> tokens;
    jet::SelectShape shape;
    jet::WriteShape write; // for INSERT … VALUES and UPDATE … SET
};

// Finalizes on scope exit.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt *s)
        : m_stmt(s)
    {
    }
    Statement(Statement &&o) noexcept
        : m_stmt(o.m_stmt)
    {
        o.m_stmt = nullptr;
    }
    Statement &operator=(Statement &&o) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The open database file, shared by the connection and the recordsets opened on it.
class Database final : public RowStore {
public:
    Database(sqlite3 *db, QString path);
    ~Database() override;

    sqlite3 *handle() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    void close();
    void requireOpen() const;

    // Translation and shape of a Jet text, cached.
    std::shared_ptr<const PreparedText> prepared(const QString &jetSql);
    // One statement of SQLite text; text after it (other than blanks and ';') is refused.
    Statement prepare(const QString &sql);
    void bindParameters(sqlite3_stmt *stmt, const QVariantList &params);
    void requireQuery(sqlite3_stmt *stmt);
    [[noreturn]] void fail(int rc) const;
    void exec(const char *sql);

    // Drops cached schema facts when the schema changed (here or in another process).
    void checkSchema();
    void schemaChanged()
    {
        m_sources.clear();
        m_texts.clear();
        m_rowStatements.clear();
    }
    std::shared_ptr<SourceInfo> source(const QString &name);

    int transactionDepth = 0;

    void requireStoreOpen() const override { requireOpen(); }
    void deleteRow(const QString &table, const QVariant &key) override;
    QVariant insertRow(const QString &table, const QStringList &columns, const std::vector<QVariant> &values) override;
    QVariant updateRow(const QString &table, const QVariant &key, const QStringList &columns,
        const std::vector<QVariant> &old, const std::vector<QVariant> &values) override;
    std::optional<std::vector<QVariant>> readRow(
        const QString &table, const QVariant &key, const QStringList &columns) override;

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_schemaVersion = -1;
    QHash<QString, std::shared_ptr<SourceInfo>> m_sources;
    QHash<QString, std::shared_ptr<const PreparedText>> m_texts;
    // The row store's statements: the rows of one save write the same columns, so each is
    // prepared once. Reset, with its values cleared, when it is handed out.
    sqlite3_stmt *rowStatement(const QString &sql);
    QHash<QString, std::shared_ptr<Statement>> m_rowStatements;
};

EngineError errorFromSqlite(sqlite3 *db, int rc);

// Types of the output columns of a SELECT, "*" expanded; nothing where they cannot be told.
std::vector<TypeGuess> selectColumnTypes(
    Database &db, QStringView sql, const std::vector<jet::Token> &tokens, const jet::SelectShape &shape, int depth = 0);

void registerFunctions(sqlite3 *db);
// NOCASE and LIKE folding every cased letter (EngineCaseFolding.cpp).
void registerCaseFolding(sqlite3 *db);

// The type of the expression in tokens [b, e) of a statement whose sources are shape's.
TypeGuess expressionType(Database &db, QStringView sql, const std::vector<jet::Token> &tokens,
    const jet::SelectShape &shape, int b, int e, int depth = 0);

// The statement with its currency arithmetic made exact to four decimals (jet_cmul, jet_cround);
// the text itself when it has none.
QString exactCurrencyArithmetic(Database &db, const QString &sql, const std::vector<jet::Token> &tokens,
    const jet::SelectShape &shape, const jet::WriteShape &write);

} // namespace kovra::engine
