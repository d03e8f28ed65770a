#include "RecordBindingForm.h"

#include "DTPicker.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace kovra {

namespace {

const char *const TagProperty = "Tag";
const QString TrueText = QStringLiteral("True");
const QString TickedText = QStringLiteral("-1");
const QString ClearedText = QStringLiteral("0");

template <typename Widget> class BoundWidget : public BoundControl {
public:
    explicit BoundWidget(Widget *w)
        : m_w(w)
    {
    }
    QString tag() const override { return bindingTag(m_w); }

protected:
    Widget *m_w;
};

class BoundTextbox final : public BoundWidget<UTextbox> {
public:
    using BoundWidget::BoundWidget;
    BoundKind kind() const override { return BoundKind::Text; }
    QString savedText() const override { return m_w->Text(); }
    void load(const QString &t) override { m_w->setText(t); }
};

class BoundLineEdit final : public BoundWidget<QLineEdit> {
public:
    using BoundWidget::BoundWidget;
    BoundKind kind() const override { return BoundKind::Text; }
    QString savedText() const override { return m_w->text(); }
    void load(const QString &t) override { m_w->setText(t); }
};

class BoundCombo final : public BoundWidget<QComboBox> {
public:
    using BoundWidget::BoundWidget;
    BoundKind kind() const override { return BoundKind::Combo; }
    QString savedText() const override { return m_w->currentText(); }
    void load(const QString &t) override
    {
        if (m_w->isEditable()) {
            m_w->setEditText(t);
            return;
        }
        // A drop-down list that does not hold the value keeps its choice.
        const int index = m_w->findText(t, Qt::MatchExactly);
        if (index >= 0)
            m_w->setCurrentIndex(index);
    }
};

class BoundCheck final : public BoundWidget<QCheckBox> {
public:
    using BoundWidget::BoundWidget;
    BoundKind kind() const override { return BoundKind::Check; }
    QString savedText() const override { return m_w->isChecked() ? TickedText : ClearedText; }
    void load(const QString &t) override { m_w->setChecked(t == TrueText); }
};

class BoundDate final : public BoundWidget<DTPicker> {
public:
    using BoundWidget::BoundWidget;
    BoundKind kind() const override { return BoundKind::Date; }
    QString savedText() const override { return m_w->SelDate(); }
    void load(const QString &t) override { m_w->setSelDate(t); }
};

} // namespace

QString bindingTag(const QWidget *control)
{
    return control ? control->property(TagProperty).toString() : QString();
}

void setBindingTag(QWidget *control, const QString &tag)
{
    control->setProperty(TagProperty, tag);
}

std::vector<std::unique_ptr<BoundControl>> boundControlsOf(QWidget *frm)
{
    std::vector<std::unique_ptr<BoundControl>> bound;
    for (QWidget *w : frm->findChildren<QWidget *>()) {
        if (bindingTag(w).isEmpty())
            continue;
        if (auto *box = qobject_cast<UTextbox *>(w))
            bound.push_back(std::make_unique<BoundTextbox>(box));
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            bound.push_back(std::make_unique<BoundLineEdit>(line));
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            bound.push_back(std::make_unique<BoundCombo>(combo));
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            bound.push_back(std::make_unique<BoundCheck>(check));
        else if (auto *date = qobject_cast<DTPicker *>(w))
            bound.push_back(std::make_unique<BoundDate>(date));
    }
    return bound;
}

std::vector<BoundControl *> pointersTo(const std::vector<std::unique_ptr<BoundControl>> &controls)
{
    std::vector<BoundControl *> out;
    out.reserve(controls.size());
    for (const auto &c : controls)
        out.push_back(c.get());
    return out;
}

int LoadInfoFromDBToForm(ClsDBFunction &db, const QString &sql, QWidget *frm)
{
    const auto controls = boundControlsOf(frm);
    return LoadInfoFromDBToForm(db, sql, pointersTo(controls));
}

int SaveInfoFromDBToForm(ClsDBFunction &db, CPublic &pub, const QString &sql, QWidget *frm, bool addNew,
    const std::vector<BoundControl *> &extra)
{
    const auto controls = boundControlsOf(frm);
    std::vector<BoundControl *> all = pointersTo(controls);
    all.insert(all.end(), extra.begin(), extra.end());
    return SaveInfoFromDBToForm(db, pub, sql, all, addNew);
}

} // namespace kovra
