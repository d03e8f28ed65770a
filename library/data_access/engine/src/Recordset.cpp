#include "EngineBackend.h"

#include "EngineValues.h"

#include <QHash>

namespace kovra::engine {

namespace {

const QString &noCurrentRecord()
{
    static const QString text = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                               "Requested operation requires a current record.");
    return text;
}

class MaterialisedRecordset final : public Recordset {
public:
    MaterialisedRecordset(std::shared_ptr<RowStore> store, RecordsetData data)
        : m_db(std::move(store))
        , m_data(std::move(data))
        , m_cols(int(m_data.names.size()))
    {
        m_deleted.assign(size_t(m_data.rows), false);
        m_stale.assign(size_t(m_data.rows), false);
        m_live = m_data.rows;
        m_pos = 0;
    }

    long RecordCount() const override
    {
        requireOpen();
        return m_live;
    }
    bool BOF() const override
    {
        requireOpen();
        return m_live == 0 && m_mode != Mode::Add;
    }
    bool EOF() const override
    {
        requireOpen();
        if (m_mode == Mode::Add)
            return false;
        return m_pos >= m_data.rows;
    }
    void MoveFirst() override
    {
        requireOpen();
        storePending();
        m_pos = 0;
        skipDeleted();
    }
    void MoveNext() override
    {
        requireOpen();
        storePending();
        if (m_pos >= m_data.rows)
            throw EngineError(ErrNoCurrentRecord, noCurrentRecord());
        ++m_pos;
        skipDeleted();
    }

