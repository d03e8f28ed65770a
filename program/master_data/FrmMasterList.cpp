#include "FrmMasterList.h"

#include "FrmImportPreview.h"
#include "FrmMasterEdit.h"
#include "shell/ListScreen.h"

#include "CLSPublicEvents.h"
#include "ClsFilterMC.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterHost.h"
#include "FilterMC.h"
#include "InputCodes.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "Mnemonic.h"
#include "Platform.h"
#include "UTextbox.h"
#include "cIniFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

namespace kovra {

namespace {

const QString CopyCaption = QStringLiteral("复制并新增");
const QString AddCaption = QStringLiteral("新增");
const QString EditCaption = QStringLiteral("编辑");
const QString DeleteCaption = QStringLiteral("删除");
const QString PowerCaption = QStringLiteral("设置权限");
const QString PasswordCaption = QStringLiteral("设置密码");
const QString OnlyManagerSetsPasswords = QStringLiteral("只有管理员可以设置密码!");
const QString ResetCaption = QStringLiteral("批量重设助记码");
const QString KindsCaption = QStringLiteral("性质选择");
const QString SupplierCaption = QStringLiteral("供货商");
const QString CustomerCaption = QStringLiteral("客户");
const QString KindsTip = QStringLiteral("左键多选,右键单选");
const QString SupplierColumn = QStringLiteral("作为供货商");
const QString CustomerColumn = QStringLiteral("作为客户");
using input::EvDblClick;
const QString SortedEvent = QStringLiteral("SortedByCol");
const QString TitleFont = QStringLiteral("宋体");
const QString ColWidthKey = QStringLiteral("ColWidth");

constexpr qint32 KindMarkColor = 13627857; // &H00CFF1D1: red 209, green 241, blue 207
constexpr qint32 White = 0xFFFFFF;
constexpr short LeftButton = 1;
constexpr int PowerSuppliers = 63;
constexpr int PowerCustomers = 64;

// Twips of the layout.
constexpr int GridTop = 1050;
constexpr int GridHeightLess = 1900;
constexpr int ButtonsBelowGrid = 120;
constexpr int ButtonHeight = 495;
// "导入..." and "导出模板", each as wide as "新增" with its gap.
constexpr int ImportButtonsWidth = 2 * 1310;

const QString TemplateNameTail = QStringLiteral("导入模板.xlsx");

QPushButton *button(QWidget *parent, const QString &caption, const QString &name, int left, int top, int width = 1215)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(ButtonHeight));
    return b;
}

} // namespace

