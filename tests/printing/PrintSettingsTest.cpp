// "参数设置": the printer list and Setting.ini's default printer, the company name in 参数设置表.

#include "printing/PrintSettings.h"
#include "printing/FrmPrintSetup.h"
#include "printing/PrintTemplate.h"
#include "shell/FrmMDI.h"
#include "shell/ProgramScreens.h"
#include "shell/ProgramState.h"

#include "ClsDBFunction.h"
#include "RecordingPlatform.h"
#include "ShopFixture.h"
#include "cIniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class PrintSettingsTest : public ShopFixture {
protected:
    void SetUp() override
    {
        ShopFixture::SetUp();
        desktop.printers = {QStringLiteral("HP LaserJet"), QStringLiteral("Office-PDF"), QStringLiteral("针式打印机")};
        ini.INIFile = m_dir.filePath(QStringLiteral("Setting.ini"));
        settingsScope.emplace(db.get(), &ini);
        db->execute(QStringLiteral("DELETE FROM 参数设置表"));
    }
    void TearDown() override
    {
        settingsScope.reset();
        ShopFixture::TearDown();
    }

    // DefPrinterName must be set before this call. The dialog writes the chosen printer back into
    // the same variable on OK, which is how the tests see it.
    std::unique_ptr<FrmPrintSetup> open() { return std::make_unique<FrmPrintSetup>(dbf, pub, &ini, DefPrinterName); }
    // ASSERT_NE needs a void function and leaves only this one: when a button is missing the
    // failure is recorded, but the calling test goes on.
    static void click(FrmPrintSetup &dialog, const char *name)
    {
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ScopedRecordingPlatform desktop;
    cIniFile ini;
    std::optional<ScopedLibraryShop> settingsScope;
    ClsDBFunction dbf;
    QString DefPrinterName;
};

TEST_F(PrintSettingsTest, OpensWithTheSystemsPrintersTheStoredOneChosenAndTheCompanyName)
{
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('城南五金店')"));
    DefPrinterName = QStringLiteral("Office-PDF");
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("参数设置"));
    EXPECT_EQ(dialog->size(), QSize(413, 211)); // 6195 × 3165 twips, with the sales issue's paper
    ASSERT_EQ(dialog->Combo1->count(), 3);
    EXPECT_EQ(dialog->Combo1->itemText(2), QStringLiteral("针式打印机"));
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Office-PDF"));
    EXPECT_EQ(dialog->TxtCompanyName->text(), QStringLiteral("城南五金店"));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PrintSettingsTest, AStoredPrinterThatIsNotInstalledLeavesTheListWithoutSelection)
{
    // Two ways to have no match: a name that is not in the list, and no stored name.
    for (const QString &stored : {QStringLiteral("Gone Printer"), QString()}) {
        DefPrinterName = stored;
        auto dialog = open();
        EXPECT_EQ(dialog->Combo1->currentIndex(), -1);
    }
}

TEST_F(PrintSettingsTest, OkStoresThePrinterAndAddsTheCompanyRowWhenThereIsNone)
{
    auto dialog = open();
    // The binding loads exactly one row and says so when the table has none; the dialog still opens.
    EXPECT_EQ(desktop.messageTexts(),
        QStringList {QStringLiteral("LoadInfoFromDBToForm函数错误!通过传入的查询语句,得到了多行结果!")});
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::None);
    EXPECT_TRUE(dialog->TxtCompanyName->text().isEmpty());
    // Drops the report from opening on an empty table, so that the last check of this test covers
    // only the saves and the second opening.
    desktop.clearMessages();
    dialog->Combo1->setCurrentIndex(2);
    // The double quotes must come back from the table unchanged.
    dialog->TxtCompanyName->setText(QStringLiteral("华东\"建材\"商行"));
    click(*dialog, "CmdOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(DefPrinterName, QStringLiteral("针式打印机"));
    EXPECT_EQ(ini.GetFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName")), QStringLiteral("针式打印机"));
    EXPECT_EQ(rows(QStringLiteral("select 公司名称 from 参数设置表")),
        (std::vector<QStringList> {{QStringLiteral("华东\"建材\"商行")}}));

    // A second save changes the one row.
    auto again = open();
    EXPECT_EQ(again->Combo1->currentText(), QStringLiteral("针式打印机"));
    again->TxtCompanyName->setText(QStringLiteral("城南五金店"));
    click(*again, "CmdOK");
    // Whole rows are compared: a save that inserted again would give two rows and fail here.
    EXPECT_EQ(rows(QStringLiteral("select 公司名称 from 参数设置表")),
        (std::vector<QStringList> {{QStringLiteral("城南五金店")}}));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PrintSettingsTest, CancelAndEscapeStoreNothing)
{
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('城南五金店')"));
    DefPrinterName = QStringLiteral("Office-PDF");
    auto dialog = open();
    dialog->Combo1->setCurrentIndex(0);
    dialog->TxtCompanyName->setText(QStringLiteral("别的名字"));
    click(*dialog, "CmdCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    auto escaped = open();
    // Shown first, because a dialog that was never shown is invisible anyway and the check after
    // Escape would prove nothing.
    escaped->show();
    escaped->TxtCompanyName->setText(QStringLiteral("别的名字"));
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());
    EXPECT_EQ(DefPrinterName, QStringLiteral("Office-PDF"));
    EXPECT_TRUE(ini.GetFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName")).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select 公司名称 from 参数设置表")), QStringLiteral("城南五金店"));
}