    int fieldCount() const override { return m_cols; }
    QString fieldName(int index) const override { return m_data.names[checkIndex(index)]; }
    FieldType fieldType(int index) const override { return m_data.types[size_t(checkIndex(index))]; }
    int fieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_cols; ++i)
            if (m_data.names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QVariant value(int index) const override
    {
        const int c = checkIndex(index);
        return fromStorage(m_data.types[size_t(c)], stored(c));
    }
    QString text(int index) const override
    {
        const int c = checkIndex(index);
        return storageText(m_data.types[size_t(c)], stored(c));
    }

    void setValue(int index, const QVariant &v) override
    {
        const int c = checkIndex(index);
        requireUpdatable();
        if (m_data.originColumns[c].isEmpty())
            throw EngineError(ErrNotUpdatable, QStringLiteral("Field '%1' cannot be updated.").arg(m_data.names[c]));
        if (m_data.autoNumber[size_t(c)])
            throw EngineError(ErrCantConvertValue,
                QStringLiteral("Field '%1' is numbered by the database and cannot be written.").arg(m_data.names[c]));
        const QVariant storedValue = toStorage(m_data.types[size_t(c)], v);
        if (m_mode == Mode::None) {
            requireCurrent();
            freshen(m_pos);
            m_edit.assign(
                m_data.cells.begin() + ptrdiff_t(m_pos) * m_cols, m_data.cells.begin() + ptrdiff_t(m_pos + 1) * m_cols);
            m_changed.assign(size_t(m_cols), false);
            m_mode = Mode::Edit;
        }
        m_edit[size_t(c)] = storedValue;
        m_changed[size_t(c)] = true;
    }

    bool isUpdatable() const override { return m_open && m_data.updatable; }

    void AddNew() override
    {
        requireUpdatable();
        storePending();
        m_edit.assign(size_t(m_cols), QVariant());
        m_changed.assign(size_t(m_cols), false);
        m_mode = Mode::Add;
    }

    void Update() override
    {
        requireOpen();
        if (m_mode == Mode::Add)
            insertRow();
        else if (m_mode == Mode::Edit)
            updateRow();
    }

    void CancelUpdate() override
    {
        requireOpen();
        m_mode = Mode::None;
        m_edit.clear();
        m_changed.clear();
    }

    void Delete() override
    {
        requireUpdatable();
        if (m_mode != Mode::None)
            CancelUpdate();
        requireCurrent();
        m_db->requireStoreOpen();
        m_db->deleteRow(m_data.table, m_data.keys[size_t(m_pos)]);
        m_deleted[size_t(m_pos)] = true;
        --m_live;
    }

    void Close() override
    {
        m_mode = Mode::None;
        m_open = false;
        m_data.cells.clear();
        m_data.cells.shrink_to_fit();
        m_edit.clear();
    }
    bool isOpen() const override { return m_open; }

private:
    enum class Mode { None, Edit, Add };

    void requireOpen() const
    {
        if (!m_open)
            throw EngineError(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    void requireUpdatable() const
    {
        requireOpen();
        if (!m_data.updatable)
            throw EngineError(ErrNotUpdatable,
                QStringLiteral("Current Recordset does not support updating. This may "
                               "be a limitation of the provider, or of the selected "
                               "locktype."));
    }
    void requireCurrent() const
    {
        if (m_pos >= m_data.rows || m_deleted[size_t(m_pos)])
            throw EngineError(ErrNoCurrentRecord, noCurrentRecord());
    }
    int checkIndex(int index) const
    {
        requireOpen();
        if (index < 0 || index >= m_cols)
            throw EngineError(ErrItemNotFound,
                QStringLiteral("Item cannot be found in the collection corresponding "
                               "to the requested name or ordinal."));
        return index;
    }
    const QVariant &stored(int c) const
    {
        if (m_mode != Mode::None)
            return m_edit[size_t(c)];
        requireCurrent();
        freshen(m_pos);
        return m_data.cells[size_t(m_pos) * size_t(m_cols) + size_t(c)];
    }
    // A row this recordset inserted reads back what the database assigned (automatic numbers,
    // defaults) when it is first looked at: a save that only writes rows never reads them.
    void freshen(long pos) const
    {
        if (!m_stale[size_t(pos)])
            return;
        auto *self = const_cast<MaterialisedRecordset *>(this);
        self->m_stale[size_t(pos)] = false;
        const auto begin = self->m_data.cells.begin() + ptrdiff_t(pos) * m_cols;
        std::vector<QVariant> row(begin, begin + m_cols);
        self->refreshRow(m_data.keys[size_t(pos)], row);
        std::copy(row.begin(), row.end(), begin);
    }
    void skipDeleted()
    {
        while (m_pos < m_data.rows && m_deleted[size_t(m_pos)])
            ++m_pos;
    }
    void storePending()
    {
        if (m_mode != Mode::None)
            Update();
    }

    // The row as the table holds it now, for the fields that are its columns.
    void refreshRow(const QVariant &key, std::vector<QVariant> &row)
    {
        std::vector<int> fields;
        QStringList columns;
        for (int c = 0; c < m_cols; ++c)
            if (!m_data.originColumns[c].isEmpty()) {
                columns << m_data.originColumns[c];
                fields.push_back(c);
            }
        if (columns.isEmpty())
            return;
        if (auto now = m_db->readRow(m_data.table, key, columns))
            for (size_t k = 0; k < fields.size(); ++k)
                row[size_t(fields[k])] = (*now)[k];
    }

    void insertRow()
    {
        m_db->requireStoreOpen();
        QStringList columns;
        std::vector<QVariant> values;
        for (int c = 0; c < m_cols; ++c)
            if (m_changed[size_t(c)]) {
                columns << m_data.originColumns[c];
                values.push_back(m_edit[size_t(c)]);
            }
        const QVariant key = m_db->insertRow(m_data.table, columns, values);
        m_data.cells.insert(m_data.cells.end(), m_edit.begin(), m_edit.end());
        m_data.keys.push_back(key);
        m_deleted.push_back(false);
        m_stale.push_back(true);
        m_pos = m_data.rows;
        ++m_data.rows;
        ++m_live;
        m_mode = Mode::None;
        m_edit.clear();
        m_changed.clear();
    }

    void updateRow()
    {
        m_db->requireStoreOpen();
        requireCurrent();
        freshen(m_pos);
        QStringList columns;
        std::vector<QVariant> old, values;
        const size_t base = size_t(m_pos) * size_t(m_cols);
        for (int c = 0; c < m_cols; ++c)
            if (m_changed[size_t(c)]) {
                columns << m_data.originColumns[c];
                old.push_back(m_data.cells[base + size_t(c)]);
                values.push_back(m_edit[size_t(c)]);
            }
        if (columns.isEmpty()) {
            CancelUpdate();
            return;
        }
        QVariant &key = m_data.keys[size_t(m_pos)];
        key = m_db->updateRow(m_data.table, key, columns, old, values);
        std::vector<QVariant> row = m_edit;
        refreshRow(key, row);
        std::copy(row.begin(), row.end(), m_data.cells.begin() + ptrdiff_t(base));
        m_mode = Mode::None;
        m_edit.clear();
        m_changed.clear();
    }

    std::shared_ptr<RowStore> m_db;
    RecordsetData m_data;
    int m_cols;
    std::vector<bool> m_deleted;
    std::vector<bool> m_stale; // inserted here, not yet read back
    long m_live = 0;
    long m_pos = 0;
    bool m_open = true;
    Mode m_mode = Mode::None;
    std::vector<QVariant> m_edit;
    std::vector<bool> m_changed;
};

} // namespace

size_t checkedFieldIndex(int index, size_t count)
{
    if (index < 0 || size_t(index) >= count)
        throw EngineError(ErrItemNotFound,
            QStringLiteral("Item cannot be found in the collection corresponding to "
                           "the requested name or ordinal. (%1)")
                .arg(index));
    return size_t(index);
}

const QString &rowChangedText()
{
    static const QString text = QStringLiteral("Row cannot be located for updating. Some values may have been "
                                               "changed since it was last read.");
    return text;
}

std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<RowStore> store, RecordsetData data)
{
    return std::make_unique<MaterialisedRecordset>(std::move(store), std::move(data));
}

int SourceInfo::indexOf(const QString &column) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QVariantList storedForColumns(const SourceInfo &table, const jet::WriteShape &write, const QVariantList &params)
{
    if (!table.isTable)
        return params;
    QVariantList values = params;
    const qsizetype count = std::min(params.size(), qsizetype(write.parameters.size()));
    // A write of many rows names the same few columns again and again: each is looked up once.
    QHash<QString, int> columns;
    std::vector<std::optional<TypeGuess>> types(size_t(table.declared.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const jet::ParameterTarget &target = write.parameters[size_t(i)];
        int column = target.position;
        if (!target.column.isEmpty()) {
            auto known = columns.constFind(target.column);
            if (known == columns.constEnd())
                known = columns.insert(target.column, table.indexOf(target.column));
            column = *known;
        }
        if (column < 0 || column >= table.declared.size())
            continue;
        std::optional<TypeGuess> &typeOfColumn = types[size_t(column)];
        if (!typeOfColumn)
            typeOfColumn = fieldTypeOfDeclared(table.declared[column]);
        const TypeGuess type = *typeOfColumn;
        // Text columns take any value as it is.
        if (type && *type != adVarWChar && *type != adLongVarWChar)
            values[i] = toStorage(*type, params[i]);
    }
    return values;
}

} // namespace kovra::engine
