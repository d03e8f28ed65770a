#pragma once

// Moving one table row between a form and the database by matching each bound control's tag to
// the column names of a SELECT text. The rules know controls only through BoundControl, so that
// they run without a window; RecordBindingForm.h finds the bound controls of a real form.

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

class CPublic;
class ClsDBFunction;

// Value: a text written as it is, without a mnemonic companion.
enum class BoundKind { Text, Combo, Check, Date, Value };

class BoundControl {
public:
    virtual ~BoundControl() = default;
    virtual BoundKind kind() const = 0;
    // The column the control shows; empty: not bound.
    virtual QString tag() const = 0;
    // What a save takes: the text, "-1"/"0" for a check box, the date picker's SelDate.
    virtual QString savedText() const = 0;
    // Shows a column's value read as text (a check box is ticked by "True").
    virtual void load(const QString &columnText) = 0;
};

inline const QString LoadBindingWhere = QStringLiteral("KovraDB.ModProjectMain.LoadInfoFromDBToForm");
inline const QString SaveBindingWhere = QStringLiteral("KovraDB.ModProjectMain.SaveInfoFromDBToForm");
inline const QString FindInArrWhere = QStringLiteral("KovraDB.ModProjectMain.FindInArr");
inline const QString LoadNeedsOneRowText
    = QStringLiteral("LoadInfoFromDBToForm函数错误!通过传入的查询语句,得到了多行结果!");

// The index of the first element equal to text (exact, with case), or -1.
int FindInArr(const QStringList &arr, const QString &text);

// Fills the controls from the one row sql selects. 0 when loaded; -1 when sql did not select
// exactly one row (after its message: the controls are unchanged) or a step failed.
int LoadInfoFromDBToForm(ClsDBFunction &db, const QString &sql, const std::vector<BoundControl *> &controls);

// The texts a save writes, one per column of `columns` in order: each bound control's value under
// its tag, the mnemonic text of a text or list beside it, the empty text everywhere else.
QStringList boundRowTexts(CPublic &pub, const QStringList &columns, const std::vector<BoundControl *> &controls);

// Writes the controls into the rows sql selects, or into a new row when addNew and sql selects
// none. 0 when written; -1 when nothing could be written (the failure was reported).
int SaveInfoFromDBToForm(
    ClsDBFunction &db, CPublic &pub, const QString &sql, const std::vector<BoundControl *> &controls, bool addNew);

// A value that no control shows but a save must write (a key the program assigns).
class FixedValue final : public BoundControl {
public:
    FixedValue(QString tag, QString text)
        : m_tag(std::move(tag))
        , m_text(std::move(text))
    {
    }
    BoundKind kind() const override { return BoundKind::Value; }
    QString tag() const override { return m_tag; }
    QString savedText() const override { return m_text; }
    void load(const QString &columnText) override { m_text = columnText; }

private:
    QString m_tag;
    QString m_text;
};

} // namespace kovra
