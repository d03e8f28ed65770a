#pragma once

// The rules of the three master-data lists (items, partners, users), without a widget: which
// record a button works on, the deletion with its refusals, the refresh texts and the batch
// mnemonic reset. Messages go through the platform seam; the grid is its model.

#include "shell/ShopContext.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovra {

class KovraCellModel;

enum class MasterKind { Items, Partners, Users };

// What tells the three lists apart.
struct MasterListTexts {
    QString caption; // window caption, LabTit and the key of the stored column widths
    QString table;
    QString keyColumn;
    QString nameColumn;
    int powerAdd;
    int powerEdit;
    int powerDelete;
    QString deletePrompt;
    QString keyLabel;
    QString nameLabel;
    QString deleteHead;
    QString keyHead;
    QString documentsSql;
    // The refusal of deleting a record that n documents use.
    std::function<QString(int n)> inUseText;
};
const MasterListTexts &masterListTexts(MasterKind kind);

inline const QString NoPowerToAddText = QStringLiteral("无权限进行复制或新增操作!");
inline const QString NoPowerToEditText = QStringLiteral("无权限进行编辑操作!");
inline const QString NoPowerToDeleteText = QStringLiteral("无权限进行删除操作!");
inline const QString NothingToCopyText = QStringLiteral("没有可复制的项目");
inline const QString SelectToCopyText = QStringLiteral("请先选定要复制的项目");
inline const QString NothingToEditText = QStringLiteral("没有可编辑的项目");
inline const QString SelectToEditText = QStringLiteral("请先选定要编辑的项目");
inline const QString NothingToDeleteText = QStringLiteral("没有项目可删除!");
inline const QString SelectToDeleteText = QStringLiteral("请先选定要删除的项目");
inline const QString ErrorTitle = QStringLiteral("错误");
inline const QString CannotDeleteManagerText = QStringLiteral("不能删除管理员!");
inline const QString CannotDeleteOperatorText = QStringLiteral("不能删除当前登录的用户!");
inline const QString NoPermissionsForManagerText = QStringLiteral("不能对管理员设置权限!");
inline const QString MnemonicResetDoneText = QStringLiteral("设置完成");
inline const QString ItemInUseHead = QStringLiteral("该商品已被");
inline const QString PartnerInUseHead = QStringLiteral("该往来单位已被");
inline const QString DocumentsUseTail = QStringLiteral("张单据使用,不能删除!");
inline const QString UserMadeHead = QStringLiteral("该用户已制作");
inline const QString UserMadeTail = QStringLiteral("张单据,不能删除!");

// Setting.ini's key that offers the hidden batch mnemonic reset (value 1).
inline const QString MaintenanceSection = QStringLiteral("Maintenance");
inline const QString MnemonicResetKey = QStringLiteral("MnemonicReset");

enum class ListButton { Add, Copy, Edit, Delete };

// The partner kinds the list shows.
struct PartnerKinds {
    bool suppliers = true;
    bool customers = true;
};

// The combined mnemonic column's text of a record: name, "|", short name and their mnemonic.
QString combinedMnemonic(CPublic &pub, const QString &name, const QString &shortName);

class MasterListLogic {
public:
    MasterListLogic(MasterKind kind, const ShopContext &shop);
    MasterListLogic(MasterKind kind, ShopContext &&shop) = delete; // the context must outlive it

    MasterKind kind() const { return m_kind; }
    const MasterListTexts &texts() const { return *m_texts; }
    const ShopContext &shop() const { return m_shop; }

    // The record a button works on: 0 with key and the grid row, -1 after a message (no row,
    // nothing selected), -2 after the missing-permission message. "新增" needs no record.
    int pickRecord(ListButton button, KovraCellModel &grid, long &key, int &row) const;

    // "删除" on the grid: 0 deleted (the row is gone from the grid), -1 refused or answered No,
    // -2 missing permission.
    int deleteSelected(KovraCellModel &grid) const;

    // The SELECT that sets up the grid's columns, and the head of the refresh before the filter.
    QString titleSql() const;
    QString refreshSql(const QString &filterAddition, const PartnerKinds &kinds = {}) const;

    // "设置权限" on the user list: the user number to hand to the permission editor, or nothing.
    std::optional<long> permissionTarget(KovraCellModel &grid) const;

    // The batch reset of the combined mnemonic column (items, partners); shows "设置完成".
    void resetMnemonics() const;

    // The combined mnemonic column the batch reset writes; empty for the user list.
    QString combinedColumn() const;

    // Whether Setting.ini offers the batch reset.
    bool maintenanceMode() const;

private:
    QString userColumnsHead() const;

    MasterKind m_kind;
    const MasterListTexts *m_texts;
    const ShopContext &m_shop;
};

} // namespace kovra
