#pragma once

// The permission editor's rules without its widgets: the groups of "权限名称表", the users it
// edits, one user's values, storing them all at once, and the geometry of the group frames.

#include <QString>

#include <utility>
#include <vector>

namespace kovra {

class ClsDBFunction;
class Connection;

inline const QString PowerSetTitle = QStringLiteral("用户权限");
inline const QString PowersStoredText = QStringLiteral("注意:用户下次会以新的权限登陆");
inline const QString PowerUserSeparator = QStringLiteral("------");
inline const QString PowerSetStoreWhere = QStringLiteral("KovraDB.FrmPowerSet.CmdSave_Click");

namespace sql {
inline const QString PowerParents
    = QStringLiteral("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=True ORDER BY 权限顺序");
inline const QString PowerChildrenHead
    = QStringLiteral("SELECT 权限名称, 权限编号 FROM 权限名称表 WHERE 作为母权限=False and 母权限=");
inline const QString PowerChildrenTail = QStringLiteral(" ORDER BY 权限顺序");
inline const QString PowerUsers
    = QStringLiteral("select 用户编号,用户姓名,职位 from 用户信息表 where 用户编号<>1 order by 用户编号");
inline const QString PowerValueHead = QStringLiteral("select 权限值 from 用户权限设置表 where 权限编号=");
inline const QString PowerRowHead = QStringLiteral("select 用户编号,权限编号,权限值 from 用户权限设置表 where 权限编号=");
inline const QString PowerAndUser = QStringLiteral(" and 用户编号=");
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

constexpr int childTop(int i) { return ChildStep * i + ChildStep; }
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
    PowerSetLogic(ClsDBFunction &db, Connection *connection);

    // Failing queries are reported by the helpers; what they could not read is left out.
    std::vector<PowerGroup> groups();
    std::vector<PowerUser> users();
    // Whether the user's row of that permission reads "True" (no row: false).
    bool value(long user, const QString &tag);

    // One row per permission for the user, all in one transaction: 0 and "注意:用户下次会以新的权限
    // 登陆" when stored; -1 after the helper reported a failure, with nothing stored.
    int store(long user, const std::vector<std::pair<QString, bool>> &values);

private:
    ClsDBFunction &m_db;
    Connection *m_connection;
};

} // namespace kovra
