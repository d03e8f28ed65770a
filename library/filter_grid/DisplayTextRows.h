#pragma once

// The display texts of a load, gathered row after row as the database hands them over; row 0 is
// left for the titles. Texts of an earlier load are written over where they can be, so that a load
// of many rows neither faults in its table nor allocates every text anew.

#include "ClsKovraCellExt.h"
#include "Engine.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kovra {

class DisplayTextRows : public RowSink {
public:
    // strNum: the mark of a quantity column's name. expectedRows: how many rows the last load
    // brought, a good guess at this one's. storage: texts the grid no longer refers to.
    DisplayTextRows(
        const ClsKovraCellExt &ext, int cols, const QString &strNum, int expectedRows, std::vector<QString> storage);

    // Throws when the query has fewer fields than the grid has columns; false when a column's
    // type shows only from its values (the recordset works it out).
    bool columns(const QStringList &names, const std::vector<std::optional<FieldType>> &types) override;
    void row(const RowReader &row) override;

    // Rows read since the texts were last taken.
    int rows() const { return m_rows; }
    // The texts read since they were last taken, row after row (the first batch begins with the
    // empty row 0); the rows that follow go into new storage.
    std::vector<QString> takeTexts();

private:
    QString &next();

    const ClsKovraCellExt &m_ext;
    const int m_cols;
    const QString m_strNum;
    std::vector<FieldType> m_types;
    std::vector<char> m_quantity;
    std::vector<QString> m_texts;
    // Texts of an earlier load, moved into m_texts one by one as they are written over.
    std::vector<QString> m_spare;
    std::size_t m_nextSpare = 0;
    int m_rows = 0;
};

} // namespace kovra
