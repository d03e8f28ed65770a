#include "FrmPrintSetup.h"

#include "PrintSettings.h"
#include "shell/RecordBindingForm.h"

#include "Platform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kovra {

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

FrmPrintSetup::FrmPrintSetup(
    ClsDBFunction &db, CPublic &pub, cIniFile *settingsFile, QString &DefPrinterName, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_pub(pub)
    , m_settingsFile(settingsFile)
    , m_DefPrinterName(DefPrinterName)
{
    setObjectName(QStringLiteral("FrmPrintSetup"));
    setWindowTitle(PrintSetupTitle);
    setModal(true);
    setFixedSize(twipsToPixels(6195), twipsToPixels(3165));

    auto *companyCaption = new QLabel(QStringLiteral("公司名称:"), this);
    companyCaption->setGeometry(twips(120, 120, 3000, 255));
    TxtCompanyName = new QLineEdit(this);
    TxtCompanyName->setObjectName(QStringLiteral("TxtCompanyName"));
    TxtCompanyName->setGeometry(twips(120, 400, 5900, 315));
    setBindingTag(TxtCompanyName, CompanyNameColumn);

    auto *printerCaption = new QLabel(QStringLiteral("请选择默认打印机:"), this);
    printerCaption->setGeometry(twips(120, 840, 3000, 255));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setProperty("Index", 0);
    Combo1->setGeometry(twips(120, 1120, 5900, 315));

    auto *formCaption = new QLabel(QStringLiteral("销售出库单打印格式:"), this);
    formCaption->setGeometry(twips(120, 1560, 3000, 255));
    CmbSalesForm = new QComboBox(this);
    CmbSalesForm->setObjectName(QStringLiteral("CmbSalesForm"));
    CmbSalesForm->setGeometry(twips(120, 1840, 5900, 315));
    CmbSalesForm->addItems({ThreePartFormCaption, ReceiptFormCaption});
    CmbSalesForm->setCurrentIndex(receiptChosen(m_settingsFile) ? 1 : 0);
    formCaption->setBuddy(CmbSalesForm);

    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    cancel->setGeometry(twips(3000, 2400, 1400, 420));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setGeometry(twips(4560, 2400, 1400, 420));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &FrmPrintSetup::CmdOK_Click);

    const PrinterChoice choice = printerChoice(m_DefPrinterName);
    Combo1->addItems(choice.printers);
    Combo1->setCurrentIndex(choice.selected);
    const auto controls = boundControlsOf(this);
    loadPrintSettings(m_db, pointersTo(controls));
}

void FrmPrintSetup::CmdOK_Click()
{
    const auto controls = boundControlsOf(this);
    savePrintSettings(m_db, m_pub, m_settingsFile, Combo1->currentText(), m_DefPrinterName, pointersTo(controls));
    chooseReceipt(m_settingsFile, CmbSalesForm->currentIndex() == 1);
    accept();
}

} // namespace kovra