FrmMasterList::FrmMasterList(MasterKind kind, const ShopContext &shop, QWidget *parent)
    : QWidget(parent)
    , m_logic(kind, shop)
{
    static const QString names[] = {QStringLiteral("FrmGoods"), QStringLiteral("FrmUnits"), QStringLiteral("FrmUsers")};
    setObjectName(names[int(kind)]);
    const MasterListTexts &t = m_logic.texts();
    setWindowTitle(t.caption);
    LabTit = new QLabel(t.caption, this);
    LabTit->setObjectName(QStringLiteral("LabTit"));
    QFont font(TitleFont);
    font.setPointSizeF(14.25);
    font.setBold(true);
    LabTit->setFont(font);
    LabTit->adjustSize();
    LabTit->move(0, twipsToPixels(240));

    FilterMC1 = new FilterMC(this);
    FilterMC1->setObjectName(QStringLiteral("FilterMC1"));

    P = new QFrame(this);
    P->setObjectName(QStringLiteral("P"));
    P->setFrameShape(QFrame::NoFrame);
    if (kind == MasterKind::Users) {
        CmdPassword = button(P, PasswordCaption, QStringLiteral("CmdPassword"), 735, 0);
        CmdPower = button(P, PowerCaption, QStringLiteral("CmdPower"), 2040, 0);
        CmdCopy = button(P, CopyCaption, QStringLiteral("CmdCopy"), 3330, 0);
        CmdAddNew = button(P, AddCaption, QStringLiteral("CmdAdd"), 4635, 0);
        CmdEdit = button(P, EditCaption, QStringLiteral("CmdEdit"), 5955, 0, 1335);
        CmdDel = button(P, DeleteCaption, QStringLiteral("CmdDel"), 7380, 0);
        P->resize(twipsToPixels(7380 + 1215), twipsToPixels(ButtonHeight));
        CmdPower->setVisible(false);
        CmdPassword->setVisible(false);
    } else {
        // The import and its template stand before the record buttons.
        CmdImport = button(P, ImportCaption, QStringLiteral("CmdImport"), 0, 60);
        CmdTemplate = button(P, ExportTemplateCaption, QStringLiteral("CmdTemplate"), ImportButtonsWidth / 2, 60);
        CmdCopy = button(P, CopyCaption, QStringLiteral("CmdCopy"), ImportButtonsWidth, 60);
        CmdAddNew = button(P, AddCaption, QStringLiteral("CmdAdd"), ImportButtonsWidth + 1310, 60);
        CmdEdit = button(P, EditCaption, QStringLiteral("CmdEdit"), ImportButtonsWidth + 2620, 60, 1335);
        CmdDel = button(P, DeleteCaption, QStringLiteral("CmdDel"), ImportButtonsWidth + 4050, 60);
        P->resize(twipsToPixels(ImportButtonsWidth + 4050 + 1215), twipsToPixels(60 + ButtonHeight));
        connect(CmdImport, &QPushButton::clicked, this, &FrmMasterList::CmdImport_Click);
        connect(CmdTemplate, &QPushButton::clicked, this, &FrmMasterList::CmdTemplate_Click);
        Command1 = button(this, ResetCaption, QStringLiteral("Command1"), 8160, 0, 1800);
        // The batch reset is for maintenance only: Setting.ini has to ask for it.
        Command1->setVisible(m_logic.maintenanceMode());
        connect(Command1, &QPushButton::clicked, this, &FrmMasterList::Command1_Click);
    }
    connect(CmdCopy, &QPushButton::clicked, this, &FrmMasterList::CmdCopy_Click);
    connect(CmdAddNew, &QPushButton::clicked, this, &FrmMasterList::CmdAdd_Click);
    connect(CmdEdit, &QPushButton::clicked, this, &FrmMasterList::CmdEdit_Click);
    connect(CmdDel, &QPushButton::clicked, this, &FrmMasterList::CmdDel_Click);
    if (CmdPower)
        connect(CmdPower, &QPushButton::clicked, this, &FrmMasterList::CmdPower_Click);
    if (CmdPassword)
        connect(CmdPassword, &QPushButton::clicked, this, &FrmMasterList::CmdPassword_Click);

    if (kind == MasterKind::Partners) {
        FraStyle = new QGroupBox(KindsCaption, this);
        FraStyle->setObjectName(QStringLiteral("FraStyle"));
        FraStyle->setGeometry(0, twipsToPixels(120), twipsToPixels(1185), twipsToPixels(810));
        const QString captions[] = {SupplierCaption, CustomerCaption};
        const int powers[] = {PowerSuppliers, PowerCustomers};
        for (int i = 0; i < 2; ++i) {
            auto *box = new QCheckBox(captions[i], FraStyle);
            box->setObjectName(QStringLiteral("ChkStyle"));
            box->setProperty("Index", i);
            box->setToolTip(KindsTip);
            box->setGeometry(twipsToPixels(120), twipsToPixels(240 + i * 270), twipsToPixels(1000), twipsToPixels(255));
            const bool permitted = shop.user.hasPower(powers[i]);
            box->setChecked(permitted);
            box->setEnabled(permitted);
            box->installEventFilter(this);
            connect(box, &QCheckBox::clicked, this, [this] { CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1); });
            ChkStyle[i] = box;
        }
    }

    connect(
        FilterMC1, qOverload<>(&FilterMC::Load), this,
        [this] {
            KovraCell *grid = FilterMC1->MC();
            grid->SetShadowMode(true);
            grid->SetIndicateBeginningAndEnding(true);
            grid->SetSelectMode(1);
        },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::GetMCTitleAndTpye, this,
        [this](QString &Openstr, int &) { Openstr = m_logic.titleSql(); }, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::SetFastFilter, this,
        [this] {
            KovraCell *grid = FilterMC1->MC();
            ClsKovraCellExt().LoadMCColsWidth(*grid, m_logic.texts().caption);
            const cIniFile *settings = m_logic.shop().settingsFile;
            m_fitWidths = !settings || settings->GetFile(m_logic.texts().caption, ColWidthKey).isEmpty();
            // Without a companion of its own, the name box searches the combined mnemonic column, so
            // that pinyin initials find a record as soon as it is saved.
            if (const QString combined = m_logic.combinedColumn(); !combined.isEmpty())
                FilterMC1->SearchCombinedMnemonic(m_logic.texts().nameColumn, combined);
        },
        Qt::DirectConnection);
    connect(
        FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), this, &FrmMasterList::onRefresh, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::MCEventTriggered, this,
        [this](QString EventName, short Button, float, float, int Row, int, short, QString, int, QString, bool,
            QVector<bool> &) { onEvent(EventName, Button, Row); },
        Qt::DirectConnection);
    // Until the operator has set widths of his own, the first rows set them, so that a long
    // Chinese name is read whole.
    connect(
        FilterMC1, &FilterMC::DoCountAndSum, this,
        [this] {
            KovraCell *grid = FilterMC1->MC();
            if (!m_fitWidths || grid->GetRows() == 0)
                return;
            m_fitWidths = false;
            grid->SetColsWidthAsAppropriate(true);
            ClsFilterMC().MoveFastFilter(*FilterMC1, -1);
        },
        Qt::DirectConnection);
    if (kind == MasterKind::Partners)
        connect(FilterMC1, &FilterMC::AfterSetMCColour, this, &FrmMasterList::markPartnerKinds, Qt::DirectConnection);

    resize(960, 600);
    FilterMC1->Load(true);
    layOut();
}

