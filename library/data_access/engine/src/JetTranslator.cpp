#include "JetTranslator.h"

#include "JetFormat.h"

#include "Engine.h"
#include "TextRules.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace kovra::jet {

namespace {

// Unicode's white space, without the general lookup: the texts are mostly CJK names.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == ' ' || (u >= 0x09 && u <= 0x0D);
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000;
}

// Everything from U+0080 up that is not blank counts as part of a word, so an unbracketed CJK
// table or column name becomes a single Word token. Digits count too, which is why the tokenizer
// tests for a number first.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
    return !isBlank(c);
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Does not return, so callers can go on as if the condition they tested could not hold.
[[noreturn]] void syntaxError(const QString &what)
{
    throw EngineError(ErrSyntax, what);
}

// The length test keeps two-character operators out: "<=" is one Punct token and does not match
// '<'.
bool punctIs(QStringView sql, const Token &t, char c)
{
    return t.kind == TokenKind::Punct && t.length == 1 && sql[t.begin] == QLatin1Char(c);
}

// Index of the nearest token before i that is neither blank nor comment, or -1. Passing the token
// count as i gives the last such token of the text.
int prevSignificant(const std::vector<Token> &tokens, int i)
{
    for (--i; i >= 0; --i)
        if (tokens[i].kind != TokenKind::Space && tokens[i].kind != TokenKind::Comment)
            return i;
    return -1;
}

// Jet's own date literal forms: US month/day/year first (that is what Jet reads), then the
// year-first forms of the system.
std::optional<QDateTime> parseJetDate(QStringView text)
{
    QStringView s = text.trimmed();
    qsizetype blank = s.indexOf(QLatin1Char(' '));
    QStringView datePart = blank < 0 ? s : s.left(blank);
    QList<QStringView> parts = datePart.split(QLatin1Char('/'));
    // One or two characters before the first slash and four after the last mark the US order:
    // "3/4/2024" is 4 March. "2024/3/4" fails the test and goes to the general parser below.
    if (parts.size() == 3 && parts[0].size() <= 2 && parts[2].size() == 4) {
        bool ok1 = false, ok2 = false, ok3 = false;
        int m = parts[0].toInt(&ok1), d = parts[1].toInt(&ok2), y = parts[2].toInt(&ok3);
        QDate date(y, m, d);
        // An impossible US date such as "13/4/2024" is refused here and not tried again with the
        // day first.
        if (!ok1 || !ok2 || !ok3 || !date.isValid())
            return std::nullopt;
        QDateTime result(date, QTime(0, 0));
        if (blank >= 0) {
            auto time = parseDateText(s.mid(blank + 1).trimmed());
            // A time without a date is expected to come back on 1899-12-30, the zero day of OLE
            // dates. Any other day means the text after the blank held a date of its own, so the
            // literal is refused.
            if (!time || time->date() != QDate(1899, 12, 30))
                return std::nullopt;
            result.setTime(time->time());
        }
        return result;
    }
    return parseDateText(s);
}

// Jet functions the connection registers under its own names, or SQLite's equivalents.
const QHash<QString, QString> &functionNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("sum"), QStringLiteral("jet_sum")},
        {QStringLiteral("datediff"), QStringLiteral("jet_datediff")},
        {QStringLiteral("now"), QStringLiteral("jet_now")},
        {QStringLiteral("date"), QStringLiteral("jet_date")},
        {QStringLiteral("year"), QStringLiteral("jet_year")},
        {QStringLiteral("month"), QStringLiteral("jet_month")},
        {QStringLiteral("day"), QStringLiteral("jet_day")},
        {QStringLiteral("iif"), QStringLiteral("jet_iif")},
        {QStringLiteral("nz"), QStringLiteral("jet_nz")},
        {QStringLiteral("left"), QStringLiteral("jet_left")},
        {QStringLiteral("right"), QStringLiteral("jet_right")},
        {QStringLiteral("mid"), QStringLiteral("jet_mid")},
        {QStringLiteral("len"), QStringLiteral("length")},
        {QStringLiteral("ucase"), QStringLiteral("upper")},
        {QStringLiteral("lcase"), QStringLiteral("lower")},
        {QStringLiteral("instr"), QStringLiteral("jet_instr")},
        {QStringLiteral("int"), QStringLiteral("jet_int")},
        {QStringLiteral("fix"), QStringLiteral("jet_fix")},
        {QStringLiteral("clng"), QStringLiteral("jet_clng")},
        {QStringLiteral("cint"), QStringLiteral("jet_clng")},
        {QStringLiteral("cdbl"), QStringLiteral("jet_cdbl")},
        {QStringLiteral("ccur"), QStringLiteral("jet_ccur")},
        {QStringLiteral("cstr"), QStringLiteral("jet_cstr")},
        {QStringLiteral("sgn"), QStringLiteral("sign")},
        {QStringLiteral("sqr"), QStringLiteral("sqrt")},
        {QStringLiteral("format"), QStringLiteral("jet_format")},
    };
    return names;
}

// Writes content as a single-quoted SQL literal and doubles the quotes inside: O'Brien becomes
// 'O''Brien'.
void appendStringLiteral(QString &out, QStringView content)
{
    out += QLatin1Char('\'');
    for (QChar c : content) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
}

// The content of a "…" literal with its doubled quotes undone.
QString doubleQuotedContent(QStringView token)
{
    // Takes the token with both its quotes, so it must be at least two characters long; the
    // tokenizer guarantees this by refusing unterminated strings.
    QString s = token.mid(1, token.size() - 2).toString();
    s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return s;
}

// What a '…' or "…" literal says.
QString stringContent(QStringView token)
{
    if (token[0] == QLatin1Char('"'))
        return doubleQuotedContent(token);
    QString s = token.mid(1, token.size() - 2).toString();
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
}

// A '…' literal as it is, a "…" one as '…'.
void appendJetString(QString &out, QStringView token)
{
    if (token[0] == QLatin1Char('"'))
        appendStringLiteral(out, doubleQuotedContent(token));
    else
        out += token;
}

QDateTime dateLiteral(QStringView token)
{
    auto date = parseJetDate(token.mid(1, token.size() - 2));
    if (!date)
        syntaxError(QStringLiteral("Syntax error in date in query expression '%1'.").arg(token.toString()));
    return *date;
}

// & as ||, counting the depth of parentheses.
void appendPunct(QString &out, QStringView text, int &depth)
{
    if (text == QLatin1StringView("&")) {
        out += QLatin1StringView("||");
        return;
    }
    if (text == QLatin1StringView("("))
        ++depth;
    else if (text == QLatin1StringView(")"))
        --depth;
    out += text;
}

// True and False as the -1 and 0 that booleans are stored as; nullptr for another word.
const char *booleanLiteral(QStringView sql, const Token &t)
{
    if (wordIs(sql, t, QLatin1StringView("true")))
        return "-1";
    if (wordIs(sql, t, QLatin1StringView("false")))
        return "0";
    return nullptr;
}

// CREATE TABLE or ALTER TABLE.
bool isTableDefinition(QStringView sql, const std::vector<Token> &tokens)
{
    const int count = int(tokens.size());
    const int first = nextSignificant(tokens, -1);
    if (first >= count
        || !(wordIs(sql, tokens[first], QLatin1StringView("create"))
            || wordIs(sql, tokens[first], QLatin1StringView("alter"))))
        return false;
    const int second = nextSignificant(tokens, first);
    return second < count && wordIs(sql, tokens[second], QLatin1StringView("table"));
}

