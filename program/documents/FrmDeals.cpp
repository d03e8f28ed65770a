#include "FrmDeals.h"

#include "UCStockSelect.h"
#include "partners/UCUnitSelect.h"
#include "printing/DealPrint.h"
#include "printing/FrmPrintPreview.h"
#include "printing/PrintSettings.h"
#include "printing/PrintTemplate.h"
#include "shell/ShopContext.h"
#include "users/UCUser.h"

#include "ClsKovraCellExt.h"
#include "InputCodes.h"
#include "KovraCell.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kovra {

namespace {

const QString StockHint = QStringLiteral("下表中显示的为商品的当前库存,请从中选择商品将其加入到屏幕下方的单据表中");
const QString MsgPartnerFixed = QStringLiteral("如果单据中已有项目,则不能更改往来单位!");
const QString MsgPickPartnerFirst = QStringLiteral("必须先选择往来单位!");
const QString WidthsKey = QStringLiteral("单据表格");

constexpr int FrameTop = 1395;
constexpr int BottomHeight = 1635;
constexpr int SplitLimit = 300;

void place(QWidget *w, const QString &name, int left, int top, int width = -1, int height = -1)
{
    w->setObjectName(name);
    if (width < 0)
        w->move(twipsToPixels(left), twipsToPixels(top));
    else
        w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    place(l, name, left, top);
    l->adjustSize();
    return l;
}

} // namespace

const QString DocStatusNames[3] = {QStringLiteral("暂存"), QStringLiteral("已上账"), QStringLiteral("作废")};

QPixmap docStatusStamp(int index)
{
    // A tilted seal: blue for unposted, red for posted, grey and struck through for void.
    const QString words[] = {QStringLiteral("暂 存"), QStringLiteral("已上账"), QStringLiteral("作 废")};
    const QColor colours[] = {QColor(30, 90, 200), QColor(205, 30, 30), QColor(110, 110, 110)};
    QPixmap pm(twipsToPixels(1455), twipsToPixels(690));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pm.width() / 2.0, pm.height() / 2.0);
    p.rotate(-8);
    const QRectF box(-pm.width() / 2.0 + 6, -pm.height() / 2.0 + 6, pm.width() - 12, pm.height() - 12);
    p.setPen(QPen(colours[index], 3));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(QPen(colours[index], 1));
    p.drawRoundedRect(box.adjusted(4, 4, -4, -4), 4, 4);
    QFont f = p.font();
    f.setPixelSize(int(box.height() * 0.5));
    f.setBold(true);
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, words[index]);
    if (index == 2) {
        p.setPen(QPen(colours[index], 3));
        p.drawLine(box.bottomLeft() + QPointF(8, -8), box.topRight() + QPointF(-8, 8));
    }
    return pm;
}

FrmDeals::FrmDeals(int docStyle, const ShopContext &shop, QWidget *parent)
    : QWidget(parent)
    , m_DocStyle(docStyle)
    , m_shop(shop)
{
    static const QString names[] = {QStringLiteral("购进入库单"), QStringLiteral("购进退出单"),
        QStringLiteral("销售出库单"), QStringLiteral("销售退回单")};
    setObjectName(QStringLiteral("FrmDeals"));
    if (docStyle >= 1 && docStyle <= 4)
        setWindowTitle(names[docStyle - 1]);
}

FrmDeals::~FrmDeals() = default;

