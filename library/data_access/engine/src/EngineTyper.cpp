// Types of expression columns as Jet gives them. SQLite declares no type for "Sum(数量) AS 库存数量"
// or "[数量]*[单价] AS 金额", also not through views, so the engine works them out from the
// text: column references take their column's declared type, aggregates and arithmetic over
// currency stay currency, and a view's expression columns are typed from the view's own text.

#include "SqliteConnection.h"

#include "EngineValues.h"

#include <sqlite3.h>

namespace kovra::engine {

namespace {

using jet::Token;
using jet::TokenKind;

// Views over views over views: deeper than this is treated as unknown.
constexpr int MaxViewDepth = 16;

// What an expression is typed against: its text, the tokens over that text and the SELECT whose
// sources its columns come from. The members are references, so a Scope must not outlive what it
// was built from. depth counts the views and subqueries entered so far and stops the recursion at
// MaxViewDepth.
struct Scope {
    Database &db;
    QStringView sql;
    const std::vector<Token> &tokens;
    const jet::SelectShape &shape;
    int depth;

    QStringView text(int i) const { return sql.mid(tokens[size_t(i)].begin, tokens[size_t(i)].length); }
    bool punct(int i, QLatin1StringView p) const { return tokens[size_t(i)].kind == TokenKind::Punct && text(i) == p; }
    bool word(int i, QLatin1StringView w) const
    {
        return tokens[size_t(i)].kind == TokenKind::Word && text(i).compare(w, Qt::CaseInsensitive) == 0;
    }
};

// Declared ahead because expressions, sources and views are typed by functions that call one
// another.
TypeGuess columnTypeInSource(Database &db, const QString &sourceName, int index, int depth);
TypeGuess typeExpr(const Scope &s, int b, int e);

TypeGuess combine(const std::vector<TypeGuess> &types)
{
    bool any = false, anyDouble = false, anyCurrency = false, anyDate = false, allWhole = true, allText = true;
    for (const auto &t : types) {
        // Unknown operands are skipped instead of making the result unknown, so currency times an
        // untyped parameter is still currency.
        if (!t)
            continue;
        any = true;
        anyDouble = anyDouble || *t == adDouble;
        anyCurrency = anyCurrency || *t == adCurrency;
        anyDate = anyDate || *t == adDate;
        allWhole = allWhole && (*t == adInteger || *t == adBoolean);
        allText = allText && (*t == adVarWChar || *t == adLongVarWChar);
    }
    if (!any)
        return std::nullopt;
    // The order of these tests is the ranking: currency with a double is double, currency with an
    // integer is currency, and a date with an integer stays a date. Booleans among themselves
    // become integers. A mix of text and whole numbers falls through to unknown.
    if (anyDouble)
        return adDouble;
    if (anyCurrency)
        return adCurrency;
    if (anyDate)
        return adDate;
    if (allWhole)
        return adInteger;
    if (allText)
        return adVarWChar;
    return std::nullopt;
}

std::vector<int> significant(const Scope &s, int b, int e)
{
    // Holds token indices, not tokens. Code that walks this list has to keep a position in it
    // apart from the token index stored there.
    std::vector<int> out;
    for (int i = b; i < e; ++i)
        if (s.tokens[size_t(i)].kind != TokenKind::Space && s.tokens[size_t(i)].kind != TokenKind::Comment)
            out.push_back(i);
    return out;
}

int matchingClose(const Scope &s, const std::vector<int> &sig, size_t open)
{
    // The result is a position in sig, not a token index, and -1 if the parenthesis is never
    // closed. sig[open] must be the opening one.
    int depth = 0;
    for (size_t k = open; k < sig.size(); ++k) {
        if (s.punct(sig[k], QLatin1StringView("(")))
            ++depth;
        else if (s.punct(sig[k], QLatin1StringView(")")) && --depth == 0)
            return int(k);
    }
    return -1;
}

// The output column types of a SELECT written inside this one, by output name.
struct SubSelect {
    // The tokens hold offsets into this copy of the text, so text, tokens and shape are kept
    // together and must stay alive while a Scope refers to them.
    QString sql;
    std::vector<Token> tokens;
    jet::SelectShape shape;
};

std::unique_ptr<SubSelect> subSelect(const Scope &s, int b, int e)
{
    // Also covers sources that are no subquery, whose subqueryBegin is negative.
    if (b < 0 || e <= b)
        return nullptr;
    auto sub = std::make_unique<SubSelect>();
    const qsizetype from = s.tokens[size_t(b)].begin;
    const qsizetype to = s.tokens[size_t(e) - 1].begin + s.tokens[size_t(e) - 1].length;
    sub->sql = s.sql.mid(from, to - from).toString();
    sub->tokens = jet::tokenize(sub->sql);
    sub->shape = jet::analyzeSelect(sub->sql, sub->tokens);
    return sub;
}

QString outputName(const SubSelect &sub, const jet::SelectItem &item)
{
    if (!item.alias.isEmpty())
        return item.alias;
    // A column reference is named by its column.
    int last = -1;
    // The last name wins, so "t.price" is named "price" and the qualifier is ignored.
    for (int i = item.begin; i < item.end; ++i)
        if (sub.tokens[size_t(i)].kind == TokenKind::Word || sub.tokens[size_t(i)].kind == TokenKind::Bracket)
            last = i;
    return last >= 0 ? jet::tokenName(sub.sql, sub.tokens[size_t(last)]) : QString();
}

TypeGuess typeInSubquery(const Scope &s, const jet::SourceRef &src, const QString &column)
{
    if (s.depth >= MaxViewDepth)
        return std::nullopt;
    auto sub = subSelect(s, src.subqueryBegin, src.subqueryEnd);
    if (!sub || !sub->shape.isSelect)
        return std::nullopt;
    for (size_t k = 0; k < sub->shape.items.size(); ++k) {
        const auto &item = sub->shape.items[k];
        // Columns that come from a star have no item of their own to compare with, so they are
        // passed over.
        if (!item.star && outputName(*sub, item).compare(column, Qt::CaseInsensitive) == 0) {
            // The inner expression is typed against the subquery's own sources, one level deeper.
            Scope inner {s.db, sub->sql, sub->tokens, sub->shape, s.depth + 1};
            return typeExpr(inner, item.begin, item.end);
        }
    }
    return std::nullopt;
}

TypeGuess typeRef(const Scope &s, const QString &qualifier, const QString &column)
{
    if (column.compare(QLatin1StringView("rowid"), Qt::CaseInsensitive) == 0)
        return adInteger;
    for (const auto &src : s.shape.sources) {
        if (!qualifier.isEmpty()) {
            // An alias hides the table name: with "Orders AS o" the qualifier "o" matches and
            // "Orders" does not.
            const bool named = src.alias.isEmpty() ? src.name.compare(qualifier, Qt::CaseInsensitive) == 0
                                                   : src.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
            if (!named)
                continue;
        }
        if (src.subqueryBegin >= 0) {
            // A qualified column is settled by the source it names, even if the answer is unknown.
            // An unqualified one moves on to the next source when the subquery gives no type.
            if (TypeGuess t = typeInSubquery(s, src, column); t || !qualifier.isEmpty())
                return t;
            continue;
        }
        auto info = s.db.source(src.name);
        int idx = info->indexOf(column);
        // The first source with a column of that name decides, in the order of the FROM clause.
        if (idx >= 0)
            return columnTypeInSource(s.db, src.name, idx, s.depth);
        if (!qualifier.isEmpty())
            return std::nullopt;
    }
    return std::nullopt;
}

TypeGuess typeExpr(const Scope &s, int b, int e);

TypeGuess typeFunction(const Scope &s, const QString &name, const std::vector<std::pair<int, int>> &args)
{
    auto arg = [&](size_t i) -> TypeGuess {
        return i < args.size() ? typeExpr(s, args[i].first, args[i].second) : std::nullopt;
    };
    const QString n = name.toLower();
    if (n == QLatin1StringView("jet_sum") || n == QLatin1StringView("sum") || n == QLatin1StringView("total")) {
        TypeGuess t = arg(0);
        if (t && (*t == adInteger || *t == adBoolean))
            return adDouble;
        return t;
    }
    if (n == QLatin1StringView("max") || n == QLatin1StringView("min")) {
        if (args.size() == 1)
            return arg(0);
        std::vector<TypeGuess> all;
        for (size_t i = 0; i < args.size(); ++i)
            all.push_back(arg(i));
        return combine(all);
    }
    if (n == QLatin1StringView("abs") || n == QLatin1StringView("round") || n == QLatin1StringView("jet_int")
        || n == QLatin1StringView("jet_fix")) {
        TypeGuess t = arg(0);
        if (t && *t == adBoolean)
            return adInteger;
        return t;
    }
    if (n == QLatin1StringView("avg")) {
        TypeGuess t = arg(0);
        return t && *t == adCurrency ? TypeGuess(adCurrency) : TypeGuess(adDouble);
    }
    if (n == QLatin1StringView("count") || n == QLatin1StringView("jet_datediff") || n == QLatin1StringView("jet_year")
        || n == QLatin1StringView("jet_month") || n == QLatin1StringView("jet_day")
        || n == QLatin1StringView("jet_instr") || n == QLatin1StringView("instr") || n == QLatin1StringView("length")
        || n == QLatin1StringView("jet_clng") || n == QLatin1StringView("sign"))
        return adInteger;
    if (n == QLatin1StringView("jet_now") || n == QLatin1StringView("jet_date"))
        return adDate;
    if (n == QLatin1StringView("jet_cdbl") || n == QLatin1StringView("sqrt"))
        return adDouble;
    if (n == QLatin1StringView("jet_ccur") || n == QLatin1StringView("jet_cmul")
        || n == QLatin1StringView("jet_cround"))
        return adCurrency;
    if (n == QLatin1StringView("jet_cstr") || n == QLatin1StringView("jet_format") || n == QLatin1StringView("upper")
        || n == QLatin1StringView("lower") || n == QLatin1StringView("trim") || n == QLatin1StringView("ltrim")
        || n == QLatin1StringView("rtrim") || n == QLatin1StringView("jet_left") || n == QLatin1StringView("jet_right")
        || n == QLatin1StringView("jet_mid") || n == QLatin1StringView("substr") || n == QLatin1StringView("replace")
        || n == QLatin1StringView("group_concat"))
        return adVarWChar;
    if (n == QLatin1StringView("jet_iif")) {
        TypeGuess t = arg(1);
        return t ? t : arg(2);
    }
    if (n == QLatin1StringView("jet_nz") || n == QLatin1StringView("coalesce") || n == QLatin1StringView("ifnull")) {
        TypeGuess t = arg(0);
        return t ? t : arg(1);
    }
    return std::nullopt;
}

TypeGuess typeExpr(const Scope &s, int b, int e)
{
    // Parentheses around the whole expression are stripped below if the first one closes at the
    // last token. In "(a) + (b)" it closes earlier, so that text goes on to the operator scan.
    std::vector<int> sig = significant(s, b, e);
    if (sig.empty())
        return std::nullopt;
    // (expr)
    if (s.punct(sig.front(), QLatin1StringView("(")) && matchingClose(s, sig, 0) == int(sig.size()) - 1)
        return typeExpr(s, sig.front() + 1, sig.back());
    if (s.word(sig.front(), QLatin1StringView("case")))
        return std::nullopt;
    // (SELECT …) as a value: its first column.
    if (s.word(sig.front(), QLatin1StringView("select"))) {
        // The subquery starts a new scope, and the depth check ends the recursion for deeply
        // nested ones.
        if (s.depth >= MaxViewDepth)
            return std::nullopt;
        auto sub = subSelect(s, sig.front(), sig.back() + 1);
        if (!sub || sub->shape.items.empty() || sub->shape.items.front().star)
            return std::nullopt;
        Scope inner {s.db, sub->sql, sub->tokens, sub->shape, s.depth + 1};
        return typeExpr(inner, sub->shape.items.front().begin, sub->shape.items.front().end);
    }

    // Operators at depth 0.
    int depth = 0;
    bool concat = false;
    // Token ranges between the binary operators outside parentheses. The last operand has no
    // operator after it and is added once the loop is done.
    std::vector<std::pair<int, int>> operands;
    bool divides = false;
    int operandStart = b;
    bool previousWasOperator = true; // at the start a sign is unary
    // In "-a * (b + c)" the leading "-" moves operandStart to a, "*" closes the operand a, and the
    // tokens in parentheses are skipped. After the loop "(b + c)" is the second operand, typed by
    // a recursive call.
    for (size_t k = 0; k < sig.size(); ++k) {
        const int i = sig[k];
        if (s.punct(i, QLatin1StringView("("))) {
            ++depth;
            previousWasOperator = false;
            continue;
        }
        if (s.punct(i, QLatin1StringView(")"))) {
            --depth;
            previousWasOperator = false;
            continue;
        }
        if (depth != 0)
            continue;
        const Token &t = s.tokens[size_t(i)];
        if (t.kind == TokenKind::Punct) {
            const QStringView p = s.text(i);
            // Comparisons bind more loosely than arithmetic and "||", so one outside parentheses
            // makes the whole expression boolean whatever stands around it.
            if (p == QLatin1StringView("=") || p == QLatin1StringView("==") || p == QLatin1StringView("<")
                || p == QLatin1StringView(">") || p == QLatin1StringView("<=") || p == QLatin1StringView(">=")
                || p == QLatin1StringView("<>") || p == QLatin1StringView("!="))
                return adBoolean;
            if (p == QLatin1StringView("||")) {
                // Noted without returning, because a comparison may follow: "a || b = c" is
                // boolean, not text.
                concat = true;
                previousWasOperator = true;
                continue;
            }
            if (p == QLatin1StringView("+") || p == QLatin1StringView("-") || p == QLatin1StringView("*")
                || p == QLatin1StringView("/") || p == QLatin1StringView("%")) {
                // An operator directly after another one is a sign and stays in its operand: "a *
                // -b" has the operands a and "-b", and the recursive call removes the sign.
                if (!previousWasOperator) {
                    operands.emplace_back(operandStart, i);
                    operandStart = i + 1;
                    divides = divides || p == QLatin1StringView("/");
                } else if (k == 0) {
                    operandStart = i + 1; // leading sign
                }
                previousWasOperator = true;
                continue;
            }
        } else if (t.kind == TokenKind::Word) {
            static const QLatin1StringView logical[] = {
                QLatin1StringView("and"),
                QLatin1StringView("or"),
                QLatin1StringView("not"),
                QLatin1StringView("like"),
                QLatin1StringView("is"),
                QLatin1StringView("in"),
                QLatin1StringView("between"),
                QLatin1StringView("glob"),
                QLatin1StringView("exists"),
            };
            // Like a comparison, any of these words outside parentheses settles the type at once.
            for (auto w : logical)
                if (s.word(i, w))
                    return adBoolean;
        }
        previousWasOperator = false;
    }
    if (concat)
        return adVarWChar;
    if (!operands.empty()) {
        operands.emplace_back(operandStart, e);
        std::vector<TypeGuess> types;
        for (auto [ob, oe] : operands)
            types.push_back(typeExpr(s, ob, oe));
        TypeGuess t = combine(types);
        // A quotient of whole numbers is typed as double since it may have a fraction. Currency
        // divided by a whole number keeps the currency type from combine().
        if (t && divides && *t == adInteger)
            return adDouble;
        return t;
    }
    // A leading sign was found but no binary operator, so the type is that of the expression after
    // the sign.
    if (operandStart != b)
        return typeExpr(s, operandStart, e);

    // One operand.
    const Token &first = s.tokens[size_t(sig.front())];
    // Each case of this switch returns, so the code below can rely on a second significant token.
    if (sig.size() == 1) {
        switch (first.kind) {
        case TokenKind::Number: {
            const QStringView n = s.text(sig.front());
            // 48 is an integer, 3.2 and 1e3 are doubles. Currency times 3.2 therefore types as
            // double, while currency times 48 stays currency.
            if (n.contains(QLatin1Char('.')) || n.contains(QLatin1Char('e')) || n.contains(QLatin1Char('E')))
                return adDouble;
            return adInteger;
        }
        case TokenKind::String:
            return jet::isDateLiteral(s.sql, s.tokens, sig.front()) ? adDate : adVarWChar;
        case TokenKind::Word:
            // NULL has no type of its own and must not be looked up as a column; other words are
            // taken as column names.
            if (s.word(sig.front(), QLatin1StringView("null")))
                return std::nullopt;
            [[fallthrough]];
        case TokenKind::Bracket:
            return typeRef(s, QString(), jet::tokenName(s.sql, first));
        default:
            return std::nullopt;
        }
    }
    if (sig.size() == 3 && s.punct(sig[1], QLatin1StringView("."))
        && (first.kind == TokenKind::Word || first.kind == TokenKind::Bracket))
        return typeRef(s, jet::tokenName(s.sql, first), jet::tokenName(s.sql, s.tokens[size_t(sig[2])]));
    // name( args )
    if (first.kind == TokenKind::Word && s.punct(sig[1], QLatin1StringView("("))
        && matchingClose(s, sig, 1) == int(sig.size()) - 1) {
        // The condition above requires the parenthesis to close at the last token, so the call
        // makes up the whole expression.
        const QString name = jet::tokenName(s.sql, first);
        const int open = sig[1], close = sig.back();
        // The search for AS runs backwards, so a CAST nested in the first argument does not supply
        // its own AS. What follows AS up to the closing parenthesis is read as a declared type.
        if (name.compare(QLatin1StringView("cast"), Qt::CaseInsensitive) == 0) {
            // CAST(x AS type)
            for (int k = close - 1; k > open; --k)
                if (s.word(k, QLatin1StringView("as")))
                    return fieldTypeOfDeclared(s.sql.mid(
                        s.tokens[size_t(k) + 1].begin, s.tokens[size_t(close)].begin - s.tokens[size_t(k) + 1].begin));
            return std::nullopt;
        }
        std::vector<std::pair<int, int>> args;
        // Commas inside nested calls are skipped by depth: "jet_iif(a, round(b, 2), c)" has three
        // arguments.
        int d = 0, argStart = open + 1;
        for (int i = open + 1; i < close; ++i) {
            if (s.punct(i, QLatin1StringView("(")))
                ++d;
            else if (s.punct(i, QLatin1StringView(")")))
                --d;
            else if (d == 0 && s.punct(i, QLatin1StringView(","))) {
                args.emplace_back(argStart, i);
                argStart = i + 1;
            }
        }
        // An empty argument list gives one empty range, which typeExpr() reports as unknown.
        args.emplace_back(argStart, close);
        return typeFunction(s, name, args);
    }
    return std::nullopt;
}

TypeGuess columnTypeInSource(Database &db, const QString &sourceName, int index, int depth)
{
    auto info = db.source(sourceName);
    if (!info->exists || index < 0 || index >= info->names.size())
        return std::nullopt;
    // A declared type takes precedence. The view's text is consulted for columns without one, such
    // as sums and products.
    if (auto declared = fieldTypeOfDeclared(info->declared[index]))
        return declared;
    if (!info->isView || depth >= MaxViewDepth)
        return std::nullopt;
    if (!info->viewTyped) {
        // Set before the work begins, so a lookup that comes back to this view while it is being
        // typed finds it marked and answers unknown instead of recursing. It also means that the
        // text is analysed once for this info object, even if that fails.
        info->viewTyped = true;
        Statement stmt = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1 "
                                                   "COLLATE NOCASE"));
        bindStored(stmt.get(), 1, QVariant(sourceName));
        if (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            const QString sql = readColumn(stmt.get(), 0).toString();
            try {
                const auto tokens = jet::tokenize(sql);
                const auto shape = jet::analyzeSelect(sql, tokens);
                info->viewTypes = selectColumnTypes(db, sql, tokens, shape, depth + 1);
            } catch (const EngineError &) {
                // If the text cannot be read, the view's columns stay unknown and the query that
                // asked for them goes on.
                info->viewTypes.clear();
            }
        }
    }
    // The list can be shorter than the column names, for instance when it is empty after an error,
    // so the index is checked.
    if (index < int(info->viewTypes.size()))
        return info->viewTypes[size_t(index)];
    return std::nullopt;
}

} // namespace