// "TOP n" right after SELECT or SELECT DISTINCT, at token i.
bool isTop(QStringView sql, const std::vector<Token> &tokens, int i)
{
    const int prev = prevSignificant(tokens, i);
    const int next = nextSignificant(tokens, i);
    return wordIs(sql, tokens[i], QLatin1StringView("top")) && prev >= 0
        && (wordIs(sql, tokens[prev], QLatin1StringView("select"))
            || wordIs(sql, tokens[prev], QLatin1StringView("distinct")))
        && next < int(tokens.size()) && tokens[next].kind == TokenKind::Number;
}

// SELECT TOP n as a LIMIT at the end of the statement.
void appendLimit(QString &out, const QString &limit)
{
    if (limit.isEmpty())
        return;
    qsizetype end = out.size();
    while (end > 0 && (out[end - 1].isSpace() || out[end - 1] == QLatin1Char(';')))
        --end;
    out.insert(end, QStringLiteral(" LIMIT ") + limit);
}

// The TOP n of each SELECT as LIMIT n at that SELECT's end: the statement's own at the end of the
// text, a subquery's before the parenthesis that closes it.
class Limits {
public:
    // TOP at token i (isTop), at a depth of parentheses.
    void take(QStringView sql, const std::vector<Token> &tokens, int i, int depth)
    {
        const Token &n = tokens[size_t(nextSignificant(tokens, i))];
        m_pending[depth] = sql.mid(n.begin, n.length).toString();
    }
    // Before the ')' that ends a depth.
    void close(QString &out, int depth)
    {
        const auto it = m_pending.constFind(depth);
        if (it == m_pending.constEnd())
            return;
        out += QStringLiteral(" LIMIT ") + *it;
        m_pending.erase(it);
    }
    void finish(QString &out) const { appendLimit(out, m_pending.value(0)); }

private:
    QHash<int, QString> m_pending;
};

// Holds both sum and jet_sum, since the analysis also runs on translated text, where Sum( has
// already become jet_sum(.
bool isAggregateName(QStringView name)
{
    static const QLatin1StringView names[] = {
        QLatin1StringView("jet_sum"),
        QLatin1StringView("sum"),
        QLatin1StringView("count"),
        QLatin1StringView("max"),
        QLatin1StringView("min"),
        QLatin1StringView("avg"),
        QLatin1StringView("total"),
        QLatin1StringView("group_concat"),
    };
    for (auto n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// In Jet an alias of the select list shadows a column of the same name in the other items:
// "Abs([流水清单].[数量]) AS 数量, [数量]*[单价] AS 金额" multiplies the absolute quantity. SQLite
// would take the column, so such references are replaced by the aliased expression.
QString substituteAliases(const QString &sql)
{
    // A text with neither a dot nor " AS " is returned without being tokenized.
    if (!sql.contains(QLatin1Char('.')) && !sql.contains(QLatin1StringView(" AS "), Qt::CaseInsensitive))
        return sql;
    const std::vector<Token> tokens = tokenize(sql);
    const SelectShape shape = analyzeSelect(sql, tokens);
    if (shape.items.empty())
        return sql;
    QHash<QString, int> aliases;
    for (size_t i = 0; i < shape.items.size(); ++i) {
        const QString key = shape.items[i].alias.toLower();
        if (key.isEmpty())
            continue;
        // An alias used more than once is marked -1 and not substituted, as there is no telling
        // which item is meant. A third use finds the key again and keeps the -1.
        aliases.insert(key, aliases.contains(key) ? -1 : int(i));
    }
    // Source text of an item without its alias, since item.end lies before the AS. It is cut from
    // the unchanged sql, so the token offsets still hold.
    auto itemText = [&](const SelectItem &item) {
        const qsizetype from = tokens[size_t(item.begin)].begin;
        const qsizetype to = tokens[size_t(item.end) - 1].begin + tokens[size_t(item.end) - 1].length;
        return sql.mid(from, to - from);
    };
    struct Replacement {
        qsizetype begin, length;
        QString text;
    };
    std::vector<Replacement> replacements;
    for (size_t i = 0; i < shape.items.size(); ++i) {
        const SelectItem &item = shape.items[i];
        // An item holding a subquery is left alone: a name in it may belong to the inner SELECT's
        // own tables.
        bool nestedSelect = false;
        for (int k = item.begin; k < item.end && !nestedSelect; ++k)
            nestedSelect = wordIs(sql, tokens[size_t(k)], QLatin1StringView("select"));
        if (item.star || nestedSelect)
            continue;
        for (int k = item.begin; k < item.end; ++k) {
            const Token &t = tokens[size_t(k)];
            if (t.kind != TokenKind::Word && t.kind != TokenKind::Bracket)
                continue;
            const int prev = prevSignificant(tokens, k);
            const int next = nextSignificant(tokens, k);
            // A name beside a dot is a qualified column or its qualifier, and one before a
            // parenthesis is a function. Neither can mean an alias.
            if ((prev >= 0 && punctIs(sql, tokens[size_t(prev)], '.'))
                || (next < int(tokens.size())
                    && (punctIs(sql, tokens[size_t(next)], '.') || punctIs(sql, tokens[size_t(next)], '('))))
                continue;
            auto it = aliases.constFind(tokenName(sql, t).toLower());
            // An item's reference to its own alias stays a column: in "Abs([数量]) AS 数量" the inner
            // name is the stored quantity, and substituting it would put the expression inside
            // itself.
            if (it == aliases.constEnd() || *it < 0 || *it == int(i))
                continue;
            // The parentheses keep the precedence: with "a+b AS s, s*2 AS d" the second item
            // becomes (a+b)*2 and not a+b*2.
            replacements.push_back(
                {t.begin, t.length, QLatin1Char('(') + itemText(shape.items[size_t(*it)]) + QLatin1Char(')')});
        }
    }
    // Jet names a column reference Q.col "col". SQLite does too, except behind a parenthesised
    // join, where it can make "col:1" of it; an explicit alias keeps Jet's name.
    for (const SelectItem &item : shape.items) {
        if (!item.alias.isEmpty() || item.star)
            continue;
        const int a = item.begin;
        const int dot = nextSignificant(tokens, a);
        const int b = nextSignificant(tokens, dot);
        // Accepts only items of exactly name, dot, name. The comparison of b must come first: if
        // the item ends the text, dot can equal the token count, and then b does too and the test
        // stops before tokens[dot] is read.
        if (b != item.end - 1 || !punctIs(sql, tokens[size_t(dot)], '.'))
            continue;
        const Token &ta = tokens[size_t(a)], &tb = tokens[size_t(b)];
        if ((ta.kind != TokenKind::Word && ta.kind != TokenKind::Bracket)
            || (tb.kind != TokenKind::Word && tb.kind != TokenKind::Bracket))
            continue;
        // A replacement of length 0 is an insertion: "Q.col" becomes "Q.col AS [col]".
        replacements.push_back(
            {tb.begin + tb.length, 0, QStringLiteral(" AS [") + tokenName(sql, tb) + QLatin1Char(']')});
    }
    if (replacements.empty())
        return sql;
    // The two loops cannot touch the same token, because the first skips names beside a dot and
    // the second takes only such names. Applying the sorted list from the back keeps the offsets
    // of the earlier replacements valid.
    std::sort(replacements.begin(), replacements.end(),
        [](const Replacement &x, const Replacement &y) { return x.begin < y.begin; });
    QString out = sql;
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r)
        out.replace(r->begin, r->length, r->text);
    return out;
}

} // namespace