void FrmDeals::build()
{
    ClsDBFunction &db = *m_shop.db;
    LabTit = new QLabel(docTitleWord(m_DocStyle), this);
    LabTit->setObjectName(QStringLiteral("LabTit"));
    QFont big = LabTit->font();
    big.setPointSizeF(20.25);
    LabTit->setFont(big);
    LabTit->setFrameShape(QFrame::Box);
    LabTit->adjustSize();

    const struct {
        int left, top;
        const char *text;
    } tips[] = {{165, 180, "开票日期:"}, {3082, 180, "制单人:"}, {5820, 180, "单据编号:"}, {165, 600, "往来单位:"},
        {0, 0, "选择单号:"}, {8805, 180, "单据状态:"}, {1590, 1140, ""}};
    for (int i = 0; i < 7; ++i)
        LabTips[i] = label(this, QStringLiteral("LabTips"), QString::fromUtf8(tips[i].text), tips[i].left, tips[i].top);
    LabTips[6]->setText(StockHint);
    LabTips[6]->adjustSize();
    LabTips[6]->hide();

    LabDocDate = label(this, QStringLiteral("LabDocDate"), QString(), 1065, 180);
    DocMaker = new UCUser(db, this);
    place(DocMaker, QStringLiteral("DocMaker"), 3825, 180);
    LabDocSN = label(this, QStringLiteral("LabDocSN"), QString(), 6720, 180);
    for (int i = 0; i < 3; ++i) {
        ImgDocStatus[i] = new QLabel(this);
        place(ImgDocStatus[i], QStringLiteral("ImgDocStatus"), 9690, 75, 1455, 690);
        ImgDocStatus[i]->setPixmap(docStatusStamp(i));
        // A screen reader says the state the stamp shows.
        ImgDocStatus[i]->setAccessibleName(DocStatusNames[i]);
        ImgDocStatus[i]->hide();
    }
    ChkSavePrice = new QCheckBox(QStringLiteral("记住本单单价"), this);
    place(ChkSavePrice, QStringLiteral("ChkSavePrice"), 12150, 180);
    ChkSavePrice->adjustSize();

    UnitSelect = new UCUnitSelect(db, this);
    place(UnitSelect, QStringLiteral("UnitSelect"), 1020, 540, 6525, 390);
    const bool suppliers = m_DocStyle == DocPurchase || m_DocStyle == DocPurchaseReturn;
    UnitSelect->setShowSupplier(suppliers);
    UnitSelect->setShowClient(!suppliers);
    UnitSelect->setCanSetUnitStyle(false);

    CmdAddGoods = new QPushButton(QStringLiteral("添加商品..."), this);
    place(CmdAddGoods, QStringLiteral("CmdAddGoods"), 0, 1095, 1260, 285);

    for (int i = 0; i < 2; ++i) {
        PicFrame[i] = new QFrame(this);
        PicFrame[i]->setObjectName(QStringLiteral("PicFrame"));
        PicFrame[i]->setFrameShape(QFrame::NoFrame);
    }
    StockSelect = new UCStockSelect(db, PicFrame[0]);
    StockSelect->setObjectName(QStringLiteral("StockSelect"));
    StockSelect->hide();
    PicSplit = new QLabel(PicFrame[0]);
    PicSplit->setObjectName(QStringLiteral("PicSplit"));
    QPixmap grip(40, 6);
    grip.fill(QColor(160, 160, 160));
    PicSplit->setPixmap(grip);
    PicSplit->resize(grip.size());
    PicSplit->setCursor(Qt::SizeVerCursor);
    PicSplit->setToolTip(QStringLiteral("上下拖动可调整表单比例,双击可复位"));
    PicSplit->installEventFilter(this);
    PicSplit->hide();
    MC = new KovraCell(PicFrame[0]);
    MC->setObjectName(QStringLiteral("MC"));

    QWidget *bottom = PicFrame[1];
    bottom->resize(bottom->width(), twipsToPixels(BottomHeight));
    QFont sumFont = font();
    sumFont.setPointSizeF(14.25);
    auto sumLabel = [&](const QString &name, const QString &text, int left) {
        QLabel *l = label(bottom, name, text, left, 0);
        l->setFont(sumFont);
        l->adjustSize();
        return l;
    };
    sumLabel(QStringLiteral("Label2"), QStringLiteral("数量合计="), 30);
    LabSum1 = sumLabel(QStringLiteral("LabSum1"), QStringLiteral("0"), 1380);
    sumLabel(QStringLiteral("Label3"), QStringLiteral("金额合计="), 3495);
    LabSum2 = sumLabel(QStringLiteral("LabSum2"), QStringLiteral("0"), 4845);

    auto *find = new QGroupBox(QStringLiteral("查找单据"), bottom);
    place(find, QStringLiteral("Frame1"), 0, 570, 3675, 990);
    LabTips[4]->setParent(find);
    place(LabTips[4], QStringLiteral("LabTips"), 120, 300);
    LabTips[4]->show();
    CmbDocSn = new QComboBox(find);
    place(CmbDocSn, QStringLiteral("CmbDocSn"), 1035, 240, 2400, 315);
    const char *findCaptions[] = {"<", ">", "查找暂存单", "查找作废单"};
    for (int i = 0; i < 2; ++i) {
        CmdPage[i] = new QPushButton(QString::fromUtf8(findCaptions[i]), find);
        place(CmdPage[i], QStringLiteral("CmdPage"), 120 + i * 420, 600, 375, 300);
        CmdFind[i] = new QPushButton(QString::fromUtf8(findCaptions[2 + i]), find);
        place(CmdFind[i], QStringLiteral("CmdFind"), 1035 + i * 1230, 600, 1170, 300);
        connect(CmdFind[i], &QPushButton::clicked, this, [this, i] { FindMarkedDoc(i); });
    }
    CmdPage[1]->setEnabled(false);
    connect(CmdPage[0], &QPushButton::clicked, this, [this] { page(false); });
    connect(CmdPage[1], &QPushButton::clicked, this, [this] { page(true); });

    auto *ops = new QGroupBox(QStringLiteral("单据操作"), bottom);
    place(ops, QStringLiteral("Frame1"), 3765, 570, 9060, 990);
    const char *opCaptions[] = {"新单", "暂存", "上账", "解除上账", "打印", "作废"};
    const char *opNames[] = {"CmdNew", "CmdSave", "CmdPost", "CmdUnpost", "CmdPrint", "CmdVoid"};
    for (int i = 0; i < 6; ++i) {
        CmdOperate[i] = new QPushButton(QString::fromUtf8(opCaptions[i]), ops);
        place(CmdOperate[i], QString::fromLatin1(opNames[i]), 180 + i * 1450, 240, 1215, 630);
    }
    auto *remark = new QGroupBox(QStringLiteral("此单备注"), bottom);
    place(remark, QStringLiteral("Frame1"), 12930, 570, 5790, 990);
    TxtDocPS = new QPlainTextEdit(remark);
    // Tab goes on to the next control; Enter still starts a new line of the remark.
    TxtDocPS->setTabChangesFocus(true);
    place(TxtDocPS, QStringLiteral("TxtDocPS"), 120, 240, 5550, 690);

    MC->SetIndicateBeginningAndEnding(true);
    m_doc = std::make_unique<DealDocument>(m_DocStyle, m_shop, MC->model());
    m_doc->setUpLines();
    // A document shown, started or changed in state: the grid shows its new lines and cells in full.
    m_doc->stateApplied = [this] {
        toScreen();
        ApplyDocState();
        MC->ReDrawGrid();
    };
    m_doc->listReloaded = [this] { ReloadDocSn(); };
    m_doc->listSpliced = [this](int at, int removed, int inserted) { spliceDocSn(at, removed, inserted); };
    // The document on the screen is the one whose posting moved the stock: its lots. An unposting
    // may take the partner's last business with an item away: the whole list then.
    m_doc->stockChanged = [this] {
        if (m_doc->m_DocState != DocPosted) {
            StockSelect->RefreshStock();
            return;
        }
        QList<qint32> lots;
        const int col = MC->GetColNumByCap(LotTitle);
        for (int r = 1; col >= 0 && r <= MC->GetRows(); ++r)
            lots << MC->GetTextByCell(r, col).toInt();
        StockSelect->RefreshStockOf(lots);
    };

    // The operations read what the operator changed on the screen first.
    auto op = [this](auto &&f) {
        return [this, f] {
            fromScreen();
            f();
        };
    };
    connect(CmdOperate[0], &QPushButton::clicked, this, op([this] { m_doc->newDocFromButton(); }));
    connect(CmdOperate[1], &QPushButton::clicked, this, op([this] { m_doc->saveFromButton(false); }));
    connect(CmdOperate[2], &QPushButton::clicked, this, op([this] { m_doc->saveFromButton(true); }));
    connect(CmdOperate[3], &QPushButton::clicked, this, op([this] { m_doc->unpostFromButton(); }));
    connect(CmdOperate[4], &QPushButton::clicked, this, [this] {
        emit printRequested(m_doc->DocSn);
        const QString form = templatePathForDocument(platform().programFolder(), m_DocStyle, m_shop.settingsFile);
        // The receipt's few columns keep widths of their own.
        const QString widthsKey = previewWidthsKey(m_DocStyle)
            + (QFileInfo(form).fileName() == ReceiptTemplateFile ? QStringLiteral("-小票") : QString());
        showPrintPreview(form, printDocumentOf(*m_doc, MC->model(), m_shop), *m_shop.pub, m_shop.DefPrinterName,
            platform().today(), this, widthsKey);
    });
    connect(CmdOperate[5], &QPushButton::clicked, this, op([this] { m_doc->voidFromButton(); }));
    connect(CmdAddGoods, &QPushButton::clicked, this, [this] { toggleStock(); });
    connect(CmbDocSn, &QComboBox::currentIndexChanged, this, [this] { onDocSnPicked(); });
    connect(
        UnitSelect, &UCUnitSelect::Selecting, this,
        [this](bool &Cancel) {
            if (MC->GetRows() > 0) {
                platform().messageBox(MsgPartnerFixed);
                Cancel = true;
            }
        },
        Qt::DirectConnection);
    connect(UnitSelect, &UCUnitSelect::Selected, this, [this] { onPartnerSelected(); });
    connect(
        MC, &KovraCell::InputBoxKeyDown, this,
        [this](int &Row, int &Col, short &KeyCode, short &) {
            if (KeyCode == input::KeyReturn)
                onQuantityEntered(Row, Col);
        },
        Qt::DirectConnection);
    connect(StockSelect, &UCStockSelect::Selected, this,
        [this](qint32 item, qint32 lot, int row, KovraCell *source) { onStockPicked(item, lot, row, source); });
    connect(
        MC, &KovraCell::EventTriggered, this,
        [this](QString &EventName, short &Button, float &, float &, int &Row, int &Col, short &, QString &, int &,
            QString &, bool &, QVector<bool> &) { onGridEvent(EventName, Button, Row, Col); },
        Qt::DirectConnection);
}

