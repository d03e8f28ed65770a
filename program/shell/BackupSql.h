#pragma once

// The SQL texts of "备份与恢复": what the confirmation of a restore says of the copy and of the
// shop it replaces.

#include "shell/SqlTextList.h"

#include <QString>

#include <vector>

namespace kovra::sql {

// A document is all ledger rows of one document number, voided ones included.
inline const QString DocumentCount = QStringLiteral("select count(*) from (select distinct 单据编号 from 流水清单)");
inline const QString LatestDocumentDate = QStringLiteral("select max(日期) from 流水清单");

inline std::vector<SqlTextEntry> backupSqlTexts()
{
    return {
        {.name = "DocumentCount", .text = DocumentCount},
        {.name = "LatestDocumentDate", .text = LatestDocumentDate},
    };
}

} // namespace kovra::sql
