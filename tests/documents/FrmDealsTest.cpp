// The document screen on the demo shop, driven by keys and mouse: the partner picked in its list,
// a lot picked in the stock panel, quantities and prices typed into the grid, the buttons.
#include "DealsScreenFixture.h"

#include "shell/FrmMDI.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "TestSupport.h"
#include "printing/FrmPrintPreview.h"
#include "printing/PrintSettings.h"

using namespace kovra;
using namespace kovra::test;

namespace {

TEST_F(DealsScreen, ASalesIssueIsWrittenPricedSummedAndPostedAsTheOperatorDoesIt)
{
    open(DocSales);
    EXPECT_EQ(screen->LabTit->text(), "销售");
    // The demo shop has sold today already: the screen shows the first free number of the day.
    const QString sn = screen->LabDocSN->text();
    EXPECT_TRUE(sn.startsWith("销售2024-03-15-0")) << sn.toStdString();
    EXPECT_TRUE(column(QStringLiteral("select 单据编号 from 流水清单 where 单据编号='") + sn + "'").isEmpty());
    EXPECT_EQ(screen->LabDocDate->text(), "2024-03-15");
    EXPECT_TRUE(screen->ChkSavePrice->isChecked());

    const QString lot = lotWith(5);
    ASSERT_FALSE(lot.isEmpty());
    const QString before = stockOf(lot);
    // Without a partner a pick is refused.
    pickLot(lot);
    EXPECT_EQ(desktop.messageTexts(), QStringList {"必须先选择往来单位!"});
    EXPECT_EQ(mc().GetRows(), 0);

    desktop.clearMessages();
    pickPartner(QStringLiteral("东"));
    EXPECT_EQ(screen->UnitSelect->SelectedUnitName(), "东街便利店");
    pickLot(lot);
    ASSERT_EQ(mc().GetRows(), 1);
    EXPECT_EQ(mc().GetTextByCell2(1, QStringLiteral("流水号")), lot);
    // The line starts with what the customer last paid for the item.
    const QString reference
        = column(QStringLiteral(
                     "SELECT 单价 FROM 流水清单 WHERE 单据属性=3 AND 是否上账=True AND 作为单价参考=True AND 往来单位=")
            + QString::number(screen->UnitSelect->SelectedUnitSn()) + QStringLiteral(" AND 商品编号=")
            + mc().GetTextByCell2(1, QStringLiteral("商品编号")) + QStringLiteral(" ORDER BY 日期 DESC, 编号 DESC"))
              .value(0);
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(mc().GetTextByCell2(1, QStringLiteral("单价")), reference);

    typeCell(1, QStringLiteral("数量"), QStringLiteral("3"));
    typeCell(1, QStringLiteral("单价"), QStringLiteral("2.5"));
    EXPECT_EQ(mc().GetTextByCell2(1, QStringLiteral("金额")), "7.5000");
    EXPECT_EQ(screen->LabSum1->text(), "3");
    EXPECT_EQ(screen->LabSum2->text(), "7.5");
    // Text that is no amount is not taken, typed or pasted, and the operator is told why.
    const struct {
        const char *title, *text, *message;
        bool paste;
    } refused[] = {{"数量", "abc", "数量必须是数字", false}, {"数量", "1e15", "数量超出范围", true},
        {"单价", "1e15", "单价超出范围", false}, {"单价", "12元", "单价必须是数字", true}};
    for (const auto &c : refused) {
        desktop.clearMessages();
        const QString title = QString::fromUtf8(c.title);
        const QString before = mc().GetTextByCell2(1, title);
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            const int col = mc().GetColNumByCap(title);
            QTest::mouseClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 1, col));
            QLineEdit *editor = mc().TxtInputBox->TB;
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            typeCell(1, title, QString::fromUtf8(c.text));
        }
        EXPECT_EQ(mc().GetTextByCell2(1, title), before) << c.text;
        EXPECT_EQ(desktop.messageTexts(), QStringList {QString::fromUtf8(c.message)}) << c.text;
    }
    QTest::mouseClick(screen->TxtDocPS, Qt::LeftButton);
    EXPECT_EQ(desktop.messages.size(), 1u);

    // With a line, the partner stays.
    desktop.clearMessages();
    QTest::mouseDClick(screen->UnitSelect->UTextbox1->TB, Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {"如果单据中已有项目,则不能更改往来单位!"});
    EXPECT_EQ(screen->UnitSelect->SelectedUnitName(), "东街便利店");

    QTest::mouseClick(screen->TxtDocPS, Qt::LeftButton);
    QTest::keyClicks(screen->TxtDocPS, QStringLiteral("it's"));
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("上账"), Qt::LeftButton);
    EXPECT_EQ(
        desktop.messageTexts(), QStringList {"确认要上账吗?\r\n请尽可能确定此单据中所有内容正确,并且无遗漏内容!"});
    EXPECT_EQ(screen->document()->m_DocState, DocPosted);
    EXPECT_TRUE(screen->ImgDocStatus[1]->isVisible());
    EXPECT_FALSE(screen->ImgDocStatus[0]->isVisible());
    EXPECT_EQ(screen->ImgDocStatus[1]->accessibleName(), "已上账");
    EXPECT_EQ(screen->ImgDocStatus[0]->accessibleName(), "暂存");
    EXPECT_EQ(screen->ImgDocStatus[2]->accessibleName(), "作废");
    EXPECT_EQ(stockOf(lot).toDouble(), before.toDouble() - 3);
    EXPECT_EQ(
        column(QStringLiteral("select 备注 from 单据附加信息表 where 单据编号='") + sn + "'"), QStringList {"it's"});
    EXPECT_EQ(screen->CmbDocSn->currentText(), sn);
    // The stock panel shows the lot's new stock at once.
    const int row = int(gridColumn(stockGrid(), QStringLiteral("流水号")).indexOf(lot)) + 1;
    ASSERT_GT(row, 0);
    EXPECT_EQ(stockGrid().GetTextByCell2(row, QStringLiteral("库存数量")).toDouble(), before.toDouble() - 3);

    // A posted document keeps its lines; unposting puts the quantities back.
    desktop.clearMessages();
    QTest::mouseDClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 1, 2));
    EXPECT_EQ(desktop.messageTexts(), QStringList {"已上账的单据不能修改!"});
    EXPECT_EQ(mc().GetRows(), 1);
    QTest::mouseClick(button("解除上账"), Qt::LeftButton);
    EXPECT_EQ(screen->document()->m_DocState, DocUnposted);
    EXPECT_TRUE(screen->ImgDocStatus[0]->isVisible());
    EXPECT_EQ(stockOf(lot), before);
    EXPECT_EQ(screen->CmbDocSn->currentText(), sn + "*");
}

