#include "SqliteConnection.h"

#include "EngineValues.h"

#include <sqlite3.h>

namespace kovra::engine {

namespace {

const QString &noCurrentRecord()
{
    static const QString text = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                               "Requested operation requires a current record.");
    return text;
}

const QString &rowChanged()
{
    static const QString text = QStringLiteral("Row cannot be located for updating. Some values may have been "
                                               "changed since it was last read.");
    return text;
}

class SqliteRecordset final : public Recordset {
public:
    SqliteRecordset(std::shared_ptr<Database> db, RecordsetData data)
        : m_db(std::move(db))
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
        m_db->requireOpen();
        Statement stmt
            = m_db->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdentifier(m_data.table)));
        sqlite3_bind_int64(stmt.get(), 1, m_data.rowids[size_t(m_pos)]);
        int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_DONE)
            m_db->fail(rc);
        if (sqlite3_changes(m_db->handle()) != 1)
            throw EngineError(ErrRowChanged, rowChanged());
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
        m_insert = Statement();
        m_readBack = Statement();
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
        auto *self = const_cast<SqliteRecordset *>(this);
        self->m_stale[size_t(pos)] = false;
        const auto begin = self->m_data.cells.begin() + ptrdiff_t(pos) * m_cols;
        std::vector<QVariant> row(begin, begin + m_cols);
        self->refreshRow(m_data.rowids[size_t(pos)], row);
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
    void refreshRow(qint64 rowid, std::vector<QVariant> &row)
    {
        std::vector<int> fields;
        QStringList columns;
        for (int c = 0; c < m_cols; ++c)
            if (!m_data.originColumns[c].isEmpty()) {
                columns << quoteIdentifier(m_data.originColumns[c]);
                fields.push_back(c);
            }
        if (columns.isEmpty())
            return;
        if (!m_readBack.get())
            m_readBack = m_db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                           .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(m_data.table)));
        sqlite3_stmt *stmt = m_readBack.get();
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, rowid);
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (size_t k = 0; k < fields.size(); ++k)
                row[size_t(fields[k])] = readColumn(stmt, int(k));
        } else if (rc != SQLITE_DONE) {
            sqlite3_reset(stmt);
            m_db->fail(rc);
        }
        sqlite3_reset(stmt);
    }

    void insertRow()
    {
        m_db->requireOpen();
        std::vector<int> fields;
        for (int c = 0; c < m_cols; ++c)
            if (m_changed[size_t(c)])
                fields.push_back(c);
        // The rows of one save write the same columns: their INSERT is prepared once.
        if (!m_insert.get() || m_insertColumns != m_changed) {
            QStringList columns, marks;
            for (int c : fields) {
                columns << quoteIdentifier(m_data.originColumns[c]);
                marks << QStringLiteral("?%1").arg(columns.size());
            }
            const QString sql = columns.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_data.table))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(m_data.table), columns.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", ")));
            m_insert = m_db->prepare(sql);
            m_insertColumns = m_changed;
        }
        sqlite3_stmt *stmt = m_insert.get();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t k = 0; k < fields.size(); ++k)
            bindStored(stmt, int(k) + 1, m_edit[size_t(fields[k])]);
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            m_db->fail(rc);
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->handle());
        m_data.cells.insert(m_data.cells.end(), m_edit.begin(), m_edit.end());
        m_data.rowids.push_back(rowid);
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
        m_db->requireOpen();
        requireCurrent();
        std::vector<int> fields;
        for (int c = 0; c < m_cols; ++c)
            if (m_changed[size_t(c)])
                fields.push_back(c);
        if (fields.empty()) {
            CancelUpdate();
            return;
        }
        const qint64 rowid = m_data.rowids[size_t(m_pos)];
        const size_t base = size_t(m_pos) * size_t(m_cols);
        freshen(m_pos);
        const bool ownTransaction = m_db->transactionDepth == 0;
        if (ownTransaction)
            m_db->exec("BEGIN IMMEDIATE");
        try {
            QStringList columns, sets;
            for (int c : fields) {
                columns << quoteIdentifier(m_data.originColumns[c]);
                sets << QStringLiteral("%1 = ?%2").arg(columns.back()).arg(sets.size() + 1);
            }
            // Optimistic locking: the columns being written must still hold what was read.
            {
                Statement check
                    = m_db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                        .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(m_data.table)));
                sqlite3_bind_int64(check.get(), 1, rowid);
                int rc = sqlite3_step(check.get());
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    m_db->fail(rc);
                bool same = rc == SQLITE_ROW;
                for (size_t k = 0; same && k < fields.size(); ++k)
                    same = readColumn(check.get(), int(k)) == m_data.cells[base + size_t(fields[k])];
                if (!same)
                    throw EngineError(ErrRowChanged, rowChanged());
            }
            Statement stmt = m_db->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                               .arg(quoteIdentifier(m_data.table), sets.join(QStringLiteral(", ")))
                                               .arg(fields.size() + 1));
            for (size_t k = 0; k < fields.size(); ++k)
                bindStored(stmt.get(), int(k) + 1, m_edit[size_t(fields[k])]);
            sqlite3_bind_int64(stmt.get(), int(fields.size()) + 1, rowid);
            int rc = sqlite3_step(stmt.get());
            if (rc != SQLITE_DONE)
                m_db->fail(rc);
            if (ownTransaction)
                m_db->exec("COMMIT");
        } catch (...) {
            if (ownTransaction)
                sqlite3_exec(m_db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        std::vector<QVariant> row = m_edit;
        refreshRow(rowid, row);
        std::copy(row.begin(), row.end(), m_data.cells.begin() + ptrdiff_t(base));
        m_mode = Mode::None;
        m_edit.clear();
        m_changed.clear();
    }

    std::shared_ptr<Database> m_db;
    RecordsetData m_data;
    int m_cols;
    std::vector<bool> m_deleted;
    std::vector<bool> m_stale; // inserted here, not yet read back
    Statement m_insert;
    std::vector<bool> m_insertColumns; // the columns m_insert writes
    Statement m_readBack;
    long m_live = 0;
    long m_pos = 0;
    bool m_open = true;
    Mode m_mode = Mode::None;
    std::vector<QVariant> m_edit;
    std::vector<bool> m_changed;
};

} // namespace

std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<Database> db, RecordsetData data)
{
    return std::make_unique<SqliteRecordset>(std::move(db), std::move(data));
}

} // namespace kovra::engine
