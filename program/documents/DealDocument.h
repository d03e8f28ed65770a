#pragma once

// The life of one trade document apart from its screen: its number, lines, partner, maker, state
// and remark, and every transition between the states with its permission, questions, checks and
// writes. The lines live in a grid model that the screen's grid shows; the screen binds its other
// controls to the members below and calls the operations from its buttons.

#include "Currency.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kovra {

class KovraCellModel;
class Connection;
class ClsDBFunction;
class CPublic;
struct ShopContext;

enum DocStyle { DocPurchase = 1, DocPurchaseReturn = 2, DocSales = 3, DocSalesReturn = 4 };
enum DocState { DocNone = 0, DocNew = 1, DocUnposted = 2, DocVoid = 3, DocPosted = 4 };

// Offsets of the permissions of a kind: number = 12 × (kind − 1) + offset.
enum DocPower {
    PowerOpen = 1,
    PowerNew = 2,
    PowerSaveOwn = 3,
    PowerSaveOthers = 4,
    PowerPostOwn = 5,
    PowerPostOthers = 6,
    PowerUnpostOwn = 7,
    PowerUnpostOthers = 8,
    PowerVoidOwn = 11,
    PowerVoidOthers = 12,
};
constexpr int docPermission(int kind, int offset)
{
    return 12 * (kind - 1) + offset;
}

inline const QString NotAssignedSerial = QStringLiteral("未分配");
inline const QString PostedMark = QString();
inline const QString UnpostedMark = QStringLiteral("*");
inline const QString VoidMark = QStringLiteral("#");

inline const QString LotTitle = QStringLiteral("流水号");
inline const QString ItemTitle = QStringLiteral("商品编号");
inline const QString QuantityTitle = QStringLiteral("数量");
inline const QString PriceTitle = QStringLiteral("单价");
inline const QString AmountTitle = QStringLiteral("金额");

inline const QString MsgNoNewPower = QStringLiteral("无权限建立新单据!");
inline const QString MsgNoSavePower = QStringLiteral("无权保存单据!");
inline const QString MsgNoPostPower = QStringLiteral("无权上账单据!");
inline const QString MsgNoUnpostPower = QStringLiteral("无权将单据解除上账!");
inline const QString MsgNoVoidPower = QStringLiteral("无权作废!");
inline const QString MsgNeedPartner = QStringLiteral("必须选择往来单位!");
inline const QString MsgNeedLine = QStringLiteral("单据中至少要有一个项目!");
inline const QString MsgQuantityNotPositive = QStringLiteral("数量不能小于或等于0");
inline const QString MsgPriceNegative = QStringLiteral("单价不能小于0");
inline const QString MsgQuantityNotNumber = QStringLiteral("数量必须是数字");
inline const QString MsgPriceNotNumber = QStringLiteral("单价必须是数字");
inline const QString MsgQuantityOutOfRange = QStringLiteral("数量超出范围");
inline const QString MsgPriceOutOfRange = QStringLiteral("单价超出范围");
inline const QString MsgAmountOutOfRange = QStringLiteral("金额超出范围");
inline const QString MsgNumbersUsedUp = QStringLiteral("今日此类单据编号已用完,无法保存!");
inline const QString MsgConfirmPost
    = QStringLiteral("确认要上账吗?\r\n请尽可能确定此单据中所有内容正确,并且无遗漏内容!");
inline const QString MsgConfirmVoid = QStringLiteral("确认要作废吗?\r\n作废后无法恢复,请仔仔细确认!");
inline const QString MsgAskSaveNew = QStringLiteral("当前单据未暂存,是否暂存?");
inline const QString MsgPostedFixed = QStringLiteral("已上账的单据不能修改!");
inline const QString MsgVoidFixed = QStringLiteral("已作废的单据不能修改!");

// The first failing lot of a posting check: its serial, what the document asks, what there is.
struct ShortLot {
    QString lot, requested, available;
};
QString shortLotMessage(int kind, const ShortLot &s);
// A purchase return's lot that was not bought from the document's supplier.
QString foreignLotMessage(const QString &lot, const QString &partnerName);
QString loadFailedMessage(const QString &docSn);
QString unpostRefusedMessage(const QString &lot, const QString &takerSn);
QString unpostReturnedMessage(const QString &lot, const QString &returnSn);

// Why the text of a "数量" or "单价" cell cannot be stored as a currency amount: not a number, or
// a number beyond the currency's range. Nothing for a readable text and for the empty one, which
// reads as 0.
std::optional<QString> numberRefusal(const QString &title, const QString &text);

// The title word of a kind: "采购", "退出", "销售", "退回"; empty for any other.
QString docTitleWord(int kind);
// The grid's titles, comma-joined: 流水号,商品编号,商品名称,计量单位, the item and the ledger extra
// columns, 数量,单价,金额.
QString docLineTitles(const QStringList &itemExtra, const QStringList &ledgerExtra);

