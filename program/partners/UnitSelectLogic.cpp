#include "UnitSelectLogic.h"

#include "PartnerSql.h"

#include "ClsDBFunction.h"

namespace kovra {

QString partnerListRefreshSelect(bool suppliers, bool customers, const QString &quickFilter)
{
    QString sql = PartnerListSelect + PartnerListKindsOpen;
    if (suppliers)
        sql += PartnerListSuppliers;
    if (customers)
        sql += PartnerListCustomers;
    return sql + PartnerListKindsClose + quickFilter + PartnerListOrder;
}

int rowAfterArrowKey(int selected, int rows, short keyCode)
{
    if (keyCode == KeyCodeUp && selected > 1)
        return selected - 1;
    if (keyCode == KeyCodeDown && selected < rows)
        return selected + 1;
    return selected;
}

std::optional<QString> partnerName(ClsDBFunction &db, qint32 partner)
{
    QString name;
    // The helper answers rows - 1: 0 is exactly one partner.
    if (db.GetDBByOpenstr(PartnerNameByNumber + QString::number(partner), name) != 0)
        return std::nullopt;
    return name;
}

bool UnitChoice::write(qint32 partner)
{
    if (partner == 0) {
        m_sn = 0;
        m_name.clear();
        return true;
    }
    const std::optional<QString> name = partnerName(m_db, partner);
    if (!name)
        return false;
    m_sn = partner;
    m_name = *name;
    return true;
}

} // namespace kovra
