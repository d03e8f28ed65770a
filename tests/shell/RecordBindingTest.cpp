// The record binding on a plain form of real controls over a fresh shop.

#include "ShopScreenFixture.h"

#include "shell/RecordBindingForm.h"

#include "DTPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class RecordBindingTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (2, '张三', '')"));
        db->execute(u8("INSERT INTO 用户信息表 (用户编号, 用户姓名, 密码) VALUES (3, '李四', '')"));
        db->execute(u8("INSERT INTO 往来单位信息 (往来单位编号, 往来单位名称, 往来单位简称, 作为供货商, 作为客户) "
                       "VALUES (7, '城南五金店', '城南', 0, -1)"));
        db->execute(u8("INSERT INTO 往来单位信息 (往来单位编号, 往来单位名称, 往来单位简称, 作为供货商, 作为客户) "
                       "VALUES (8, '华东建材', '华东', -1, 0)"));
    }

    UTextbox *textbox(const QString &tag)
    {
        auto *box = new UTextbox(&form);
        setBindingTag(box, tag);
        return box;
    }
    QCheckBox *checkbox(const QString &tag)
    {
        auto *box = new QCheckBox(&form);
        setBindingTag(box, tag);
        return box;
    }

    QWidget form;
};

TEST_F(RecordBindingTest, LoadFillsBoundControlsAndLeavesTheOthers)
{
    UTextbox *name = textbox(u8("往来单位名称"));
    UTextbox *unknown = textbox(u8("不是列名"));
    unknown->setText(u8("原样"));
    UTextbox *untagged = textbox(QString());
    untagged->setText(u8("无标签"));
    QCheckBox *customer = checkbox(u8("作为客户"));
    QCheckBox *supplier = checkbox(u8("作为供货商"));
    supplier->setChecked(true);
    auto *combo = new QComboBox(&form);
    combo->addItems({u8("城北"), u8("城西")});
    combo->setCurrentIndex(1);
    setBindingTag(combo, u8("往来单位简称"));

    EXPECT_EQ(LoadInfoFromDBToForm(dbf, u8("SELECT * From 往来单位信息 Where 往来单位编号=7"), &form), 0);
    EXPECT_EQ(name->Text(), u8("城南五金店"));
    EXPECT_EQ(unknown->Text(), u8("原样"));
    EXPECT_EQ(untagged->Text(), u8("无标签"));
    EXPECT_TRUE(customer->isChecked());
    EXPECT_FALSE(supplier->isChecked());
    // A drop-down list without the value keeps its choice, without a message.
    EXPECT_EQ(combo->currentText(), u8("城西"));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(RecordBindingTest, LoadRefusesAnythingButOneRow)
{
    UTextbox *name = textbox(u8("往来单位名称"));
    name->setText(u8("不变"));
    for (const char *sql : {"SELECT * From 往来单位信息", "SELECT * From 往来单位信息 Where 往来单位编号=99"}) {
        desktop.clearMessages();
        EXPECT_EQ(LoadInfoFromDBToForm(dbf, u8(sql), &form), -1);
        EXPECT_EQ(desktop.messageTexts(),
            QStringList {u8("LoadInfoFromDBToForm函数错误!通过传入的查询语句,得到了多行结果!")});
        EXPECT_EQ(desktop.messages.front().icon, MsgIcon::None);
        EXPECT_EQ(name->Text(), u8("不变"));
    }
}

TEST_F(RecordBindingTest, SaveWritesTheMnemonicCompanionAndNeverTheAutonumber)
{
    db->execute(u8("ALTER TABLE 商品信息 ADD COLUMN 商品名称助记码 TEXT"));
    textbox(u8("商品名称"))->setText(u8("苹果"));
    textbox(u8("计量单位"))->setText(u8("斤"));
    textbox(u8("商品编号"))->setText(u8("999"));
    ASSERT_EQ(SaveInfoFromDBToForm(dbf, pub, u8("select * from 商品信息 where 1=2"), &form, true), 0);
    EXPECT_EQ(rows(u8("select 商品编号, 商品名称, 计量单位, 商品名称助记码 from 商品信息")),
        (std::vector<QStringList> {{u8("1"), u8("苹果"), u8("斤"), u8("苹果|pg")}}));
}

TEST_F(RecordBindingTest, SaveThroughEveryColumnEmptiesUnshownTextsButANamedListLeavesThem)
{
    UTextbox *name = textbox(u8("往来单位名称"));
    QCheckBox *supplier = checkbox(u8("作为供货商"));
    name->setText(u8("城南五金"));
    supplier->setChecked(true);
    ASSERT_EQ(SaveInfoFromDBToForm(
                  dbf, pub, u8("select 往来单位名称, 作为供货商 from 往来单位信息 where 往来单位编号=8"), &form, false),
        0);
    EXPECT_EQ(
        rows(u8("select 往来单位名称, 往来单位简称, 作为供货商, 作为客户 from 往来单位信息 where 往来单位编号=8")),
        (std::vector<QStringList> {{u8("城南五金"), u8("华东"), u8("True"), u8("False")}}));

    supplier->setChecked(false);
    ASSERT_EQ(SaveInfoFromDBToForm(dbf, pub, u8("select * from 往来单位信息 where 往来单位编号=7"), &form, false), 0);
    // The booleans no control shows keep their values; the unshown short name is emptied.
    EXPECT_EQ(rows(u8("select 往来单位编号, 往来单位名称, 往来单位简称, 作为供货商, 作为客户, 往来单位名称助记码 "
                      "from 往来单位信息 where 往来单位编号=7")),
        (std::vector<QStringList> {
            {u8("7"), u8("城南五金"), QString(), u8("False"), u8("True"), u8("城南五金|cnwj")}}));
}

TEST_F(RecordBindingTest, DatePickerLoadsAndSavesItsDate)
{
    auto *born = new DTPicker(&form);
    born->setCanBeEmpty(true);
    setBindingTag(born, u8("出身日期"));
    db->execute(u8("UPDATE 用户信息表 SET 出身日期 = '1990-05-04 00:00:00' WHERE 用户编号 = 2"));
    ASSERT_EQ(LoadInfoFromDBToForm(dbf, u8("select 用户编号, 出身日期 from 用户信息表 where 用户编号=2"), &form), 0);
    EXPECT_EQ(born->SelDate(), u8("1990-05-04"));
    born->setSelDate(u8("1991-06-07"));
    ASSERT_EQ(SaveInfoFromDBToForm(dbf, pub, u8("select 出身日期 from 用户信息表 where 用户编号=3"), &form, false), 0);
    EXPECT_EQ(scalar(u8("select 出身日期 from 用户信息表 where 用户编号=3")), u8("1991-06-07"));
}

TEST(FindInArr, ExactWithCase)
{
    const QStringList names {QStringLiteral("Name"), QStringLiteral("name"), QStringLiteral("名称")};
    EXPECT_EQ(FindInArr(names, QStringLiteral("name")), 1);
    EXPECT_EQ(FindInArr(names, QStringLiteral("名称")), 2);
    EXPECT_EQ(FindInArr(names, QStringLiteral("NAME")), -1);
    EXPECT_EQ(FindInArr({}, QStringLiteral("x")), -1);
}

} // namespace
} // namespace kovra::test
