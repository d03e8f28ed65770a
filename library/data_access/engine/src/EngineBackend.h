#pragma once

// What the two backends share: the facts read about a table, the materialised recordset and the
// row store it writes through (by rowid on a file, by row address on a server).

#include "Engine.h"
#include "JetTranslator.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace kovra::engine {

using TypeGuess = std::optional<FieldType>;

// What the engine knows of a table or view, read from the schema.
struct SourceInfo {
    bool exists = false;
    bool isTable = false;
    bool isView = false;
    QStringList names;
    QStringList declared; // in Jet's type names on both backends
    std::vector<bool> autoNumber;
    // Types of a view's columns that SQLite cannot tell (expression columns), worked out from
    // the view's text once.
    bool viewTyped = false;
    std::vector<TypeGuess> viewTypes;

    int indexOf(const QString &column) const;
};

// Where a recordset's writes go. Keys are whatever the backend finds a row again by; values are
// in the stored form of EngineValues.h.
class RowStore {
public:
    virtual ~RowStore() = default;
    virtual void requireStoreOpen() const = 0;
    // Throws ErrRowChanged when the row is gone.
    virtual void deleteRow(const QString &table, const QVariant &key) = 0;
    // The new row's key.
    virtual QVariant insertRow(const QString &table, const QStringList &columns, const std::vector<QVariant> &values)
        = 0;
    // Writes only when the columns still hold old (ErrRowChanged otherwise); the row's key afterwards.
    virtual QVariant updateRow(const QString &table, const QVariant &key, const QStringList &columns,
        const std::vector<QVariant> &old, const std::vector<QVariant> &values)
        = 0;
    // The row's values of the columns now; nothing when it is gone.
    virtual std::optional<std::vector<QVariant>> readRow(
        const QString &table, const QVariant &key, const QStringList &columns)
        = 0;
};

struct RecordsetData {
    QStringList names;
    std::vector<FieldType> types;
    std::vector<QVariant> cells; // stored values, row by row
    long rows = 0;
    bool updatable = false;
    QString table;
    std::vector<QVariant> keys;
    QStringList originColumns; // empty for a field that is not a column of the table
    std::vector<bool> autoNumber;
};

std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<RowStore> store, RecordsetData data);

QString quoteIdentifier(const QString &name);

// index when it names one of count fields; ErrItemNotFound otherwise.
size_t checkedFieldIndex(int index, size_t count);

// The description of ErrRowChanged.
const QString &rowChangedText();

// Bound values of an INSERT … VALUES or UPDATE … SET that go straight into a column, in the stored
// form of that column's type (refusing what the type cannot take, as Jet does).
QVariantList storedForColumns(const SourceInfo &table, const jet::WriteShape &write, const QVariantList &params);

} // namespace kovra::engine
