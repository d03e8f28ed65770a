/*
 * Runs SELECT texts on the library-wide connection and turns what happens into row counts, texts
 * or stored rows. The readers fetch a whole result as text at once, while the writers walk an open
 * recordset and call Update for each row. The three setters share one frame and differ only in how
 * they fill a row. Failures inside the guarded part end as a message and -1, except refused column
 * writes in the two Add methods, which end as -1 alone. CPublic::setCdb must have supplied a
 * connection first; no other state lasts between calls.
 */
#include "ClsDBFunction.h"

#include "CPublic.h"
#include "Engine.h"
#include "LibStrings.h"
#include "Platform.h"

#include <exception>
#include <functional>

namespace kovra {

const QString ClsDBFunction::StrAddNeedsNoRows = QStringLiteral("给定的查询语句应该不得到任何具体行");

namespace {

// Jet's "Subscript out of range", for SetDBByOpenstr2 given fewer parts than columns.
constexpr quint32 ErrSubscriptOutOfRange = 0x800A0009;

// Looks the connection up on every call, so a later setCdb takes effect at once. Called inside
// guarded, a null connection becomes a reported failure; the Add methods call it outside, so there
// the error reaches their caller.
Connection &connection()
{
    Connection *c = libraryConnection();
    if (!c)
        throw EngineError(ErrObjectClosed, QStringLiteral("The library has no database connection."));
    return *c;
}

// Shows and copies the text as it was passed in, with its "?" placeholders; the bound values do
// not appear.
void reportFailure(const QString &method, const QString &openstr)
{
    platform().messageBox(
        method + LibStrings().StrQueryErr + QStringLiteral("\r\n") + openstr, MsgButtons::Ok, MsgIcon::None);
    platform().setClipboardText(openstr);
}

// Runs body; any failure is reported for method and gives -1.
long guarded(const QString &method, const QString &openstr, const std::function<long()> &body)
{
    try {
        return body();
    } catch (const std::exception &) {
        // A -1 returned by the body itself passes through without a message, so the number alone
        // does not tell "no row" from a failure. Only std::exception is caught here; SilentFailure
        // does not derive from it and travels on to the Add methods.
        reportFailure(method, openstr);
        return -1;
    }
}

// Writes one field, skipping the refusals the method tolerates.
void writeSkipping(Recordset &rs, int field, const QVariant &value, bool skipTypeMismatch)
{
    try {
        rs.setValue(field, value);
    } catch (const EngineError &e) {
        // A value that cannot be converted is always passed over, a type mismatch only on request.
        // The remaining columns are still written, and the caller still reaches Update.
        if (e.code == ErrCantConvertValue || (skipTypeMismatch && e.code == ErrTypeMismatch))
            return;
        throw;
    }
}

// Thrown when writing a column fails in AddDBByOpenstr/AddDBByOpenstr2: they end with -1 and no
// message.
struct SilentFailure { };

void writeOrSilent(Recordset &rs, int field, const QVariant &value)
{
    try {
        writeSkipping(rs, field, value, true);
    } catch (const EngineError &) {
        // Changes the type of the error so that guarded does not catch and report it. Refusals
        // that writeSkipping tolerates never get this far.
        throw SilentFailure {};
    }
}

// The frame SetDBByOpenstr, SetDBByOpenstr2 and SetDBByOpenstr3 share.
long setFrame(const QString &method, const QString &openstr, bool addWhenNotExist, const QVariantList &params,
    const std::function<void(Recordset &)> &writeRow)
{
    return guarded(method, openstr, [&]() -> long {
        auto rs = connection().openRecordset(openstr, params);
        const long rows = rs->RecordCount();
        // With no row and no permission to add, the result is -1 without a message. Otherwise
        // writeRow fills the new row between AddNew and Update.
        if (rows == 0) {
            if (!addWhenNotExist) {
                rs->Close();
                return -1;
            }
            rs->AddNew();
            writeRow(*rs);
            rs->Update();
            rs->Close();
            return 0;
        }
        rs->MoveFirst();
        while (!rs->EOF()) {
            writeRow(*rs);
            rs->Update();
            rs->MoveNext();
        }
        rs->Close();
        // Three updated rows give 2 and one gives 0, the same number as a newly added row.
        return rows - 1;
    });
}

} // namespace

long ClsDBFunction::GetDBByOpenstr(QString Openstr, QString &Result, const QString &, const QVariantList &params)
{
    // Cleared before the query runs, so both "no row" and a failure leave an empty text.
    Result.clear();
    return guarded(QStringLiteral("GetDBByOpenstr"), Openstr, [&]() -> long {
        TextResult read = connection().readTexts(Openstr, params);
        if (read.rows.isEmpty())
            return -1;
        // Checked before front() is taken, since a row without columns has no first element. An
        // empty result has already returned -1 by then, without a message.
        if (read.names.isEmpty())
            throw EngineError(ErrItemNotFound, QStringLiteral("The text selects no column."));
        Result = read.rows.front().front();
        return long(read.rows.size()) - 1;
    });
}

long ClsDBFunction::GetDBByOpenstr2(QString Openstr, QStringList &Result, const QString &, const QVariantList &params)
{
    // One empty element is set up front, so element 0 exists even after a failure.
    Result = QStringList {QString()};
    return guarded(QStringLiteral("GetDBByOpenstr2"), Openstr, [&]() -> long {
        TextResult read = connection().readTexts(Openstr, params);
        if (read.rows.isEmpty())
            return -1;
        if (read.names.isEmpty())
            throw EngineError(ErrItemNotFound, QStringLiteral("The text selects no column."));
        QStringList values;
        values.reserve(read.rows.size());
        for (const QStringList &row : std::as_const(read.rows))
            values.append(row.front());
        Result = std::move(values);
        return long(read.rows.size()) - 1;
    });
}

long ClsDBFunction::GetDBByOpenstr3(
    QString Openstr, TextTable &Result, long &ii, long &jj, const QString &, const QVariantList &params)
{
    Result = TextTable {QStringList {QString()}};
    return guarded(QStringLiteral("GetDBByOpenstr3"), Openstr, [&]() -> long {
        TextResult read = connection().readTexts(Openstr, params);
        if (read.rows.isEmpty()) {
            ii = -1;
            jj = -1;
            return -1;
        }
        // Both bounds are taken before the rows are moved out: 4 rows of 3 columns give ii = 3 and
        // jj = 2. A failure leaves ii and jj as the caller passed them.
        ii = long(read.rows.size()) - 1;
        jj = long(read.names.size()) - 1;
        Result = std::move(read.rows);
        return 0;
    });
}

long ClsDBFunction::GetDBColTitByOpenstr(
    QString Openstr, QStringList &Result, const QString &, const QVariantList &params)
{
    Result = QStringList {QString()};
    return guarded(QStringLiteral("GetDBColTitByOpenstr"), Openstr, [&]() -> long {
        Result = columnNames(connection(), Openstr, params);
        return long(Result.size()) - 1;
    });
}

long ClsDBFunction::SetDBByOpenstr(
    QString Openstr, const QVariant &SetTo, bool AddWhenNotExist, const QString &, const QVariantList &params)
{
    // Passing false means a type mismatch is reported as a failure; SetDBByOpenstr3 passes true
    // and skips it.
    return setFrame(QStringLiteral("SetDBByOpenstr"), Openstr, AddWhenNotExist, params,
        [&](Recordset &rs) { writeSkipping(rs, 0, SetTo, false); });
}

long ClsDBFunction::SetDBByOpenstr2(QString Openstr, const QString &SetTo, bool AddWhenNotExist, const QString &Spliter,
    const QString &, const QVariantList &params)
{
    // An empty separator would make split cut between characters, so the whole text is kept as one
    // part.
    const QStringList parts = Spliter.isEmpty() ? QStringList {SetTo} : SetTo.split(Spliter);
    return setFrame(QStringLiteral("SetDBByOpenstr2"), Openstr, AddWhenNotExist, params, [&](Recordset &rs) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            // With "a,b" and three columns, i = 2 throws before that row's Update, and the call
            // ends in a message and -1. Parts beyond the last column are ignored.
            if (i >= parts.size())
                throw EngineError(ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            writeSkipping(rs, i, parts[i], false);
        }
    });
}

