#include "ClsKovraCellExt.h"
#include "DisplayTextRows.h"

#include "CPublic.h"
#include "ClsFilterMC.h"
#include "Currency.h"
#include "Engine.h"
#include "KovraCell.h"
#include "LibStrings.h"
#include "Mnemonic.h"
#include "Platform.h"
#include "TextRules.h"
#include "UTextbox.h"
#include "cIniFile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kovra {

namespace {

const QString ColWidthKey = QStringLiteral("ColWidth");
const QString MsgTitleInShadowMode = QStringLiteral("Can not use GetMCTitleAndTpye2 in ShadowMode!");
const QString MsgLoadInShadowMode = QStringLiteral("ShadowMode!");

// Turns a missing connection into an EngineError, so callers can use the reference without a test
// of their own.
Connection &queryConnection()
{
    Connection *db = libraryConnection();
    if (!db)
        throw EngineError(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    return *db;
}

std::unique_ptr<Recordset> openQuery(const QString &openstr)
{
    return queryConnection().openRecordset(openstr);
}

// cols is the index of the last column, not a count: a grid with cols 4 needs at least 5 fields.
// Surplus fields are accepted.
void requireFields(int fields, int cols)
{
    if (fields < cols + 1)
        throw EngineError(ErrItemNotFound,
            QStringLiteral("The query returns %1 fields; the grid shows %2 columns.").arg(fields).arg(cols + 1));
}

// An empty text is contained in every name, so without the first test an empty strNum would make
// each column a quantity column.
bool isQuantityField(const QString &name, const QString &strNum)
{
    return !strNum.isEmpty() && name.contains(strNum);
}

bool isMnemonicName(const QString &name)
{
    return isMnemonicColumnName(name) || name.contains(MnemonicMarkerTraditional);
}

// The query's field named exactly name + mark, in either script; empty when there is none.
QString companionOf(const Recordset &rs, const QString &name)
{
    const QString simplified = name + MnemonicMarker;
    const QString traditional = name + MnemonicMarkerTraditional;
    for (int j = 0; j < rs.fieldCount(); ++j) {
        const QString candidate = rs.fieldName(j);
        // If the query holds both forms, the one that stands earlier among its fields wins.
        if (candidate == simplified || candidate == traditional)
            return candidate;
    }
    return QString();
}

// ".5" becomes "0.5"; a text that does not start with a point is only trimmed.
QString withLeadingZero(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    return text;
}

bool isCurrencyValue(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// A Currency is written from its own value. A double takes the same route when it converts, and is
// otherwise printed with four decimals, so 2.5 would read "2.5000".
QString fixed4(const QVariant &v)
{
    if (isCurrencyValue(v))
        return v.value<Currency>().toFixed4();
    const double d = v.toDouble();
    if (const auto c = Currency::fromDouble(d))
        return c->toFixed4();
    return QString::number(d, 'f', 4);
}

QString shortest(const QVariant &v)
{
    if (isCurrencyValue(v))
        return v.value<Currency>().toString();
    return numberToText(v.toDouble());
}

} // namespace

ClsKovraCellExt::ClsKovraCellExt()
    : m_strTrue(LibStrings().StrTure)
    , m_strFalse(LibStrings().StrFalse)
    , m_strNum(LibStrings().StrNum)
    , m_strUnknownType(LibStrings().StrUnknownType)
{
}

// Wraps the recordset as a row reader, so recordset loads and streamed loads produce the same
// texts.
QString ClsKovraCellExt::displayText(const Recordset &rs, int i, bool quantityColumn) const
{
    return displayText(RecordsetRowReader(rs), rs.fieldType(i), i, quantityColumn);
}

QString ClsKovraCellExt::displayText(const RowReader &rs, FieldType type, int i, bool quantityColumn) const
{
    QString text;
    displayTextInto(rs, type, i, quantityColumn, text);
    return text;
}

void ClsKovraCellExt::displayTextInto(
    const RowReader &rs, FieldType type, int i, bool quantityColumn, QString &out) const
{
    // Texts in text columns and whole numbers in number columns read as they are held.
    const RowReader::Stored stored = rs.stored(i);
    // A null yes/no value reads as the false text; a null of another type reads as empty.
    if (stored == RowReader::Stored::Null) {
        out = type == adBoolean ? m_strFalse : QString();
        return;
    }
    // The shortcut needs the stored form and the column type to agree. A whole number held in a
    // text column, for example, goes through convertedText instead.
    if ((stored == RowReader::Stored::Text && (type == adVarWChar || type == adLongVarWChar))
        || (stored == RowReader::Stored::Integer && type == adInteger)) {
        rs.textInto(i, out);
        return;
    }
    out = convertedText(rs, type, i, quantityColumn);
}

QString ClsKovraCellExt::convertedText(const RowReader &rs, FieldType type, int i, bool quantityColumn) const
{
    const QVariant v = rs.value(i);
    // Handled before the general null exit below, because a null yes/no value must show the false
    // text and not an empty cell.
    if (type == adBoolean)
        return v.isValid() && !v.isNull() && v.toBool() ? m_strTrue : m_strFalse;
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case adInteger:
        // A fractional value in a whole-number column is rounded, halves away from zero: 2.5 shows
        // 3 and -2.5 shows -3.
        if (v.metaType() == QMetaType::fromType<double>())
            return QString::number(std::llround(v.toDouble()));
        return QString::number(v.toLongLong());
    case adDouble:
    case adCurrency:
        // Quantity columns skip the four-decimal form; the leading zero is added only for them.
        return quantityColumn ? withLeadingZero(shortest(v)) : fixed4(v);
    case adDate:
        // Only the date part is shown; a time of day is dropped.
        return formatDate(v.toDateTime().date());
    case adVarWChar:
    case adLongVarWChar:
        if (v.metaType() == QMetaType::fromType<QString>())
            return v.toString();
        return rs.text(i);
    default:
        return rs.text(i);
    }
}

// The title tables are locals that die on return. That is why shadow mode is refused: the grid
// would be left with pointers into them. Outside shadow mode the set-up does not touch them.
void ClsKovraCellExt::GetMCTitleAndTpye2(
    FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols, const QString &HideTiTWord)
{
    if (MC.GetShadowMode()) {
        platform().messageBox(MsgTitleInShadowMode, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    KovraTextMatrix titles;
    KovraTextRefTable refs;
    GetMCTitleAndTpye(Frm, MC, Openstr, HideCols, HideTiTWord, titles, refs);
}

void ClsKovraCellExt::GetMCTitleAndTpye(FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols,
    const QString &HideTiTWord, KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr)
{
    setUpColumns(Frm, MC, Openstr, HideCols, HideTiTWord, CellTitleTexts, CellTitleTextsPtr, false);
}

void ClsKovraCellExt::GetMCTitleAndTpyeWithCompanions(FilterHost *Frm, KovraCell &MC, const QString &Openstr,
    int &HideCols, const QString &HideTiTWord, KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr)
{
    setUpColumns(Frm, MC, Openstr, HideCols, HideTiTWord, CellTitleTexts, CellTitleTextsPtr, true);
}

void ClsKovraCellExt::setUpColumns(FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols,
    const QString &HideTiTWord, KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr, bool companions)
{
    auto rs = openQuery(Openstr);
    const int fields = rs->fieldCount();
    if (HideCols == -1) {
        HideCols = 1;
        for (int k = 0; k < fields; ++k) {
            if (isMnemonicName(rs->fieldName(k))) {
                HideCols = fields - k + 1;
                break;
            }
        }
    }
    const int N = fields - HideCols;
    MC.SetCols(N);
    const bool shadow = MC.GetShadowMode();
    if (shadow) {
        CellTitleTexts.resize(0, N);
        CellTitleTextsPtr.resize(0, N);
    }
    const bool boxes = Frm && Frm->hasFastFilter();
    const int V = N - MC.GetHideCols();
    if (Frm)
        Frm->setUpFieldsRead(columnNames(*rs));

    for (int i = 0; i <= N; ++i) {
        const QString name = rs->fieldName(i);
        QString title = name;
        if (!HideTiTWord.isEmpty())
            title.remove(HideTiTWord);
        if (shadow) {
            CellTitleTexts.setText(0, i, title);
        } else {
            MC.SetTextByCell(title, 0, i);
        }
        if (i > V)
            continue;
        const int type = rs->fieldType(i);
        if (!boxes) {
            if (type == adInteger || type == adDouble || type == adCurrency) {
                MC.SetFormatByCol(McColFormatNum, i);
                MC.SetAlignmentByCol(McColAlignmentRight, i);
            } else if (type == adDate) {
                MC.SetFormatByCol(McColFormatDate, i);
            }
            continue;
        }
        UTextbox *box = i == 0 ? Frm->FastFilter(0) : Frm->addFastFilter(i);
        box->setVisible(true);
        const QString field = QStringLiteral("[field]=") + name;
        switch (type) {
        case adInteger:
        case adDouble:
        case adCurrency:
            setFastFilterTag(box, field + QStringLiteral(" [Type]=num"));
            MC.SetFormatByCol(McColFormatNum, i);
            MC.SetAlignmentByCol(McColAlignmentRight, i);
            break;
        case adDate:
            setFastFilterTag(box, field + QStringLiteral(" [Type]=date"));
            MC.SetFormatByCol(McColFormatDate, i);
            break;
        case adBoolean:
            setFastFilterTag(box, field + QStringLiteral(" [Type]=bool"));
            break;
        case adVarWChar:
        case adLongVarWChar: {
            const QString companion = companions ? companionOf(*rs, name) : QString();
            if (!companion.isEmpty()) {
                setFastFilterTag(
                    box, QStringLiteral("[field]=") + companion + QStringLiteral(" [Type]=str [blur]=yes [RLtoN]=yes"));
                box->resize(box->width(), twipsToPixels(FastFilterMnemonicHeightTwips));
            } else {
                setFastFilterTag(box, field + QStringLiteral(" [Type]=str [blur]=yes"));
                if (companions)
                    box->resize(box->width(), twipsToPixels(FastFilterHeightTwips));
            }
            break;
        }
        default:
            rs->Close();
            platform().messageBox(
                m_strUnknownType + QString::number(type), MsgButtons::Ok, MsgIcon::None, Frm->hostName());
            return;
        }
    }
    // Boxes left from an earlier set-up with more columns take no part any more.
    if (boxes) {
        for (int i = std::max(V + 1, 1); i < Frm->fastFilterCount(); ++i) {
            if (UTextbox *box = Frm->FastFilter(i)) {
                setFastFilterTag(box, QString());
                box->setVisible(false);
            }
        }
    }
    if (shadow) {
        CellTitleTextsPtr.referTo(CellTitleTexts, 0, N);
        MC.SetTextByAreaPtr(CellTitleTextsPtr, 0, 0, 0, N);
    }
    rs->Close();
}

// As with the titles, the tables are locals, so a shadow grid would be left pointing at texts that
// die on return.
void ClsKovraCellExt::LoadDBRecordsetToMC2(FilterHost *Frm, KovraCell &MC, const QString &Openstr, bool SetColor)
{
    if (MC.GetShadowMode()) {
        platform().messageBox(MsgLoadInShadowMode, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    KovraTextMatrix texts;
    KovraTextRefTable refs;
    LoadDBRecordsetToMC(Frm, MC, Openstr, texts, refs, SetColor);
}

DisplayTextRows::DisplayTextRows(const ClsKovraCellExt &ext, int cols, const QString &strNum, int expectedRows)
    : m_ext(ext)
    , m_cols(cols)
    , m_strNum(strNum)
{
    m_texts.resize(-1, cols);
    m_texts.reserve(expectedRows + 1);
}

bool DisplayTextRows::columns(const QStringList &names, const std::vector<std::optional<FieldType>> &types)
{
    requireFields(int(names.size()), m_cols);
    for (int i = 0; i <= m_cols; ++i) {
        // A type that only the values show is worked out by the recordset.
        if (!types[std::size_t(i)])
            return false;
        m_types.push_back(*types[std::size_t(i)]);
        m_quantity.push_back(char(isQuantityField(names[i], m_strNum)));
    }
    m_texts.appendRow();
    return true;
}

void DisplayTextRows::row(const RowReader &row)
{
    m_texts.appendRow();
    const int r = m_texts.lastRow();
    for (int i = 0; i <= m_cols; ++i) {
        m_ext.displayTextInto(row, m_types[std::size_t(i)], i, m_quantity[std::size_t(i)], m_text);
        m_texts.setText(r, i, m_text);
    }
    ++m_rows;
}

KovraTextTable DisplayTextRows::takeTexts()
{
    KovraTextTable taken;
    taken.swap(m_texts);
    m_texts.resize(-1, m_cols);
    m_rows = 0;
    return taken;
}

void ClsKovraCellExt::LoadDBRecordsetToMC(FilterHost *Frm, KovraCell &MC, const QString &Openstr,
    KovraTextMatrix &CellTexts, KovraTextRefTable &CellTextsPtr, bool SetColor)
{
    const int cols = MC.GetCols();
    if (MC.GetShadowMode()) {
        DisplayTextRows read(*this, cols, m_strNum, CellTexts.lastRow());
        if (queryConnection().readRows(Openstr, read)) {
            const int count = read.rows();
            MC.SetRows(0);
            MC.SetRows(count);
            MC.Clear();
            // The earlier load's texts go; the grid no longer refers to them.
            CellTexts.restart(read.takeTexts());
            CellTextsPtr.referTo(CellTexts, count, cols);
            MC.SetTextByAreaPtr(CellTextsPtr, 1, 0, MC.GetRows(), cols);
            colour(Frm, MC, SetColor);
            return;
        }
    }
    auto rs = openQuery(Openstr);
    requireFields(rs->fieldCount(), cols);
    const int count = int(rs->RecordCount());
    if (count > 0)
        rs->MoveFirst();
    std::vector<char> quantity(std::size_t(cols) + 1);
    for (int i = 0; i <= cols; ++i)
        quantity[std::size_t(i)] = char(isQuantityField(rs->fieldName(i), m_strNum));

    MC.SetRows(0);
    MC.SetRows(count);
    MC.Clear();
    if (MC.GetShadowMode()) {
        CellTexts.resize(count, cols);
        for (int r = 1; r <= count && !rs->EOF(); ++r) {
            for (int i = 0; i <= cols; ++i)
                CellTexts.setText(r, i, displayText(*rs, i, quantity[std::size_t(i)]));
            rs->MoveNext();
        }
        CellTextsPtr.referTo(CellTexts, count, cols);
        MC.SetTextByAreaPtr(CellTextsPtr, 1, 0, MC.GetRows(), cols);
    } else {
        MC.RedimCells(count, cols);
        for (int r = 1; r <= count && !rs->EOF(); ++r) {
            for (int i = 0; i <= cols; ++i)
                MC.SetTextByCell(displayText(*rs, i, quantity[std::size_t(i)]), r, i);
            rs->MoveNext();
        }
    }
    rs->Close();
    colour(Frm, MC, SetColor);
}

// The last step of both load routes. With SetColor false the banding is left out, but the grid is
// still redrawn and the boxes are still coloured to match the new rows.
void ClsKovraCellExt::colour(FilterHost *Frm, KovraCell &MC, bool SetColor)
{
    if (SetColor) {
        bool done = false;
        if (Frm && Frm->hasSetMCColour()) {
            // A host whose own colouring fails gets the standard banding instead.
            try {
                Frm->SetMCColour();
                done = true;
            } catch (const std::exception &) {
            }
        }
        if (!done)
            MC.SetGridColorStyle1(0, MC.GetCols());
    }
    MC.ReDrawGrid();
    if (Frm && Frm->hasFastFilter())
        ClsFilterMC().SetFastFilterBackColor(*Frm, MC);
}

void ClsKovraCellExt::AddDBRecordsetToMC(KovraCell &MC, const QString &Openstr)
{
    if (MC.GetShadowMode())
        return;
    auto rs = openQuery(Openstr);
    const int count = int(rs->RecordCount());
    if (count > 0)
        rs->MoveFirst();
    // Read before the row count grows: 10 rows and 3 new ones give first = 11 and fill rows 11 to
    // 13.
    const int first = MC.GetRows() + 1;
    MC.SetRows(MC.GetRows() + count);
    // Fields beyond the grid's last column have no cell to go to.
    const int fields = std::min(rs->fieldCount(), MC.GetCols() + 1);
    for (int r = first; r < first + count && !rs->EOF(); ++r) {
        for (int i = 0; i < fields; ++i) {
            const FieldType type = rs->fieldType(i);
            const bool quantity
                = isQuantityField(rs->fieldName(i), m_strNum) && (type == adDouble || type == adCurrency);
            // Numbers in quantity columns take the recordset's own text here, unlike in a full
            // load; other cells go through the usual conversion.
            MC.SetTextByCell(quantity ? rs->text(i) : displayText(*rs, i, false), r, i);
        }
        rs->MoveNext();
    }
    rs->Close();
}

void ClsKovraCellExt::LoadMCColsWidth(KovraCell &MC, const QString &KeyName)
{
    try {
        const cIniFile *ini = librarySettingsFile();
        const QString value = ini ? ini->GetFile(KeyName, ColWidthKey, QString()) : QString();
        const QStringList parts = value.split(u',');
        const int last = MC.GetCols() - MC.GetHideCols();
        std::vector<int> widths;
        bool ok = !value.isEmpty() && parts.size() >= last + 1;
        for (int i = 0; ok && i <= last; ++i) {
            const int w = parts[i].trimmed().toInt(&ok);
            widths.push_back(w);
        }
        if (ok) {
            MC.SetWidthsAwaitRows(false);
            MC.SetColsWidth(widths);
            return;
        }
    } catch (const std::exception &) {
        // Unusable stored widths fall back to the automatic ones below.
    }
    MC.SetWidthsAwaitRows(true);
    try {
        MC.SetColsWidthAsAppropriate(false, true);
    } catch (const std::exception &) {
    }
}

// Widths 80 and 60 give "80,60,", the form LoadMCColsWidth reads back.
QString ClsKovraCellExt::colsWidthText(const KovraCell &MC)
{
    QString value;
    const int last = MC.GetCols() - MC.GetHideCols();
    for (int i = 0; i <= last; ++i)
        value += QString::number(MC.GetColWidth(i)) + u',';
    return value;
}

// False also when there is no settings file at all.
bool ClsKovraCellExt::SaveMCColsWidth(KovraCell &MC, const QString &KeyName)
{
    cIniFile *ini = librarySettingsFile();
    if (!ini)
        return false;
    return ini->WriteFile(KeyName, ColWidthKey, colsWidthText(MC));
}

QString ClsKovraCellExt::MakeOpenstr(const FilterHost &Frm, int Cols) const
{
    const KovraCell *mc = Frm.MC();
    // A host without a grid counts as having no hidden columns.
    const int last = Cols - (mc ? mc->GetHideCols() : 0);
    const bool fuzzy = Frm.fuzzySwitch();
    const ClsFilterMC filter;
    QString result;
    // Bounded by the box count as well, since a host may have fewer boxes than visible columns.
    for (int i = 0; i <= last && i < Frm.fastFilterCount(); ++i) {
        const UTextbox *box = Frm.FastFilter(i);
        if (!box)
            continue;
        const QString text = box->Text();
        const QString tag = fastFilterTag(box);
        // Each addition brings its own leading " and (", so the parts are simply joined and a row
        // must meet the conditions of all filled boxes. An empty tag marks a box the set-up has
        // retired.
        if (!text.isEmpty() && !tag.isEmpty())
            result += filter.FixOpenstr(text, tag, fuzzy);
    }
    return result;
}

} // namespace kovra