// Compares without regard to case and matches Word tokens only, so a bracketed [Order] or a quoted
// 'order' is not taken for the keyword.
bool wordIs(QStringView sql, const Token &t, QLatin1StringView word)
{
    return t.kind == TokenKind::Word && t.length == word.size()
        && sql.mid(t.begin, t.length).compare(word, Qt::CaseInsensitive) == 0;
}

// Tells whether a token begins the part of a SELECT that follows its item list or its sources.
// Callers check the parenthesis depth themselves, since the same words also occur inside
// subqueries.
bool isClauseEnd(QStringView sql, const Token &t)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("where"),
        QLatin1StringView("group"),
        QLatin1StringView("having"),
        QLatin1StringView("order"),
        QLatin1StringView("limit"),
        QLatin1StringView("union"),
        QLatin1StringView("except"),
        QLatin1StringView("intersect"),
        QLatin1StringView("window"),
    };
    if (t.kind != TokenKind::Word)
        return false;
    for (auto w : words)
        if (wordIs(sql, t, w))
            return true;
    return false;
}

// Words that cannot be an alias written without AS. In "FROM A LEFT JOIN B" this keeps LEFT from
// being read as the alias of A; the clause words are included for "FROM A WHERE".
bool isJoinWord(QStringView sql, const Token &t)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("on"),
        QLatin1StringView("left"),
        QLatin1StringView("right"),
        QLatin1StringView("inner"),
        QLatin1StringView("outer"),
        QLatin1StringView("join"),
        QLatin1StringView("cross"),
        QLatin1StringView("natural"),
        QLatin1StringView("full"),
        QLatin1StringView("using"),
        QLatin1StringView("as"),
    };
    for (auto w : words)
        if (wordIs(sql, t, w))
            return true;
    return isClauseEnd(sql, t);
}

// Index of the next token after i that is neither blank nor comment, or the token count when there
// is none, so callers compare with the count before they index. Starting from -1 gives the first
// such token.
int nextSignificant(const std::vector<Token> &tokens, int i)
{
    for (++i; i < int(tokens.size()); ++i)
        if (tokens[i].kind != TokenKind::Space && tokens[i].kind != TokenKind::Comment)
            return i;
    return int(tokens.size());
}

// Cuts the text into tokens without gaps or overlaps, blanks and comments included, so joining
// them gives the text back. The order of the tests matters: comments come before operators and
// numbers before words. Throws ErrSyntax for a string, bracketed name or date literal that is not
// closed.
std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    tokens.reserve(sql.size() / 3 + 4);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql[i];
        TokenKind kind;
        if (isBlank(c)) {
            while (i < n && isBlank(sql[i]))
                ++i;
            kind = TokenKind::Space;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The line break is not part of the comment; it starts the next blank token, so the
            // comment still ends there when the tokens are copied out.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            kind = TokenKind::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment that is not closed runs to the end of the text and is not an error.
            i = close < 0 ? n : close + 2;
            kind = TokenKind::Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("Syntax error: unterminated string in query expression '%1'.")
                                    .arg(sql.mid(start).toString()));
                if (sql[i] == c) {
                    // A doubled quote stands for one quote inside the string, so 'it''s' is one
                    // token. Only the quote that opened the string counts: "it's" is one token as
                    // well.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = TokenKind::String;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name ends at the first closing bracket; there is no way to write one
            // inside the name.
            qsizetype close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                syntaxError(QStringLiteral("Syntax error: unterminated name '%1'.").arg(sql.mid(start).toString()));
            i = close + 1;
            kind = TokenKind::Bracket;
        } else if (c == QLatin1Char('#')) {
            qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                syntaxError(
                    QStringLiteral("Syntax error in date in query expression '%1'.").arg(sql.mid(start).toString()));
            i = close + 1;
            kind = TokenKind::Date;
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(sql[i + 1]))) {
            while (i < n && (isDigit(sql[i]) || sql[i] == QLatin1Char('.')))
                ++i;
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                // The exponent is taken only if a digit follows, with or without a sign: "1e-5" is
                // one number, while "1e" gives the number 1 and the word e.
                qsizetype j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && isDigit(sql[j])) {
                    i = j;
                    while (i < n && isDigit(sql[i]))
                        ++i;
                }
            }
            kind = TokenKind::Number;
        } else if (c == QLatin1Char('?')) {
            ++i;
            kind = TokenKind::Param;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            kind = TokenKind::Word;
        } else {
            // Any other character is an operator by itself unless it forms a known pair with the
            // next one. Pairs must stay one token so that tests for a single character do not
            // match half of them.
            ++i;
            if (i < n) {
                QChar d = sql[i];
                if ((c == QLatin1Char('<') && (d == QLatin1Char('>') || d == QLatin1Char('=') || d == QLatin1Char('<')))
                    || (c == QLatin1Char('>') && (d == QLatin1Char('=') || d == QLatin1Char('>')))
                    || (c == QLatin1Char('!') && d == QLatin1Char('='))
                    || (c == QLatin1Char('=') && d == QLatin1Char('='))
                    || (c == QLatin1Char('|') && d == QLatin1Char('|')))
                    ++i;
            }
            kind = TokenKind::Punct;
        }
        // Each branch has moved i by at least one character, so no token is empty and the loop
        // comes to an end.
        tokens.push_back(Token {kind, start, i - start});
    }
    return tokens;
}

// Recognises a date in translated text by the marker comment that translate puts directly behind
// the string. SQLite ignores the comment, so the marker does not change the statement. Even a
// blank between the two breaks the match.
bool isDateLiteral(QStringView sql, const std::vector<Token> &tokens, int i)
{
    const size_t next = size_t(i) + 1;
    return tokens[size_t(i)].kind == TokenKind::String && next < tokens.size()
        && tokens[next].kind == TokenKind::Comment
        && sql.mid(tokens[next].begin, tokens[next].length) == DateLiteralMark;
}

// The bare name, with its case kept, so callers lower it themselves for comparisons. Brackets and
// double quotes are taken off; a single-quoted string keeps its quotes.
QString tokenName(QStringView sql, const Token &t)
{
    if (t.kind == TokenKind::Bracket)
        return sql.mid(t.begin + 1, t.length - 2).toString();
    if (t.kind == TokenKind::String && t.length >= 2 && sql[t.begin] == QLatin1Char('"'))
        return doubleQuotedContent(sql.mid(t.begin, t.length));
    return sql.mid(t.begin, t.length).toString();
}

