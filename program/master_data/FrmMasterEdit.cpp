#include "FrmMasterEdit.h"

#include "MasterDataSql.h"
#include "shell/RecordBindingForm.h"

#include "AccessibleNames.h"
#include "CPublic.h"
#include "ClsDBFunction.h"
#include "DTPicker.h"
#include "Engine.h"
#include "InputCodes.h"
#include "LibStrings.h"
#include "Mnemonic.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace kovra {

namespace {

// Places in twips.
constexpr int LabelLeft = 120;
constexpr int LabelWidth = 1500;
constexpr int BoxLeft = 1700;
constexpr int BoxWidth = 3900;
constexpr int BoxHeight = 375;
constexpr int ContentWidth = 5900;
constexpr int SectionTop = 120;
constexpr int FirstFixedTop = 520;
constexpr int FixedRowTwips = 480;
constexpr int ButtonWidth = 1200;
constexpr int ButtonHeight = 450;
constexpr int CancelLeft = 3100;
// The window's height below the top of "确认".
constexpr int HeightBelowConfirm = 1100;

using input::ButtonMiddle;
using input::KeyReturn;

// Steps of the save, for its error report.
constexpr int SaveStepKind = 10;
constexpr int SaveStepTrim = 20;
constexpr int SaveStepRequired = 30;
constexpr int SaveStepUnique = 40;
constexpr int SaveStepWrite = 50;
constexpr int SaveStepRefresh = 60;

const QString EvChange = QStringLiteral("Change");
const QString EvGotFocus = QStringLiteral("GotFocus");
using input::EvKeyPress;
using input::EvMouseDown;
const QString Colon = QStringLiteral(":");
const QString UserKeyColumn = QStringLiteral("用户编号");
const QString UserMnemonicColumn = QStringLiteral("用户名助记码");

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void addSection(QWidget *parent, const QString &caption, int top, const QString &name)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(twips(LabelLeft, top, LabelWidth, 255));
    auto *line = new QFrame(parent);
    line->setObjectName(name + QStringLiteral("Line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips(LabelLeft, top + 280, ContentWidth - LabelLeft, 30));
}

} // namespace

FrmMasterEdit::FrmMasterEdit(MasterKind kind, const ShopContext &shop, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_texts(editorTexts(kind))
    , m_shop(shop)
{
    setObjectName(m_texts.objectName);
    setWindowTitle(m_texts.designCaption);
    setModal(true);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollFields"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("Fields"));
    m_scroll->setWidget(m_content);

    addSection(m_content, RequiredFieldsCaption, SectionTop, QStringLiteral("LabRequired"));
    int top = FirstFixedTop;
    switch (kind) {
    case MasterKind::Items:
        makeLabel(0, QStringLiteral("商品名称:"), top);
        makeTextbox(0, QStringLiteral("商品名称"), top);
        top += FixedRowTwips;
        makeLabel(1, QStringLiteral("计量单位:"), top);
        makeTextbox(1, QStringLiteral("计量单位"), top);
        break;
    case MasterKind::Partners: {
        auto *kindLabel = new QLabel(QStringLiteral("性        质:"), m_content);
        kindLabel->setObjectName(QStringLiteral("LabStyle"));
        kindLabel->setGeometry(twips(LabelLeft, top, LabelWidth, BoxHeight));
        ChkSupplier = new QCheckBox(QStringLiteral("作为供货商"), m_content);
        ChkSupplier->setObjectName(QStringLiteral("ChkSupplier"));
        ChkSupplier->setGeometry(twips(BoxLeft, top, 1500, BoxHeight));
        setBindingTag(ChkSupplier, QStringLiteral("作为供货商"));
        ChkCustomer = new QCheckBox(QStringLiteral("作为客户"), m_content);
        ChkCustomer->setObjectName(QStringLiteral("ChkCustomer"));
        ChkCustomer->setGeometry(twips(BoxLeft + 1700, top, 1500, BoxHeight));
        setBindingTag(ChkCustomer, QStringLiteral("作为客户"));
        for (QCheckBox *box : {ChkSupplier, ChkCustomer})
            connect(box, &QCheckBox::clicked, this, &FrmMasterEdit::changed);
        top += FixedRowTwips;
        makeLabel(0, QStringLiteral("单位名称:"), top);
        makeTextbox(0, QStringLiteral("往来单位名称"), top);
        top += FixedRowTwips;
        makeLabel(1, QStringLiteral("简称:"), top);
        makeTextbox(1, QStringLiteral("往来单位简称"), top);
        break;
    }
    case MasterKind::Users:
        makeLabel(0, QStringLiteral("用户姓名:"), top);
        makeTextbox(0, QStringLiteral("用户姓名"), top);
        top += FixedRowTwips;
        makeLabel(1, QStringLiteral("性别:"), top);
        CmbSex = new QComboBox(m_content);
        CmbSex->setObjectName(QStringLiteral("CmbSex"));
        CmbSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
        CmbSex->setGeometry(twips(BoxLeft, top, BoxWidth, BoxHeight));
        setBindingTag(CmbSex, QStringLiteral("性别"));
        nameAfterLabel(CmbSex, labInfosTit[1]);
        connect(CmbSex, &QComboBox::currentIndexChanged, this, &FrmMasterEdit::changed);
        break;
    }
    top += FixedRowTwips;
    addSection(m_content, FurtherFieldsCaption, top + 40, QStringLiteral("LabFurther"));

    cmdAdd = new QPushButton(ConfirmAddCaption, m_content);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdCancel = new QPushButton(CancelCaption, m_content);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter moves between the fields; it never presses a button.
    for (QPushButton *button : {cmdAdd, cmdCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    cmdAdd->setGeometry(twips(BoxLeft, top, ButtonWidth, ButtonHeight));
    cmdCancel->setGeometry(twips(CancelLeft, top, ButtonWidth, ButtonHeight));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel, &QPushButton::clicked, this, &FrmMasterEdit::close);
}

FrmMasterEdit::~FrmMasterEdit() = default;

long FrmMasterEdit::key() const
{
    switch (m_kind) {
    case MasterKind::Items:
        return ItemSn;
    case MasterKind::Partners:
        return CompanySN;
    case MasterKind::Users:
        break;
    }
    return UserID;
}

UTextbox *FrmMasterEdit::makeTextbox(int index, const QString &tag, int topTwips)
{
    auto *box = new UTextbox(m_content);
    box->setObjectName(QStringLiteral("TxtInfos"));
    box->setProperty("Index", index);
    box->setGeometry(twips(BoxLeft, topTwips, BoxWidth, BoxHeight));
    box->setToolTip(MiddleClearTip);
    setBindingTag(box, tag);
    watchTextbox(box);
    TxtInfos[index] = box;
    return box;
}

QLabel *FrmMasterEdit::makeLabel(int index, const QString &caption, int topTwips)
{
    auto *label = new QLabel(caption, m_content);
    label->setObjectName(QStringLiteral("labInfosTit"));
    label->setProperty("Index", index);
    label->setGeometry(twips(LabelLeft, topTwips, LabelWidth, BoxHeight));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long column name stays readable in full when the mouse rests on it.
    label->setToolTip(caption);
    labInfosTit[index] = label;
    return label;
}

void FrmMasterEdit::watchTextbox(UTextbox *box)
{
    connect(
        box, &UTextbox::Events, this,
        [this, box](QString &EventName, short &, short &KeyAscii, short &Button, short &, float &, float &) {
            if (EventName == EvChange) {
                changed();
            } else if (EventName == EvGotFocus) {
                QTimer::singleShot(0, box->TB, [line = box->TB] { line->selectAll(); });
            } else if (EventName == EvKeyPress && KeyAscii == KeyReturn) {
                KeyAscii = 0;
                focusNextChild();
            } else if (EventName == EvMouseDown && Button == ButtonMiddle) {
                box->setText(QString());
                box->TB->setFocus();
            }
        },
        Qt::DirectConnection);
}

void FrmMasterEdit::orderFields()
{
    // The further fields are made after the buttons; Tab and Enter still go through every field,
    // from top to bottom, before the buttons.
    std::vector<QWidget *> fields;
    for (QWidget *w : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QPushButton *>(w))
            fields.push_back(w);
    }
    std::stable_sort(fields.begin(), fields.end(),
        [](const QWidget *a, const QWidget *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
    fields.push_back(cmdAdd);
    fields.push_back(cmdCancel);
    for (std::size_t i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields[i - 1], fields[i]);
}

void FrmMasterEdit::changed()
{
    if (!m_loading)
        cmdAdd->setEnabled(true);
}

void FrmMasterEdit::Form_Load()
{
    m_loading = true;
    setWindowTitle(editorCaption(m_kind, FormProperty));
    cmdAdd->setText(confirmCaption(FormProperty));

    const QStringList columns = columnNames(m_shop.connection(), m_texts.columnsSql + QStringLiteral(" where 1=2"));
    const std::vector<GeneratedField> fields = generatedFields(m_kind, columns, LibStrings().PYCode);
    for (const GeneratedField &field : fields) {
        // A field that cannot be made is simply missing.
        try {
            if (field.date) {
                auto *picker = new DTPicker(m_content);
                picker->setObjectName(QStringLiteral("DTPicker"));
                picker->setProperty("Index", field.index);
                picker->setGeometry(twips(BoxLeft, field.textTop, BoxWidth, BoxHeight));
                picker->setCanBeEmpty(true);
                picker->setSelDate(QString());
                setBindingTag(picker, field.column);
                connect(picker, &DTPicker::PickDate, this, &FrmMasterEdit::changed);
                connect(picker, &DTPicker::PropertyChanged, this, &FrmMasterEdit::changed);
                DTPickers[field.index] = picker;
            } else {
                makeTextbox(field.index, field.column, field.textTop);
            }
            makeLabel(field.index, field.column + Colon, field.labelTop);
        } catch (const std::exception &) {
        }
    }
    for (const auto &[index, label] : labInfosTit) {
        if (const auto box = TxtInfos.find(index); box != TxtInfos.end())
            nameAfterLabel(box->second, label);
        else if (const auto date = DTPickers.find(index); date != DTPickers.end())
            nameAfterLabel(date->second, label);
    }
    orderFields();
    findChild<QLabel *>(QStringLiteral("LabFurther"))->setVisible(!fields.empty());
    findChild<QFrame *>(QStringLiteral("LabFurtherLine"))->setVisible(!fields.empty());
    if (!fields.empty()) {
        const int top = confirmTop(fields, 0);
        cmdAdd->move(cmdAdd->x(), twipsToPixels(top));
        cmdCancel->move(cmdCancel->x(), twipsToPixels(top));
    }
    const int contentHeight = cmdAdd->y() + twipsToPixels(HeightBelowConfirm) - twipsToPixels(450);
    m_content->resize(twipsToPixels(ContentWidth) + 20, contentHeight);
    // Only a dialog taller than the screen scrolls its fields.
    int height = contentHeight;
    if (QScreen *screen = this->screen())
        height = std::min(height, screen->availableGeometry().height() - 60);
    const int width = m_content->width() + (height < contentHeight ? 20 : 0);
    setFixedSize(width, height);
    m_scroll->setGeometry(0, 0, width, height);
    m_scroll->setVerticalScrollBarPolicy(height < contentHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    if (FormProperty == FormEdit || FormProperty == FormCopy)
        LoadInfoFromDBToForm(*m_shop.db, m_texts.loadHead + QString::number(key()), this);
    m_loading = false;
    cmdAdd->setEnabled(false);
    if (UTextbox *first = TxtInfos[0]) {
        setFocusProxy(first->TB);
        first->TB->setFocus();
    }
}

bool FrmMasterEdit::requiredFilled()
{
    auto refuse = [](const QString &text) {
        platform().messageBox(text, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    };
    switch (m_kind) {
    case MasterKind::Items:
        if (TxtInfos[0]->Text().isEmpty())
            return refuse(ItemNameRequiredText);
        if (TxtInfos[1]->Text().isEmpty())
            return refuse(ItemUnitRequiredText);
        return true;
    case MasterKind::Partners:
        if (TxtInfos[0]->Text().isEmpty())
            return refuse(PartnerNameRequiredText);
        if (TxtInfos[1]->Text().isEmpty())
            TxtInfos[1]->setText(TxtInfos[0]->Text());
        return true;
    case MasterKind::Users:
        break;
    }
    if (TxtInfos[0]->Text().isEmpty())
        return refuse(UserNameRequiredText);
    return true;
}

int FrmMasterEdit::writeRecord()
{
    Transaction transaction(m_shop.connection());
    FixedValue userNumber(UserKeyColumn, QString());
    std::vector<BoundControl *> extra;
    if (m_kind == MasterKind::Users && FormProperty != FormEdit) {
        userNumber.load(QString::number(nextUserNumber(*m_shop.db)));
        extra.push_back(&userNumber);
    }
    // The user's name keeps its mnemonic under a name of its own.
    FixedValue userMnemonic(UserMnemonicColumn, QString());
    if (m_kind == MasterKind::Users) {
        userMnemonic.load(mnemonicText(*m_shop.pub, TxtInfos[0]->Text()));
        extra.push_back(&userMnemonic);
    }
    const bool add = FormProperty != FormEdit;
    const QString sql = add ? m_texts.addSql : m_texts.editHead + QString::number(key());
    if (SaveInfoFromDBToForm(*m_shop.db, *m_shop.pub, sql, this, add, extra) != 0)
        return -1;
    // The row and its combined mnemonic are one write: a new name is found by its initials at once.
    writeCombinedMnemonic(m_shop, m_kind, FormProperty, key());
    transaction.commit();
    return 0;
}

int FrmMasterEdit::Save()
{
    const QString &where = m_texts.saveWhere;
    bool ok = true;
    runStep(where, SaveStepKind, [&] {
        if (m_kind == MasterKind::Partners && !ChkSupplier->isChecked() && !ChkCustomer->isChecked()) {
            platform().messageBox(PartnerKindRequiredText, MsgButtons::Ok, MsgIcon::Exclamation);
            ok = false;
        }
    });
    if (!ok)
        return -1;
    if (!runStep(where, SaveStepTrim, [&] {
            for (auto &[index, box] : TxtInfos)
                box->setText(box->Text().trimmed());
        }))
        return -1;
    if (!runStep(where, SaveStepRequired, [&] { ok = requiredFilled(); }) || !ok)
        return -1;
    if (m_kind == MasterKind::Partners) {
        const QString name = TxtInfos[0]->Text();
        if (!runStep(where, SaveStepUnique, [&] { ok = !partnerNameTaken(*m_shop.db, name, FormProperty, key()); }))
            return -1;
        if (!ok) {
            platform().messageBox(
                DuplicatePartnerHead + name + DuplicatePartnerTail, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
    }
    int written = -1;
    if (!runStep(where, SaveStepWrite, [&] { written = writeRecord(); }) || written != 0)
        return -1;
    runStep(where, SaveStepRefresh, [&] {
        if (onSaved)
            onSaved();
    });
    cmdAdd->setEnabled(false);
    if (FormProperty != FormEdit)
        cmdAdd->setText(ContinueAddCaption);
    return 0;
}

void FrmMasterEdit::closeEvent(QCloseEvent *event)
{
    if (cmdAdd->isEnabled()
        && platform().messageBox(AskSaveText, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes && Save() != 0) {
        event->ignore();
        return;
    }
    event->accept();
    // QDialog's own closing would call reject(), which closes again.
    done(QDialog::Rejected);
}

void FrmMasterEdit::reject()
{
    close();
}

} // namespace kovra