long ClsDBFunction::SetDBByOpenstr3(
    QString Openstr, const QStringList &SpSetTo, bool AddWhenNotExist, const QString &, const QVariantList &params)
{
    return setFrame(QStringLiteral("SetDBByOpenstr3"), Openstr, AddWhenNotExist, params, [&](Recordset &rs) {
        const int n = std::min(rs.fieldCount(), int(SpSetTo.size()));
        for (int i = 0; i < n; ++i)
            writeSkipping(rs, i, SpSetTo[i], true);
    });
}

long ClsDBFunction::AddDBByOpenstr(
    QString Openstr, const QStringList &SpSetTo, const QString &, const QVariantList &params)
{
    // Opening and counting are not guarded: their failure reaches the caller.
    auto rs = connection().openRecordset(Openstr, params);
    const long rows = rs->RecordCount();
    try {
        return guarded(QStringLiteral("AddDBByOpenstr"), Openstr, [&]() -> long {
            if (rows == 0)
                rs->AddNew();
            else
                rs->MoveFirst();
            // Three texts for five columns write columns 0 to 2 and leave the other two unwritten.
            const int n = std::min(rs->fieldCount(), int(SpSetTo.size()));
            for (int i = 0; i < n; ++i)
                writeOrSilent(*rs, i, SpSetTo[i]);
            rs->Update();
            rs->Close();
            return 0;
        });
    } catch (const SilentFailure &) {
        // Reached only when a column write was refused, before Update. A failure in AddNew,
        // MoveFirst or Update is reported by guarded instead.
        rs->Close();
        return -1;
    }
}