namespace {

// An operator that binds tighter than &.
bool bindsTighter(QStringView sql, const std::vector<Token> &tokens, int i)
{
    if (i < 0 || i >= int(tokens.size()))
        return false;
    const Token &t = tokens[size_t(i)];
    if (t.kind == TokenKind::Word)
        return wordIs(sql, t, QLatin1StringView("mod"));
    if (t.kind != TokenKind::Punct)
        return false;
    const QStringView op = sql.mid(t.begin, t.length);
    return op == QLatin1StringView("+") || op == QLatin1StringView("-") || op == QLatin1StringView("*")
        || op == QLatin1StringView("/") || op == QLatin1StringView("\\") || op == QLatin1StringView("^");
}

bool isLiteral(const Token &t)
{
    return t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Date
        || t.kind == TokenKind::Param;
}

// The token range of the primary that ends at `end` (backwards) or starts at `begin` (forwards):
// a name (a.b, [a].[b]), a call, a parenthesis or a literal. -1 for anything else.
int primaryStart(QStringView sql, const std::vector<Token> &tokens, int end)
{
    if (end < 0)
        return -1;
    const Token &t = tokens[size_t(end)];
    if (isLiteral(t))
        return end;
    if (t.kind == TokenKind::Word || t.kind == TokenKind::Bracket) {
        if (t.kind == TokenKind::Word
            && (booleanLiteral(sql, t) || wordIs(sql, t, QLatin1StringView("null")) || isJoinWord(sql, t)))
            return -1;
        int start = end;
        for (int dot = prevSignificant(tokens, start); dot >= 0 && punctIs(sql, tokens[size_t(dot)], '.');
             dot = prevSignificant(tokens, start)) {
            const int name = prevSignificant(tokens, dot);
            if (name < 0
                || (tokens[size_t(name)].kind != TokenKind::Word && tokens[size_t(name)].kind != TokenKind::Bracket))
                return -1;
            start = name;
        }
        return start;
    }
    if (!punctIs(sql, t, ')'))
        return -1;
    int open = end;
    for (int depth = 0; open >= 0; --open) {
        depth += punctIs(sql, tokens[size_t(open)], ')') ? 1 : punctIs(sql, tokens[size_t(open)], '(') ? -1 : 0;
        if (depth == 0)
            break;
    }
    if (open < 0)
        return -1;
    const int name = prevSignificant(tokens, open);
    if (name >= 0 && tokens[size_t(name)].kind == TokenKind::Word && !isJoinWord(sql, tokens[size_t(name)]))
        return name;
    return open;
}

int primaryEnd(QStringView sql, const std::vector<Token> &tokens, int begin)
{
    const int count = int(tokens.size());
    if (begin >= count)
        return -1;
    const Token &t = tokens[size_t(begin)];
    if (isLiteral(t))
        return begin;
    int end = begin;
    if (t.kind == TokenKind::Word || t.kind == TokenKind::Bracket) {
        if (t.kind == TokenKind::Word
            && (booleanLiteral(sql, t) || wordIs(sql, t, QLatin1StringView("null")) || isJoinWord(sql, t)
                || wordIs(sql, t, QLatin1StringView("select"))))
            return -1;
        for (int dot = nextSignificant(tokens, end); dot < count && punctIs(sql, tokens[size_t(dot)], '.');
             dot = nextSignificant(tokens, end)) {
            const int name = nextSignificant(tokens, dot);
            if (name >= count
                || (tokens[size_t(name)].kind != TokenKind::Word && tokens[size_t(name)].kind != TokenKind::Bracket))
                return -1;
            end = name;
        }
        const int call = nextSignificant(tokens, end);
        if (call >= count || !punctIs(sql, tokens[size_t(call)], '('))
            return end;
        end = call;
    } else if (!punctIs(sql, t, '(')) {
        return -1;
    }
    for (int depth = 0; end < count; ++end) {
        depth += punctIs(sql, tokens[size_t(end)], '(') ? 1 : punctIs(sql, tokens[size_t(end)], ')') ? -1 : 0;
        if (depth == 0)
            return end;
    }
    return -1;
}

bool isSign(QStringView sql, const Token &t)
{
    return punctIs(sql, t, '-') || punctIs(sql, t, '+');
}

// The first token of the operand of & that ends at `end`: primaries joined by the operators that
// bind tighter than & (a + b & c joins a + b), a sign included. -1 where it cannot be told.
int operandStart(QStringView sql, const std::vector<Token> &tokens, int end)
{
    int start = primaryStart(sql, tokens, end);
    while (start >= 0) {
        const int op = prevSignificant(tokens, start);
        if (!bindsTighter(sql, tokens, op))
            break;
        const int before = prevSignificant(tokens, op);
        const int previous = primaryStart(sql, tokens, before);
        if (previous < 0)
            return isSign(sql, tokens[size_t(op)]) ? op : -1;
        start = previous;
    }
    return start;
}

// The last token of the operand of & that starts at `begin`.
int operandEnd(QStringView sql, const std::vector<Token> &tokens, int begin)
{
    const int count = int(tokens.size());
    if (begin < count && isSign(sql, tokens[size_t(begin)]))
        begin = nextSignificant(tokens, begin);
    int end = primaryEnd(sql, tokens, begin);
    while (end >= 0) {
        const int op = nextSignificant(tokens, end);
        if (!bindsTighter(sql, tokens, op))
            break;
        int next = nextSignificant(tokens, op);
        if (next < count && isSign(sql, tokens[size_t(next)]))
            next = nextSignificant(tokens, next);
        end = primaryEnd(sql, tokens, next);
    }
    return end;
}

// The operands of & other than a lone text or placeholder, each once, as first and last token. The
// server writes a currency joined to a text with the zeros of its four decimals ("0.1000"); as
// CStr's text it reads as on a file.
std::vector<std::pair<int, int>> concatenatedOperands(QStringView sql, const std::vector<Token> &tokens)
{
    std::vector<std::pair<int, int>> operands;
    const int count = int(tokens.size());
    auto add = [&](int first, int last) {
        // A lone text is one already; a lone placeholder takes its type from the operator.
        if (first < 0 || last < 0
            || (first == last
                && (tokens[size_t(first)].kind == TokenKind::String || tokens[size_t(first)].kind == TokenKind::Param)))
            return;
        if (std::find(operands.begin(), operands.end(), std::pair {first, last}) == operands.end())
            operands.emplace_back(first, last);
    };
    for (int i = 0; i < count; ++i) {
        if (!punctIs(sql, tokens[size_t(i)], '&'))
            continue;
        const int left = prevSignificant(tokens, i);
        const int right = nextSignificant(tokens, i);
        if (left >= 0)
            add(operandStart(sql, tokens, left), left);
        if (right < count) {
            const int end = operandEnd(sql, tokens, right);
            add(end < 0 ? -1 : right, end);
        }
    }
    return operands;
}

// Format(value, 'pattern') as the server's to_char: the function's name and, for the comma before
// the pattern, what replaces the comma and the pattern. Format(value) is CStr(value). Both
// dialects refuse a pattern that is not a text of the kinds JetFormat.h takes, so that a pattern
// read from a column cannot work on one backend and not on the other.
struct ServerFormat {
    QString name;
    int comma = -1;
    int patternEnd = -1; // the last token of the pattern
    QString tail;
};

ServerFormat serverFormat(QStringView sql, const std::vector<Token> &tokens, int open)
{
    const int count = int(tokens.size());
    int comma = -1;
    int close = -1;
    for (int k = open + 1, depth = 0; k < count && close < 0; ++k) {
        if (punctIs(sql, tokens[k], '('))
            ++depth;
        else if (punctIs(sql, tokens[k], ')') && depth-- == 0)
            close = k;
        else if (depth == 0 && punctIs(sql, tokens[k], ','))
            comma = comma < 0 ? k : -2;
    }
    ServerFormat f;
    if (comma == -1) {
        f.name = QStringLiteral("kovra_cstr");
        return f;
    }
    const int pattern = comma >= 0 ? nextSignificant(tokens, comma) : count;
    const bool literal = close > 0 && pattern < close && tokens[pattern].kind == TokenKind::String
        && nextSignificant(tokens, pattern) == close;
    const std::optional<FormatPattern> parsed = literal
        ? parseFormatPattern(stringContent(sql.mid(tokens[pattern].begin, tokens[pattern].length)))
        : std::nullopt;
    if (!parsed)
        syntaxError(QStringLiteral("Format takes a text of a date or number pattern as its second argument."));
    QString quoted;
    appendStringLiteral(quoted, serverPattern(*parsed));
    f.comma = comma;
    f.patternEnd = pattern;
    if (parsed->kind == FormatPattern::Kind::Date) {
        f.name = QStringLiteral("to_char(");
        f.tail = QStringLiteral(")::timestamp, ") + quoted;
    } else {
        f.name = QStringLiteral("to_char(round(");
        f.tail = QStringLiteral(")::numeric, %1), ").arg(parsed->decimals + parsed->optionalDecimals) + quoted;
    }
    return f;
}

} // namespace

