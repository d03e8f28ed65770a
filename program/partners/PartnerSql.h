#pragma once

// The SQL of the partner box and its partner list. The list's refresh text is put together from
// the parts below by partnerListRefreshSelect (UnitSelectLogic.h).

#include "partners/UnitSelectLogic.h"
#include "shell/SqlTextList.h"

#include <QString>

#include <vector>

namespace kovra {

// Followed by the partner number; note the two blanks before "from".
inline const QString PartnerNameByNumber
    = QStringLiteral("select 往来单位名称  from 往来单位信息 where 往来单位编号= ");

// The list's columns; the two mnemonic columns become the grid's hidden search columns.
inline const QString PartnerListTitles = QStringLiteral(
    "select 往来单位编号,往来单位名称,往来单位简称,往来单位名称助记码,往来单位简称助记码 from 往来单位信息 where 1=2 ");

inline const QString PartnerListSelect
    = QStringLiteral("SELECT 往来单位编号, 往来单位名称,往来单位简称 FROM 往来单位信息 WHERE 1=1 ");
// The kinds ticked are or-ed inside this bracket; with none ticked "1=2" leaves the list empty.
inline const QString PartnerListKindsOpen = QStringLiteral(" and ( 1=2 ");
inline const QString PartnerListSuppliers = QStringLiteral("or 作为供货商=-1 ");
inline const QString PartnerListCustomers = QStringLiteral("or 作为客户=-1 ");
inline const QString PartnerListKindsClose = QStringLiteral(")");
inline const QString PartnerListOrder = QStringLiteral(" ORDER BY 往来单位编号");

// Every text above as the partner box and its list run them, on the demo shop (customer 7).
inline std::vector<SqlTextEntry> partnerSqlTexts()
{
    const QString filter = QStringLiteral(" and ([往来单位名称] like '%便利%')");
    return {
        {.name = "PartnerNameByNumber", .text = PartnerNameByNumber, .completion = QStringLiteral("7")},
        {.name = "PartnerListTitles", .text = PartnerListTitles},
        // partnerListRefreshSelect puts together PartnerListSelect, PartnerListKindsOpen,
        // PartnerListSuppliers, PartnerListCustomers, PartnerListKindsClose and PartnerListOrder.
        {.name = "ListOfBothKinds", .text = partnerListRefreshSelect(true, true, filter)},
        {.name = "ListOfSuppliers", .text = partnerListRefreshSelect(true, false, QString())},
        {.name = "ListOfCustomers", .text = partnerListRefreshSelect(false, true, filter)},
        {.name = "ListOfNoKind", .text = partnerListRefreshSelect(false, false, QString())},
    };
}

} // namespace kovra