void FrmDeals::load()
{
    if (!MC)
        build();
    LabTit->setText(docTitleWord(m_DocStyle));
    m_loaded = true;
    if (!m_doc->mayOpen())
        return;
    StockSelect->setMode(m_DocStyle);
    StockSelect->hide();
    m_stockShown = false;
    LabTips[6]->hide();
    PicSplit->hide();
    m_splitReset = true;
    m_listReady = true;
    ClsKovraCellExt().LoadMCColsWidth(*MC, WidthsKey + QString::number(m_DocStyle));
    m_doc->ReloadDocSn();
    if (m_doc->NewDoc() == -2) {
        m_doc->m_DocState = DocNone;
        toScreen();
        ApplyDocState();
    }
    layOut();
}

void FrmDeals::toScreen()
{
    LabDocDate->setText(m_doc->DocDate);
    LabDocDate->adjustSize();
    LabDocSN->setText(m_doc->DocSn);
    LabDocSN->adjustSize();
    DocMaker->setUserID(m_doc->DocMaker);
    if (UnitSelect->SelectedUnitSn() != m_doc->SelectedUnitSn)
        UnitSelect->setSelectedUnitSn(m_doc->SelectedUnitSn);
    ChkSavePrice->setChecked(m_doc->SavePrice);
    TxtDocPS->setPlainText(m_doc->Remark);
    DoCountAndSum();
    followPartner();
}

