// kovra-sql DATABASE SQL [VALUE...], or kovra-sql --server CONNINFO SQL [VALUE...] for a shop on a
// database server: runs one Jet-dialect text on a shop database, with the values
// bound in order to its "?" placeholders. A SELECT prints a header of name:typecode fields and one
// line per row, tab-separated; any other statement prints the number of changed rows. A failure
// prints the engine's code in hex and its description to stderr and exits with 1.
#include "Engine.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stream);
}

int usage()
{
    std::fputs("usage: kovra-sql DATABASE SQL [VALUE...]\n"
               "       kovra-sql --server CONNINFO SQL [VALUE...]\n"
               "  runs one SQL text (Jet dialect) on the existing database file DATABASE, or on the\n"
               "  database on a PostgreSQL server that the libpq connection string CONNINFO names;\n"
               "  each VALUE is bound, as text, to the next \"?\" of SQL.\n"
               "  A SELECT prints a header line of name:typecode fields, then one line per row,\n"
               "  fields separated by tabs (tab, CR, LF and backslash in values as \\t \\r \\n \\\\);\n"
               "  any other statement prints the number of rows it changed.\n",
        stderr);
    return ExitUsage;
}

int fail(quint32 code, const QString &description)
{
    printLine(stderr,
        QStringLiteral("0x%1 %2").arg(QString::number(code, 16).toUpper().rightJustified(8, u'0'), description));
    return ExitFailure;
}

// A row stays one line and its fields stay apart however a memo's text runs.
QString escapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// SELECT texts return rows; everything else changes them.
bool returnsRows(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    const QStringView rest = QStringView(sql).mid(i);
    return rest.startsWith(u"select", Qt::CaseInsensitive)
        && (rest.size() == 6 || !(rest[6].isLetterOrNumber() || rest[6] == u'_'));
}

void printRows(kovra::Recordset &rs)
{
    QStringList fields;
    for (int i = 0; i < rs.fieldCount(); ++i)
        fields << escapeField(rs.fieldName(i)) + u':' + QString::number(int(rs.fieldType(i)));
    printLine(stdout, fields.join(u'\t'));
    for (; !rs.EOF(); rs.MoveNext()) {
        fields.clear();
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << escapeField(rs.text(i));
        printLine(stdout, fields.join(u'\t'));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool onServer = !args.isEmpty() && args[0] == QLatin1StringView("--server");
    if (onServer)
        args.removeFirst();
    if (args.size() < 2)
        return usage();
    const QString &databasePath = args[0];
    const QString &sql = args[1];
    QVariantList values;
    for (qsizetype i = 2; i < args.size(); ++i)
        values << args[i];

    try {
        std::unique_ptr<kovra::Connection> db
            = onServer ? kovra::openServerDatabase(databasePath) : kovra::openDatabase(databasePath);
        if (returnsRows(sql)) {
            std::unique_ptr<kovra::Recordset> rs = db->openRecordset(sql, values);
            printRows(*rs);
        } else {
            printLine(stdout, QString::number(db->execute(sql, values)));
        }
        db->close();
    } catch (const kovra::EngineError &e) {
        return fail(e.code, e.description);
    } catch (const std::exception &e) {
        return fail(kovra::ErrGenericFailure, QString::fromLocal8Bit(e.what()));
    }
    std::fflush(stdout);
    return std::ferror(stdout) ? ExitFailure : 0;
}
