// The partner list with its kind boxes and the partner editor, through the real screens.

#include "MasterDataFixture.h"

#include "LibStrings.h"

#include <QCheckBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class PartnerListTest : public OnBothBackends<MasterDataTest> {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        const char *const partners[][3] = {{"华东五金", "-1", "0"}, {"城南五金店", "-1", "-1"},
            {"建材批发中心", "0", "-1"}, {"李四海鲜行", "0", "-1"}};
        for (const auto &p : partners)
            db->execute(u8("INSERT INTO 往来单位信息 (往来单位名称, 作为供货商, 作为客户) VALUES (?, ?, ?)"),
                {u8(p[0]), QString::fromLatin1(p[1]).toInt(), QString::fromLatin1(p[2]).toInt()});
    }

    QStringList listed() { return gridColumn(u8("往来单位名称")); }

    static void release(QCheckBox *box, Qt::MouseButton button)
    {
        QTest::mouseClick(box, button, {}, QPoint(6, box->height() / 2));
    }
};

TEST_P(PartnerListTest, KindBoxesLeftClickTogglesRightClickTicksOnlyThatOne)
{
    open(MasterKind::Partners);
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(list->ChkStyle[1]->toolTip(), u8("左键多选,右键单选"));

    release(list->ChkStyle[1], Qt::RightButton);
    EXPECT_FALSE(list->ChkStyle[0]->isChecked());
    EXPECT_TRUE(list->ChkStyle[1]->isChecked());
    list->FilterMC1->RefreshMC();
    EXPECT_EQ(listed(), (QStringList {u8("城南五金店"), u8("建材批发中心"), u8("李四海鲜行")}));

    release(list->ChkStyle[0], Qt::LeftButton);
    EXPECT_TRUE(list->ChkStyle[0]->isChecked());
    EXPECT_TRUE(list->ChkStyle[1]->isChecked());
    // The click restarted the refresh delay.
    EXPECT_TRUE(list->FilterMC1->TimDelay()->isActive());
    list->FilterMC1->RefreshMC();
    EXPECT_EQ(listed().size(), 4);

    release(list->ChkStyle[0], Qt::LeftButton);
    release(list->ChkStyle[1], Qt::LeftButton);
    list->FilterMC1->RefreshMC();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_P(PartnerListTest, AKindWithoutPermissionIsDisabledClearedAndNeverListed)
{
    open(MasterKind::Partners, operatorWithout(2, {63}));
    EXPECT_FALSE(list->ChkStyle[0]->isEnabled());
    EXPECT_FALSE(list->ChkStyle[0]->isChecked());
    EXPECT_EQ(listed(), (QStringList {u8("城南五金店"), u8("建材批发中心"), u8("李四海鲜行")}));
    // Even ticked by the program, the suppliers stay out.
    list->ChkStyle[0]->setChecked(true);
    list->FilterMC1->RefreshMC();
    EXPECT_EQ(listed().size(), 3);

    open(MasterKind::Partners, operatorWithout(2, {64}));
    EXPECT_FALSE(list->ChkStyle[1]->isEnabled());
    EXPECT_EQ(listed(), (QStringList {u8("华东五金"), u8("城南五金店")}));
}

TEST_P(PartnerListTest, KindCellsStayGreenAfterSorting)
{
    open(MasterKind::Partners);
    auto marks = [this] {
        QStringList out;
        const int supplier = grid().GetColNumByCap(u8("作为供货商"));
        for (int r = 1; r <= gridRows(); ++r)
            out << grid().GetTextByCell(r, supplier) + QString::number(grid().GetBackColorByCell(r, supplier));
        return out;
    };
    const QString yes = LibStrings().StrTure;
    const QString no = LibStrings().StrFalse;
    const QString green = QString::number(13627857);
    const QString white = QString::number(0xFFFFFF);
    EXPECT_EQ(marks(), (QStringList {yes + green, yes + green, no + white, no + white}));
    // Sorting by the title row's menu, as the operator does.
    const int supplier = grid().GetColNumByCap(u8("作为供货商"));
    grid().SortByCol(supplier, false, true);
    QStringList sorted = marks();
    for (const QString &cell : sorted)
        EXPECT_TRUE(cell == yes + green || cell == no + white) << cell.toStdString();
    EXPECT_EQ(sorted.front(), no + white);
}

TEST_P(PartnerListTest, EditorNamesAreUniqueBoundAndAShortNameDefaultsToTheName)
{
    open(MasterKind::Partners);
    click(list->CmdAddNew);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u8("添加往来单位"));

    type(field(u8("往来单位名称")), u8("老王's 五金"));
    click(editor->cmdAdd);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("请选择往来单位的性质!")});

    desktop.clearMessages();
    QTest::mouseClick(editor->ChkCustomer, Qt::LeftButton, {}, QPoint(6, editor->ChkCustomer->height() / 2));
    click(editor->cmdAdd);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(rows(u8("select 往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码, 往来单位助记码 "
                      "from 往来单位信息 where 往来单位编号=5")),
        (std::vector<QStringList> {{u8("老王's 五金"), u8("老王's 五金"), u8("False"), u8("True"),
            u8("老王's 五金|nw's wj"), u8("老王's 五金|老王's 五金|nw's wj|nw's wj")}}));
    EXPECT_EQ(field(u8("往来单位简称"))->Text(), u8("老王's 五金"));
    EXPECT_EQ(listed().size(), 5);

    // "继续添加" with the same name is refused with the name as typed.
    type(field(u8("往来单位简称")), u8("老王"));
    desktop.clearMessages();
    click(editor->cmdAdd);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("已经存在名字为'老王's 五金'的往来单位,不能重复添加")});
    EXPECT_EQ(scalar(u8("select count(*) from 往来单位信息")), u8("5"));
    editor->cmdAdd->setEnabled(false);
    editor->close();

    // Editing a partner without changing its name saves; a name of 200 characters is kept whole.
    grid().SetSelectedSingleRow(rowOf(u8("往来单位名称"), u8("城南五金店")));
    click(list->CmdEdit);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->ChkSupplier->isChecked());
    EXPECT_TRUE(editor->ChkCustomer->isChecked());
    desktop.clearMessages();
    type(field(u8("往来单位简称")), u8("城南"));
    click(editor->cmdAdd);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(scalar(u8("select 往来单位简称 from 往来单位信息 where 往来单位编号=2")), u8("城南"));
    const QString longName = QString(200, QChar(0x5E97));
    editor->TxtInfos[0]->setText(longName);
    click(editor->cmdAdd);
    EXPECT_EQ(scalar(u8("select 往来单位名称 from 往来单位信息 where 往来单位编号=2")), longName);
}