void FrmDeals::followPartner()
{
    // The panel offers what the shown document may take, whoever its partner: a document picked
    // in the list or a new one changes the partner without the partner box's change event.
    const qint32 partner = m_doc->SelectedUnitSn;
    if (m_DocStyle == DocPurchaseReturn || m_DocStyle == DocSalesReturn) {
        showStockHint();
        if (partner != 0)
            StockSelect->StartToWork();
        CmdAddGoods->setEnabled(partner != 0);
    }
    if (StockSelect->SelectedUnitSn() == partner)
        return;
    StockSelect->setSelectedUnitSn(partner);
    // Without a partner the panel keeps its rows unless told: a return's list is then empty.
    if (partner == 0 && StockSelect->started())
        StockSelect->RefreshStock();
}

void FrmDeals::showStockHint()
{
    const QString name = UnitSelect->SelectedUnitName();
    if (m_doc->SelectedUnitSn == 0)
        LabTips[6]->setText(StockHint);
    else if (m_DocStyle == DocPurchaseReturn)
        LabTips[6]->setText(QStringLiteral("下表中显示的为从") + name
            + QStringLiteral("购买商品的现有库存,请从中选择商品将其加入到屏幕下方的单据表中"));
    else if (m_DocStyle == DocSalesReturn)
        LabTips[6]->setText(QStringLiteral("下表中显示的为向") + name
            + QStringLiteral("销售过的商品及数量,请从中选择商品将其加入到屏幕下方的单据表中"));
    LabTips[6]->adjustSize();
}