QString translate(QStringView jetSql, RightJoins rightJoins)
{
    std::vector<Token> tokens = tokenize(jetSql);
    QStringView sql = jetSql;
    QString turned;
    if (rightJoins == RightJoins::TurnAround && hasRightJoin(sql, tokens)) {
        turned = rewriteRightJoins(sql, tokens);
        sql = turned;
        tokens = tokenize(sql);
    }
    QString out;
    out.reserve(sql.size() + sql.size() / 8 + 16);

    const int count = int(tokens.size());
    // Inside CREATE TABLE / ALTER TABLE: MEMO would get numeric affinity in SQLite and turn
    // digit-only texts into numbers; LONGTEXT is Jet's synonym with text affinity.
    const bool ddlTable = isTableDefinition(sql, tokens);

    Limits limits;
    int depth = 0;
    int skipUntil = -1;
    // SQLite binds || tighter than + and *, Jet its & looser: an operand of & that is more than one
    // primary (a + 1 & b) in parentheses.
    QHash<int, QString> prefixes;
    QHash<int, QString> suffixes;
    for (const auto &[first, last] : concatenatedOperands(sql, tokens)) {
        if (primaryEnd(sql, tokens, first) != last) {
            prefixes[first] += QLatin1Char('(');
            suffixes[last].prepend(QLatin1Char(')'));
        }
    }
    for (int i = 0; i < count; ++i) {
        if (i <= skipUntil)
            continue;
        if (auto p = prefixes.constFind(i); p != prefixes.constEnd())
            out += *p;
        const Token &t = tokens[i];
        const QStringView text = sql.mid(t.begin, t.length);
        switch (t.kind) {
        case TokenKind::String:
            appendJetString(out, text);
            break;
        case TokenKind::Date: {
            const QDateTime date = dateLiteral(text);
            out += QLatin1Char('\'');
            out += storedDateText(date);
            out += QLatin1Char('\'');
            out += DateLiteralMark;
            break;
        }
        case TokenKind::Bracket:
            if (text.contains(QLatin1Char('.'))) {
                const auto parts = text.mid(1, text.size() - 2).split(QLatin1Char('.'));
                for (qsizetype p = 0; p < parts.size(); ++p) {
                    if (p)
                        out += QLatin1Char('.');
                    out += QLatin1Char('[');
                    out += parts[p];
                    out += QLatin1Char(']');
                }
            } else {
                out += text;
            }
            break;
        case TokenKind::Punct:
            if (text == QLatin1StringView(")"))
                limits.close(out, depth);
            appendPunct(out, text, depth);
            break;
        case TokenKind::Word: {
            const int prev = prevSignificant(tokens, i);
            const bool qualified = prev >= 0 && punctIs(sql, tokens[prev], '.');
            const int next = nextSignificant(tokens, i);
            const bool called = next < count && punctIs(sql, tokens[next], '(');
            if (const char *boolean = !qualified && !called ? booleanLiteral(sql, t) : nullptr) {
                out += QLatin1StringView(boolean);
            } else if (!qualified && wordIs(sql, t, QLatin1StringView("mod"))) {
                out += QLatin1Char('%');
            } else if (ddlTable && wordIs(sql, t, QLatin1StringView("memo"))) {
                out += QLatin1StringView("LONGTEXT");
            } else if (isTop(sql, tokens, i)) {
                limits.take(sql, tokens, i, depth);
                skipUntil = next + (next + 1 < count && tokens[next + 1].kind == TokenKind::Space ? 1 : 0);
            } else if (called && !qualified) {
                if (wordIs(sql, t, QLatin1StringView("format")))
                    serverFormat(sql, tokens, next);
                auto it = functionNames().constFind(text.toString().toLower());
                out += it == functionNames().constEnd() ? text : QStringView(*it);
            } else {
                out += text;
            }
            break;
        }
        default:
            out += text;
            break;
        }
        if (auto suffix = suffixes.constFind(i); suffix != suffixes.constEnd())
            out += *suffix;
    }
    limits.finish(out);
    return substituteAliases(out);
}

namespace {

// Jet functions as the server's SQL functions (installServerFunctions) or its own equivalents.
const QHash<QString, QString> &serverFunctionNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("sum"), QStringLiteral("kovra_sum")},
        {QStringLiteral("avg"), QStringLiteral("kovra_avg")},
        {QStringLiteral("datediff"), QStringLiteral("kovra_datediff")},
        {QStringLiteral("dateadd"), QStringLiteral("kovra_dateadd")},
        {QStringLiteral("now"), QStringLiteral("kovra_now")},
        {QStringLiteral("date"), QStringLiteral("kovra_date")},
        {QStringLiteral("year"), QStringLiteral("kovra_year")},
        {QStringLiteral("month"), QStringLiteral("kovra_month")},
        {QStringLiteral("day"), QStringLiteral("kovra_day")},
        {QStringLiteral("iif"), QStringLiteral("kovra_iif")},
        {QStringLiteral("nz"), QStringLiteral("coalesce")},
        {QStringLiteral("mid"), QStringLiteral("substr")},
        {QStringLiteral("len"), QStringLiteral("length")},
        {QStringLiteral("ucase"), QStringLiteral("upper")},
        {QStringLiteral("lcase"), QStringLiteral("lower")},
        {QStringLiteral("instr"), QStringLiteral("strpos")},
        {QStringLiteral("int"), QStringLiteral("floor")},
        {QStringLiteral("fix"), QStringLiteral("trunc")},
        {QStringLiteral("clng"), QStringLiteral("kovra_clng")},
        {QStringLiteral("cint"), QStringLiteral("kovra_clng")},
        {QStringLiteral("cdbl"), QStringLiteral("kovra_cdbl")},
        {QStringLiteral("ccur"), QStringLiteral("kovra_ccur")},
        {QStringLiteral("cstr"), QStringLiteral("kovra_cstr")},
        {QStringLiteral("sgn"), QStringLiteral("sign")},
        {QStringLiteral("sqr"), QStringLiteral("sqrt")},
    };
    return names;
}

// Jet's column types in CREATE/ALTER TABLE as the server's: booleans as smallint so that Jet's -1
// survives, currency as an exact numeric.
const QHash<QString, QString> &serverColumnTypes()
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("long"), QStringLiteral("integer")},
        {QStringLiteral("counter"), QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY")},
        {QStringLiteral("autoincrement"), QStringLiteral("GENERATED BY DEFAULT AS IDENTITY")},
        {QStringLiteral("yesno"), QStringLiteral("smallint")},
        {QStringLiteral("bit"), QStringLiteral("smallint")},
        {QStringLiteral("currency"), QStringLiteral("numeric(19,4)")},
        {QStringLiteral("money"), QStringLiteral("numeric(19,4)")},
        {QStringLiteral("double"), QStringLiteral("double precision")},
        {QStringLiteral("datetime"), QStringLiteral("timestamp(0)")},
        // TEXT and MEMO apart, so that a column tells which it is.
        {QStringLiteral("text"), QStringLiteral("varchar")},
        {QStringLiteral("memo"), QStringLiteral("text")},
        {QStringLiteral("longtext"), QStringLiteral("text")},
    };
    return types;
}

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// A name as the server folds it: Jet's names are case-insensitive, the server's quoted ones are
// not, so ASCII letters go to lower case as the server does with unquoted names.
void appendServerName(QString &out, QStringView name)
{
    out += QLatin1Char('"');
    for (QChar c : name) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c.unicode() < 0x80 ? c.toLower() : c;
    }
    out += QLatin1Char('"');
}

