// "X RIGHT JOIN Y ON c" turned into "Y LEFT JOIN X ON c". The rows are the same, but SQLite (3.40)
// keeps X on the outside of a right join and scans the whole of Y for every X row; with Y on the
// outside it looks X up by the condition. The stock views join a grouped million-row ledger this
// way, which made them hundreds of times slower than the grouping itself.
//
// Jet's joins are left-associative: at one parenthesis level the left operand of a RIGHT JOIN is
// everything joined before it at that level (since FROM or the last comma), so that operand is
// wrapped in parentheses when it is itself a join. A SELECT whose list holds an unqualified "*"
// keeps its right joins: turning them around would change the order of its columns.

#include "JetTranslator.h"

namespace kovra::jet {

namespace {

// Each parenthesis level is one call deep; SQLite refuses deeper texts long before this anyway.
constexpr int MaxNesting = 256;

struct Unit {
    QString text;
    int token = -1; // the token of a single-token unit; -1 for a parenthesised group or a rewritten join
    bool joined = false; // a rewritten join: counts as a join when it becomes a left operand
    bool inFrom = false; // in the FROM clause of its level
    bool bareStar = false; // the SELECT whose FROM this is lists an unqualified "*"
};

class JoinRewriter {
public:
    JoinRewriter(QStringView sql, const std::vector<Token> &tokens)
        : m_sql(sql)
        , m_tokens(tokens)
        , m_count(int(tokens.size()))
    {
    }

    // The units of one parenthesis level from token i on, rewritten and joined into text; i is left
    // after the ")" that closes the level (closed tells whether there was one).
    QString level(int &i, bool nested, bool fromContext, bool starContext, bool &closed);

    bool changed = false;

private:
    // A position past either end (a text that ends in "(" looks one past its last token) is no token.
    bool isToken(int token) const { return token >= 0 && token < m_count; }
    bool isWord(int token, QLatin1StringView w) const
    {
        return isToken(token) && wordIs(m_sql, m_tokens[size_t(token)], w);
    }
    bool isPunct(int token, char c) const
    {
        if (!isToken(token))
            return false;
        const Token &t = m_tokens[size_t(token)];
        return t.kind == TokenKind::Punct && t.length == 1 && m_sql[t.begin] == QLatin1Char(c);
    }
    bool isBlank(int token) const
    {
        return isToken(token)
            && (m_tokens[size_t(token)].kind == TokenKind::Space || m_tokens[size_t(token)].kind == TokenKind::Comment);
    }
    bool isUnitWord(const Unit &u, QLatin1StringView w) const { return isWord(u.token, w); }
    bool isUnitBlank(const Unit &u) const { return isBlank(u.token); }
    bool endsFrom(int token) const;
    bool isKeyword(int token) const;
    bool selectsBareStar(int select) const;
    int nextUnit(const std::vector<Unit> &units, int k) const;
    int prevUnit(const std::vector<Unit> &units, int k) const;
    void turnRightJoins(std::vector<Unit> &units);