FrmMasterList::~FrmMasterList()
{
    saveWidths();
}

void FrmMasterList::setPermissionEditor(std::function<void(long user, QWidget *owner)> open)
{
    openPermissions = std::move(open);
    if (CmdPower)
        CmdPower->setVisible(bool(openPermissions));
}

void FrmMasterList::setPasswordEditor(std::function<void(long user, QWidget *owner)> open)
{
    openPasswordEditor = std::move(open);
    if (CmdPassword)
        CmdPassword->setVisible(bool(openPasswordEditor));
}

PartnerKinds FrmMasterList::ticked() const
{
    PartnerKinds kinds;
    if (ChkStyle[0]) {
        kinds.suppliers = ChkStyle[0]->isChecked();
        kinds.customers = ChkStyle[1]->isChecked();
    }
    return kinds;
}

void FrmMasterList::onRefresh(QString &Openstr)
{
    const QString filter = ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols());
    Openstr = m_logic.refreshSql(filter, ticked());
}

void FrmMasterList::onEvent(const QString &EventName, short Button, int Row)
{
    if (EventName == EvDblClick && Button == LeftButton && Row > 0)
        CmdEdit_Click();
    else if (EventName == SortedEvent && m_logic.kind() == MasterKind::Partners)
        markPartnerKinds();
}

void FrmMasterList::markPartnerKinds()
{
    KovraCell *grid = FilterMC1->MC();
    const QString &yes = LibStrings().StrTure;
    for (const QString &column : {SupplierColumn, CustomerColumn}) {
        const int col = grid->GetColNumByCap(column);
        if (col < 0)
            continue;
        for (int row = 1; row <= grid->GetRows(); ++row)
            grid->SetBackColorByCell(grid->GetTextByCell(row, col) == yes ? KindMarkColor : White, row, col);
        grid->ReDrawGridByCol(col);
    }
}

