#pragma once

// The permission editor's rules without its widgets: the groups of "权限名称表", the users it
// edits, one user's values, storing them all at once, and the geometry of the group frames.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kovra {

class ClsDBFunction;

inline const QString PowerSetTitle = QStringLiteral("用户权限");
inline const QString PowersStoredText = QStringLiteral("注意:用户下次会以新的权限登陆");
inline const QString PowerUserSeparator = QStringLiteral("------");
inline const QString PowerSetStoreWhere = QStringLiteral("KovraDB.FrmPowerSet.CmdSave_Click");
inline const QString TemplateSaveWhere = QStringLiteral("KovraDB.FrmPowerSet.CmdSaveTemplatePower_Click");
inline const QString LoadTemplateTitle = QStringLiteral("套用权限模板");
inline const QString SaveTemplateTitle = QStringLiteral("保存权限模板");
inline const QString NewTemplatePrompt = QStringLiteral("请输入新建权限模板的名称");
inline const QString DeleteTemplateHead = QStringLiteral("确认要删除权限模板");
inline const QString DeleteTemplateTail = QStringLiteral("吗?");

namespace sql {
inline const QString PowerParents
    = QStringLiteral("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=True ORDER BY 权限顺序");
inline const QString PowerChildrenHead
    = QStringLiteral("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=False and 母权限=");
inline const QString PowerChildrenTail = QStringLiteral(" ORDER BY 权限顺序");
inline const QString PowerUsers
    = QStringLiteral("select 用户编号,用户姓名,职位 from 用户信息表 where 用户编号<>1 order by 用户编号");
inline const QString PowerValueHead = QStringLiteral("select 权限值 from 用户权限设置表 where 权限编号=");
inline const QString PowerRowHead
    = QStringLiteral("select 用户编号,权限编号,权限值 from 用户权限设置表 where 权限编号=");
inline const QString PowerAndUser = QStringLiteral(" and 用户编号=");
inline const QString TemplateNames = QStringLiteral("SELECT 模板名称 FROM 权限模板表 GROUP BY 模板名称");
inline const QString TemplateRowHead
    = QStringLiteral("select 模板名称,权限编号,权限值 from 权限模板表 where 权限编号=");
inline const QString TemplateValueHead = QStringLiteral("select 权限值 from 权限模板表 where 权限编号=");
// The template's name, typed by the manager, is always the bound value.
inline const QString TemplateAndName = QStringLiteral(" and 模板名称=?");
inline const QString TemplateDelete = QStringLiteral("select * from 权限模板表 where 模板名称=?");
} // namespace sql

struct PowerEntry {
    QString name;
    QString tag; // the permission number
};

struct PowerGroup {
    PowerEntry parent;
    std::vector<PowerEntry> children;
};

struct PowerUser {
    long number = 0;
    QString entry; // number, then "------" + name and "------" + position when not empty
};

// Twips of the permission list.
namespace powerLayout {
inline constexpr int FrameLeft = 45;
inline constexpr int FrameGap = 45;
inline constexpr int ParentLeft = 120;
inline constexpr int ChildLeft = 400;
inline constexpr int ChildStep = 300;
inline constexpr int CheckBoxHeight = 255;
inline constexpr int CollapsedHeight = 255;
inline constexpr int FrameBottomMargin = 90;
inline constexpr int CheckBoxExtraWidth = 300;

constexpr int childTop(int i)
{
    return ChildStep * i + ChildStep;
}
// Collapsed to the parent's box when it is cleared; else down to the lowest box plus a margin.
constexpr int frameHeight(bool parentTicked, int childCount)
{
    if (!parentTicked)
        return CollapsedHeight;
    const int lowest = childCount > 0 ? childTop(childCount - 1) + CheckBoxHeight : CheckBoxHeight;
    return lowest + FrameBottomMargin;
}
// The tops of frames of these heights, stacked from FrameLeft down, and the bottom of the last.
std::pair<std::vector<int>, int> stackFrames(const std::vector<int> &heights);
} // namespace powerLayout

class PowerSetLogic {
public:
    // The permission stores run in one transaction on the library's connection.
    explicit PowerSetLogic(ClsDBFunction &db);

    // Failing queries are reported by the helpers; what they could not read is left out.
    std::vector<PowerGroup> groups();
    std::vector<PowerUser> users();
    // Whether the user's row of that permission reads "True" (no row: false).
    bool value(long user, const QString &tag);

    // One row per permission for the user, all in one transaction: 0 and "注意:用户下次会以新的权限
    // 登陆" when stored; -1 after the helper reported a failure, with nothing stored.
    int store(long user, const std::vector<std::pair<QString, bool>> &values);

    // The names of the saved templates, each once (none: empty).
    QStringList templateNames();
    // The values as the template's rows, in one transaction: 0, or -1 after a reported failure.
    int saveTemplate(const QString &name, const std::vector<std::pair<QString, bool>> &values);
    // Whether the template's row of that permission reads "True".
    bool templateValue(const QString &name, const QString &tag);
    void deleteTemplate(const QString &name);

private:
    ClsDBFunction &m_db;
};

} // namespace kovra
