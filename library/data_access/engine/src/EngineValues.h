#pragma once

// How the SQLite backend stores Jet's types, and the conversions between stored values, the
// values callers see and their texts.
//
// Stored forms: booleans INTEGER -1/0; dates TEXT "yyyy-MM-dd hh:mm:ss"; currency INTEGER when
// whole, else the REAL nearest to the value rounded to four decimals; text TEXT.
// A stored value is held as a QVariant of qint64, double, QString or QByteArray (invalid = Null).

#include "Engine.h"

#include <QVariant>

#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace kovra::engine {

// The ADO type a declared column type stands for; nothing for an empty declared type.
std::optional<FieldType> fieldTypeOfDeclared(QStringView declared);

// True for declared types whose column the database numbers itself.
bool isAutoNumberDeclared(QStringView declared);

// A stored value as callers see it.
QVariant fromStorage(FieldType type, const QVariant &stored);
// The same by the value-to-text rule of the query helpers, without building the value first.
QString storageText(FieldType type, const QVariant &stored);

// The stored form of a value written into a column of the given type. Throws ErrCantConvertValue
// for a text a number column cannot take (and for values out of range), ErrTypeMismatch for a text
// a date or boolean column cannot take and for values of the wrong kind.
QVariant toStorage(FieldType type, const QVariant &value);

// The stored form of a parameter value (no column type known).
QVariant parameterStorage(const QVariant &value);

// One column of the current row of a statement.
QVariant readColumn(sqlite3_stmt *stmt, int column);
QVariant readColumn(sqlite3_stmt *stmt, int column, int storageClass);
QVariant readValue(sqlite3_value *value);
// One column of the current row as text by the value-to-text rule, for a column of the given type
// (nothing: by the stored value's own kind).
QString columnText(sqlite3_stmt *stmt, int column, std::optional<FieldType> type);
// The same when the column's storage class (SQLITE_INTEGER …) is already known.
QString columnText(sqlite3_stmt *stmt, int column, int storageClass, std::optional<FieldType> type);
// The same text written into out, using out's storage again for texts and whole numbers (see
// RowReader::textInto).
void columnTextInto(sqlite3_stmt *stmt, int column, int storageClass, std::optional<FieldType> type, QString &out);
// Binds a stored value (1-based index). Returns the SQLite result code.
int bindStored(sqlite3_stmt *stmt, int index, const QVariant &stored);

// Fast reading of the stored date form; falls back to the system's date texts.
std::optional<QDateTime> parseStoredDate(QStringView text);

} // namespace kovra::engine