void FrmDeals::fromScreen()
{
    m_doc->SelectedUnitSn = UnitSelect->SelectedUnitSn();
    m_doc->SavePrice = ChkSavePrice->isChecked();
    m_doc->Remark = TxtDocPS->toPlainText();
}

void FrmDeals::ApplyDocState()
{
    const int s = m_doc->m_DocState;
    for (QLabel *img : ImgDocStatus)
        img->hide();
    const bool open = s == DocNew || s == DocUnposted;
    UnitSelect->setEnabled(open);
    CmdOperate[0]->setEnabled(true);
    CmdOperate[1]->setEnabled(open);
    CmdOperate[2]->setEnabled(open);
    CmdOperate[3]->setEnabled(s == DocPosted);
    CmdOperate[5]->setEnabled(s == DocUnposted);
    CmdOperate[4]->setEnabled(s == DocUnposted || s == DocPosted);
    TxtDocPS->setReadOnly(!open);
    ChkSavePrice->setEnabled(open);
    if (s == DocUnposted)
        ImgDocStatus[0]->show();
    else if (s == DocVoid)
        ImgDocStatus[2]->show();
    else if (s == DocPosted)
        ImgDocStatus[1]->show();
}

void FrmDeals::DoCountAndSum()
{
    m_doc->DoCountAndSum();
    MC->ReDrawGridByCol2(QuantityTitle);
    MC->ReDrawGridByCol2(AmountTitle);
    LabSum1->setText(m_doc->QuantitySum.toString());
    LabSum1->adjustSize();
    LabSum2->setText(m_doc->AmountSum.toString());
    LabSum2->adjustSize();
}

void FrmDeals::ReloadDocSn()
{
    m_listReady = false;
    CmbDocSn->clear();
    CmbDocSn->addItems(m_doc->DocSnList);
    CmbDocSn->setCurrentIndex(m_doc->DocSnListIndex);
    m_listReady = true;
}

void FrmDeals::spliceDocSn(int at, int removed, int inserted)
{
    m_listReady = false;
    for (int i = 0; i < removed; ++i)
        CmbDocSn->removeItem(at);
    CmbDocSn->insertItems(at, m_doc->DocSnList.mid(at, inserted));
    CmbDocSn->setCurrentIndex(m_doc->DocSnListIndex);
    m_listReady = true;
}

void FrmDeals::onDocSnPicked()
{
    if (!m_listReady || CmbDocSn->currentText().isEmpty())
        return;
    const int i = CmbDocSn->currentIndex();
    CmdPage[0]->setEnabled(i != 0);
    CmdPage[1]->setEnabled(i != CmbDocSn->count() - 1);
    m_doc->LoadDoc(DealDocument::stripMark(CmbDocSn->currentText()));
}

void FrmDeals::page(bool next)
{
    const int i = CmbDocSn->currentIndex();
    const int last = CmbDocSn->count() - 1;
    if (next) {
        if (i < last)
            CmbDocSn->setCurrentIndex(i + 1);
    } else if (i < 0) {
        CmbDocSn->setCurrentIndex(last);
    } else if (i > 0) {
        CmbDocSn->setCurrentIndex(i - 1);
    }
}