TEST_F(DealsScreen, PrintOpensThePreviewOfTheShownDocumentOnItsKindsTemplate)
{
    QTemporaryDir folder;
    useShippedTemplates(folder);
    shop.CompanyName = QStringLiteral("幸福小铺");

    open(DocSales);
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(5));
    typeCell(1, QStringLiteral("数量"), QStringLiteral("3"));
    typeCell(1, QStringLiteral("单价"), QStringLiteral("2.5"));
    QTest::mouseClick(button("暂存"), Qt::LeftButton);
    const QString sn = screen->LabDocSN->text();
    ASSERT_TRUE(button("打印")->isEnabled());

    QStringList printed;
    int pages = 0;
    QString widthsKey;
    QTimer::singleShot(0, screen, [&] {
        auto *preview = qobject_cast<FrmPrintPreview *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        pages = preview->logic().pageCount();
        widthsKey = preview->SaveMcWidthTo;
        for (const PrintOp &op : preview->logic().layout().pages.at(0).ops)
            printed << op.text;
        preview->reject();
    });
    desktop.clearMessages();
    QTest::mouseClick(button("打印"), Qt::LeftButton);
    EXPECT_TRUE(desktop.messageTexts().isEmpty()) << desktop.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(widthsKey, QStringLiteral("打印预览3"));
    for (const QString &text : {sn, QStringLiteral("东街便利店"), QStringLiteral("幸福小铺"), QStringLiteral("7.5000")})
        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << " in " << printed.join(u'|').toStdString();
    EXPECT_FALSE(printed.contains(lotWith(5))) << "the lot serial is not printed";
}

TEST_F(DealsScreen, TheButtonsFollowTheState)
{
    open(DocPurchase);
    const char *names[] = {"新单", "暂存", "上账", "解除上账", "打印", "作废"};
    // One digit per button in the order of `names`: "111000" means that new, save and post are
    // enabled while unpost, print and void are not.
    auto enabled = [&] {
        QString s;
        for (const char *n : names)
            s += button(n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(enabled(), "111000");
    EXPECT_TRUE(screen->UnitSelect->Enabled());
    pickPartner(QStringLiteral("顺"));
    pickLot(lotWith(1));
    ASSERT_EQ(mc().GetRows(), 1);
    // A purchase creates its own lot, so the line takes the item from the picked row but not its
    // serial, and shows a placeholder instead.
    EXPECT_EQ(mc().GetTextByCell2(1, QStringLiteral("流水号")), "未分配");
    typeCell(1, QStringLiteral("数量"), QStringLiteral("2"));
    QTest::mouseClick(button("暂存"), Qt::LeftButton);
    // Saving adds print and void. Unpost stays off because the document has not been posted.
    EXPECT_EQ(enabled(), "111011");
    EXPECT_FALSE(screen->TxtDocPS->isReadOnly());
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("作废"), Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts().last(), "确认要作废吗?\r\n作废后无法恢复,请仔仔细确认!");
    // A void document is final: of the six buttons the one for a new document is left, and the
    // checks below find its fields locked.
    EXPECT_EQ(enabled(), "100000");
    EXPECT_TRUE(screen->ImgDocStatus[2]->isVisible());
    EXPECT_TRUE(screen->TxtDocPS->isReadOnly());
    EXPECT_FALSE(screen->ChkSavePrice->isEnabled());
    EXPECT_FALSE(screen->UnitSelect->Enabled());
    desktop.clearMessages();
    QTest::mouseDClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 1, 2));
    EXPECT_EQ(desktop.messageTexts(), QStringList {"已作废的单据不能修改!"});

    const QString voided = screen->LabDocSN->text();
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    // The void document keeps its number, so the next new document must be offered a different
    // one.
    EXPECT_NE(screen->LabDocSN->text(), voided);
    EXPECT_EQ(mc().GetRows(), 0);
    // The void documents are found by their mark, ours among them.
    QStringList found;
    // Each click moves to a void document. As many steps as the list has numbers give the search
    // room to reach the one voided above, whatever place it holds.
    for (int i = 0; i < screen->CmbDocSn->count(); ++i) {
        QTest::mouseClick(screen->CmdFind[1], Qt::LeftButton);
        EXPECT_EQ(screen->document()->m_DocState, DocVoid);
        found << screen->LabDocSN->text();
    }
    EXPECT_TRUE(found.contains(voided));
}