// The largest 流水号 of the ledger, 0 when empty or unreadable.
qint32 GetMaxStreamSn(Connection &db);
// The partner's reference price of the item for a document of kind DocStyle, 0 when there is none:
// purchases and purchase returns look at purchase receipts, sales and sales returns at sales issues.
Currency GetLatestUnitPrice(Connection &db, qint32 ItemSn, qint32 UnitSn, int DocStyle);

// The line that a pick of `item` from row `row` of the stock list `source` adds to instead of
// making a new one: the line of the same lot, or in a purchase receipt (whose lots are assigned on
// posting) of the same item. 0: none.
int lineOfPick(const KovraCellModel &lines, int kind, qint32 item, const KovraCellModel &source, int row);
// A line's quantity when its lot is picked once more: one piece more, an empty quantity counting
// as the one piece of the first pick.
QString quantityAfterRepeatedPick(const QString &quantity);

class DealDocument {
public:
    DealDocument(int docStyle, const ShopContext &shop, KovraCellModel &lines);
    DealDocument(int docStyle, ShopContext &&shop, KovraCellModel &lines) = delete; // the context must outlive it

    // The screen's state, which the screen shows and the operations read and write.
    const int m_DocStyle;
    int m_DocState = DocNone;
    QString DocDate; // the date label, yyyy-mm-dd
    QString DocSn; // the number label
    qint32 DocMaker = 0; // the maker's user number
    qint32 SelectedUnitSn = 0; // the partner box's partner
    bool SavePrice = false; // "记住本单单价"
    QString Remark; // the remark box
    QStringList DocSnList; // the number list's entries
    int DocSnListIndex = -1; // its selection, -1 none
    Currency QuantitySum, AmountSum;

    // Called after a posting or an unposting changed the stock (the stock panel refreshes), after
    // the state changed (the screen applies it to its controls) and after the number list was refilled.
    std::function<void()> stockChanged;
    std::function<void()> stateApplied;
    std::function<void()> listReloaded;
    // After the list was brought up to date for one number: at index `at`, `removed` entries
    // gave way to DocSnList[at .. at + inserted); DocSnListIndex is the new selection. Without
    // it, listReloaded is called then too.
    std::function<void(int at, int removed, int inserted)> listSpliced;

    // Whether the operator holds the offset's permission for the shown document: own/others' by
    // the maker for the pairs, the first of the pair when `offset` is its own-document offset.
    bool mayDo(int ownOffset) const;
    bool mayOpen() const;

    // Sets the grid's titles, formats and alignments.
    void setUpLines();

    QString GetNewDocSn();
    int NewDoc();
    int SaveDoc(bool Post);
    // False when the document could not be shown (the screen keeps what it had).
    bool LoadDoc(const QString &docSn);
    int UnpostDoc(const QString &docSn);
    int VoidDoc(const QString &docSn);
    void ReloadDocSn();
    // The number list after this program changed the rows of docSn: the number's entries replaced
    // where ReloadDocSn would put them, read through an index, so that a save costs the same on a
    // ledger of any size. When another connection wrote the file since the last refill, the list
    // is refilled instead.
    void updateDocSnList(const QString &docSn);
    // The number without its list marker.
    static QString stripMark(const QString &entry);

    void DoCountAndSum();
    int lineCount() const;
    // The unit price a line picked for the item starts with: the partner's reference price in a
    // purchase receipt or a sales issue; nothing in a return, whose price comes with the lot.
    std::optional<Currency> presetPrice(qint32 item) const;

    // "新单" on the screen: the question about an unsaved new document, then NewDoc. −1 when a
    // save the operator asked for was refused (also for lack of permission, which is shown).
    int newDocFromButton();
    // Closing the screen: false when the closing is to be cancelled.
    bool mayClose();
    // "作废" on the screen: permission, question, VoidDoc.
    int voidFromButton();
    // "暂存"/"上账" and "解除上账" on the screen: the operation and the message for a missing permission.
    int saveFromButton(bool post);
    int unpostFromButton();

private:
    struct LineValues;
    // The cells' editability and the screen's controls after a change of state.
    void applyState();
    // True when the question about an unsaved new document was asked and answered Yes; `refused`
    // tells whether the save that followed was refused.
    bool askToSaveNew(bool &refused);
    // The refusal of unposting the stored document, when a later posting still counts on it.
    std::optional<QString> unpostRefusal(Connection &c, const QString &docSn) const;
    // The posting check of the lines: the refusal of the first lot that fails it.
    std::optional<QString> checkStock(Connection &c, const std::vector<LineValues> &lines);
    void fillCheckTable(Connection &c, const std::vector<LineValues> &lines);
    std::vector<LineValues> readLines() const;
    void writeDoc(Connection &c, const QString &sn, bool post, const std::vector<LineValues> &lines, qint32 maker);

    // The marked entries of one group row of the number list's query.
    static QString listEntry(const QStringList &row);
    qint64 dataVersion() const;

    const ShopContext &m_shop;
    KovraCellModel &m_lines;
    qint64 m_listDataVersion = -1; // the file's data version at the last refill
};

} // namespace kovra