struct LikePattern {
    int firstOperandEnd = 0; // last token of the pattern's first operand
    int end = 0; // last token of the pattern
    bool escaped = false; // an ESCAPE clause follows
};

// The pattern of a LIKE, from its first token: an expression that ends at the next AND, OR, clause
// word, closing parenthesis or comma of its own depth.
LikePattern likePattern(QStringView sql, const std::vector<Token> &tokens, int first)
{
    const int count = int(tokens.size());
    LikePattern p;
    auto closing = [&](int from) {
        for (int k = from, open = 0; k < count; ++k) {
            open += punctIs(sql, tokens[k], '(') ? 1 : punctIs(sql, tokens[k], ')') ? -1 : 0;
            if (open == 0)
                return k;
        }
        return count - 1;
    };
    p.firstOperandEnd = punctIs(sql, tokens[first], '(') ? closing(first) : first;
    p.end = p.firstOperandEnd;
    static const QLatin1StringView stops[] = {QLatin1StringView("and"), QLatin1StringView("or"),
        QLatin1StringView("escape"), QLatin1StringView("then"), QLatin1StringView("else"), QLatin1StringView("when"),
        QLatin1StringView("end"), QLatin1StringView("as"), QLatin1StringView("from"), QLatin1StringView("not"),
        QLatin1StringView("is"), QLatin1StringView("between"), QLatin1StringView("in")};
    for (int k = nextSignificant(tokens, p.end); k < count; k = nextSignificant(tokens, p.end)) {
        const Token &t = tokens[k];
        if (punctIs(sql, t, ')') || punctIs(sql, t, ',') || punctIs(sql, t, ';') || isClauseEnd(sql, t))
            break;
        bool stop = false;
        for (auto word : stops)
            stop = stop || wordIs(sql, t, word);
        if (stop) {
            p.escaped = wordIs(sql, t, QLatin1StringView("escape"));
            break;
        }
        p.end = punctIs(sql, t, '(') ? closing(k) : k;
    }
    return p;
}

// Asc and Desc are names to Jet where they do not follow an ordering ("Where Asc = -20319"); the
// server reserves them, so there they are quoted.
bool namesAColumn(QStringView sql, const std::vector<Token> &tokens, int i, const QString &lower)
{
    if (lower != QLatin1StringView("asc") && lower != QLatin1StringView("desc"))
        return false;
    const int prev = prevSignificant(tokens, i);
    const int next = nextSignificant(tokens, i);
    if (prev >= 0
        && (punctIs(sql, tokens[prev], '.') || punctIs(sql, tokens[prev], '(')
            || wordIs(sql, tokens[prev], QLatin1StringView("select"))
            || wordIs(sql, tokens[prev], QLatin1StringView("where"))
            || wordIs(sql, tokens[prev], QLatin1StringView("and")) || wordIs(sql, tokens[prev], QLatin1StringView("or"))
            || wordIs(sql, tokens[prev], QLatin1StringView("not"))))
        return true;
    if (next < int(tokens.size()) && tokens[next].kind == TokenKind::Punct) {
        const QChar c = sql[tokens[next].begin];
        return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('+')
            || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
    }
    return false;
}

// The closing parentheses of subqueries in FROM that have no alias. Jet reads them as they are;
// the server wants a name for each.
std::vector<int> unnamedDerivedTables(QStringView sql, const std::vector<Token> &tokens)
{
    const int count = int(tokens.size());
    std::vector<int> unnamed;
    std::vector<int> opened; // the '(' of each open parenthesis
    std::vector<bool> inFrom {false}; // whether each depth is in a FROM clause
    for (int i = 0; i < count; ++i) {
        const Token &t = tokens[i];
        if (punctIs(sql, t, '(')) {
            opened.push_back(i);
            inFrom.push_back(false);
        } else if (punctIs(sql, t, ')') && !opened.empty()) {
            const int open = opened.back();
            opened.pop_back();
            inFrom.pop_back();
            const int before = prevSignificant(tokens, open);
            const int first = nextSignificant(tokens, open);
            const bool derived = inFrom.back() && before >= 0 && first < count
                && wordIs(sql, tokens[first], QLatin1StringView("select"))
                && (wordIs(sql, tokens[before], QLatin1StringView("from"))
                    || wordIs(sql, tokens[before], QLatin1StringView("join")) || punctIs(sql, tokens[before], ','));
            const int after = nextSignificant(tokens, i);
            const bool named = after < count
                && (tokens[after].kind == TokenKind::Bracket
                    || (tokens[after].kind == TokenKind::Word
                        && (wordIs(sql, tokens[after], QLatin1StringView("as")) || !isJoinWord(sql, tokens[after]))));
            if (derived && !named)
                unnamed.push_back(i);
        } else if (wordIs(sql, t, QLatin1StringView("from"))) {
            inFrom.back() = true;
        } else if (isClauseEnd(sql, t) || wordIs(sql, t, QLatin1StringView("select"))) {
            inFrom.back() = false;
        }
    }
    return unnamed;
}

} // namespace

QString serverIdentifier(QStringView name)
{
    QString out;
    appendServerName(out, name);
    return out;
}