// The enabling table of the states, on the demo shop's sales issues (it holds one of each).
TEST_F(DealsScreen, EachStateEnablesItsButtonsAndControls)
{
    open(DocSales);
    const char *names[] = {"新单", "暂存", "上账", "解除上账", "打印", "作废"};
    auto shown = [&] {
        QString s;
        for (const char *n : names)
            s += button(n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        s += screen->UnitSelect->Enabled() ? QStringLiteral(" partner") : QString();
        s += screen->TxtDocPS->isReadOnly() ? QString() : QStringLiteral(" remark");
        s += screen->ChkSavePrice->isEnabled() ? QStringLiteral(" price") : QString();
        for (int i = 0; i < 3; ++i)
            s += screen->ImgDocStatus[i]->isVisible() ? QStringLiteral(" stamp%1").arg(i) : QString();
        return s;
    };
    auto pick = [&](const QString &mark) {
        for (int i = 0; i < screen->CmbDocSn->count(); ++i) {
            const QString entry = screen->CmbDocSn->itemText(i);
            if (mark.isEmpty() ? !entry.endsWith(u'*') && !entry.endsWith(u'#') : entry.endsWith(mark)) {
                screen->CmbDocSn->setCurrentIndex(i);
                return;
            }
        }
        FAIL() << "no entry " << mark.toStdString();
    };
    EXPECT_EQ(shown(), "111000 partner remark price");
    pick(QStringLiteral("*"));
    EXPECT_EQ(shown(), "111011 partner remark price stamp0");
    pick(QString());
    ASSERT_EQ(screen->document()->m_DocState, DocPosted);
    EXPECT_EQ(shown(), "100110 stamp1");
    pick(QStringLiteral("#"));
    EXPECT_EQ(shown(), "100000 stamp2");
    screen->close();
    shop.user.Powers[docPermission(DocSales, PowerNew)] = false;
    screen->show();
    ASSERT_EQ(screen->document()->m_DocState, DocNone);
    EXPECT_EQ(shown(), "100000");
}

TEST_F(DealsScreen, ClosingWithAnUnsavedNewDocumentAsks)
{
    open(DocSales);
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(1));
    ASSERT_EQ(mc().GetRows(), 1);
    const QString sn = screen->LabDocSN->text();
    desktop.clearMessages();
    // "No" discards the document and still lets the window close. The query at the end shows that
    // nothing was written under its number.
    desktop.answers = {MsgAnswer::No};
    EXPECT_TRUE(screen->close());
    EXPECT_EQ(desktop.messageTexts(), QStringList {"当前单据未暂存,是否暂存?"});
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Question);
    EXPECT_TRUE(column(QStringLiteral("select 单据编号 from 流水清单 where 单据编号='") + sn + "'").isEmpty());
}

TEST_F(DealsScreen, ASaveRefusedForLackOfPermissionKeepsTheScreenAndItsLines)
{
    open(DocSales);
    shop.user.Powers[docPermission(DocSales, PowerSaveOwn)] = false;
    pickPartner(QStringLiteral("东"));
    pickLot(lotWith(1));
    ASSERT_EQ(mc().GetRows(), 1);
    const QString sn = screen->LabDocSN->text();
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    EXPECT_FALSE(screen->close());
    EXPECT_TRUE(screen->isVisible());
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(),
        (QStringList {"当前单据未暂存,是否暂存?", "无权保存单据!", "当前单据未暂存,是否暂存?", "无权保存单据!"}));
    EXPECT_EQ(screen->LabDocSN->text(), sn);
    EXPECT_EQ(mc().GetRows(), 1);
    desktop.answers = {MsgAnswer::No};
    EXPECT_TRUE(screen->close());
}