TEST_P(PartnerListTest, EditorRefusesAnEmptyNameOrAnExistingOne)
{
    open(MasterKind::Partners);
    click(list->CmdAddNew);
    ASSERT_TRUE(editor);
    editor->ChkSupplier->setChecked(true);
    type(field(u8("往来单位名称")), u8("   "));
    click(editor->cmdAdd);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("请至少填写往来单位名称!")});
    desktop.clearMessages();
    type(field(u8("往来单位名称")), u8(" 华东五金 "));
    click(editor->cmdAdd);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("已经存在名字为'华东五金'的往来单位,不能重复添加")});
    EXPECT_EQ(desktop.messages.front().icon, MsgIcon::Exclamation);
    EXPECT_EQ(scalar(u8("select count(*) from 往来单位信息")), u8("4"));
}

TEST_P(PartnerListTest, DeletingAPartnerThatDocumentsNameIsRefused)
{
    db->execute(u8("INSERT INTO 流水清单 (流水号, 单据编号, 往来单位, 商品编号, 数量) VALUES (1, 'A1', 2, 1, 1)"));
    open(MasterKind::Partners);
    grid().SetSelectedSingleRow(rowOf(u8("往来单位名称"), u8("城南五金店")));
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(), QStringList {u8("该往来单位已被1张单据使用,不能删除!")});
    desktop.clearMessages();
    desktop.answers = {MsgAnswer::Yes};
    grid().SetSelectedSingleRow(rowOf(u8("往来单位名称"), u8("李四海鲜行")));
    click(list->CmdDel);
    EXPECT_EQ(desktop.messageTexts(),
        QStringList {u8("确定删除下列往来单位吗?\r\n往来单位编号:4\r\n往来单位名称:李四海鲜行")});
    EXPECT_EQ(listed(), (QStringList {u8("华东五金"), u8("城南五金店"), u8("建材批发中心")}));
    EXPECT_EQ(scalar(u8("select count(*) from 往来单位信息")), u8("3"));
}

} // namespace
KOVRA_ON_BOTH_BACKENDS(PartnerListTest);

} // namespace kovra::test
