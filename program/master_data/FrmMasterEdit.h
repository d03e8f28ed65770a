#pragma once

// The modal editors of one item (FrmItemEdit), partner (FrmCompanyEdit) or user (FrmUserEdit):
// the fixed required fields, one generated field per further column of the table, all bound to
// their columns by tag; "确认" saves through the record binding.

#include "MasterEditLogic.h"

#include <QDialog>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kovra {

class DTPicker;
class UTextbox;

class FrmMasterEdit : public QDialog {
    Q_OBJECT
public:
    FrmMasterEdit(MasterKind kind, const ShopContext &shop, QWidget *parent = nullptr);
    FrmMasterEdit(MasterKind kind, ShopContext &&shop, QWidget *parent = nullptr)
        = delete; // the context must outlive it
    ~FrmMasterEdit() override;

    MasterKind kind() const { return m_kind; }

    // Set before Form_Load: 0 add, 1 edit, 2 copy and add, and the key of the record.
    int FormProperty = FormAdd;
    long ItemSn = 0;
    long CompanySN = 0;
    long UserID = 0;

    // Run after the list has set the members: captions, generated fields, the record.
    void Form_Load();
    // "确认": 0 saved, -1 refused or failed (a message was shown).
    int Save();

    // Runs after every save (the list refreshes its grid).
    std::function<void()> onSaved;

    // Controls by the names of the form (TxtInfos and labInfosTit by column index).
    std::map<int, UTextbox *> TxtInfos;
    std::map<int, QLabel *> labInfosTit;
    std::map<int, DTPicker *> DTPickers;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *ChkSupplier = nullptr;
    QCheckBox *ChkCustomer = nullptr;
    QComboBox *CmbSex = nullptr;
    QWidget *content() const { return m_content; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    long key() const;
    UTextbox *makeTextbox(int index, const QString &tag, int topTwips);
    QLabel *makeLabel(int index, const QString &caption, int topTwips);
    void watchTextbox(UTextbox *box);
    void orderFields();
    void changed();
    bool requiredFilled();
    int writeRecord();

    MasterKind m_kind;
    const EditorTexts &m_texts;
    const ShopContext &m_shop;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    bool m_loading = false;
};

} // namespace kovra