TEST_F(DealsScreen, WithoutThePermissionToStartADocumentOnlyNewDocAndBrowsingRemain)
{
    shop.user.Powers.fill(true);
    open(DocSalesReturn);
    // The screen settles its state when it is shown, so the power is taken away between closing
    // and showing. The document is still empty at this point.
    screen->close();
    shop.user.Powers[docPermission(DocSalesReturn, PowerNew)] = false;
    screen->show();
    // Without the power to start a document, the screen comes up with none at all instead of an
    // empty new one.
    EXPECT_EQ(screen->document()->m_DocState, DocNone);
    EXPECT_TRUE(button("新单")->isEnabled());
    EXPECT_FALSE(button("暂存")->isEnabled());
    desktop.clearMessages();
    // The button stays enabled, and the refusal comes as a message when it is clicked.
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {"无权限建立新单据!"});
}

TEST_F(DealsScreen, TheMenuOpensEachPermittedKindMaximizedAndAReopeningStartsAfresh)
{
    useDemoShop();
    shop.user.Powers[docPermission(DocPurchaseReturn, PowerOpen)] = false;
    FrmMDI window(shop);
    const QString captions[] = {"购进入库单", "购进退出单", "销售出库单", "销售退回单"};
    std::vector<std::unique_ptr<FrmDeals>> screens;
    for (int kind = 1; kind <= 4; ++kind) {
        screens.push_back(std::make_unique<FrmDeals>(kind, shop));
        window.setDocumentScreen(captions[kind - 1], screens.back().get());
    }
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.menuEntry(captions[1])->isEnabled());
    EXPECT_EQ(window.menuEntry(captions[0])->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(window.menuEntry(captions[3])->shortcut(), QKeySequence(Qt::Key_F4));
    window.openEntry(captions[1]);
    EXPECT_FALSE(window.childWindow(captions[1]));
    window.openEntry(captions[2]);
    QMdiSubWindow *child = window.childWindow(captions[2]);
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->isMaximized());
    FrmDeals *sales = screens[2].get();
    EXPECT_EQ(sales->LabTit->text(), "销售");
    const QString first = sales->LabDocSN->text();
    // A closed screen keeps its instance; the next opening starts a new document.
    ASSERT_TRUE(sales->document()->LoadDoc(DealDocument::stripMark(sales->CmbDocSn->itemText(0))));
    child->close();
    window.openEntry(captions[2]);
    EXPECT_TRUE(sales->isVisible());
    EXPECT_EQ(sales->document()->m_DocState, DocNew);
    EXPECT_EQ(sales->LabDocSN->text(), first);
    window.setDocumentScreen(captions[2], nullptr);
}

// Two document screens in the main window, the sales issue opened last: once the partner list it
// opened is gone, the sales issue is the active one, its box has the focus, and a click in its grid
// activates no other screen.
TEST_F(DealsScreen, AfterThePartnerListTheDocumentKeepsTheActivationAndTheFocus)
{
    useDemoShop();
    FrmMDI window(shop);
    window.setParent(&host);
    const QString captions[] = {"购进退出单", "销售出库单"};
    FrmDeals purchaseReturn(DocPurchaseReturn, shop);
    FrmDeals sales(DocSales, shop);
    window.setDocumentScreen(captions[0], &purchaseReturn);
    window.setDocumentScreen(captions[1], &sales);
    host.resize(1280, 800);
    window.setGeometry(0, 0, 1280, 800);
    showHost();
    window.show();
    window.openEntry(captions[0]);
    window.openEntry(captions[1]);
    screen = &sales;
    QMdiSubWindow *child = window.childWindow(captions[1]);
    ASSERT_EQ(window.workspace()->activeSubWindow(), child);

    UCUnitSelect *box = sales.UnitSelect;
    typeInto(box->UTextbox1, QStringLiteral("东"));
    QTimer::singleShot(0, box, [box] {
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList() && box->unitList()->isVisible(); }, 5000));
        QApplication::setActiveWindow(box->unitList());
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList()->nameFilter() != nullptr; }, 5000));
        QTest::keyClick(box->unitList()->nameFilter()->TB, Qt::Key_Return);
    });
    QTest::keyClick(box->UTextbox1->TB, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(box->SelectedUnitSn(), 7);
    EXPECT_EQ(QApplication::activeWindow(), &host);
    EXPECT_EQ(window.workspace()->activeSubWindow(), child);
    EXPECT_TRUE(box->UTextbox1->TB->hasFocus());
    QTest::mouseClick(&mc(), Qt::LeftButton, {}, QPoint(mc().width() / 2, mc().height() / 2));
    EXPECT_EQ(window.workspace()->activeSubWindow(), child);

    desktop.answers = {MsgAnswer::No, MsgAnswer::No};
    for (QMdiSubWindow *open : window.workspace()->subWindowList())
        open->close();
    window.setDocumentScreen(captions[0], nullptr);
    window.setDocumentScreen(captions[1], nullptr);
}