void FrmDeals::FindMarkedDoc(int index)
{
    const QString mark = index == 0 ? UnpostedMark : VoidMark;
    const int n = CmbDocSn->count();
    const int start = CmbDocSn->currentIndex() < 0 ? 0 : CmbDocSn->currentIndex() + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (CmbDocSn->itemText(i).contains(mark)) {
            CmbDocSn->setCurrentIndex(i);
            return;
        }
    }
}

bool FrmDeals::refuseChange()
{
    if (m_doc->m_DocState == DocPosted)
        platform().messageBox(MsgPostedFixed, MsgButtons::Ok, MsgIcon::Exclamation);
    else if (m_doc->m_DocState == DocVoid)
        platform().messageBox(MsgVoidFixed, MsgButtons::Ok, MsgIcon::Exclamation);
    return m_doc->m_DocState != DocNew && m_doc->m_DocState != DocUnposted;
}

void FrmDeals::onGridEvent(const QString &name, short button, int row, int col)
{
    if (name == QLatin1String("InputCell")) {
        const QString title = MC->model().GetTextByCell(0, col);
        if (title == QuantityTitle || title == PriceTitle)
            DoCountAndSum();
    } else if (name == QLatin1String("InputCellErr")) {
        // The grid kept the cell as it was; the operator learns why his text was not taken.
        const QString title = MC->model().GetTextByCell(0, col);
        if (title == QuantityTitle || title == PriceTitle) {
            const QString why = numberRefusal(title, MC->TxtInputBox->Text())
                                    .value_or(title == QuantityTitle ? MsgQuantityNotNumber : MsgPriceNotNumber);
            platform().messageBox(why, MsgButtons::Ok, MsgIcon::Exclamation);
            // The editor shows the kept text again, so that leaving it does not refuse twice.
            MC->TxtInputBox->setText(MC->model().GetTextByCell(row, col));
        }
    } else if (name == QLatin1String("DblClick") && button == 1 && row >= 1 && row <= MC->GetRows()) {
        if (refuseChange())
            return;
        MC->DelRow(row);
        MC->SetGridColorStyle1(0, MC->GetCols());
        DoCountAndSum();
        MC->ReDrawGrid();
    } else if (name == QLatin1String("MouseDown") && button == 1) {
        m_dragRow = row;
    } else if (name == QLatin1String("MouseUp") && button == 1 && row != m_dragRow) {
        MC->MoveRow(m_dragRow, row);
        m_dragRow = 0;
        MC->SetGridColorStyle1(0, MC->GetCols());
        MC->ReDrawGrid();
    }
}

void FrmDeals::onStockPicked(qint32 item, qint32, int row, KovraCell *source)
{
    const qint32 partner = UnitSelect->SelectedUnitSn();
    if (partner == 0) {
        platform().messageBox(MsgPickPartnerFirst);
        return;
    }
    if (refuseChange())
        return;
    // The same lot picked again (a second scan) is one more piece on its line.
    if (const int same = lineOfPick(MC->model(), m_DocStyle, item, source->model(), row); same > 0) {
        MC->SetTextByCell2(quantityAfterRepeatedPick(MC->GetTextByCell2(same, QuantityTitle)), same, QuantityTitle);
        DoCountAndSum();
        editQuantity(same);
        return;
    }
    const int line = MC->GetRows() + 1;
    MC->AddRow(line - 1);
    MC->CopyRowFromSourceMcByColTit(*source, row, line);
    if (m_DocStyle == DocPurchase)
        MC->SetTextByCell2(NotAssignedSerial, line, LotTitle);
    m_doc->SelectedUnitSn = partner;
    if (const std::optional<Currency> price = m_doc->presetPrice(item))
        MC->SetTextByCell2(price->toString(), line, PriceTitle);
    MC->SetGridColorStyle1(0, MC->GetCols());
    MC->ReDrawGrid();
    MC->ShowLastRow();
    editQuantity(line);
}

void FrmDeals::editQuantity(int line)
{
    // The quantity is what the operator types next; Enter then takes him back to the panel.
    m_pickedLine = line;
    MC->EditCell(line, MC->GetColNumByCap(QuantityTitle));
}

