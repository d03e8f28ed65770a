#include "PowerSetLogic.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "Platform.h"

#include <optional>

namespace kovra {

std::pair<std::vector<int>, int> powerLayout::stackFrames(const std::vector<int> &heights)
{
    std::vector<int> tops;
    int top = FrameLeft;
    int bottom = 0;
    for (int height : heights) {
        tops.push_back(top);
        bottom = top + height;
        top = bottom + FrameGap;
    }
    return {tops, bottom};
}

PowerSetLogic::PowerSetLogic(ClsDBFunction &db)
    : m_db(db)
{
}

std::vector<PowerGroup> PowerSetLogic::groups()
{
    std::vector<PowerGroup> out;
    ClsDBFunction::TextTable parents;
    long ii = -1;
    long jj = -1;
    if (m_db.GetDBByOpenstr3(sql::PowerParents, parents, ii, jj) != 0 || jj < 1)
        return out;
    for (long r = 0; r <= ii; ++r) {
        PowerGroup group {{parents[r][0], parents[r][1]}, {}};
        ClsDBFunction::TextTable children;
        long ci = -1;
        long cj = -1;
        if (m_db.GetDBByOpenstr3(sql::PowerChildrenHead + group.parent.tag + sql::PowerChildrenTail, children, ci, cj)
                == 0
            && cj >= 1) {
            for (long c = 0; c <= ci; ++c)
                group.children.push_back({children[c][0], children[c][1]});
        }
        out.push_back(std::move(group));
    }
    return out;
}

std::vector<PowerUser> PowerSetLogic::users()
{
    std::vector<PowerUser> out;
    ClsDBFunction::TextTable rows;
    long ii = -1;
    long jj = -1;
    if (m_db.GetDBByOpenstr3(sql::PowerUsers, rows, ii, jj) != 0 || jj < 2)
        return out;
    for (long r = 0; r <= ii; ++r) {
        QString entry = rows[r][0];
        for (const QString &part : {rows[r][1], rows[r][2]}) {
            if (!part.isEmpty())
                entry += PowerUserSeparator + part;
        }
        out.push_back({rows[r][0].toLong(), entry});
    }
    return out;
}

bool PowerSetLogic::value(long user, const QString &tag)
{
    QString stored;
    m_db.GetDBByOpenstr(sql::PowerValueHead + tag + sql::PowerAndUser + QString::number(user), stored);
    return stored == QStringLiteral("True");
}

int PowerSetLogic::store(long user, const std::vector<std::pair<QString, bool>> &values)
{
    const QString number = QString::number(user);
    bool stored = false;
    // Beginning or committing the transaction can fail as well (a read-only or busy database).
    runStep(PowerSetStoreWhere, 1, [&] {
        std::optional<Transaction> transaction;
        if (Connection *connection = libraryConnection())
            transaction.emplace(*connection);
        for (const auto &[tag, ticked] : values) {
            const QStringList row {number, tag, ticked ? QStringLiteral("-1") : QStringLiteral("0")};
            if (m_db.SetDBByOpenstr3(sql::PowerRowHead + tag + sql::PowerAndUser + number, row, true) == -1)
                return; // the helper has reported it; the rows written before are rolled back
        }
        if (transaction)
            transaction->commit();
        stored = true;
    });
    if (!stored)
        return -1;
    platform().messageBox(PowersStoredText, MsgButtons::Ok, MsgIcon::Information);
    return 0;
}

QStringList PowerSetLogic::templateNames()
{
    QStringList names;
    if (m_db.GetDBByOpenstr2(sql::TemplateNames, names) == -1)
        return {};
    return names;
}

int PowerSetLogic::saveTemplate(const QString &name, const std::vector<std::pair<QString, bool>> &values)
{
    bool saved = false;
    runStep(TemplateSaveWhere, 1, [&] {
        std::optional<Transaction> transaction;
        if (Connection *connection = libraryConnection())
            transaction.emplace(*connection);
        for (const auto &[tag, ticked] : values) {
            const QStringList row {name, tag, ticked ? QStringLiteral("-1") : QStringLiteral("0")};
            if (m_db.SetDBByOpenstr3(sql::TemplateRowHead + tag + sql::TemplateAndName, row, true, QString(), {name})
                == -1)
                return;
        }
        if (transaction)
            transaction->commit();
        saved = true;
    });
    return saved ? 0 : -1;
}

bool PowerSetLogic::templateValue(const QString &name, const QString &tag)
{
    QString stored;
    m_db.GetDBByOpenstr(sql::TemplateValueHead + tag + sql::TemplateAndName, stored, QString(), {name});
    return stored == QStringLiteral("True");
}

void PowerSetLogic::deleteTemplate(const QString &name)
{
    m_db.DelDBByOpenstr(sql::TemplateDelete, QString(), {name});
}

} // namespace kovra