TEST_F(DealsScreen, TheSplitterStopsAtTheEdgesAndADoubleClickHalvesAgain)
{
    open(DocSales);
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(screen->StockSelect->isVisible());
    ASSERT_TRUE(screen->PicSplit->isVisible());
    const int frame = screen->PicFrame[0]->height();
    // Both points are relative to the splitter, so `dy` is the distance it is asked to travel. The
    // two calls below ask for far more than the frame has room for.
    auto drag = [&](int dy) {
        QTest::mousePress(screen->PicSplit, Qt::LeftButton, {}, QPoint(5, 3));
        QTest::mouseRelease(screen->PicSplit, Qt::LeftButton, {}, QPoint(5, 3 + dy));
    };
    drag(-2000);
    // Pulled past the top, the splitter stops at 0 and the document grid starts directly under it.
    EXPECT_EQ(screen->PicSplit->y(), 0);
    EXPECT_EQ(screen->MC->y(), screen->PicSplit->height());
    drag(5000);
    // 300 twips above the frame's foot at most (the panel may settle a little above it).
    EXPECT_LE(screen->PicSplit->y(), frame - 20);
    EXPECT_GT(screen->PicSplit->y(), frame / 2);
    QTest::mouseDClick(screen->PicSplit, Qt::LeftButton, {}, QPoint(5, 3));
    // Half the frame is met within 20 pixels, which allows for the panel fitting its height to its
    // grid.
    EXPECT_NEAR(screen->StockSelect->height(), frame / 2, 20);
}

// A child window behind another is hidden; laid out there at a new size, the screen keeps its open
// stock panel, with the grid below it.
TEST_F(DealsScreen, AScreenResizedWhileHiddenKeepsItsStockPanelOpen)
{
    open(DocSales);
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    host.hide();
    screen->resize(1280, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(screen->StockSelect->isVisible());
    EXPECT_TRUE(screen->PicSplit->isVisible());
    EXPECT_EQ(screen->MC->y(), screen->StockSelect->height() + screen->PicSplit->height());
    EXPECT_LE(screen->MC->y() + screen->MC->height(), screen->PicFrame[0]->height());
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    EXPECT_FALSE(screen->StockSelect->isVisible());
    EXPECT_FALSE(screen->PicSplit->isVisible());
    EXPECT_EQ(screen->MC->pos(), QPoint(0, 0));
}

TEST_F(DealsScreen, ALineDraggedOntoAnotherMovesThereAndADoubleClickDeletesIt)
{
    open(DocSales);
    pickPartner(QStringLiteral("东"));
    // The lowest and the highest lot with stock are taken. They have to differ, since the order of
    // the two lines is what the test reads.
    const QString lots[] = {lotWith(1),
        column(QStringLiteral("SELECT 流水号 FROM 库存数量 WHERE 库存数量>0 ORDER BY 流水号 DESC")).value(0)};
    ASSERT_NE(lots[0], lots[1]);
    pickLot(lots[0]);
    pickLot(lots[1]);
    ASSERT_EQ(mc().GetRows(), 2);
    QTest::mousePress(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 1, 0));
    QTest::mouseRelease(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 2, 0));
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("流水号")), (QStringList {lots[1], lots[0]}));
    // After the move the first line holds the second lot, so deleting it must leave the first.
    QTest::mouseDClick(&mc(), Qt::LeftButton, {}, cellCentre(mc(), 1, 2));
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("流水号")), QStringList {lots[0]});
}

// The demo shop's unposted purchase return is 鑫达日化's (partner 4); the screen starts on 顺通饮料.
TEST_F(DealsScreen, TheStockPanelFollowsThePartnerOfTheShownDocument)
{
    open(DocPurchaseReturn);
    pickPartner(QStringLiteral("顺"));
    ASSERT_EQ(screen->UnitSelect->SelectedUnitSn(), 1);
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() > 0; }, 5000));

    QTest::mouseClick(screen->CmdFind[0], Qt::LeftButton);
    ASSERT_EQ(screen->UnitSelect->SelectedUnitSn(), 4);
    EXPECT_EQ(screen->StockSelect->SelectedUnitSn(), 4);
    EXPECT_TRUE(screen->CmdAddGoods->isEnabled());
    EXPECT_EQ(screen->LabTips[6]->text(),
        "下表中显示的为从鑫达日化经销部购买商品的现有库存,请从中选择商品将其加入到屏幕下方的单据表中");
    const QStringList lots = gridColumn(stockGrid(), QStringLiteral("流水号"));
    EXPECT_FALSE(lots.isEmpty());
    EXPECT_EQ(lots, column(QStringLiteral("SELECT 流水号 FROM 可退出项目查询 WHERE 往来单位=4 ORDER BY 商品编号")));

    // A new document has no partner yet: nothing to pick from until one is chosen.
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    EXPECT_EQ(screen->StockSelect->SelectedUnitSn(), 0);
    EXPECT_FALSE(screen->CmdAddGoods->isEnabled());
    EXPECT_EQ(stockGrid().GetRows(), 0);
}

