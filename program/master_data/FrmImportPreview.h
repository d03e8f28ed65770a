#pragma once

// "导入预览": the file's columns with the table column each goes into (or "不导入"), the first rows
// as they will be stored, every row that cannot be stored with its reason, the choice for
// duplicates, and "确认导入". The work is MasterImportLogic's; this dialog shows it.

#include "MasterImportLogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kovra {

// The wait cursor while a file is read or stored; put back also when the work throws.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

class FrmImportPreview : public QDialog {
    Q_OBJECT
public:
    // `path` is read at once; its sheets are offered when it has more than one.
    FrmImportPreview(MasterKind kind, const ShopContext &shop, const QString &path, QWidget *parent = nullptr);
    FrmImportPreview(MasterKind kind, ShopContext &&shop, const QString &path, QWidget *parent = nullptr) = delete;

    MasterImportLogic &logic() { return m_logic; }
    // Whether the file could be read (otherwise its message was shown).
    bool loaded() const { return m_loaded; }

    void cmdImport_Click();

    QLabel *LabFile = nullptr;
    QComboBox *CmbSheet = nullptr;
    QTableWidget *GrdColumns = nullptr;
    QTableWidget *GrdPreview = nullptr;
    QTableWidget *GrdProblems = nullptr;
    QLabel *LabSummary = nullptr;
    QRadioButton *OptSkip = nullptr;
    QRadioButton *OptUpdate = nullptr;
    // Partners: the kinds of the rows where the file has no column for them.
    QCheckBox *ChkSupplier = nullptr;
    QCheckBox *ChkCustomer = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    bool loadSheet(int index);
    void fillColumns();
    void refresh();

    MasterImportLogic m_logic;
    QString m_path;
    bool m_loaded = false;
};

} // namespace kovra