void FrmMasterList::openEditor(int formProperty, long key)
{
    auto *editor = new FrmMasterEdit(m_logic.kind(), m_logic.shop(), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->FormProperty = formProperty;
    editor->ItemSn = editor->CompanySN = editor->UserID = key;
    editor->onSaved = [this] { FilterMC1->RefreshMC(); };
    editor->Form_Load();
    if (runEditor)
        runEditor(editor);
    else
        editor->exec();
}

void FrmMasterList::CmdAdd_Click()
{
    long key = 0;
    int row = 0;
    if (m_logic.pickRecord(ListButton::Add, FilterMC1->MC()->model(), key, row) == 0)
        openEditor(FormAdd, 0);
}

void FrmMasterList::CmdCopy_Click()
{
    long key = 0;
    int row = 0;
    if (m_logic.pickRecord(ListButton::Copy, FilterMC1->MC()->model(), key, row) == 0)
        openEditor(FormCopy, key);
}

void FrmMasterList::CmdEdit_Click()
{
    long key = 0;
    int row = 0;
    if (m_logic.pickRecord(ListButton::Edit, FilterMC1->MC()->model(), key, row) == 0)
        openEditor(FormEdit, key);
}

void FrmMasterList::CmdDel_Click()
{
    m_logic.deleteSelected(FilterMC1->MC()->model());
}

void FrmMasterList::CmdPower_Click()
{
    if (const std::optional<long> user = m_logic.permissionTarget(FilterMC1->MC()->model()); user && openPermissions)
        openPermissions(*user, this);
}

// The manager may set any user's password, his own included.
void FrmMasterList::CmdPassword_Click()
{
    if (!m_logic.shop().user.isManager()) {
        platform().messageBox(OnlyManagerSetsPasswords, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    KovraCellModel &grid = FilterMC1->MC()->model();
    if (grid.GetRows() == 1)
        grid.SetSelectedSingleRow(1);
    const int row = grid.GetSelectedSingleRow();
    if (row < 1 || row > grid.GetRows() || !openPasswordEditor)
        return;
    openPasswordEditor(grid.GetTextByCell2(row, m_logic.texts().keyColumn).toLong(), this);
}

void FrmMasterList::Command1_Click()
{
    runStep(objectName() + QStringLiteral(".Command1_Click"), 1, [this] { m_logic.resetMnemonics(); });
}

void FrmMasterList::CmdImport_Click()
{
    if (!m_logic.shop().user.hasPower(m_logic.texts().powerAdd)) {
        platform().messageBox(NoPowerToAddText, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    std::optional<QString> path;
    if (chooseImportFile) {
        path = chooseImportFile(this);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, ImportCaption, QString(),
            ImportFilterXlsx + QStringLiteral(";;") + ImportFilterCsv + QStringLiteral(";;") + ImportFilterAll);
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (!path)
        return;
    auto *preview = new FrmImportPreview(m_logic.kind(), m_logic.shop(), *path, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    if (!preview->loaded()) {
        preview->close();
        return;
    }
    connect(preview, &QDialog::accepted, this, [this] { FilterMC1->RefreshMC(); });
    if (runImportPreview)
        runImportPreview(preview);
    else
        preview->exec();
}

void FrmMasterList::CmdTemplate_Click()
{
    SaveFileRequest request;
    request.title = ExportTemplateCaption;
    request.filters = {{ImportFilterXlsx, QStringLiteral("*.xlsx")}};
    request.initialName = m_logic.texts().caption + TemplateNameTail;
    request.defaultExtension = QStringLiteral("xlsx");
    const std::optional<QString> path = platform().saveFileName(request);
    if (!path)
        return;
    try {
        MasterImportLogic logic(m_logic.kind(), m_logic.shop());
        writeImportTemplate(logic, *path);
    } catch (const std::exception &e) {
        platform().messageBox(TemplateFailedText.arg(describeError(e)), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    platform().messageBox(TemplateSavedText.arg(QDir::toNativeSeparators(*path)), MsgButtons::Ok, MsgIcon::Information);
}

void FrmMasterList::layOut()
{
    // Errors while placing are ignored; a minimised window is left as it is.
    if (isMinimized() || (window() && window()->isMinimized()))
        return;
    const int W = pixelsToTwips(width());
    const int H = pixelsToTwips(height());
    LabTit->move(twipsToPixels((W - pixelsToTwips(LabTit->width())) / 2), LabTit->y());
    FilterMC1->setGeometry(0, twipsToPixels(GridTop), twipsToPixels(W), std::max(0, twipsToPixels(H - GridHeightLess)));
    P->move(twipsToPixels(W) - P->width(), FilterMC1->height() + twipsToPixels(GridTop + ButtonsBelowGrid));
}

void FrmMasterList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FrmMasterList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    maximiseAndFocusFilter(*this, *FilterMC1, m_logic.texts().nameColumn);
}

void FrmMasterList::saveWidths()
{
    if (m_widthsSaved)
        return;
    m_widthsSaved = true;
    ClsKovraCellExt().SaveMCColsWidth(*FilterMC1->MC(), m_logic.texts().caption);
}

void FrmMasterList::closeEvent(QCloseEvent *event)
{
    saveWidths();
    QWidget::closeEvent(event);
}

bool FrmMasterList::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QCheckBox *>(watched);
    if (box && (box == ChkStyle[0] || box == ChkStyle[1]) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        ChkStyle[0]->setChecked(false);
        ChkStyle[1]->setChecked(false);
        box->setChecked(true);
        CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *makeMasterList(MasterKind kind, const ShopContext &shop)
{
    return new FrmMasterList(kind, shop);
}

} // namespace kovra