TEST_F(DealsScreen, ANumberWhoseRowsWereDeletedMeanwhileKeepsTheScreen)
{
    open(DocSales);
    ASSERT_GT(screen->CmbDocSn->count(), 1);
    screen->CmbDocSn->setCurrentIndex(0);
    const QString shown = screen->LabDocSN->text();
    const int rows = mc().GetRows();
    // The entry may carry a state mark, which is not part of the number stored in the file and is
    // removed before the number is used.
    const QString gone = DealDocument::stripMark(screen->CmbDocSn->itemText(1));
    QProcess tool;
    // The rows are deleted by another process, so the screen is not told and its list still offers
    // the number.
    tool.start(QStringLiteral(KOVRA_SQL_PATH), {path, "DELETE FROM 流水清单 WHERE 单据编号='" + gone + "'"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    desktop.clearMessages();
    // Paging on from index 0 leads to the number at index 1, whose rows have just been deleted.
    QTest::mouseClick(screen->CmdPage[1], Qt::LeftButton);
    EXPECT_EQ(desktop.messageTexts(), QStringList {"显示单据失败,请检查是否有编号为" + gone + "的单据"});
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Exclamation);
    // The failed load must not leave the screen half changed: the number shown and the count of
    // lines are those from before.
    EXPECT_EQ(screen->LabDocSN->text(), shown);
    EXPECT_EQ(mc().GetRows(), rows);
}

// With KOVRA_SCREENSHOT_DIR set, the two pictures are saved there (docs/screenshots).
void savePicture(QWidget *w, const QString &name)
{
    // The picture is drawn even when no folder is given, so the test still checks that the widget
    // can be rendered.
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString folder = qEnvironmentVariable("KOVRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
    }
}

TEST_F(DealsScreen, PictureOfAPostedSalesIssueWithItsStamp)
{
    open(DocSales);
    pickPartner(QStringLiteral("东"));
    // Two lots of the panel's list, each on a line of its own.
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() >= 2; }, 5000));
    const QStringList lots = gridColumn(stockGrid(), QStringLiteral("流水号")).mid(0, 2);
    for (int i = 0; i < 2; ++i) {
        pickLot(lots[i]);
        typeCell(i + 1, QStringLiteral("数量"), QString::number(3 + i * 2));
    }
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    desktop.answers = {MsgAnswer::Yes};
    QTest::mouseClick(button("上账"), Qt::LeftButton);
    ASSERT_EQ(screen->document()->m_DocState, DocPosted);
    ASSERT_TRUE(screen->ImgDocStatus[1]->isVisible());
    savePicture(screen, QStringLiteral("sales-issue-posted.png"));
}

TEST_F(DealsScreen, PictureOfAPurchaseReturnWithTheStockPanelOpen)
{
    open(DocPurchaseReturn);
    // A return's panel opens once the supplier is known, and names the supplier above it.
    EXPECT_FALSE(screen->CmdAddGoods->isEnabled());
    pickPartner(QStringLiteral("顺"));
    EXPECT_TRUE(screen->CmdAddGoods->isEnabled());
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    EXPECT_EQ(screen->LabTips[6]->text(),
        "下表中显示的为从" + screen->UnitSelect->SelectedUnitName()
            + "购买商品的现有库存,请从中选择商品将其加入到屏幕下方的单据表中");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() > 0; }, 5000));
    // The lot is taken from the panel because a return lists the lots bought from this supplier;
    // lotWith() could name one from another.
    const QString lot = stockGrid().GetTextByCell2(1, QStringLiteral("流水号"));
    pickLot(lot);
    ASSERT_EQ(mc().GetRows(), 1);
    typeCell(1, QStringLiteral("数量"), QStringLiteral("1"));
    savePicture(screen, QStringLiteral("purchase-return.png"));
}

} // namespace

