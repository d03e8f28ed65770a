#pragma once

// "备份与恢复": the shop file and its dated copies, with the commands to back the shop up to a file
// of the owner's choosing and to restore a listed copy or a chosen file. The work is BackupLogic's.
// The list is up at once: the copies not yet checked in full are checked one by one once the dialog
// shows, each result filled in as it comes, and the checks stop when it closes.

#include "BackupLogic.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QProgressDialog;
class QPushButton;
class QTableWidget;

namespace kovra {

inline const QString BackupNowCaption = QStringLiteral("立即备份...");
inline const QString RestoreCaption = QStringLiteral("恢复...");
inline const QString RestoreFileCaption = QStringLiteral("从文件恢复...");
inline const QString CopiesCaption = QStringLiteral("每日备份:");
inline const QString SoundText = QStringLiteral("已校验");
inline const QString UnsoundText = QStringLiteral("校验失败");
inline const QString UncheckedText = QStringLiteral("未校验");
inline const QString CheckingCopyText = QStringLiteral("校验中...");
inline const QString BeforeRestoreNote = QStringLiteral("恢复前");
// The columns of the list of copies.
inline const QStringList CopyColumns = {QStringLiteral("日期"), QStringLiteral("制作时间"), QStringLiteral("大小"),
    QStringLiteral("校验"), QStringLiteral("说明")};

// A size in the units the owner reads: bytes, KB or MB.
QString sizeText(qint64 bytes);

class FrmBackup : public QDialog {
    Q_OBJECT
public:
    FrmBackup(const ShopContext &shop, ShopFileAccess access, QWidget *owner = nullptr);
    FrmBackup(ShopContext &&shop, ShopFileAccess access, QWidget *owner = nullptr) = delete;
    ~FrmBackup() override;

    BackupLogic &logic() { return m_logic; }
    // True once a restore replaced the shop: the program goes back to the login.
    bool restored() const { return m_restored; }
    const std::vector<BackupCopy> &listedCopies() const { return m_copies; }

    void CmdBackup_Click();
    void CmdRestore_Click();
    void CmdRestoreFile_Click();
    // Fills the shop's line and the list of copies anew, and checks the unchecked ones once shown.
    void refresh();
    void done(int result) override;

    QLabel *LabShopFile = nullptr;
    QLabel *LabCopies = nullptr;
    QTableWidget *LstCopies = nullptr;
    QPushButton *CmdBackup = nullptr;
    QPushButton *CmdRestore = nullptr;
    QPushButton *CmdRestoreFile = nullptr;
    QPushButton *CmdClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillRow(int row);
    void copyChecked(const QString &path, CopyCheck check);
    void startChecks();
    // Before an operation: the disk is its own, and a check cut short is listed as unchecked again.
    void stopChecks();
    // The progress of the operation under way, shown once it takes longer than a moment.
    WorkProgress progress();
    void endProgress();
    void restoreDone(int result);

    BackupLogic m_logic;
    std::vector<BackupCopy> m_copies;
    std::unique_ptr<QProgressDialog> m_progress;
    CopyChecks m_checks;
    bool m_restored = false;
};

} // namespace kovra
