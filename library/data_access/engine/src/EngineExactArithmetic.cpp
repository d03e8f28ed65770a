// Currency arithmetic exact to four decimals, as Jet's currency computes it. SQLite multiplies the
// stored doubles, so 48 × 3.2 gives 153.60000000000002 and "金额 = 153.6" finds no row. Where the
// typer calls an arithmetic expression currency, its products become jet_cmul (exact, in units of
// 0.0001) and a sum, difference or quotient is rounded by jet_cround; all other arithmetic stays
// SQLite's own. Views are rewritten when they are created, so their columns compare exactly too.

#include "SqliteConnection.h"

namespace kovra::engine {

namespace {

using jet::Token;
using jet::TokenKind;

// Subqueries nested deeper than this keep their arithmetic as written.
constexpr int MaxDepth = 16;

// Rebuilds a token range as text with currency arithmetic rewritten. range() cuts the tokens at
// boundaries and passes each piece to chunk(), which splits it into terms for term().
// Parenthesised groups go through copy() and group() back into range(), so nested arithmetic is
// handled by the same path. The token indices b and e are half-open throughout.
class ExactArithmetic {
public:
    ExactArithmetic(
        Database &db, QStringView sql, const std::vector<Token> &tokens, const jet::SelectShape &shape, int depth)
        : m_db(db)
        , m_sql(sql)
        , m_tokens(tokens)
        , m_shape(shape)
        , m_depth(depth)
        , m_count(int(tokens.size()))
    {
    }

    // The tokens [b, e) as text, every currency expression among them made exact.
    QString range(int b, int e);

private:
    QStringView text(int i) const { return m_sql.mid(m_tokens[size_t(i)].begin, m_tokens[size_t(i)].length); }
    TokenKind kind(int i) const { return m_tokens[size_t(i)].kind; }
    bool blank(int i) const { return kind(i) == TokenKind::Space || kind(i) == TokenKind::Comment; }
    bool punct(int i, QLatin1StringView p) const { return kind(i) == TokenKind::Punct && text(i) == p; }
    // The length test keeps out longer punctuation tokens that merely begin with one of these
    // characters.
    bool arithmetic(int i) const
    {
        return kind(i) == TokenKind::Punct && text(i).size() == 1
            && QLatin1StringView("+-*/%").contains(text(i).front());
    }
    bool boundary(int i) const;
    bool isCurrency(int b, int e) const;
    // An operand or operator of an expression, a parenthesised group being one operand.
    struct Atom {
        // Half-open token range. A closed group spans at least two tokens, which is how valueEnd
        // in chunk() recognises one.
        int begin, end;
    };
    // The factors atoms [from, to) joined by *, / and %, a product of currency made exact.
    QString term(const std::vector<Atom> &atoms, const std::vector<size_t> &operators, size_t from, size_t to,
        bool currency, bool &round);
    // The ")" that closes the "(" at i, or e when the text ends first.
    int closing(int open, int e) const;
    QString chunk(int b, int e);
    // Tokens copied, the groups among them rewritten.
    QString copy(int b, int e);
    QString group(int open, int close, int e);