// After a posting the stock panel reads only the document's lots again: what it shows is what a
// whole refresh shows, cell for cell, also when a lot's stock runs out and its row must go.
TEST_F(DealsScreen, ThePanelAfterAPostingEqualsAWholeRefresh)
{
    open(DocSales);
    pickPartner(QStringLiteral("东"));
    int wholeRefreshes = 0;
    QObject::connect(
        screen->StockSelect->FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), screen->StockSelect->FilterMC1,
        [&](QString &) { ++wholeRefreshes; }, Qt::DirectConnection);
    const auto cells = [&] {
        QStringList all;
        for (int r = 0; r <= stockGrid().GetRows(); ++r)
            for (int c = 0; c <= stockGrid().GetCols(); ++c)
                all << stockGrid().GetTextByCell(r, c);
        return all;
    };
    const auto postLot = [&](const QString &lot, const QString &quantity) {
        pickLot(lot);
        typeCell(mc().GetRows(), QStringLiteral("数量"), quantity);
        desktop.answers = {MsgAnswer::Yes};
        QTest::mouseClick(button("上账"), Qt::LeftButton);
        ASSERT_EQ(screen->document()->m_DocState, DocPosted) << desktop.messageTexts().join('|').toStdString();
    };
    const QString lot = lotWith(5);
    ASSERT_FALSE(lot.isEmpty());
    wholeRefreshes = 0;
    postLot(lot, QStringLiteral("2"));
    EXPECT_EQ(wholeRefreshes, 0);
    const QStringList inPlace = cells();
    screen->StockSelect->RefreshStock();
    EXPECT_EQ(inPlace, cells());

    // The rest of the lot: its row goes, which a whole refresh does.
    QTest::mouseClick(button("新单"), Qt::LeftButton);
    pickPartner(QStringLiteral("东"));
    wholeRefreshes = 0;
    postLot(lot, stockOf(lot));
    EXPECT_EQ(wholeRefreshes, 1);
    EXPECT_FALSE(gridColumn(stockGrid(), QStringLiteral("流水号")).contains(lot));
}

namespace {

// What has the keyboard focus, to say where a key goes.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Where the keys go; a key with no control to take it fails the test.
QWidget *keyedAt(int line)
{
    QWidget *w = QApplication::focusWidget();
    EXPECT_TRUE(w) << "no control has the focus at line " << line;
    return w ? w : QApplication::activeWindow();
}
#define keyed() keyedAt(__LINE__)

// Presses Tab until `target` has the focus; false when a round of the screen's controls did not
// reach it.
bool tabTo(QWidget *target)
{
    for (int i = 0; i < 80 && focused() != target; ++i)
        QTest::keyClick(focused() ? focused() : target->window(), Qt::Key_Tab);
    return focused() == target;
}

} // namespace

