#include "FrmPowerSet.h"

#include "frmTemplatePower.h"

#include "Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace kovra {

namespace {

const QString UserCaption = QStringLiteral("用户:");
const QString SaveCaption = QStringLiteral("确定");
const char *const TagProperty = "Tag";

// Twips of the dialog.
constexpr int DialogWidth = 7020;
constexpr int DialogHeight = 13050;
constexpr int ListTop = 420;
constexpr int ButtonRowHeight = 660;
constexpr int ButtonHeight = 495;
constexpr int ScrollBarWidth = 270;

void placeTwips(QWidget *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// As wide as its caption plus room for the box itself.
void fitCheckBox(QCheckBox *box, int left, int top)
{
    const int width
        = pixelsToTwips(box->fontMetrics().horizontalAdvance(box->text())) + powerLayout::CheckBoxExtraWidth;
    box->setGeometry(
        twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(powerLayout::CheckBoxHeight));
}

} // namespace

FrmPowerSet::FrmPowerSet(const ShopContext &shop, QWidget *owner)
    : QDialog(owner)
    , m_shop(shop)
    , m_logic(*shop.db)
{
    setObjectName(QStringLiteral("FrmPowerSet"));
    setWindowTitle(PowerSetTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(twipsToPixels(DialogWidth), twipsToPixels(DialogHeight));

    LabUser = new QLabel(UserCaption, this);
    placeTwips(LabUser, QStringLiteral("LabUser"), 120, 90, 600, 255);
    ComUsers = new QComboBox(this);
    placeTwips(ComUsers, QStringLiteral("ComUsers"), 720, 45, 4200, 330);

    const int listHeight = DialogHeight - ListTop - ButtonRowHeight;
    P2 = new QFrame(this);
    placeTwips(P2, QStringLiteral("P2"), 0, ListTop, DialogWidth, listHeight);
    P1 = new QFrame(P2);
    placeTwips(P1, QStringLiteral("P1"), 0, 0, DialogWidth - ScrollBarWidth, listHeight);
    VS = new QScrollBar(Qt::Vertical, P2);
    placeTwips(VS, QStringLiteral("VS"), DialogWidth - ScrollBarWidth, 0, ScrollBarWidth, listHeight);
    VS->setSingleStep(1);
    VS->setRange(0, 0);
    for (QWidget *panel : {static_cast<QWidget *>(P1), static_cast<QWidget *>(P2)}) {
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Window);
    }
    connect(VS, &QScrollBar::valueChanged, this, [this](int value) { P1->move(0, -value); });

    const int buttonTop = DialogHeight - ButtonRowHeight + (ButtonRowHeight - ButtonHeight) / 2;
    CmdLoadTemplatePower = new QPushButton(LoadTemplateTitle, this);
    placeTwips(CmdLoadTemplatePower, QStringLiteral("CmdLoadTemplatePower"), 240, buttonTop, 1800, ButtonHeight);
    CmdSaveTemplatePower = new QPushButton(SaveTemplateTitle, this);
    placeTwips(CmdSaveTemplatePower, QStringLiteral("CmdSaveTemplatePower"), 2160, buttonTop, 1800, ButtonHeight);
    CmdSave = new QPushButton(SaveCaption, this);
    placeTwips(CmdSave, QStringLiteral("CmdSave"), 5400, buttonTop, 1380, ButtonHeight);
    connect(CmdSave, &QPushButton::clicked, this, &FrmPowerSet::CmdSave_Click);
    connect(CmdSaveTemplatePower, &QPushButton::clicked, this, &FrmPowerSet::CmdSaveTemplatePower_Click);
    connect(CmdLoadTemplatePower, &QPushButton::clicked, this, &FrmPowerSet::CmdLoadTemplatePower_Click);

    build();
    connect(ComUsers, &QComboBox::activated, this, &FrmPowerSet::chooseUser);
}

FrmPowerSet::~FrmPowerSet() = default;

void FrmPowerSet::build()
{
    FraX = {nullptr};
    chkF = {nullptr};
    m_children = {{}};
    const int frameWidth = DialogWidth - ScrollBarWidth - 2 * powerLayout::FrameLeft;
    const std::vector<PowerGroup> groups = m_logic.groups();
    for (const PowerGroup &group : groups) {
        const int k = int(FraX.size());
        auto *frame = new QFrame(P1);
        frame->setObjectName(QStringLiteral("FraX"));
        frame->setProperty("Index", k);
        frame->setFrameShape(QFrame::Box);
        frame->resize(twipsToPixels(frameWidth), twipsToPixels(powerLayout::CollapsedHeight));
        auto *parent = new QCheckBox(group.parent.name, frame);
        parent->setObjectName(QStringLiteral("chkF"));
        parent->setProperty("Index", k);
        parent->setProperty(TagProperty, group.parent.tag);
        fitCheckBox(parent, powerLayout::ParentLeft, 0);
        std::vector<QCheckBox *> children;
        for (int i = 0; i < int(group.children.size()); ++i) {
            auto *child = new QCheckBox(group.children[i].name, frame);
            child->setObjectName(QStringLiteral("chkSub"));
            child->setProperty("Index", int(chkSub.size()));
            child->setProperty(TagProperty, group.children[i].tag);
            fitCheckBox(child, powerLayout::ChildLeft, powerLayout::childTop(i));
            chkSub.push_back(child);
            children.push_back(child);
            watch(child);
        }
        connect(parent, &QCheckBox::toggled, this, [this, k] { parentToggled(k); });
        watch(parent);
        watch(frame);
        FraX.push_back(frame);
        chkF.push_back(parent);
        m_children.push_back(std::move(children));
        applyGroup(k);
    }
    watch(P1);
    stackFrames();

    for (const PowerUser &user : m_logic.users()) {
        ComUsers->addItem(user.entry);
        m_userNumbers.push_back(user.number);
    }
    ComUsers->setCurrentIndex(-1);
    for (QWidget *w : {static_cast<QWidget *>(CmdLoadTemplatePower), static_cast<QWidget *>(CmdSaveTemplatePower),
             static_cast<QWidget *>(CmdSave)})
        w->setEnabled(false);
    for (std::size_t k = 1; k < FraX.size(); ++k)
        FraX[k]->setEnabled(false);
}

void FrmPowerSet::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

std::vector<QCheckBox *> FrmPowerSet::taggedBoxes() const
{
    std::vector<QCheckBox *> boxes;
    for (std::size_t k = 1; k < FraX.size(); ++k) {
        boxes.push_back(chkF[k]);
        boxes.insert(boxes.end(), m_children[k].begin(), m_children[k].end());
    }
    return boxes;
}

int FrmPowerSet::groupOf(QCheckBox *box) const
{
    for (std::size_t k = 1; k < FraX.size(); ++k) {
        if (box->parentWidget() == FraX[k])
            return int(k);
    }
    return 0;
}

void FrmPowerSet::SelectUser(long user)
{
    const auto it = std::find(m_userNumbers.begin(), m_userNumbers.end(), user);
    if (it == m_userNumbers.end())
        return;
    const int index = int(it - m_userNumbers.begin());
    ComUsers->setCurrentIndex(index);
    chooseUser(index);
}

void FrmPowerSet::chooseUser(int index)
{
    if (index < 0 || index >= int(m_userNumbers.size()))
        return;
    m_loading = true;
    m_user = m_userNumbers[std::size_t(index)];
    CmdLoadTemplatePower->setEnabled(true);
    CmdSaveTemplatePower->setEnabled(true);
    CmdSave->setEnabled(true);
    for (QCheckBox *box : taggedBoxes())
        box->setChecked(m_logic.value(m_user, box->property(TagProperty).toString()));
    m_loading = false;
    for (std::size_t k = 1; k < FraX.size(); ++k) {
        applyGroup(int(k));
        FraX[k]->setEnabled(true);
    }
    stackFrames();
}

void FrmPowerSet::parentToggled(int group)
{
    if (m_loading)
        return;
    applyGroup(group);
    stackFrames();
}

// Children keep their ticks while their parent is cleared; they only cannot be changed.
void FrmPowerSet::applyGroup(int group)
{
    const bool ticked = chkF[std::size_t(group)]->isChecked();
    for (QCheckBox *child : m_children[std::size_t(group)])
        child->setEnabled(ticked);
    QFrame *frame = FraX[std::size_t(group)];
    frame->resize(
        frame->width(), twipsToPixels(powerLayout::frameHeight(ticked, int(m_children[std::size_t(group)].size()))));
}

void FrmPowerSet::stackFrames()
{
    std::vector<int> heights;
    for (std::size_t k = 1; k < FraX.size(); ++k)
        heights.push_back(pixelsToTwips(FraX[k]->height()));
    const auto [tops, bottom] = powerLayout::stackFrames(heights);
    for (std::size_t k = 1; k < FraX.size(); ++k)
        FraX[k]->move(twipsToPixels(powerLayout::FrameLeft), twipsToPixels(tops[k - 1]));
    P1->resize(P1->width(), std::max(twipsToPixels(bottom), 0));
    VS->setMaximum(std::max(0, P1->height() - P2->height()));
}

std::vector<std::pair<QString, bool>> FrmPowerSet::boxValues() const
{
    std::vector<std::pair<QString, bool>> values;
    for (QCheckBox *box : taggedBoxes())
        values.emplace_back(box->property(TagProperty).toString(), box->isChecked());
    return values;
}

void FrmPowerSet::CmdSave_Click()
{
    if (m_user != 0)
        m_logic.store(m_user, boxValues());
}

void FrmPowerSet::runTemplateDialog(const QString &title, bool canAdd)
{
    frmTemplatePower dialog(m_logic, m_StrSelectedTemplateName, title, canAdd, this);
    dialog.exec();
}

void FrmPowerSet::CmdSaveTemplatePower_Click()
{
    runTemplateDialog(SaveTemplateTitle, true);
    if (!m_StrSelectedTemplateName.isEmpty())
        m_logic.saveTemplate(m_StrSelectedTemplateName, boxValues());
}

// The boxes only: nothing is stored until "确定".
void FrmPowerSet::CmdLoadTemplatePower_Click()
{
    runTemplateDialog(LoadTemplateTitle, false);
    if (m_StrSelectedTemplateName.isEmpty())
        return;
    for (QCheckBox *box : taggedBoxes())
        box->setChecked(m_logic.templateValue(m_StrSelectedTemplateName, box->property(TagProperty).toString()));
}

bool FrmPowerSet::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragStartY = int(mouse->globalPosition().y());
            m_dragStartTop = P1->y();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const int lowest = std::min(0, P2->height() - P1->height());
            const int top = std::clamp(
                m_dragStartTop + int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - m_dragStartY, lowest,
                0);
            VS->setValue(-top);
            P1->move(0, top);
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPowerSet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    VS->setValue(0);
    P1->move(0, 0);
}

} // namespace kovra
