#pragma once

// The query helpers: the one way the program and the set-up tool read and change rows. Each
// method takes a SELECT text (the Openstr, Jet dialect), opens it on the library-wide connection
// (CPublic::setCdb), reads or writes the selected rows, closes it and reports its own failures:
// a message with the method's name, the library text StrQueryErr, a line break and the Openstr,
// with the Openstr put on the clipboard; the method then returns -1.
//
// Every method also takes values bound in order to "?" placeholders in the Openstr: text an
// operator typed is passed that way, never pasted into the SQL. `Caller` is accepted and unused.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kovra {

class ClsDBFunction {
public:
    // Row × column; element [r][c] is column c of row r.
    using TextTable = QList<QStringList>;

    // The message AddDBByOpenstr2 shows when its Openstr selects rows.
    static const QString StrAddNeedsNoRows;

    // Result = first column of the first row as text. Returns rows - 1 (-1: no row).
    long GetDBByOpenstr(
        QString Openstr, QString &Result, const QString &Caller = QString(), const QVariantList &params = {});
    // Result = first column of every row. Returns rows - 1 (-1: no row, Result is one empty text).
    long GetDBByOpenstr2(
        QString Openstr, QStringList &Result, const QString &Caller = QString(), const QVariantList &params = {});
    // Result = every column of every row; ii = rows - 1, jj = columns - 1. Returns 0, or -1 for no
    // row (ii = jj = -1) and on failure (then nothing of the results may be used).
    long GetDBByOpenstr3(QString Openstr, TextTable &Result, long &ii, long &jj, const QString &Caller = QString(),
        const QVariantList &params = {});
    // Result = the column names (also for a text that selects no row). Returns columns - 1.
    long GetDBColTitByOpenstr(
        QString Openstr, QStringList &Result, const QString &Caller = QString(), const QVariantList &params = {});

    // Writes SetTo, with its own type, into the first column of every selected row; with
    // AddWhenNotExist a text that selects no row gets one new row. Returns rows - 1, 0 when a row
    // was added, -1 when there was no row and none was added.
    long SetDBByOpenstr(QString Openstr, const QVariant &SetTo, bool AddWhenNotExist = false,
        const QString &Caller = QString(), const QVariantList &params = {});
    // As SetDBByOpenstr, writing the parts of SetTo split at Spliter into the columns in order;
    // fewer parts than columns is a failure.
    long SetDBByOpenstr2(QString Openstr, const QString &SetTo, bool AddWhenNotExist = false,
        const QString &Spliter = QStringLiteral(","), const QString &Caller = QString(),
        const QVariantList &params = {});
    // As SetDBByOpenstr, writing element i into column i for as many columns as both have.
    long SetDBByOpenstr3(QString Openstr, const QStringList &SpSetTo, bool AddWhenNotExist = false,
        const QString &Caller = QString(), const QVariantList &params = {});

    // Adds one row from the list (or overwrites the first selected row). Returns 0 on success.
    // A failure to open the text is not reported here: it reaches the caller as an EngineError.
    long AddDBByOpenstr(QString Openstr, const QStringList &SpSetTo, const QString &Caller = QString(),
        const QVariantList &params = {});
    // Adds one row per row of the table to a text that selects no row. Returns 0 on success.
    // A failure to open the text reaches the caller as an EngineError.
    long AddDBByOpenstr2(
        QString Openstr, const TextTable &SpSetTo, const QString &Caller = QString(), const QVariantList &params = {});

    // Deletes every selected row.
    void DelDBByOpenstr(QString Openstr, const QString &Caller = QString(), const QVariantList &params = {});

    // Copies the first row of Openstr into a new row of Openstr2's table; ReturnStr = the stored
    // row's column ReturnFields (for example the number the database assigned). Returns 0.
    long CopyDBByOpenstr(QString Openstr, QString Openstr2, QString &ReturnStr, const QString &ReturnFields,
        const QString &Caller = QString(), const QVariantList &params = {}, const QVariantList &params2 = {});
};

} // namespace kovra
