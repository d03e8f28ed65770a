#include "ClsFilterMC.h"

#include "Currency.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "Mnemonic.h"
#include "TextRules.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QStringList>

namespace kovra {

namespace {

const QString KeyField = QStringLiteral("field]=");
const QString KeyType = QStringLiteral("Type]=");
const QString KeyBlur = QStringLiteral("blur]=");
const QString KeyRLtoN = QStringLiteral("RLtoN]=");

const QString TypeStr = QStringLiteral("str");
const QString TypeNum = QStringLiteral("num");
const QString TypeDate = QStringLiteral("date");
const QString TypeBool = QStringLiteral("bool");
const QString Yes = QStringLiteral("yes");

const QString ConnectiveAnd = QStringLiteral(" and ");
const QString ConnectiveOr = QStringLiteral(" or ");

QString column(const QString &field)
{
    return u'[' + field + u']';
}

// A text literal of the Jet dialect. The box cleaning already keeps quotes out; doubling them
// here keeps the addition sound for texts that did not come through a box.
QString literal(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

QString likePattern(const QString &word, bool fuzzy)
{
    return literal(fuzzy ? u'%' + word + u'%' : word);
}

struct Conditions {
    QString text;
    void add(const QString &connective, const QString &condition)
    {
        if (!text.isEmpty())
            text += connective;
        text += condition;
    }
};

QString valueAfterKey(const QString &part, const QString &key)
{
    QString v = part;
    v.remove(key);
    return v.trimmed();
}

} // namespace

bool FilterHost::fuzzySwitch() const
{
    const QCheckBox *box = ChkBlur();
    return box && box->isChecked();
}

QString fastFilterTag(const UTextbox *box)
{
    return box ? box->property("Tag").toString() : QString();
}

void setFastFilterTag(UTextbox *box, const QString &tag)
{
    box->setProperty("Tag", tag);
}

FastFilterTagInfo ClsFilterMC::GetInfoFromFastFilterTag(const QString &TagWord) const
{
    FastFilterTagInfo info;
    const QStringList parts = TagWord.split(u'[');
    for (const QString &part : parts) {
        if (part.left(7) == KeyField)
            info.field = valueAfterKey(part, KeyField);
        else if (part.left(6) == KeyType)
            info.Type = valueAfterKey(part, KeyType);
        else if (part.left(6) == KeyBlur)
            info.blur = valueAfterKey(part, KeyBlur);
        else if (part.left(7) == KeyRLtoN)
            info.RLtoN = valueAfterKey(part, KeyRLtoN);
    }
    return info;
}

QString ClsFilterMC::ReplaceRLtoN(const QString &str)
{
    return kovra::ReplaceRLtoN(str);
}

QString ClsFilterMC::FilCmdStr(const QString &str)
{
    if (str.isEmpty())
        return QString();
    QString out;
    out.reserve(str.size());
    for (QChar c : str) {
        // Control characters other than tab are dropped too: the engine reads a statement only up
        // to a NUL, and the others are never meant as part of a word.
        if (c == u'\'' || c == u'[' || c == u']' || (c.category() == QChar::Other_Control && c != u'\t'))
            continue;
        out += c;
    }
    return out;
}

QString ClsFilterMC::FixOpenstr(const QString &Openstr, const QString &TagWord, bool ifBlur) const
{
    const FastFilterTagInfo info = GetInfoFromFastFilterTag(TagWord);
    QString text = Openstr;
    if (info.RLtoN == Yes)
        text = ReplaceRLtoN(text);
    const QString col = column(info.field);
    Conditions conditions;

    if (info.Type == TypeStr || info.Type == TypeNum) {
        const QStringList words = text.trimmed().split(u' ');
        const QString &blank = LibStrings().StrEmpty;
        for (const QString &word : words) {
            if (info.Type == TypeStr) {
                if (word.isEmpty() || word == u"-")
                    continue;
                if (word.startsWith(u'-')) {
                    QString w = word;
                    w.remove(u'-');
                    conditions.add(ConnectiveAnd, col + QStringLiteral(" not like ") + likePattern(w, ifBlur));
                } else if (!blank.isEmpty() && word == blank) {
                    conditions.add(
                        ConnectiveOr, u'(' + col + QStringLiteral(" = '' or ") + col + QStringLiteral(" is null)"));
                } else {
                    conditions.add(ConnectiveOr, col + QStringLiteral(" like ") + likePattern(word, ifBlur));
                }
            } else if (IsStringNumeric(word)) {
                // Written from the parsed amount: only digits, a sign and a decimal point reach the SQL.
                const auto amount = Currency::parse(word);
                if (amount)
                    conditions.add(ConnectiveOr, col + QStringLiteral(" = ") + amount->toString());
            } else if (word == u"-") {
                conditions.add(ConnectiveAnd, col + QStringLiteral(" < 0"));
            }
        }
    } else if (info.Type == TypeDate) {
        if (const auto date = parseDateText(text))
            conditions.add(ConnectiveAnd,
                QStringLiteral("DateDiff('d', ") + col + QStringLiteral(", #") + storedDateText(*date)
                    + QStringLiteral("#) = 0"));
    } else if (info.Type == TypeBool) {
        const LibStringTable &s = LibStrings();
        if (!s.StrTure.isEmpty() && text == s.StrTure)
            conditions.add(ConnectiveAnd, col + QStringLiteral(" = -1"));
        else if (!s.StrFalse.isEmpty() && text == s.StrFalse)
            conditions.add(ConnectiveAnd, col + QStringLiteral(" = 0"));
    }

    if (conditions.text.isEmpty())
        return QString();
    return QStringLiteral(" and (") + conditions.text + u')';
}

void ClsFilterMC::SetFastFilterBackColor(FilterHost &Frm, KovraCell &MC) const
{
    const int last = MC.GetCols() - MC.GetHideCols();
    for (int i = 0; i <= last && i < Frm.fastFilterCount(); ++i) {
        UTextbox *box = Frm.FastFilter(i);
        if (!box)
            continue;
        if (box->Text().isEmpty())
            box->setBackColor(FastFilterColorEmpty);
        else if (MC.GetColTextIsMultiple(i))
            box->setBackColor(FastFilterColorManyValues);
        else
            box->setBackColor(FastFilterColorOneValue);
    }
}

void ClsFilterMC::MoveFastFilter(FilterHost &Frm, int Col) const
{
    if (!Frm.hasFastFilter())
        return;
    KovraCell *mc = Frm.MC();
    UTextbox *first = Frm.FastFilter(0);
    if (!mc || !first)
        return;
    if (Col < mc->GetLeftCol()) {
        int hidden = 0;
        for (int c = 0; c < mc->GetLeftCol() && c <= mc->GetCols(); ++c)
            hidden += mc->GetColWidth(c);
        first->move(-hidden, first->y());
    }
    if (Col <= 0)
        Col = 1;
    const int last = mc->GetCols() - mc->GetHideCols();
    for (int i = Col; i <= last && i < Frm.fastFilterCount(); ++i) {
        UTextbox *prev = Frm.FastFilter(i - 1);
        UTextbox *box = Frm.FastFilter(i);
        if (!prev || !box)
            continue;
        // Neighbouring boxes share one pixel, as the grid's columns share their line.
        box->move(prev->x() + prev->width() - 1, first->y() - (box->height() - first->height()));
    }
}

} // namespace kovra
