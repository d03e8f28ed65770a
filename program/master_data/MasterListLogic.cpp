#include "MasterListLogic.h"

#include "MasterDataSql.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "Mnemonic.h"
#include "Platform.h"
#include "cIniFile.h"

namespace kovra {

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Bar = QStringLiteral("|");
const QString MaintenanceOn = QStringLiteral("1");

const MasterListTexts ItemTexts {QStringLiteral("商品信息"), QStringLiteral("商品信息"), QStringLiteral("商品编号"),
    QStringLiteral("商品名称"), 59, 60, 61, QStringLiteral("确定删除下列商品吗?"), QStringLiteral("商品编号:"),
    QStringLiteral("商品名称:"), sql::ItemDeleteHead, sql::ItemKeyHead, sql::ItemDocuments,
    [](int n) { return ItemInUseHead + QString::number(n) + DocumentsUseTail; }};

const MasterListTexts PartnerTexts {QStringLiteral("往来单位信息"), QStringLiteral("往来单位信息"),
    QStringLiteral("往来单位编号"), QStringLiteral("往来单位名称"), 65, 66, 67,
    QStringLiteral("确定删除下列往来单位吗?"), QStringLiteral("往来单位编号:"), QStringLiteral("往来单位名称:"),
    sql::PartnerDeleteHead, sql::PartnerKeyHead, sql::PartnerDocuments,
    [](int n) { return PartnerInUseHead + QString::number(n) + DocumentsUseTail; }};

const MasterListTexts UserTexts {QStringLiteral("用户信息"), sql::UserTable, QStringLiteral("用户编号"),
    QStringLiteral("用户姓名"), 69, 70, 71, QStringLiteral("确定删除下列用户吗?"), QStringLiteral("用户编号:"),
    QStringLiteral("用户姓名:"), sql::UserDeleteHead, sql::UserKeyHead, sql::UserDocuments,
    [](int n) { return UserMadeHead + QString::number(n) + UserMadeTail; }};

constexpr int PowerSuppliers = 63;
constexpr int PowerCustomers = 64;

} // namespace

const MasterListTexts &masterListTexts(MasterKind kind)
{
    switch (kind) {
    case MasterKind::Items:
        return ItemTexts;
    case MasterKind::Partners:
        return PartnerTexts;
    case MasterKind::Users:
        break;
    }
    return UserTexts;
}

QString combinedMnemonic(CPublic &pub, const QString &name, const QString &shortName)
{
    return mnemonicText(pub, name + Bar + shortName);
}

MasterListLogic::MasterListLogic(MasterKind kind, const ShopContext &shop)
    : m_kind(kind)
    , m_texts(&masterListTexts(kind))
    , m_shop(shop)
{
}

