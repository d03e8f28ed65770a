// The columns that bound values of INSERT and UPDATE statements are written into. SQLite would
// store whatever it is given ("abc" in a CURRENCY column, 1.23456 unrounded); Jet converts each
// value to its column's type or refuses it, and so does the engine once it knows the column.

#include "JetTranslator.h"

#include <QStringList>

namespace kovra::jet {

namespace {

class WriteReader {
public:
    WriteReader(QStringView sql, const std::vector<Token> &tokens)
        : m_sql(sql)
        , m_tokens(tokens)
        , m_count(int(tokens.size()))
    {
    }

    bool word(int i, QLatin1StringView w) const
    {
        if (i < 0 || i >= m_count)
            return false;
        const Token &t = m_tokens[size_t(i)];
        return t.kind == TokenKind::Word && t.length == w.size()
            && m_sql.mid(t.begin, t.length).compare(w, Qt::CaseInsensitive) == 0;
    }
    bool punct(int i, char c) const
    {
        if (i < 0 || i >= m_count)
            return false;
        const Token &t = m_tokens[size_t(i)];
        return t.kind == TokenKind::Punct && t.length == 1 && m_sql[t.begin] == QLatin1Char(c);
    }
    bool isName(int i) const
    {
        return i >= 0 && i < m_count
            && (m_tokens[size_t(i)].kind == TokenKind::Word || m_tokens[size_t(i)].kind == TokenKind::Bracket);
    }
    bool isParam(int i) const { return i >= 0 && i < m_count && m_tokens[size_t(i)].kind == TokenKind::Param; }
    int next(int i) const { return nextSignificant(m_tokens, i); }
    QString name(int i) const { return tokenName(m_sql, m_tokens[size_t(i)]); }

    // A "?" standing alone between b (exclusive) and e (exclusive), or -1.
    int loneParam(int b, int e) const
    {
        const int p = next(b);
        return isParam(p) && next(p) == e ? p : -1;
    }

    // "name" or "schema.name" from i; i is left on the last token of it.
    bool readName(int &i, QString &out) const
    {
        if (!isName(i))
            return false;
        out = name(i);
        const int dot = next(i);
        if (punct(dot, '.') && isName(next(dot))) {
            i = next(dot);
            out = name(i);
        }
        return true;
    }

    int skipConflictClause(int i) const
    {
        // INSERT OR REPLACE / UPDATE OR IGNORE …
        if (word(i, QLatin1StringView("or")))
            return next(next(i));
        return i;
    }

    WriteShape read();

private:
    void readInsert(int i, WriteShape &shape, std::vector<ParameterTarget> &byToken);
    void readUpdate(int i, WriteShape &shape, std::vector<ParameterTarget> &byToken);

    QStringView m_sql;
    const std::vector<Token> &m_tokens;
    int m_count;
};

WriteShape WriteReader::read()
{
    WriteShape shape;
    // Numbered or named placeholders bind in another order than they appear: leave those alone.
    for (int i = 0; i < m_count; ++i) {
        if (isParam(i) && i + 1 < m_count
            && (m_tokens[size_t(i) + 1].kind == TokenKind::Number || m_tokens[size_t(i) + 1].kind == TokenKind::Word))
            return shape;
        if (punct(i, ':') || punct(i, '@') || punct(i, '$'))
            return shape;
    }
    std::vector<ParameterTarget> byToken(static_cast<size_t>(m_count));
    const int first = next(-1);
    if (word(first, QLatin1StringView("insert")) || word(first, QLatin1StringView("replace")))
        readInsert(next(first), shape, byToken);
    else if (word(first, QLatin1StringView("update")))
        readUpdate(next(first), shape, byToken);
    if (shape.table.isEmpty())
        return WriteShape {};
    for (int i = 0; i < m_count; ++i)
        if (isParam(i))
            shape.parameters.push_back(byToken[size_t(i)]);
    return shape;
}

void WriteReader::readInsert(int i, WriteShape &shape, std::vector<ParameterTarget> &byToken)
{
    i = skipConflictClause(i);
    if (!word(i, QLatin1StringView("into")))
        return;
    i = next(i);
    QString table;
    if (!readName(i, table))
        return;
    i = next(i);
    if (word(i, QLatin1StringView("as")))
        i = next(next(i));
    QStringList columns;
    bool listed = false;
    if (punct(i, '(')) {
        listed = true;
        for (i = next(i);; i = next(i)) {
            QString column;
            if (!readName(i, column))
                return;
            columns << column;
            i = next(i);
            if (punct(i, ')'))
                break;
            if (!punct(i, ','))
                return;
        }
        i = next(i);
    }
    if (!word(i, QLatin1StringView("values")))
        return; // INSERT … SELECT: its placeholders are not written as they are
    shape.table = table;
    for (i = next(i); punct(i, '(');) {
        int position = 0;
        int elementStart = i;
        int depth = 0;
        int k = next(i);
        for (; k < m_count; k = next(k)) {
            if (punct(k, '(')) {
                ++depth;
                continue;
            }
            const bool close = punct(k, ')');
            if (close && depth > 0) {
                --depth;
                continue;
            }
            if (depth == 0 && (close || punct(k, ','))) {
                const int p = loneParam(elementStart, k);
                if (p >= 0) {
                    if (listed && position < columns.size())
                        byToken[size_t(p)].column = columns[position];
                    else if (!listed)
                        byToken[size_t(p)].position = position;
                }
                ++position;
                elementStart = k;
                if (close)
                    break;
            }
        }
        i = next(k);
        if (!punct(i, ','))
            break;
        i = next(i);
    }
}

void WriteReader::readUpdate(int i, WriteShape &shape, std::vector<ParameterTarget> &byToken)
{
    i = skipConflictClause(i);
    QString table;
    if (!readName(i, table))
        return;
    i = next(i);
    if (word(i, QLatin1StringView("as")))
        i = next(i);
    if (isName(i) && !word(i, QLatin1StringView("set")))
        i = next(i); // alias
    if (!word(i, QLatin1StringView("set")))
        return;
    shape.table = table;
    i = next(i);
    while (i < m_count) {
        // col = expr, up to a comma or the end of SET at this level
        QString column;
        int c = i;
        if (!readName(c, column))
            return;
        const int eq = next(c);
        if (!punct(eq, '='))
            return;
        int depth = 0;
        int k = next(eq);
        for (; k < m_count; k = next(k)) {
            if (punct(k, '('))
                ++depth;
            else if (punct(k, ')'))
                --depth;
            else if (depth == 0
                && (punct(k, ',') || punct(k, ';') || word(k, QLatin1StringView("where"))
                    || word(k, QLatin1StringView("from")) || word(k, QLatin1StringView("returning"))
                    || word(k, QLatin1StringView("order")) || word(k, QLatin1StringView("limit"))))
                break;
        }
        const int p = loneParam(eq, k);
        if (p >= 0)
            byToken[size_t(p)].column = column;
        if (!punct(k, ','))
            return;
        i = next(k);
    }
}

} // namespace

WriteShape analyzeWrite(QStringView sql, const std::vector<Token> &tokens)
{
    return WriteReader(sql, tokens).read();
}

} // namespace kovra::jet