// The main menu's entry: enabled by permission 73; the printer chosen there is the program's from
// then on, the company name only after the next start.
TEST_F(PrintSettingsTest, TheMenuEntryOpensTheDialogForTheProgram)
{
    db->execute(QStringLiteral("INSERT INTO 参数设置表 (公司名称) VALUES ('城南五金店')"));
    struct Reset {
        ~Reset() { resetProgram(); }
    } reset;
    ProgramState &state = program();
    state.db = std::make_unique<ClsDBFunction>();
    state.pub = std::make_unique<CPublic>();
    state.settingsFile = std::make_unique<cIniFile>();
    state.settingsFile->INIFile = ini.INIFile;
    state.shop.CompanyName = QStringLiteral("城南五金店");
    state.shop.user.OperatorNo = 2;
    state.shop.user.Powers[73] = false;
    {
        FrmMDI window(state.shop);
        registerProgramScreens(window);
        EXPECT_FALSE(window.menuEntry(QStringLiteral("参数设置"))->isEnabled());
    }
    state.shop.user.Powers[73] = true;
    FrmMDI window(state.shop);
    registerProgramScreens(window);
    ASSERT_TRUE(window.menuEntry(QStringLiteral("参数设置"))->isEnabled());
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<FrmPrintSetup *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Combo1->setCurrentIndex(1);
        dialog->TxtCompanyName->setText(QStringLiteral("幸福小铺"));
        click(*dialog, "CmdOK");
        answered = true;
    });
    window.openEntry(QStringLiteral("参数设置"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(state.shop.DefPrinterName, QStringLiteral("Office-PDF"));
    EXPECT_EQ(ini.GetFile(QStringLiteral("Printer"), QStringLiteral("DefPrinterName")), QStringLiteral("Office-PDF"));
    EXPECT_EQ(scalar(QStringLiteral("select 公司名称 from 参数设置表")), QStringLiteral("幸福小铺"));
    EXPECT_EQ(state.shop.CompanyName, QStringLiteral("城南五金店"));
}

// The sales issue prints on the three-part form unless the receipt is chosen; the choice is kept
// in Setting.ini and a document then prints on the receipt's template.
TEST_F(PrintSettingsTest, TheSalesIssueCanPrintAsAReceiptAndTheFormStaysTheDefault)
{
    const QString data = sourcePath(QStringLiteral("data"));
    const QString form = templatePathForKind(data, ReceiptKind);
    EXPECT_EQ(templatePathForDocument(data, ReceiptKind, &ini), form);

    auto dialog = open();
    EXPECT_EQ(dialog->CmbSalesForm->currentIndex(), 0);
    EXPECT_EQ(dialog->CmbSalesForm->itemText(1), QStringLiteral("小票(80毫米卷纸)"));
    dialog->CmbSalesForm->setCurrentIndex(1);
    click(*dialog, "CmdOK");
    EXPECT_EQ(ini.GetFile(QStringLiteral("Printer"), QStringLiteral("Template3")), QStringLiteral("销售小票.ini"));
    EXPECT_EQ(templatePathForDocument(data, ReceiptKind, &ini), data + QStringLiteral("/PrintTemplate/销售小票.ini"));
    EXPECT_EQ(templatePathForDocument(data, 1, &ini), templatePathForKind(data, 1));
    EXPECT_EQ(open()->CmbSalesForm->currentIndex(), 1);

    // Only a file of the template folder that is there.
    for (const char *chosen : {"../销售出库单.ini", "/etc/passwd", "没有的.ini"}) {
        ini.WriteFile(QStringLiteral("Printer"), QStringLiteral("Template3"), QString::fromUtf8(chosen));
        EXPECT_EQ(templatePathForDocument(data, ReceiptKind, &ini), form) << chosen;
    }
    auto back = open();
    back->CmbSalesForm->setCurrentIndex(0);
    click(*back, "CmdOK");
    EXPECT_EQ(templatePathForDocument(data, ReceiptKind, &ini), form);
}

} // namespace
} // namespace kovra::test