int MasterListLogic::pickRecord(ListButton button, KovraCellModel &grid, long &key, int &row) const
{
    const MasterListTexts &t = *m_texts;
    const int power = button == ListButton::Edit ? t.powerEdit
        : button == ListButton::Delete           ? t.powerDelete
                                                 : t.powerAdd;
    const QString &refusal = button == ListButton::Edit ? NoPowerToEditText
        : button == ListButton::Delete                  ? NoPowerToDeleteText
                                                        : NoPowerToAddText;
    if (!m_shop.user.hasPower(power)) {
        platform().messageBox(refusal, MsgButtons::Ok, MsgIcon::None);
        return -2;
    }
    key = 0;
    row = 0;
    if (button == ListButton::Add)
        return 0;
    if (grid.GetRows() == 0) {
        if (button == ListButton::Copy)
            platform().messageBox(NothingToCopyText, MsgButtons::Ok, MsgIcon::Critical, ErrorTitle);
        else if (button == ListButton::Edit)
            platform().messageBox(NothingToEditText, MsgButtons::Ok, MsgIcon::Critical);
        else
            platform().messageBox(NothingToDeleteText, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    if (grid.GetRows() == 1)
        grid.SetSelectedSingleRow(1);
    row = grid.GetSelectedSingleRow();
    if (row < 1 || row > grid.GetRows()) {
        if (button == ListButton::Copy)
            platform().messageBox(SelectToCopyText, MsgButtons::Ok, MsgIcon::Critical, ErrorTitle);
        else if (button == ListButton::Edit)
            platform().messageBox(SelectToEditText, MsgButtons::Ok, MsgIcon::Critical);
        else
            platform().messageBox(SelectToDeleteText, MsgButtons::Ok, MsgIcon::Critical, ErrorTitle);
        return -1;
    }
    key = grid.GetTextByCell2(row, t.keyColumn).toLong();
    return 0;
}

int MasterListLogic::deleteSelected(KovraCellModel &grid) const
{
    const MasterListTexts &t = *m_texts;
    long key = 0;
    int row = 0;
    if (const int picked = pickRecord(ListButton::Delete, grid, key, row); picked != 0)
        return picked;
    if (m_kind == MasterKind::Users) {
        if (key == ManagerUserNo) {
            platform().messageBox(CannotDeleteManagerText, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
        if (key == m_shop.user.OperatorNo) {
            platform().messageBox(CannotDeleteOperatorText, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
    }
    // Ledger rows keep naming their item, partner and maker: deleting one of those would drop
    // lots from the stock view and leave documents without names.
    QStringList documents;
    const long lastDocument = m_shop.db->GetDBByOpenstr2(t.documentsSql, documents, {}, {qint64(key)});
    if (lastDocument >= 0) {
        platform().messageBox(t.inUseText(int(lastDocument + 1)), MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    const QString keyText = QString::number(key);
    const QString question = t.deletePrompt + LineBreak + t.keyLabel + keyText + LineBreak + t.nameLabel
        + grid.GetTextByCell2(row, t.nameColumn);
    if (platform().messageBox(question, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return -1;
    {
        // A user goes with his permission rows, all or nothing: a user added later gets the freed
        // number and must not find the old rights (login included) waiting for him.
        Transaction transaction(m_shop.connection());
        m_shop.db->DelDBByOpenstr(t.deleteHead + keyText);
        if (m_kind == MasterKind::Users)
            m_shop.db->DelDBByOpenstr(sql::UserPowersDeleteHead + keyText);
        // A deletion the database refused (the helper has said so) keeps its row in the list.
        QString left;
        if (m_shop.db->GetDBByOpenstr(t.keyHead + keyText, left) >= 0)
            return -1;
        if (m_kind == MasterKind::Users && m_shop.db->GetDBByOpenstr(sql::UserPowersKeyHead + keyText, left) >= 0)
            return -1;
        transaction.commit();
    }
    grid.DelRow(row);
    grid.SetGridColorStyle1(0, grid.GetCols() - 1);
    grid.ReDrawGrid();
    return 0;
}

QString MasterListLogic::userColumnsHead() const
{
    return sql::userListHead(columnNames(m_shop.connection(), columnsQuery(sql::UserTable)));
}

QString MasterListLogic::titleSql() const
{
    switch (m_kind) {
    case MasterKind::Items:
        return sql::ItemTitle;
    case MasterKind::Partners:
        return sql::PartnerTitle;
    case MasterKind::Users:
        break;
    }
    return userColumnsHead() + sql::UserWhereNone;
}

QString MasterListLogic::refreshSql(const QString &filterAddition, const PartnerKinds &kinds) const
{
    switch (m_kind) {
    case MasterKind::Items:
        return sql::ItemRefreshHead + filterAddition + sql::ItemOrderBy;
    case MasterKind::Partners: {
        QString text = sql::PartnerRefreshHead + sql::PartnerKindsOpen;
        if (kinds.suppliers && m_shop.user.hasPower(PowerSuppliers))
            text += sql::PartnerKindSupplier;
        if (kinds.customers && m_shop.user.hasPower(PowerCustomers))
            text += sql::PartnerKindCustomer;
        return text + sql::PartnerKindsClose + filterAddition + sql::PartnerOrderBy;
    }
    case MasterKind::Users:
        break;
    }
    return userColumnsHead() + sql::UserWhereAll + filterAddition + sql::UserOrderBy;
}

std::optional<long> MasterListLogic::permissionTarget(KovraCellModel &grid) const
{
    if (grid.GetRows() == 1)
        grid.SetSelectedSingleRow(1);
    const int row = grid.GetSelectedSingleRow();
    if (row < 1 || row > grid.GetRows())
        return std::nullopt;
    const long user = grid.GetTextByCell2(row, m_texts->keyColumn).toLong();
    if (user == ManagerUserNo) {
        platform().messageBox(NoPermissionsForManagerText, MsgButtons::Ok, MsgIcon::None);
        return std::nullopt;
    }
    if (!m_shop.user.isManager())
        return std::nullopt;
    return user;
}

void MasterListLogic::resetMnemonics() const
{
    const bool items = m_kind == MasterKind::Items;
    const QString nameColumn = items ? QStringLiteral("商品名称") : QStringLiteral("往来单位名称");
    const QString shortColumn = items ? QStringLiteral("商品简称") : QStringLiteral("往来单位简称");
    const QString combinedName = combinedColumn();
    Transaction transaction(m_shop.connection());
    auto rs = m_shop.connection().openRecordset(items ? sql::ItemBatch : sql::PartnerBatch);
    const int name = rs->fieldIndex(nameColumn);
    const int shortName = rs->fieldIndex(shortColumn);
    const int combined = rs->fieldIndex(combinedName);
    if (name >= 0 && shortName >= 0 && combined >= 0) {
        while (!rs->EOF()) {
            rs->setValue(combined, combinedMnemonic(*m_shop.pub, rs->text(name), rs->text(shortName)));
            rs->MoveNext();
        }
    }
    rs->Close();
    transaction.commit();
    platform().messageBox(MnemonicResetDoneText, MsgButtons::Ok, MsgIcon::None);
}

QString MasterListLogic::combinedColumn() const
{
    switch (m_kind) {
    case MasterKind::Items:
        return QStringLiteral("商品助记码");
    case MasterKind::Partners:
        return QStringLiteral("往来单位助记码");
    case MasterKind::Users:
        break;
    }
    return QString();
}

bool MasterListLogic::maintenanceMode() const
{
    return m_kind != MasterKind::Users && m_shop.settingsFile
        && m_shop.settingsFile->GetFile(MaintenanceSection, MnemonicResetKey, QString()).trimmed() == MaintenanceOn;
}

} // namespace kovra

namespace kovra::sql {

QString userListHead(const QStringList &tableColumns)
{
    QStringList shown;
    for (const QString &column : tableColumns) {
        if (column != UserPasswordColumn)
            shown << QStringLiteral("[") + column + QStringLiteral("]");
    }
    return QStringLiteral("select ") + shown.join(QStringLiteral(",")) + QStringLiteral(" from ") + UserTable;
}

} // namespace kovra::sql

namespace kovra::sql {

namespace {

QString bracketed(const QString &column)
{
    return QStringLiteral("[") + column + QStringLiteral("]");
}

} // namespace

QString importInsert(const QString &table, const QStringList &columns, int rows)
{
    QStringList names;
    QStringList marks;
    for (const QString &column : columns) {
        names << bracketed(column);
        marks << QStringLiteral("?");
    }
    const QString row = QStringLiteral("(") + marks.join(u',') + QStringLiteral(")");
    QStringList values;
    for (int r = 0; r < rows; ++r)
        values << row;
    return QStringLiteral("insert into ") + bracketed(table) + QStringLiteral(" (") + names.join(u',')
        + QStringLiteral(") values ") + values.join(u',');
}

QString importUpdate(const QString &table, const QStringList &columns, const QString &keyColumn)
{
    QStringList sets;
    for (const QString &column : columns)
        sets << bracketed(column) + QStringLiteral("=?");
    return QStringLiteral("update ") + bracketed(table) + QStringLiteral(" set ") + sets.join(u',')
        + QStringLiteral(" where ") + bracketed(keyColumn) + QStringLiteral("=?");
}

} // namespace kovra::sql