// A sale keyed at the counter as a shop owner keys it, from the main window on, without one mouse
// event: F3, the customer, three items (one scanned as a barcode, one by its number, one scanned
// twice), their quantities, the posting and the print preview.
TEST_F(DealsScreen, AWholeSaleIsKeyedWithoutTheMouse)
{
    QTemporaryDir folder;
    useShippedTemplates(folder);
    useDemoShop();
    FrmMDI window(shop);
    auto sales = std::make_unique<FrmDeals>(DocSales, shop);
    screen = sales.get();
    window.setDocumentScreen(menu::SalesIssue, screen);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F3);
    ASSERT_TRUE(window.childWindow(menu::SalesIssue));
    ASSERT_TRUE(tabTo(screen->UnitSelect->UTextbox1->TB));
    UCUnitSelect *box = screen->UnitSelect;
    QTimer::singleShot(0, box, [box] {
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList() && box->unitList()->isVisible(); }, 5000));
        QApplication::setActiveWindow(box->unitList());
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->unitList()->nameFilter() != nullptr; }, 5000));
        QTest::keyClick(box->unitList()->nameFilter()->TB, Qt::Key_Return);
    });
    typeText(keyed(), QStringLiteral("东"));
    QTest::keyClick(keyed(), Qt::Key_Return);
    QApplication::setActiveWindow(&window);
    const qint32 customer = screen->UnitSelect->SelectedUnitSn();
    ASSERT_NE(customer, 0);

    // The panel opens from its button and takes the keys.
    ASSERT_TRUE(tabTo(screen->CmdAddGoods));
    QTest::keyClick(keyed(), Qt::Key_Return);
    ASSERT_TRUE(screen->StockSelect->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() >= 3; }, 5000));
    QStringList items = gridColumn(stockGrid(), QStringLiteral("商品编号"));
    items.removeDuplicates();
    ASSERT_GE(items.size(), 3);
    const QString barcode = QStringLiteral("6920202888883");
    db->execute(QStringLiteral("UPDATE 商品信息 SET 条形码=? WHERE 商品编号=?"), {barcode, items[1].toInt()});
    const UTextbox *nameBox = screen->StockSelect->FilterMC1->FastFilter(stockGrid().GetColNumByCap("商品名称"));
    ASSERT_EQ(focused(), nameBox->TB);

    // Each code and Enter in one burst, as a scanner sends them; the quantity typed after it.
    const struct {
        QString code;
        const char *quantity; // nullptr: Enter takes what the line shows
        int line;
    } keyed[] = {{items[0], "2", 1}, {barcode, "5", 2}, {items[2], "1", 3}, {items[2], nullptr, 3}};
    for (const auto &k : keyed) {
        SCOPED_TRACE(k.code.toStdString());
        QTest::keyClicks(keyed(), k.code);
        QTest::keyClick(keyed(), Qt::Key_Return);
        ASSERT_EQ(focused(), mc().TxtInputBox->TB) << "the quantity is keyed next";
        EXPECT_EQ(mc().GetCurRow(), k.line);
        EXPECT_EQ(mc().GetCurCol(), mc().GetColNumByCap(QStringLiteral("数量")));
        if (k.quantity)
            QTest::keyClicks(keyed(), QString::fromLatin1(k.quantity));
        QTest::keyClick(keyed(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return focused() && focused()->parentWidget()
                    && focused()->parentWidget()->parentWidget() == screen->StockSelect->FilterMC1;
            },
            2000))
            << "Enter goes back to the panel's filter";
    }
    ASSERT_EQ(mc().GetRows(), 3);
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("商品编号")), QStringList({items[0], items[1], items[2]}));
    EXPECT_EQ(gridColumn(mc(), QStringLiteral("数量")), QStringList({"2", "5", "2"}));
    EXPECT_EQ(desktop.beeps, 0);
    savePicture(&window, QStringLiteral("sales-issue-keyed.png"));

    // Tab leaves the remark for the buttons; Enter presses them.
    ASSERT_TRUE(tabTo(screen->TxtDocPS));
    QTest::keyClicks(keyed(), QStringLiteral("cash"));
    QTest::keyClick(keyed(), Qt::Key_Tab);
    EXPECT_NE(focused(), screen->TxtDocPS);
    EXPECT_EQ(screen->TxtDocPS->toPlainText(), QStringLiteral("cash"));
    ASSERT_TRUE(tabTo(button("上账")));
    desktop.answers = {MsgAnswer::Yes};
    QTest::keyClick(keyed(), Qt::Key_Return);
    ASSERT_EQ(screen->document()->m_DocState, DocPosted) << desktop.messageTexts().join(u'|').toStdString();
    const QString sn = screen->LabDocSN->text();
    EXPECT_EQ(column(QStringLiteral("select 商品编号 from 流水清单 where 单据编号='") + sn
                  + QStringLiteral("' and 是否上账=True order by 编号")),
        QStringList({items[0], items[1], items[2]}));
    EXPECT_EQ(
        column(QStringLiteral("select 0-数量 from 流水清单 where 单据编号='") + sn + QStringLiteral("' order by 编号")),
        QStringList({"2", "5", "2"}));

    // The counter prints the sale as its receipt, chosen in 参数设置.
    chooseReceipt(&settings, true);
    QStringList printed;
    int pageWidth = 0;
    QTimer::singleShot(0, screen, [&] {
        auto *preview = qobject_cast<FrmPrintPreview *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        pageWidth = preview->logic().layout().pageWidth;
        savePicture(preview, QStringLiteral("receipt-preview.png"));
        for (const PrintOp &op : preview->logic().layout().pages.at(0).ops)
            printed << op.text;
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    ASSERT_TRUE(tabTo(button("打印")));
    QTest::keyClick(keyed(), Qt::Key_Return);
    EXPECT_EQ(pageWidth, 4535 / 15); // 80 mm
    for (const QString &text : {sn, gridColumn(mc(), QStringLiteral("商品名称")).join(u'|')})
        for (const QString &part : text.split(u'|'))
            EXPECT_TRUE(printed.contains(part)) << part.toStdString() << " in " << printed.join(u'|').toStdString();
    // The window manager gives the main window back its activation.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Esc with no control to use it closes the document screen.
    QTest::keyClick(keyed(), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    window.setDocumentScreen(menu::SalesIssue, nullptr);
    screen = nullptr;
}

namespace {

// Tab follows the screen from top to bottom: the partner, the panel's button, the panel's filter
// boxes left to right (made when the panel starts, after everything else), the lines, the buttons,
// the remark.
TEST_F(DealsScreen, TheTabOrderFollowsTheScreenWithThePanelsBoxesWhereThePanelStands)
{
    open(DocSales);
    QTest::mouseClick(screen->CmdAddGoods, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stockGrid().GetRows() > 0; }, 5000));
    FilterMC *filter = screen->StockSelect->FilterMC1;
    QList<QWidget *> chain;
    QWidget *w = screen->UnitSelect->UTextbox1->TB;
    for (int i = 0; i < 500 && !chain.contains(w); ++i) {
        chain << w;
        w = w->nextInFocusChain();
    }
    const auto at = [&](QWidget *widget) {
        const qsizetype i = chain.indexOf(widget);
        EXPECT_GE(i, 0) << widget->objectName().toStdString();
        return i;
    };
    QList<qsizetype> order {at(screen->CmdAddGoods)};
    for (int b = 0; b < filter->fastFilterCount(); ++b)
        order << at(filter->FastFilter(b)->TB);
    order << at(mc().TxtInputBox->TB) << at(screen->CmbDocSn) << at(screen->CmdOperate[0]) << at(screen->CmdOperate[5])
          << at(screen->TxtDocPS);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << QDebug::toString(order).toStdString();
}

} // namespace