void FrmDeals::onQuantityEntered(int row, int col)
{
    if (row != m_pickedLine || col != MC->GetColNumByCap(QuantityTitle) || !StockSelect->isVisible())
        return;
    m_pickedLine = 0;
    // After the grid has moved on from the key.
    QTimer::singleShot(0, StockSelect, [this] { StockSelect->focusFilterBox(); });
}

void FrmDeals::onPartnerSelected()
{
    m_doc->SelectedUnitSn = UnitSelect->SelectedUnitSn();
    if (m_DocStyle == DocPurchaseReturn || m_DocStyle == DocSalesReturn) {
        showStockHint();
        StockSelect->StartToWork();
        CmdAddGoods->setEnabled(true);
    }
    StockSelect->setSelectedUnitSn(UnitSelect->SelectedUnitSn());
}

void FrmDeals::toggleStock()
{
    const bool show = !m_stockShown;
    m_stockShown = show;
    StockSelect->setVisible(show);
    LabTips[6]->setVisible(show);
    PicSplit->setVisible(PicSplit->isHidden());
    layOut();
    // Shown to take lines: the keys go to its filter.
    if (show && StockSelect->started())
        StockSelect->focusFilterBox();
}

void FrmDeals::activate()
{
    if (m_DocStyle == DocPurchase || m_DocStyle == DocSales) {
        StockSelect->StartToWork();
        CmdAddGoods->setEnabled(true);
    } else {
        CmdAddGoods->setEnabled(StockSelect->SelectedUnitSn() != 0);
    }
}

void FrmDeals::layOut()
{
    if (!MC || isMinimized())
        return;
    const int W = pixelsToTwips(width());
    const int H = pixelsToTwips(height());
    LabTit->move(twipsToPixels(W) - LabTit->width(), LabTit->y());
    const int frameHeight = H - (FrameTop + BottomHeight);
    if (frameHeight < 0)
        return;
    PicFrame[0]->setGeometry(0, twipsToPixels(FrameTop), twipsToPixels(W), twipsToPixels(frameHeight));
    PicFrame[1]->setGeometry(0, twipsToPixels(H - BottomHeight), twipsToPixels(W), twipsToPixels(BottomHeight));
    const int fw = PicFrame[0]->width();
    const int fh = PicFrame[0]->height();
    // The panel's own flag: a layout while the screen is hidden (behind another child window)
    // must keep its place.
    if (!m_stockShown) {
        MC->setGeometry(0, 0, fw, fh);
        return;
    }
    PicSplit->move((fw - PicSplit->width()) / 2, PicSplit->y());
    const int panel = m_splitReset ? fh / 2 : PicSplit->y();
    m_splitReset = false;
    StockSelect->setGeometry(0, 0, fw, std::max(0, panel));
    PicSplit->move(PicSplit->x(), StockSelect->height());
    const int top = StockSelect->height() + PicSplit->height();
    MC->setGeometry(0, top, fw, std::max(0, fh - top));
}

bool FrmDeals::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse
        = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (watched == PicSplit && mouse) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragY = int(me->position().y());
        } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && m_dragging) {
            const int top = PicSplit->y() - (m_dragY - int(me->position().y()));
            PicSplit->move(
                PicSplit->x(), std::clamp(top, 0, std::max(0, PicFrame[0]->height() - twipsToPixels(SplitLimit))));
            layOut();
            m_dragging = false;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_splitReset = true;
            layOut();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmDeals::setVisible(bool visible)
{
    if (visible && !MC && m_shop.db)
        build();
    QWidget::setVisible(visible);
}

void FrmDeals::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A document screen fills the main window.
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()); window && !window->isMaximized())
        window->showMaximized();
    if (!m_loaded)
        load();
    if (m_doc && m_doc->mayOpen())
        activate();
}

void FrmDeals::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FrmDeals::closeEvent(QCloseEvent *event)
{
    if (m_loaded && m_doc->mayOpen()) {
        fromScreen();
        if (!m_doc->mayClose()) {
            event->ignore();
            return;
        }
        ClsKovraCellExt().SaveMCColsWidth(*MC, WidthsKey + QString::number(m_DocStyle));
    }
    m_loaded = false;
    QWidget::closeEvent(event);
}

} // namespace kovra
