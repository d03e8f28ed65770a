#pragma once

// Jet SQL as SQLite reads it. Works on tokens (string literals, [names] and #dates# are single
// tokens), never on raw text:
//   #2024-3-1 0:00:00#        -> '2024-03-01 00:00:00'   (also #3/1/2024#, #2024/3/1#)
//   True / False              -> -1 / 0
//   [流水清单.数量]            -> [流水清单].[数量]
//   "text"                    -> 'text'
//   a & b, a Mod b            -> a || b, a % b
//   SELECT TOP n ...          -> SELECT ... LIMIT n      (a subquery's before its closing parenthesis)
//   Format(x, 'yyyy-mm-dd')   -> jet_format(…)           (the pattern a text JetFormat.h takes)
//   Sum(, DateDiff(, Left( …  -> the functions registered on the connection (jet_sum( …)
//   a RIGHT JOIN b ON c       -> b LEFT JOIN a ON c      (same rows; SQLite plans it far better)
// The shape of a SELECT (its items, sources, grouping) is read from the same tokens; the engine
// uses it to decide updatability and to type expression columns.

#include <QString>
#include <QStringView>

#include <vector>

namespace kovra::jet {

enum class TokenKind { Space, Comment, Word, Bracket, String, Date, Number, Param, Punct };

struct Token {
    TokenKind kind;
    qsizetype begin;
    qsizetype length;
};

// A date literal becomes a text in the stored form followed by this comment, so that the typer
// (also of a view, from its stored text) still sees a date where Jet has one.
inline constexpr QLatin1StringView DateLiteralMark("/*date*/");
// Whether token i is a text that was a date literal.
bool isDateLiteral(QStringView sql, const std::vector<Token> &tokens, int i);

// Throws EngineError(ErrSyntax) for an unterminated string, name or date literal.
std::vector<Token> tokenize(QStringView sql);

// The identifier a Word or Bracket token names (brackets removed).
QString tokenName(QStringView sql, const Token &t);

// Whether t is the word (any case).
bool wordIs(QStringView sql, const Token &t, QLatin1StringView word);
// A word that ends a FROM clause: WHERE, GROUP, HAVING, ORDER, LIMIT, UNION, EXCEPT, INTERSECT, WINDOW.
bool isClauseEnd(QStringView sql, const Token &t);
// A word of a join (ON, LEFT, … AS) or one that ends the FROM clause: never a source's alias.
bool isJoinWord(QStringView sql, const Token &t);

enum class RightJoins {
    TurnAround, // as LEFT JOINs with the operands swapped
    Keep, // as written (what SQLite would run without the translator; for comparisons)
};

QString translate(QStringView jetSql, RightJoins rightJoins = RightJoins::TurnAround);

// The Jet dialect as the PostgreSQL server reads it: dates as timestamp literals, names quoted
// (ASCII letters folded to lower case, as the server folds unquoted names), ? as $1, $2 …, Jet's
// column types in CREATE/ALTER TABLE as the server's, Jet functions as installServerFunctions makes
// them, Format as to_char, a subquery in FROM named. RIGHT JOIN stays: the server runs it as
// written.
QString translateForServer(QStringView jetSql);
// The server's collation of Jet's texts: without regard to case (installServerFunctions makes it).
inline constexpr QLatin1StringView ServerNoCaseCollation("kovra_nocase");
// A name quoted as translateForServer quotes it.
QString serverIdentifier(QStringView name);

// Whether the text holds "RIGHT [OUTER] JOIN" outside literals.
bool hasRightJoin(QStringView sql, const std::vector<Token> &tokens);
// Every "X RIGHT JOIN Y ON c" as "Y LEFT JOIN X ON c", X in parentheses when it is itself a join
// (Jet joins left to right). A SELECT that lists an unqualified "*" keeps its right joins, since
// swapping would change the order of its columns. Everything else is kept as written.
QString rewriteRightJoins(QStringView jetSql, const std::vector<Token> &tokens);

struct SelectItem {
    int begin = 0; // token range of the expression, without the alias
    int end = 0;
    QString alias;
    bool star = false; // "*" or "Q.*"
    QString starQualifier; // Q of "Q.*"
};

struct SourceRef {
    QString name;
    QString alias;
    // A subquery "(SELECT …) AS alias": its token range inside the parentheses.
    int subqueryBegin = -1;
    int subqueryEnd = -1;
};

// The outermost SELECT of a statement (also the one after "CREATE VIEW … AS").
struct SelectShape {
    bool isSelect = false;
    int selectToken = -1; // index of the SELECT keyword
    int firstItemToken = -1;
    bool distinct = false;
    bool grouped = false; // GROUP BY or HAVING
    bool compound = false; // UNION, EXCEPT, INTERSECT
    bool joined = false; // JOIN or a comma in FROM
    bool subqueryInFrom = false;
    bool aggregate = false; // an item calls an aggregate function
    std::vector<SelectItem> items;
    std::vector<SourceRef> sources;
};

SelectShape analyzeSelect(QStringView sql, const std::vector<Token> &tokens);

// What an INSERT … VALUES or UPDATE … SET statement writes, so that bound values can be stored by
// their column's type: the table, and for each "?" in order the column it is written into (empty
// where the placeholder is part of an expression, a condition or a SELECT). An INSERT without a
// column list names its columns by position instead.
struct ParameterTarget {
    QString column;
    int position = -1;
    bool isTarget() const { return !column.isEmpty() || position >= 0; }
};

struct WriteShape {
    QString table; // empty: not a statement of that form (or numbered placeholders)
    std::vector<ParameterTarget> parameters;
};

WriteShape analyzeWrite(QStringView sql, const std::vector<Token> &tokens);

// Index of the next token after i that is neither space nor comment, or tokens.size().
int nextSignificant(const std::vector<Token> &tokens, int i);

} // namespace kovra::jet