QString translateForServer(QStringView jetSql)
{
    // Jet's alias rule first, on the Jet text: its output is Jet again.
    const QString aliased = substituteAliases(jetSql.toString());
    const QStringView sql = aliased;
    const std::vector<Token> tokens = tokenize(sql);
    QString out;
    out.reserve(sql.size() + sql.size() / 4 + 16);
    const int count = int(tokens.size());
    const bool ddlTable = isTableDefinition(sql, tokens);
    Limits limits;
    int depth = 0;
    int skipUntil = -1;
    int parameter = 0;
    QHash<int, QString> suffixes; // text to write after a token
    QHash<int, std::pair<QString, int>> replaced; // text for the tokens from one to another
    QHash<int, QString> prefixes; // text to write before a token
    int derived = 0;
    for (int close : unnamedDerivedTables(sql, tokens))
        suffixes[close] += QStringLiteral(" AS kovra_derived%1").arg(++derived);
    for (const auto &[first, last] : concatenatedOperands(sql, tokens)) {
        prefixes[first] += QLatin1StringView("kovra_cstr(");
        suffixes[last].prepend(QLatin1Char(')'));
    }
    for (int i = 0; i < count; ++i) {
        if (i <= skipUntil)
            continue;
        if (auto r = replaced.constFind(i); r != replaced.constEnd()) {
            out += r->first;
            skipUntil = r->second;
            continue;
        }
        if (auto p = prefixes.constFind(i); p != prefixes.constEnd())
            out += *p;
        const Token &t = tokens[i];
        const QStringView text = sql.mid(t.begin, t.length);
        switch (t.kind) {
        case TokenKind::String:
            appendJetString(out, text);
            break;
        case TokenKind::Date: {
            const QDateTime date = dateLiteral(text);
            out += QStringLiteral("timestamp '");
            out += storedDateText(date);
            out += QLatin1Char('\'');
            break;
        }
        case TokenKind::Bracket: {
            const QStringView inner = text.mid(1, text.size() - 2);
            const auto parts = inner.split(QLatin1Char('.'));
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p)
                    out += QLatin1Char('.');
                appendServerName(out, parts[p]);
            }
            break;
        }
        case TokenKind::Number:
            out += text;
            // A literal with a fraction is a Double in Jet; the server would take it as numeric.
            if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
                out += QLatin1StringView("::float8");
            break;
        case TokenKind::Param:
            out += QLatin1Char('$');
            out += QString::number(++parameter);
            break;
        case TokenKind::Punct:
            if (text == QLatin1StringView(")"))
                limits.close(out, depth);
            appendPunct(out, text, depth);
            break;
        case TokenKind::Word: {
            const int prev = prevSignificant(tokens, i);
            const bool qualified = prev >= 0 && punctIs(sql, tokens[prev], '.');
            const int next = nextSignificant(tokens, i);
            const bool called = next < count && punctIs(sql, tokens[next], '(');
            const QString lower = text.toString().toLower();
            if (const char *boolean = !qualified && !called ? booleanLiteral(sql, t) : nullptr) {
                out += QLatin1StringView(boolean);
            } else if (!qualified && lower == QLatin1StringView("mod")) {
                out += QLatin1Char('%');
            } else if (ddlTable && lower == QLatin1StringView("nocase")) {
                out += ServerNoCaseCollation;
            } else if (!qualified && lower == QLatin1StringView("like") && next < count) {
                // Without regard to case for every cased letter, as on a file: the pattern's first
                // operand carries a deterministic collation, which the comparison then takes. Jet's
                // LIKE has no escape character unless one is named; the server's is the backslash.
                out += QLatin1StringView("ILIKE");
                const LikePattern pattern = likePattern(sql, tokens, next);
                suffixes[pattern.firstOperandEnd] += QLatin1StringView(" COLLATE \"und-x-icu\"");
                if (!pattern.escaped)
                    suffixes[pattern.end] += QLatin1StringView(" ESCAPE ''");
            } else if (ddlTable && !qualified && serverColumnTypes().contains(lower)) {
                out += serverColumnTypes().value(lower);
            } else if (isTop(sql, tokens, i)) {
                limits.take(sql, tokens, i, depth);
                skipUntil = next + (next + 1 < count && tokens[next + 1].kind == TokenKind::Space ? 1 : 0);
            } else if (called && !qualified && lower == QLatin1StringView("format")) {
                const ServerFormat format = serverFormat(sql, tokens, next);
                out += format.name;
                if (format.comma >= 0) {
                    // The '(' that follows opens the value's own parentheses.
                    replaced.insert(format.comma, {format.tail, format.patternEnd});
                }
            } else if (called && !qualified && serverFunctionNames().contains(lower)) {
                out += serverFunctionNames().value(lower);
            } else if (!isAscii(text) || namesAColumn(sql, tokens, i, lower)) {
                appendServerName(out, text);
            } else {
                out += text;
            }
            break;
        }
        default:
            out += text;
            break;
        }
        if (auto suffix = suffixes.constFind(i); suffix != suffixes.constEnd())
            out += *suffix;
    }
    limits.finish(out);
    return out;
}