    QStringView m_sql;
    const std::vector<Token> &m_tokens;
    int m_count;
};

bool JoinRewriter::endsFrom(int token) const
{
    if (!isToken(token))
        return false;
    return isClauseEnd(m_sql, m_tokens[size_t(token)]) || isWord(token, QLatin1StringView("select"))
        || isWord(token, QLatin1StringView("set")) || isWord(token, QLatin1StringView("values")) || isPunct(token, ';');
}

// Words that end a source name instead of being its alias.
bool JoinRewriter::isKeyword(int token) const
{
    if (!isToken(token))
        return false;
    return isJoinWord(m_sql, m_tokens[size_t(token)]) || isWord(token, QLatin1StringView("from")) || endsFrom(token);
}

// Whether the select list that starts at this SELECT holds "*" on its own (not "Q.*").
bool JoinRewriter::selectsBareStar(int select) const
{
    int depth = 0;
    int prev = select;
    int beforePrev = -1;
    for (int i = select + 1; i < m_count; ++i) {
        if (isBlank(i))
            continue;
        if (isPunct(i, '('))
            ++depth;
        else if (isPunct(i, ')')) {
            if (--depth < 0)
                return false;
        } else if (depth == 0) {
            if (isWord(i, QLatin1StringView("from")) || endsFrom(i))
                return false;
            if (isPunct(i, '*')
                && (prev == select || isPunct(prev, ',') || isWord(prev, QLatin1StringView("distinct"))
                    || isWord(prev, QLatin1StringView("distinctrow")) || isWord(prev, QLatin1StringView("all"))
                    || (m_tokens[size_t(prev)].kind == TokenKind::Number
                        && isWord(beforePrev, QLatin1StringView("top")))))
                return true;
        }
        beforePrev = prev;
        prev = i;
    }
    return false;
}

int JoinRewriter::nextUnit(const std::vector<Unit> &units, int k) const
{
    for (++k; k < int(units.size()); ++k)
        if (!isUnitBlank(units[size_t(k)]))
            return k;
    return int(units.size());
}

int JoinRewriter::prevUnit(const std::vector<Unit> &units, int k) const
{
    for (--k; k >= 0; --k)
        if (!isUnitBlank(units[size_t(k)]))
            return k;
    return -1;
}

QString JoinRewriter::level(int &i, bool nested, bool fromContext, bool starContext, bool &closed)
{
    std::vector<Unit> units;
    bool inFrom = fromContext;
    bool star = starContext;
    closed = false;
    while (i < m_count) {
        const Token &t = m_tokens[size_t(i)];
        if (isPunct(i, '(')) {
            ++i;
            int first = i;
            while (first < m_count && isBlank(first))
                ++first;
            const bool subquery = isWord(first, QLatin1StringView("select"));
            bool innerClosed = false;
            Unit group;
            group.text = QLatin1Char('(') + level(i, true, inFrom && !subquery, !subquery && star, innerClosed);
            if (innerClosed)
                group.text += QLatin1Char(')');
            group.inFrom = inFrom;
            group.bareStar = star;
            units.push_back(std::move(group));
            continue;
        }
        if (nested && isPunct(i, ')')) {
            ++i;
            closed = true;
            break;
        }
        if (isWord(i, QLatin1StringView("select"))) {
            star = selectsBareStar(i);
            inFrom = false;
        } else if (isWord(i, QLatin1StringView("from"))) {
            inFrom = true;
        } else if (endsFrom(i)) {
            inFrom = false;
        }
        Unit u;
        u.text = m_sql.mid(t.begin, t.length).toString();
        u.token = i;
        u.inFrom = inFrom;
        u.bareStar = star;
        units.push_back(std::move(u));
        ++i;
    }
    turnRightJoins(units);
    QString out;
    for (const Unit &u : units)
        out += u.text;
    return out;
}

void JoinRewriter::turnRightJoins(std::vector<Unit> &units)
{
    int chainStart = 0;
    for (int k = 0; k < int(units.size()); ++k) {
        const Unit &u = units[size_t(k)];
        if (isUnitWord(u, QLatin1StringView("from")) || (u.inFrom && isPunct(u.token, ','))) {
            chainStart = k + 1;
            continue;
        }
        if (!u.inFrom || u.bareStar || !isUnitWord(u, QLatin1StringView("right")))
            continue;
        const int n = int(units.size());
        int j = nextUnit(units, k);
        const bool outer = j < n && isUnitWord(units[size_t(j)], QLatin1StringView("outer"));
        if (outer)
            j = nextUnit(units, j);
        if (j >= n || !isUnitWord(units[size_t(j)], QLatin1StringView("join")))
            continue;

        // The right operand: a name or a parenthesised group, with its alias.
        const int rightBegin = nextUnit(units, j);
        if (rightBegin >= n)
            continue;
        const Unit &operand = units[size_t(rightBegin)];
        const bool nameOperand = operand.token >= 0
            && ((m_tokens[size_t(operand.token)].kind == TokenKind::Word && !isKeyword(operand.token))
                || m_tokens[size_t(operand.token)].kind == TokenKind::Bracket);
        if (!nameOperand && operand.token >= 0)
            continue;
        int rightEnd = rightBegin;
        int on = nextUnit(units, rightEnd);
        if (on < n && isUnitWord(units[size_t(on)], QLatin1StringView("as"))) {
            rightEnd = nextUnit(units, on);
            if (rightEnd >= n)
                continue;
            on = nextUnit(units, rightEnd);
        } else if (on < n && units[size_t(on)].token >= 0 && !isKeyword(units[size_t(on)].token)
            && (m_tokens[size_t(units[size_t(on)].token)].kind == TokenKind::Word
                || m_tokens[size_t(units[size_t(on)].token)].kind == TokenKind::Bracket)) {
            rightEnd = on;
            on = nextUnit(units, rightEnd);
        }
        if (on >= n || !isUnitWord(units[size_t(on)], QLatin1StringView("on")))
            continue;

        // The condition runs up to the next join of this level, a comma or the end of FROM.
        int conditionEnd = nextUnit(units, on);
        for (; conditionEnd < n; conditionEnd = nextUnit(units, conditionEnd)) {
            const Unit &c = units[size_t(conditionEnd)];
            if (!c.inFrom || isPunct(c.token, ',') || isUnitWord(c, QLatin1StringView("join")))
                break;
        }
        if (conditionEnd < n && isUnitWord(units[size_t(conditionEnd)], QLatin1StringView("join"))) {
            static const QLatin1StringView modifiers[] = {QLatin1StringView("left"), QLatin1StringView("right"),
                QLatin1StringView("inner"), QLatin1StringView("outer"), QLatin1StringView("full"),
                QLatin1StringView("cross"), QLatin1StringView("natural")};
            for (;;) {
                const int before = prevUnit(units, conditionEnd);
                bool modifier = false;
                for (auto m : modifiers)
                    modifier = modifier || isUnitWord(units[size_t(before)], m);
                if (!modifier || before <= on)
                    break;
                conditionEnd = before;
            }
        }
        const int conditionLast = prevUnit(units, conditionEnd);
        if (conditionLast <= on)
            continue;

        int leftBegin = chainStart;
        while (leftBegin < k && isUnitBlank(units[size_t(leftBegin)]))
            ++leftBegin;
        const int leftLast = prevUnit(units, k);
        if (leftLast < leftBegin)
            continue;

        auto concat = [&](int from, int last) {
            QString s;
            for (int m = from; m <= last; ++m)
                s += units[size_t(m)].text;
            return s;
        };
        bool leftJoined = false;
        for (int m = leftBegin; m <= leftLast; ++m)
            leftJoined
                = leftJoined || units[size_t(m)].joined || isUnitWord(units[size_t(m)], QLatin1StringView("join"));
        const QString left = concat(leftBegin, leftLast);

        Unit turned;
        turned.text = concat(rightBegin, rightEnd)
            + (outer ? QStringLiteral(" LEFT OUTER JOIN ") : QStringLiteral(" LEFT JOIN "))
            + (leftJoined ? QLatin1Char('(') + left + QLatin1Char(')') : left) + QLatin1Char(' ')
            + concat(on, conditionLast);
        turned.joined = true;
        turned.inFrom = true;
        units.erase(units.begin() + leftBegin, units.begin() + conditionLast + 1);
        units.insert(units.begin() + leftBegin, std::move(turned));
        changed = true;
        k = leftBegin;
    }
}

} // namespace

bool hasRightJoin(QStringView sql, const std::vector<Token> &tokens)
{
    auto word = [&](size_t i, QLatin1StringView w) {
        const Token &t = tokens[i];
        return t.kind == TokenKind::Word && t.length == w.size()
            && sql.mid(t.begin, t.length).compare(w, Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!word(i, QLatin1StringView("right")))
            continue;
        size_t j = size_t(nextSignificant(tokens, int(i)));
        if (j < tokens.size() && word(j, QLatin1StringView("outer")))
            j = size_t(nextSignificant(tokens, int(j)));
        if (j < tokens.size() && word(j, QLatin1StringView("join")))
            return true;
    }
    return false;
}

QString rewriteRightJoins(QStringView sql, const std::vector<Token> &tokens)
{
    if (!hasRightJoin(sql, tokens))
        return sql.toString();
    int depth = 0;
    for (const Token &t : tokens) {
        if (t.kind == TokenKind::Punct && t.length == 1 && sql[t.begin] == QLatin1Char('(') && ++depth > MaxNesting)
            return sql.toString();
        if (t.kind == TokenKind::Punct && t.length == 1 && sql[t.begin] == QLatin1Char(')'))
            --depth;
    }
    JoinRewriter rewriter(sql, tokens);
    int i = 0;
    bool closed = false;
    const QString out = rewriter.level(i, false, false, false, closed);
    return rewriter.changed ? out : sql.toString();
}

} // namespace kovra::jet
