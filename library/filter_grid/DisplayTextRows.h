#pragma once

// The display texts of a load, gathered row after row as the database hands them over into a
// compact text table; row 0 is left for the titles.

#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "KovraTextTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kovra {

class DisplayTextRows : public RowSink {
public:
    // strNum: the mark of a quantity column's name. expectedRows: how many rows the last load
    // brought, a good guess at this one's.
    DisplayTextRows(const ClsKovraCellExt &ext, int cols, const QString &strNum, int expectedRows);

    // Throws when the query has fewer fields than the grid has columns; false when a column's
    // type shows only from its values (the recordset works it out).
    bool columns(const QStringList &names, const std::vector<std::optional<FieldType>> &types) override;
    void row(const RowReader &row) override;

    // Rows read since the texts were last taken.
    int rows() const { return m_rows; }
    // The texts read since they were last taken, a row a table row (the first part begins with
    // the empty row 0); the rows that follow go into a new table.
    KovraTextTable takeTexts();

private:
    const ClsKovraCellExt &m_ext;
    const int m_cols;
    const QString m_strNum;
    std::vector<FieldType> m_types;
    std::vector<char> m_quantity;
    KovraTextTable m_texts;
    // One text written over for every field, so that reading a field allocates nothing.
    QString m_text;
    int m_rows = 0;
};

} // namespace kovra
