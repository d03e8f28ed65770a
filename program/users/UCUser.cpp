#include "UCUser.h"

#include "ClsDBFunction.h"

#include <QLabel>

namespace kovra {

UCUser::UCUser(ClsDBFunction &db, QWidget *parent)
    : QWidget(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("UCUser"));
    LabUserName = new QLabel(this);
    LabUserName->setObjectName(QStringLiteral("LabUserName"));
    fitToLabel();
}

void UCUser::setUserID(qint32 userId)
{
    if (userId == 0) {
        m_userId = 0;
        LabUserName->clear();
        fitToLabel();
        return;
    }
    QString name;
    if (m_db.GetDBByOpenstr(
            QStringLiteral("select 用户姓名  from 用户信息表 where 用户编号= ") + QString::number(userId), name)
        != 0)
        return;
    m_userId = userId;
    LabUserName->setText(name);
    fitToLabel();
}

QString UCUser::UserName() const
{
    return LabUserName->text();
}

void UCUser::fitToLabel()
{
    LabUserName->adjustSize();
    LabUserName->move(0, 0);
    resize(LabUserName->size());
    setMinimumSize(LabUserName->size());
}

} // namespace kovra