    // The references are borrowed, so the database, text, tokens and shape must outlive this
    // object. Token offsets count into m_sql, so the two have to belong together.
    Database &m_db;
    QStringView m_sql;
    const std::vector<Token> &m_tokens;
    const jet::SelectShape &m_shape;
    int m_depth;
    int m_count;
};

// What separates expressions: commas, comparisons, operators that bind looser than + and -, and
// the keywords of a statement.
bool ExactArithmetic::boundary(int i) const
{
    const Token &t = m_tokens[size_t(i)];
    if (t.kind == TokenKind::Punct) {
        // "||" is left out on purpose: it stays inside a chunk, where chunk() looks for it. A ")"
        // gets here when it has no partner in the range, since range() steps over matched pairs
        // whole.
        static const QLatin1StringView separators[]
            = {QLatin1StringView(","), QLatin1StringView(";"), QLatin1StringView("="), QLatin1StringView("=="),
                QLatin1StringView("<"), QLatin1StringView(">"), QLatin1StringView("<="), QLatin1StringView(">="),
                QLatin1StringView("<>"), QLatin1StringView("!="), QLatin1StringView("<<"), QLatin1StringView(">>"),
                QLatin1StringView("&"), QLatin1StringView("|"), QLatin1StringView(")")};
        for (auto s : separators)
            if (text(i) == s)
                return true;
        return false;
    }
    if (t.kind != TokenKind::Word)
        return false;
    static const QLatin1StringView keywords[] = {QLatin1StringView("select"), QLatin1StringView("from"),
        QLatin1StringView("where"), QLatin1StringView("and"), QLatin1StringView("or"), QLatin1StringView("not"),
        QLatin1StringView("on"), QLatin1StringView("join"), QLatin1StringView("left"), QLatin1StringView("right"),
        QLatin1StringView("inner"), QLatin1StringView("outer"), QLatin1StringView("cross"),
        QLatin1StringView("natural"), QLatin1StringView("full"), QLatin1StringView("using"), QLatin1StringView("as"),
        QLatin1StringView("order"), QLatin1StringView("by"), QLatin1StringView("group"), QLatin1StringView("having"),
        QLatin1StringView("limit"), QLatin1StringView("offset"), QLatin1StringView("union"), QLatin1StringView("all"),
        QLatin1StringView("except"), QLatin1StringView("intersect"), QLatin1StringView("distinct"),
        QLatin1StringView("case"), QLatin1StringView("when"), QLatin1StringView("then"), QLatin1StringView("else"),
        QLatin1StringView("end"), QLatin1StringView("between"), QLatin1StringView("like"), QLatin1StringView("glob"),
        QLatin1StringView("in"), QLatin1StringView("is"), QLatin1StringView("exists"), QLatin1StringView("asc"),
        QLatin1StringView("desc"), QLatin1StringView("create"), QLatin1StringView("view"), QLatin1StringView("table"),
        QLatin1StringView("insert"), QLatin1StringView("into"), QLatin1StringView("values"),
        QLatin1StringView("update"), QLatin1StringView("set"), QLatin1StringView("delete"), QLatin1StringView("escape"),
        QLatin1StringView("collate")};
    for (auto w : keywords)
        if (jet::wordIs(m_sql, t, w))
            return true;
    return false;
}

int ExactArithmetic::closing(int open, int e) const
{
    // In "(a*(b+c))" the depth runs 1, 2, 1, 0, and the index of the last parenthesis is returned.
    // Callers that add 1 to the result clamp it to their end, because an unclosed group already
    // returns e.
    int depth = 0;
    for (int i = open; i < e; ++i) {
        if (punct(i, QLatin1StringView("(")))
            ++depth;
        else if (punct(i, QLatin1StringView(")")) && --depth == 0)
            return i;
    }
    return e;
}

QString ExactArithmetic::range(int b, int e)
{
    QString out;
    int i = b;
    while (i < e) {
        if (boundary(i)) {
            out += text(i);
            ++i;
            continue;
        }
        // A group is skipped as a whole, so the comma in "Round(a*b, 2), c" that sits inside the
        // parentheses does not end the chunk, while the one after them does. Token i is no
        // boundary, so end moves past it and the outer loop advances.
        int end = i;
        while (end < e && !boundary(end))
            end = punct(end, QLatin1StringView("(")) ? std::min(closing(end, e) + 1, e) : end + 1;
        out += chunk(i, end);
        i = end;
    }
    return out;
}

QString ExactArithmetic::group(int open, int close, int e)
{
    // Blanks and comments may stand between "(" and SELECT, so the first significant token decides
    // whether this is a subquery.
    int first = open + 1;
    while (first < close && blank(first))
        ++first;
    QString inner;
    if (first < close && jet::wordIs(m_sql, m_tokens[size_t(first)], QLatin1StringView("select"))
        && m_depth < MaxDepth) {
        // A subquery is cut out, tokenized and analysed on its own, because its columns must be
        // typed against its own FROM clause and not the outer one. The test first < close
        // guarantees a token between the parentheses, so both indices are valid.
        const qsizetype from = m_tokens[size_t(open) + 1].begin;
        const qsizetype to = m_tokens[size_t(close) - 1].begin + m_tokens[size_t(close) - 1].length;
        const QString sub = m_sql.mid(from, to - from).toString();
        const std::vector<Token> tokens = jet::tokenize(sub);
        const jet::SelectShape shape = jet::analyzeSelect(sub, tokens);
        inner = ExactArithmetic(m_db, sub, tokens, shape, m_depth + 1).range(0, int(tokens.size()));
    } else {
        inner = range(open + 1, close);
    }
    // An unclosed group has close == e and gets no ")", so broken text is not silently completed.
    return QLatin1Char('(') + inner + (close < e ? QStringLiteral(")") : QString());
}

QString ExactArithmetic::copy(int b, int e)
{
    // Tokens outside parentheses are copied verbatim, blanks and comments included. After an
    // unclosed group i becomes e + 1, which the loop condition also ends on.
    QString out;
    for (int i = b; i < e;) {
        if (punct(i, QLatin1StringView("("))) {
            const int close = closing(i, e);
            out += group(i, close, e);
            i = close + 1;
        } else {
            out += text(i);
            ++i;
        }
    }
    return out;
}

QString ExactArithmetic::chunk(int b, int e)
{
    // Surrounding blanks are set aside so that they end up outside the generated calls: "a * b "
    // becomes "jet_cmul(a, b) ".
    int sb = b, se = e;
    while (sb < se && blank(sb))
        ++sb;
    while (se > sb && blank(se - 1))
        --se;

    std::vector<Atom> atoms;
    for (int i = sb; i < se;) {
        if (blank(i)) {
            ++i;
            continue;
        }
        const int end = punct(i, QLatin1StringView("(")) ? std::min(closing(i, se) + 1, se) : i + 1;
        atoms.push_back({i, end});
        i = end;
    }
    // Tells a binary operator from a sign. In "a * -b" the "-" follows "*", which ends no value,
    // so it is not counted as an operator and stays part of the factor "-b".
    auto valueEnd = [&](const Atom &a) {
        if (a.end - a.begin > 1)
            return true;
        switch (kind(a.begin)) {
        case TokenKind::Word:
        case TokenKind::Bracket:
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Param:
        case TokenKind::Date:
            return true;
        default:
            return false;
        }
    };
    std::vector<size_t> operators;
    bool concatenates = false;
    for (size_t k = 0; k < atoms.size(); ++k) {
        const Atom &a = atoms[k];
        if (a.end - a.begin == 1 && punct(a.begin, QLatin1StringView("||")))
            concatenates = true;
        // An operator needs an atom on both sides. This also leaves the star of "SELECT *", "t.*"
        // and "Count(*)" alone, and it guarantees that no term or factor between two operators is
        // empty.
        if (k > 0 && k + 1 < atoms.size() && a.end - a.begin == 1 && arithmetic(a.begin) && valueEnd(atoms[k - 1]))
            operators.push_back(k);
    }
    const QString before = copy(b, sb), after = copy(se, e);
    // With "||" present the chunk's own operators stay as written, but copy() still rewrites the
    // groups inside it.
    if (operators.empty() || concatenates)
        return before + copy(sb, se) + after;
    const bool currency = isCurrency(sb, se);

    // Terms joined by + and -, each a run of factors joined by *, / and %. A product of currency
    // is currency also inside an expression that is not (Jet's currency times a double literal).
    QString out;
    // Set once a currency expression contains an operator other than "*". Products are exact by
    // themselves and need no rounding around them.
    bool round = false;
    size_t termStart = 0, next = 0;
    // Runs one step past the last atom to emit the final term. For "a*b + c" the operators are
    // atoms 1 and 3: "*" is passed over, "+" closes the term [0, 3) as jet_cmul(a, b), and the
    // extra step emits c. The result is jet_cround(jet_cmul(a, b) + c).
    for (size_t k = 0; k <= atoms.size(); ++k) {
        const bool isOperator = next < operators.size() && operators[next] == k;
        if (k < atoms.size() && !isOperator)
            continue;
        const QChar op = k < atoms.size() ? text(atoms[k].begin).front() : QChar();
        if (k < atoms.size()) {
            ++next;
            if (op != u'+' && op != u'-')
                continue;
        }
        out += term(atoms, operators, termStart, k, currency, round);
        if (k < atoms.size()) {
            // Copies the operator together with the blanks and comments on either side of it.
            out += copy(atoms[k - 1].end, atoms[k + 1].begin);
            round = round || currency;
        }
        termStart = k + 1;
    }
    if (round)
        out = QStringLiteral("jet_cround(") + out + QLatin1Char(')');
    return before + out + after;
}

QString ExactArithmetic::term(const std::vector<Atom> &atoms, const std::vector<size_t> &operators, size_t from,
    size_t to, bool currency, bool &round)
{
    // The sums were already split off by chunk(), so the operators found between from and to are
    // "*", "/" and "%".
    std::vector<size_t> inside;
    for (size_t op : operators)
        if (op > from && op < to)
            inside.push_back(op);
    const int b = atoms[from].begin, e = atoms[to - 1].end;
    // The term is typed separately when the whole expression is not currency, so a currency
    // product inside a double sum is still made exact.
    if (inside.empty() || !(currency || isCurrency(b, e)))
        return copy(b, e);
    // The factors are folded from left to right to keep SQL's grouping: "a * b / c * d" becomes
    // jet_cmul((jet_cmul(a, b) / c), d).
    QString out = copy(b, atoms[inside[0] - 1].end);
    for (size_t n = 0; n < inside.size(); ++n) {
        const size_t op = inside[n];
        const size_t factorEnd = n + 1 < inside.size() ? inside[n + 1] : to;
        const QString factor = copy(atoms[op + 1].begin, atoms[factorEnd - 1].end);
        const QChar sign = text(atoms[op].begin).front();
        if (sign == u'*') {
            out = QStringLiteral("jet_cmul(") + out + QStringLiteral(", ") + factor + QLatin1Char(')');
        } else {
            // The parentheses keep the quotient or remainder together as the left operand of the
            // next step.
            out = QLatin1Char('(') + out + QLatin1Char(' ') + sign + QLatin1Char(' ') + factor + QLatin1Char(')');
            round = round || currency;
        }
    }
    return out;
}

bool ExactArithmetic::isCurrency(int b, int e) const
{
    // An expression the typer cannot type compares unequal to adCurrency, so it is left to
    // SQLite's own arithmetic.
    return expressionType(m_db, m_sql, m_tokens, m_shape, b, e, m_depth) == TypeGuess(adCurrency);
}

} // namespace

QString exactCurrencyArithmetic(Database &db, const QString &sql, const std::vector<jet::Token> &tokens,
    const jet::SelectShape &shape, const jet::WriteShape &write)
{
    bool anyOperator = false;
    // A cheap test that spares most of the work for statements without any such character. It may
    // let a plain "SELECT *" through, which the rewrite then copies unchanged.
    for (const Token &t : tokens)
        anyOperator = anyOperator
            || (t.kind == TokenKind::Punct && t.length == 1 && QLatin1StringView("+-*/%").contains(sql[t.begin]));
    if (!anyOperator)
        return sql;
    jet::SelectShape scope = shape;
    if (!scope.isSelect && !write.table.isEmpty()) {
        // An UPDATE computes from the columns of its table.
        jet::SourceRef table;
        table.name = write.table;
        // Column names are resolved through the scope's sources, so the written table has to be
        // listed there for its currency columns to be recognised.
        scope.sources = {table};
    }
    if (scope.sources.empty())
        return sql;
    try {
        // The result is put together from the texts of the tokens, so it keeps whatever the
        // tokenizer delivers, Space and Comment tokens included.
        return ExactArithmetic(db, sql, tokens, scope, 0).range(0, int(tokens.size()));
    } catch (const EngineError &) {
        // A text the typer cannot read is refused by SQLite as it stands.
        return sql;
    }
}

} // namespace kovra::engine
