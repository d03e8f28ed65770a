// Texts compare without case as Jet compares them: for every letter that has case (full-width
// Latin, Latin with accents, Greek, Cyrillic …), not only for ASCII as SQLite's own NOCASE and LIKE
// do. Full-width letters are common in Chinese item names: ｆｕｌｌ must find Ｆｕｌｌ.
//
// ASCII texts order exactly as under SQLite's NOCASE (letters folded to lower case, then code
// points), so the indexes of the shop's names keep their order for them.

#include "SqliteConnection.h"

#include <QChar>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace kovra::engine {

namespace {

// A byte that does not begin a valid UTF-8 sequence stands for itself, above every code point.
constexpr char32_t StrayByte = 0x110000;
// Pattern elements that are not characters.
constexpr char32_t AnyRun = 0xFFFFFFFF; // %
constexpr char32_t AnyOne = 0xFFFFFFFE; // _

char32_t nextCodePoint(const unsigned char *s, int n, int &i)
{
    const unsigned c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > n) {
        ++i;
        return StrayByte + c;
    }
    char32_t cp = c & (0x3Fu >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const unsigned cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return StrayByte + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += length;
    return cp;
}

char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c - U'A' < 26u ? c + 32 : c;
    if (c >= StrayByte)
        return c;
    return QChar::toCaseFolded(c);
}

int nocaseCompare(void *, int n1, const void *p1, int n2, const void *p2)
{
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    int i = 0, j = 0;
    while (i < n1 && j < n2) {
        const unsigned ca = a[i], cb = b[j];
        if ((ca | cb) < 0x80) {
            const unsigned fa = ca - 'A' < 26u ? ca + 32 : ca;
            const unsigned fb = cb - 'A' < 26u ? cb + 32 : cb;
            if (fa != fb)
                return int(fa) - int(fb);
            ++i;
            ++j;
            continue;
        }
        const char32_t fa = fold(nextCodePoint(a, n1, i));
        const char32_t fb = fold(nextCodePoint(b, n2, j));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return int(i < n1) - int(j < n2);
}

// A LIKE pattern read once per statement: folded characters, % and _ (runs of % as one).
struct Pattern {
    std::vector<char32_t> elements;
    char32_t escape = 0;
    bool hasEscape = false;
};

std::unique_ptr<Pattern> compile(const unsigned char *p, int n, bool hasEscape, char32_t escape)
{
    auto pattern = std::make_unique<Pattern>();
    pattern->hasEscape = hasEscape;
    pattern->escape = escape;
    pattern->elements.reserve(size_t(n));
    for (int i = 0; i < n;) {
        char32_t c = nextCodePoint(p, n, i);
        if (hasEscape && c == escape) {
            // An escape at the end stands for nothing, as in SQLite.
            if (i >= n)
                break;
            pattern->elements.push_back(fold(nextCodePoint(p, n, i)));
        } else if (c == U'%') {
            if (pattern->elements.empty() || pattern->elements.back() != AnyRun)
                pattern->elements.push_back(AnyRun);
        } else if (c == U'_') {
            pattern->elements.push_back(AnyOne);
        } else {
            pattern->elements.push_back(fold(c));
        }
    }
    return pattern;
}

// % and _ only: the first place where each run of characters after a % fits is the right one.
bool matches(const std::vector<char32_t> &p, const std::vector<char32_t> &t)
{
    const size_t pn = p.size(), tn = t.size();
    size_t pi = 0, ti = 0;
    size_t runAt = SIZE_MAX, runText = 0;
    while (ti < tn) {
        if (pi < pn && p[pi] != AnyRun && (p[pi] == AnyOne || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < pn && p[pi] == AnyRun) {
            runAt = pi++;
            runText = ti;
        } else if (runAt != SIZE_MAX) {
            pi = runAt + 1;
            ti = ++runText;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == AnyRun)
        ++pi;
    return pi == pn;
}

// like(pattern, text [, escape]), as SQLite calls it for "text LIKE pattern [ESCAPE e]".
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const auto *p = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    if (pn > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
        return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        const int en = sqlite3_value_bytes(argv[2]);
        int at = 0;
        if (en > 0)
            escape = nextCodePoint(e, en, at);
        if (en == 0 || at != en)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        hasEscape = true;
    }
    auto *cached = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Pattern> compiled;
    if (!cached || cached->hasEscape != hasEscape || cached->escape != escape) {
        compiled = compile(p ? p : reinterpret_cast<const unsigned char *>(""), pn, hasEscape, escape);
        cached = compiled.get();
    }

    thread_local std::vector<char32_t> text;
    text.clear();
    const auto *t = sqlite3_value_text(argv[1]);
    const int tn = sqlite3_value_bytes(argv[1]);
    for (int i = 0; i < tn;)
        text.push_back(fold(nextCodePoint(t, tn, i)));
    sqlite3_result_int(ctx, matches(cached->elements, text) ? 1 : 0);
    // Handed over last: SQLite may free what it is given at once when the pattern is not a constant.
    if (compiled)
        sqlite3_set_auxdata(ctx, 0, compiled.release(), [](void *d) { delete static_cast<Pattern *>(d); });
}

} // namespace

void registerCaseFolding(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace kovra::engine

namespace kovra {

int compareNoCase(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return engine::nocaseCompare(nullptr, int(ua.size()), ua.constData(), int(ub.size()), ub.constData());
}

} // namespace kovra
