// Every box a user types into answers a screen reader with the caption of the label beside it:
// the login, the master-data editors, the partner box, the quick-filter boxes and the date pickers.

#include "AccessibilitySupport.h"
#include "MasterDataFixture.h"

#include "AccessibleNames.h"
#include "DTPicker.h"
#include "MyDatePickerS.h"
#include "partners/UCUnitSelect.h"
#include "users/FrmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace kovra;
using namespace kovra::test;

namespace {

TEST(AccessibleCaption, DropsTheColonTheShortcutMarkAndTheSpacesThatLineCaptionsUp)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("用户编号:"), QStringLiteral("用户编号")},
        {QStringLiteral("密        码:"), QStringLiteral("密码")},
        {QStringLiteral("性        质:"), QStringLiteral("性质")},
        {QStringLiteral("单位名称："), QStringLiteral("单位名称")},
        {QStringLiteral(" 起始日期: "), QStringLiteral("起始日期")},
        {QStringLiteral("&Unit  price:"), QStringLiteral("Unit price")},
        {QStringLiteral("A && B"), QStringLiteral("A & B")},
        {QStringLiteral("单价 (元)"), QStringLiteral("单价 (元)")},
        {QString(), QString()},
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(accessibleCaption(caption), name) << caption.toStdString();
}

TEST(ComposedDateControls, ThePeriodsStartAndEndAreToldApartAndADateBoxTakesItsLabel)
{
    ScopedRecordingPlatform desktop;
    MyDatePickerS period;
    EXPECT_EQ(accessibleName(period.DTPickers[0]->Txt->TB), QStringLiteral("起始日期"));
    EXPECT_EQ(accessibleName(period.DTPickers[1]->Txt->TB), QStringLiteral("截止日期"));
    EXPECT_EQ(accessibleName(period.Chk[0]), QStringLiteral("起始日期:"));

    QWidget form;
    QLabel label(QStringLiteral("入库日期:"), &form);
    DTPicker picker(&form);
    nameAfterLabel(&picker, &label);
    EXPECT_EQ(accessibleName(picker.Txt->TB), QStringLiteral("入库日期"));
    EXPECT_EQ(accessibleName(&picker), QStringLiteral("入库日期"));
    // Through a plain widget pointer the name still reaches the box that takes the focus.
    QWidget *box = new UTextbox(&form);
    setAccessibleNameOf(box, QStringLiteral("备注"));
    EXPECT_EQ(accessibleName(static_cast<UTextbox *>(box)->TB), QStringLiteral("备注"));
}

class FieldNames : public MasterDataTest {
protected:
    // The caption as the label shows it, less its colon and the padding between characters.
    static QString captionOf(const QLabel *label)
    {
        QString text = label->text();
        text.remove(u' ');
        text.chop(text.endsWith(u':') || text.endsWith(u'：') ? 1 : 0);
        return text;
    }
    void openEditor(MasterKind kind)
    {
        open(kind);
        click(list->CmdAddNew);
        ASSERT_TRUE(editor);
    }
};

TEST_F(FieldNames, TheLoginBoxesAnswerWithTheirLabelsAndTheButtonsWithTheirCaptions)
{
    FrmLogin screen(dbf);
    EXPECT_EQ(accessibleName(screen.txtUserNum->TB), QStringLiteral("用户编号"));
    EXPECT_EQ(accessibleName(screen.txtPassword->TB), QStringLiteral("密码"));
    EXPECT_EQ(accessible(screen.txtPassword->TB)->role(), QAccessible::EditableText);
    EXPECT_EQ(accessibleName(screen.cmd_ok), QStringLiteral("登入"));
}

TEST_F(FieldNames, EachEditorFieldAnswersWithItsLabel)
{
    struct Case {
        MasterKind kind;
        QStringList fixed;
    };
    const Case cases[] = {
        {MasterKind::Items, {QStringLiteral("商品名称"), QStringLiteral("计量单位")}},
        {MasterKind::Partners, {QStringLiteral("单位名称"), QStringLiteral("简称")}},
        {MasterKind::Users, {QStringLiteral("用户姓名"), QStringLiteral("性别")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        openEditor(c.kind);
        for (int i = 0; i < c.fixed.size(); ++i) {
            QWidget *box = editor->TxtInfos.count(i) ? static_cast<QWidget *>(editor->TxtInfos.at(i)->TB)
                                                     : static_cast<QWidget *>(editor->CmbSex);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(accessibleName(box), c.fixed[i]);
        }
        int generated = 0;
        for (const auto &[index, label] : editor->labInfosTit) {
            QWidget *box = nullptr;
            if (editor->TxtInfos.count(index))
                box = editor->TxtInfos.at(index)->TB;
            else if (editor->DTPickers.count(index))
                box = editor->DTPickers.at(index)->Txt->TB;
            if (!box || index < c.fixed.size())
                continue;
            ++generated;
            EXPECT_EQ(accessibleName(box), captionOf(label)) << label->text().toStdString();
        }
        if (c.kind == MasterKind::Users) {
            EXPECT_GT(generated, 0) << "the user editor's further columns are named too";
        }
        editor->close();
        delete editor;
    }
}

TEST_F(FieldNames, TheQuickFilterBoxesAreNamedAfterTheirColumnsAndThePartnerBoxSaysWhatItHolds)
{
    open(MasterKind::Partners);
    FilterMC &filter = *list->FilterMC1;
    KovraCell &mc = *filter.MC();
    const int shown = mc.GetCols() - mc.GetHideCols() + 1;
    ASSERT_GE(filter.fastFilterCount(), 2);
    EXPECT_EQ(accessibleName(filter.FastFilter(1)->TB), QStringLiteral("往来单位名称"));
    for (int i = 0; i < std::min(shown, filter.fastFilterCount()); ++i)
        EXPECT_EQ(accessibleName(filter.FastFilter(i)->TB), mc.GetTextByCell(0, i)) << i;

    UCUnitSelect partner(dbf);
    EXPECT_EQ(accessibleName(partner.UTextbox1->TB), QStringLiteral("往来单位"));
}

} // namespace
