#pragma once

// The operator label: shows a user of the user table by number, sized to its text.

#include <QWidget>

class QLabel;

namespace kovra {

class ClsDBFunction;

class UCUser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 UserID READ UserID WRITE setUserID)
    Q_PROPERTY(QString UserName READ UserName)
public:
    // The user table is read through `db`.
    explicit UCUser(ClsDBFunction &db, QWidget *parent = nullptr);

    qint32 UserID() const { return m_userId; }
    // 0 empties the label; another number shows that user's name when exactly one user has it,
    // and changes nothing otherwise.
    void setUserID(qint32 userId);
    QString UserName() const;

    QLabel *LabUserName = nullptr;

private:
    void fitToLabel();

    ClsDBFunction &m_db;
    qint32 m_userId = 0;
};

} // namespace kovra