long ClsDBFunction::AddDBByOpenstr2(
    QString Openstr, const TextTable &SpSetTo, const QString &, const QVariantList &params)
{
    auto rs = connection().openRecordset(Openstr, params);
    // Refuses before anything is written, with its own message and without touching the clipboard.
    if (rs->RecordCount() > 0) {
        platform().messageBox(StrAddNeedsNoRows, MsgButtons::Ok, MsgIcon::None);
        rs->Close();
        return -1;
    }
    try {
        // Each row is stored before the next is started; rows stored before a failure stay.
        return guarded(QStringLiteral("AddDBByOpenstr2"), Openstr, [&]() -> long {
            // An empty table adds nothing and still returns 0.
            for (const QStringList &row : SpSetTo) {
                rs->AddNew();
                const int n = std::min(rs->fieldCount(), int(row.size()));
                for (int c = 0; c < n; ++c)
                    writeOrSilent(*rs, c, row[c]);
                rs->Update();
            }
            rs->Close();
            return 0;
        });
    } catch (const SilentFailure &) {
        rs->Close();
        return -1;
    }
}

void ClsDBFunction::DelDBByOpenstr(QString Openstr, const QString &, const QVariantList &params)
{
    // The result of guarded is dropped, so a failure shows only in its message.
    guarded(QStringLiteral("DelDBByOpenstr"), Openstr, [&]() -> long {
        auto rs = connection().openRecordset(Openstr, params);
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
            rs->Delete();
        rs->Close();
        return 0;
    });
}

long ClsDBFunction::CopyDBByOpenstr(QString Openstr, QString Openstr2, QString &ReturnStr, const QString &ReturnFields,
    const QString &, const QVariantList &params, const QVariantList &params2)
{
    // One report, for the first text, whichever of the two fails.
    return guarded(QStringLiteral("CopyDBByOpenstr"), Openstr, [&]() -> long {
        QStringList first;
        {
            auto source = connection().openRecordset(Openstr, params);
            // Unlike the readers, an empty source counts as a failure here and is reported.
            if (source->RecordCount() == 0)
                throw EngineError(ErrNoCurrentRecord, QStringLiteral("The text to copy from selects no row."));
            source->MoveFirst();
            for (int c = 0; c < source->fieldCount(); ++c)
                first.append(source->text(c));
            source->Close();
        }
        auto rs = connection().openRecordset(Openstr2, params2);
        rs->AddNew();
        // Columns are matched by position, not by name. Empty texts and columns beyond the
        // source's last are not written, so they keep what the new row started with.
        for (int c = 0; c < rs->fieldCount(); ++c)
            if (c < first.size() && !first[c].isEmpty())
                writeSkipping(*rs, c, first[c], false);
        rs->Update();
        // Read after Update, so that it shows the stored row, and before Close. ReturnStr keeps
        // its old content if an earlier step fails.
        ReturnStr = rs->text(rs->fieldIndex(ReturnFields));
        rs->Close();
        return 0;
    });
}

} // namespace kovra