// Describes the outermost SELECT in one pass from left to right: the items up to FROM, then the
// sources, then the clauses after them. Indexes in the result refer to the given tokens, so a
// caller must keep that vector and its text together with the shape. Without a SELECT outside
// parentheses the shape is returned as constructed.
SelectShape analyzeSelect(QStringView sql, const std::vector<Token> &tokens)
{
    SelectShape shape;
    const int count = int(tokens.size());
    // The outermost SELECT: the first one at depth 0.
    int depth = 0;
    int sel = -1;
    for (int i = 0; i < count; ++i) {
        const Token &t = tokens[i];
        if (punctIs(sql, t, '('))
            ++depth;
        else if (punctIs(sql, t, ')'))
            --depth;
        else if (depth == 0 && wordIs(sql, t, QLatin1StringView("select"))) {
            // The SELECT need not come first: "INSERT INTO t (a) SELECT b FROM u" is read from its
            // SELECT on.
            sel = i;
            break;
        }
    }
    if (sel < 0)
        return shape;
    shape.isSelect = true;
    shape.selectToken = sel;

    int i = nextSignificant(tokens, sel);
    if (i < count && wordIs(sql, tokens[i], QLatin1StringView("distinct"))) {
        shape.distinct = true;
        i = nextSignificant(tokens, i);
    } else if (i < count && wordIs(sql, tokens[i], QLatin1StringView("all"))) {
        i = nextSignificant(tokens, i);
    }
    shape.firstItemToken = i;

    // Items up to FROM at depth 0.
    depth = 0;
    int itemStart = i;
    int from = -1;
    // Stores the item between itemStart and end, where end is the token after it. Blanks and
    // comments at both ends are cut off, and an item with nothing left is dropped.
    auto closeItem = [&](int end) {
        SelectItem item;
        int b = itemStart < end ? itemStart : end;
        // trim
        while (b < end && (tokens[b].kind == TokenKind::Space || tokens[b].kind == TokenKind::Comment))
            ++b;
        int e = end;
        while (e > b && (tokens[e - 1].kind == TokenKind::Space || tokens[e - 1].kind == TokenKind::Comment))
            --e;
        if (b >= e)
            return;
        // "expr AS alias"
        int last = e - 1;
        int before = prevSignificant(tokens, last);
        // The AS must lie behind the item's first token, so that an expression is left in front of
        // it. An alias written without AS is not split off and stays part of the expression.
        if (before > b
            && (tokens[last].kind == TokenKind::Word || tokens[last].kind == TokenKind::Bracket
                || tokens[last].kind == TokenKind::String)
            && wordIs(sql, tokens[before], QLatin1StringView("as"))) {
            item.alias = tokenName(sql, tokens[last]);
            // The item ends before the AS, which lets other code copy the expression alone: "a+b
            // AS s" keeps a+b and has the alias s.
            e = before;
            while (e > b && (tokens[e - 1].kind == TokenKind::Space || tokens[e - 1].kind == TokenKind::Comment))
                --e;
        }
        item.begin = b;
        item.end = e;
        if (e - b == 1 && punctIs(sql, tokens[b], '*')) {
            item.star = true;
        } else if (e - b == 3 && punctIs(sql, tokens[e - 1], '*') && punctIs(sql, tokens[b + 1], '.')) {
            // For "Q.*" the name before the dot tells which source the star stands for; a plain
            // star leaves it empty.
            item.star = true;
            item.starQualifier = tokenName(sql, tokens[b]);
        }
        for (int k = b; k < e; ++k) {
            if (tokens[k].kind == TokenKind::Word && isAggregateName(sql.mid(tokens[k].begin, tokens[k].length))) {
                // The parenthesis tells a call from a column that happens to be named Count or
                // Max.
                int nx = nextSignificant(tokens, k);
                if (nx < e && punctIs(sql, tokens[nx], '('))
                    shape.aggregate = true;
            }
        }
        shape.items.push_back(item);
    };
    for (; i < count; ++i) {
        const Token &t = tokens[i];
        if (punctIs(sql, t, '('))
            ++depth;
        else if (punctIs(sql, t, ')'))
            --depth;
        else if (depth == 0 && punctIs(sql, t, ',')) {
            // Only commas outside parentheses separate items: "IIf(a, b, c) AS x, d" has two. For
            // the same reason the FROM of a subquery in an item does not end the list.
            closeItem(i);
            itemStart = i + 1;
        } else if (depth == 0 && wordIs(sql, t, QLatin1StringView("from"))) {
            from = i;
            break;
        } else if (depth == 0 && isClauseEnd(sql, t)) {
            break;
        }
    }
    // The last item has no comma behind it; i stands on FROM, on a clause word or at the end of
    // the text.
    closeItem(i);
    // Without FROM there are no sources to read, as in "SELECT 1 UNION SELECT 2", but the clause
    // words that follow still have to be noted.
    if (from < 0) {
        for (; i < count; ++i) {
            if (wordIs(sql, tokens[i], QLatin1StringView("group"))
                || wordIs(sql, tokens[i], QLatin1StringView("having")))
                shape.grouped = true;
            if (wordIs(sql, tokens[i], QLatin1StringView("union"))
                || wordIs(sql, tokens[i], QLatin1StringView("except"))
                || wordIs(sql, tokens[i], QLatin1StringView("intersect")))
                shape.compound = true;
        }
        return shape;
    }

    // Sources: a name in source position (after FROM, JOIN, "," or an opening parenthesis),
    // optionally followed by an alias.
    depth = 0;
    // True while the next name would be a table. A name turns it off; FROM, JOIN, a comma or an
    // opening parenthesis turns it on. This keeps words such as INNER from being taken for
    // sources.
    bool sourcePosition = true;
    for (i = nextSignificant(tokens, from); i < count; i = nextSignificant(tokens, i)) {
        const Token &t = tokens[i];
        if (punctIs(sql, t, '(')) {
            ++depth;
            int nx = nextSignificant(tokens, i);
            if (nx < count && wordIs(sql, tokens[nx], QLatin1StringView("select"))) {
                shape.subqueryInFrom = true;
                // skip the subquery
                int d = 1;
                int k = nx;
                for (; k < count && d > 0; ++k) {
                    if (punctIs(sql, tokens[k], '('))
                        ++d;
                    else if (punctIs(sql, tokens[k], ')'))
                        --d;
                }
                // Moves to the parenthesis that closes the subquery. The loop therefore never sees
                // it, so the depth counted for the opening one is taken back here.
                i = k - 1;
                --depth;
                SourceRef src;
                src.subqueryBegin = nx;
                // The range starts at the inner SELECT and ends at the closing parenthesis, which
                // is not part of it.
                src.subqueryEnd = i;
                int after = nextSignificant(tokens, i);
                if (after < count && wordIs(sql, tokens[after], QLatin1StringView("as")))
                    after = nextSignificant(tokens, after);
                if (after < count && (tokens[after].kind == TokenKind::Word || tokens[after].kind == TokenKind::Bracket)
                    && !isJoinWord(sql, tokens[after])) {
                    src.alias = tokenName(sql, tokens[after]);
                    i = after;
                }
                shape.sources.push_back(src);
                sourcePosition = false;
                continue;
            }
            // A parenthesis without SELECT only groups joins, as in "FROM (A INNER JOIN B ON …)
            // INNER JOIN C", so a table name follows.
            sourcePosition = true;
            continue;
        }
        if (punctIs(sql, t, ')')) {
            if (depth == 0)
                break;
            --depth;
            sourcePosition = false;
            continue;
        }
        if (depth == 0 && isClauseEnd(sql, t))
            break;
        if (punctIs(sql, t, ',')) {
            shape.joined = true;
            sourcePosition = true;
            continue;
        }
        if (wordIs(sql, t, QLatin1StringView("join"))) {
            shape.joined = true;
            sourcePosition = true;
            continue;
        }
        if (wordIs(sql, t, QLatin1StringView("on"))) {
            // skip the join condition up to the next JOIN, ")" closing the group, or clause end
            int d = 0;
            // The names in a join condition are columns and must not be read as sources. Here d
            // counts the parentheses opened inside the condition, so that the one closing a join
            // group is recognised when d is 0.
            int k = nextSignificant(tokens, i);
            for (; k < count; k = nextSignificant(tokens, k)) {
                if (punctIs(sql, tokens[k], '('))
                    ++d;
                else if (punctIs(sql, tokens[k], ')')) {
                    if (d == 0)
                        break;
                    --d;
                } else if (d == 0
                    && (wordIs(sql, tokens[k], QLatin1StringView("join"))
                        || wordIs(sql, tokens[k], QLatin1StringView("left"))
                        || wordIs(sql, tokens[k], QLatin1StringView("right"))
                        || wordIs(sql, tokens[k], QLatin1StringView("inner"))
                        || wordIs(sql, tokens[k], QLatin1StringView("cross"))
                        || wordIs(sql, tokens[k], QLatin1StringView("full"))
                        || wordIs(sql, tokens[k], QLatin1StringView("natural")) || punctIs(sql, tokens[k], ',')
                        || (depth == 0 && isClauseEnd(sql, tokens[k]))))
                    break;
            }
            // Steps back one token because the loop moves on by itself: in "A INNER JOIN B ON A.id
            // = B.id LEFT JOIN C" the scan stops at LEFT, i goes back to id, and the next round
            // starts at LEFT.
            i = prevSignificant(tokens, k);
            sourcePosition = false;
            continue;
        }
        if (sourcePosition && (t.kind == TokenKind::Word || t.kind == TokenKind::Bracket)) {
            SourceRef src;
            src.name = tokenName(sql, t);
            int nx = nextSignificant(tokens, i);
            // Of a qualified table only the last part is kept as the name: "main.t AS x" gives the
            // name t and the alias x.
            if (nx < count && punctIs(sql, tokens[nx], '.')) { // schema.table
                int nn = nextSignificant(tokens, nx);
                if (nn < count) {
                    src.name = tokenName(sql, tokens[nn]);
                    i = nn;
                    nx = nextSignificant(tokens, nn);
                }
            }
            if (nx < count && wordIs(sql, tokens[nx], QLatin1StringView("as"))) {
                int a = nextSignificant(tokens, nx);
                if (a < count) {
                    src.alias = tokenName(sql, tokens[a]);
                    i = a;
                }
            } else if (nx < count && (tokens[nx].kind == TokenKind::Word || tokens[nx].kind == TokenKind::Bracket)
                && !isJoinWord(sql, tokens[nx])) {
                // An alias without AS, as in "FROM Orders o". Moving i onto it keeps the loop from
                // meeting it again.
                src.alias = tokenName(sql, tokens[nx]);
                i = nx;
            }
            shape.sources.push_back(src);
            sourcePosition = false;
            continue;
        }
    }
    // Starts where the sources ended, so a GROUP BY or UNION inside a subquery in FROM has been
    // passed over and does not count for the outer SELECT.
    for (; i < count; ++i) {
        const Token &t = tokens[i];
        if (wordIs(sql, t, QLatin1StringView("group")) || wordIs(sql, t, QLatin1StringView("having")))
            shape.grouped = true;
        if (wordIs(sql, t, QLatin1StringView("union")) || wordIs(sql, t, QLatin1StringView("except"))
            || wordIs(sql, t, QLatin1StringView("intersect")))
            shape.compound = true;
    }
    return shape;
}

} // namespace kovra::jet

namespace kovra {

// Entry point for callers outside the jet namespace; it uses the default handling of right joins.
// The ErrSyntax thrown for an unclosed literal or an unreadable date passes through to the caller.
QString translateJet(const QString &jetSql)
{
    return jet::translate(jetSql);
}

} // namespace kovra