TypeGuess expressionType(Database &db, QStringView sql, const std::vector<jet::Token> &tokens,
    const jet::SelectShape &shape, int b, int e, int depth)
{
    // Entry point for typing one token range, which the currency rewriting uses for whole
    // expressions and single terms. depth carries on the caller's nesting, so both count against
    // the same kind of limit.
    const Scope scope {db, sql, tokens, shape, depth};
    return typeExpr(scope, b, e);
}

std::vector<TypeGuess> selectColumnTypes(
    Database &db, QStringView sql, const std::vector<jet::Token> &tokens, const jet::SelectShape &shape, int depth)
{
    // Holds one entry for each output column in order, unknown ones included. columnTypeInSource()
    // looks up view columns by position, so a skipped entry would shift the types of all that
    // follow.
    std::vector<TypeGuess> out;
    if (!shape.isSelect)
        return out;
    Scope scope {db, sql, tokens, shape, depth};
    for (const auto &item : shape.items) {
        if (!item.star) {
            out.push_back(typeExpr(scope, item.begin, item.end));
            continue;
        }
        // A star stands for the columns of every source in FROM order, and "o.*" for those of the
        // source labelled o. Each is added separately to keep the positions in step.
        for (const auto &src : shape.sources) {
            if (!item.starQualifier.isEmpty()) {
                const QString &label = src.alias.isEmpty() ? src.name : src.alias;
                if (label.compare(item.starQualifier, Qt::CaseInsensitive) != 0)
                    continue;
            }
            auto info = db.source(src.name);
            for (int i = 0; i < info->names.size(); ++i)
                out.push_back(columnTypeInSource(db, src.name, i, depth));
        }
    }
    return out;
}

} // namespace kovra::engine
