#pragma once

// The document screen of one document kind: the header, the partner box, the stock panel, the lines
// grid, the sums, the number list and the operation buttons. The document itself and its rules are
// DealDocument's; the screen shows its state and forwards the operator's actions to it.

#include "DealDocument.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kovra {

class KovraCell;
class UCStockSelect;
class UCUnitSelect;
class UCUser;
struct ShopContext;

// The screen's own stamps: unposted, posted and void drawn apart at a glance, and the state each
// says to a screen reader.
QPixmap docStatusStamp(int index);
extern const QString DocStatusNames[3];

class FrmDeals : public QWidget {
    Q_OBJECT
public:
    // The shop is read when the screen is first shown (after the login has filled it).
    FrmDeals(int docStyle, const ShopContext &shop, QWidget *parent = nullptr);
    FrmDeals(int docStyle, ShopContext &&shop, QWidget *parent = nullptr) = delete; // the context must outlive it
    ~FrmDeals() override;

    const int m_DocStyle;
    // Null until the screen was first shown.
    DealDocument *document() const { return m_doc.get(); }

    QLabel *LabTit = nullptr;
    QLabel *LabDocDate = nullptr;
    UCUser *DocMaker = nullptr;
    QLabel *LabDocSN = nullptr;
    std::array<QLabel *, 3> ImgDocStatus {};
    QCheckBox *ChkSavePrice = nullptr;
    UCUnitSelect *UnitSelect = nullptr;
    QPushButton *CmdAddGoods = nullptr;
    std::array<QLabel *, 7> LabTips {};
    std::array<QFrame *, 2> PicFrame {};
    UCStockSelect *StockSelect = nullptr;
    QLabel *PicSplit = nullptr;
    KovraCell *MC = nullptr;
    QLabel *LabSum1 = nullptr;
    QLabel *LabSum2 = nullptr;
    QComboBox *CmbDocSn = nullptr;
    std::array<QPushButton *, 2> CmdPage {};
    std::array<QPushButton *, 2> CmdFind {};
    // 新单, 暂存, 上账, 解除上账, 打印, 作废
    std::array<QPushButton *, 6> CmdOperate {};
    QPlainTextEdit *TxtDocPS = nullptr;

    void ApplyDocState();
    void DoCountAndSum();
    void ReloadDocSn();
    // The number box after the list changed for one number, without refilling it.
    void spliceDocSn(int at, int removed, int inserted);
    void FindMarkedDoc(int index);

    // The controls are made before the first showing (the shop is known by then), so that they show with it.
    void setVisible(bool visible) override;

signals:
    // "打印" in a state that prints; the print preview connects here.
    void printRequested(const QString &docSn);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void load();
    void layOut();
    void activate();
    void toScreen();
    void fromScreen();
    void onGridEvent(const QString &name, short button, int row, int col);
    void onStockPicked(qint32 item, qint32 lot, int row, KovraCell *source);
    void onPartnerSelected();
    // The stock panel, its hint and "添加商品..." after the shown document's partner changed.
    void followPartner();
    void showStockHint();
    void onDocSnPicked();
    void page(bool next);
    void toggleStock();
    void editQuantity(int line);
    void onQuantityEntered(int row, int col);
    bool refuseChange();

    const ShopContext &m_shop;
    std::unique_ptr<DealDocument> m_doc;
    bool m_loaded = false;
    bool m_stockShown = false; // "stock panel shown"
    bool m_listReady = true;
    bool m_splitReset = true;
    bool m_dragging = false;
    int m_dragY = 0;
    int m_dragRow = 0;
    // The line whose quantity is being entered after a pick; 0: none.
    int m_pickedLine = 0;
};

} // namespace kovra
