#include "RecordBinding.h"

#include "ClsDBFunction.h"
#include "Mnemonic.h"
#include "Platform.h"

namespace kovra {

namespace {

constexpr int LoadStepColumns = 100;
constexpr int LoadStepRows = 110;
constexpr int LoadStepOneRow = 120;
constexpr int LoadStepControls = 130;

constexpr int SaveStepColumns = 100;
constexpr int SaveStepControls = 110;
constexpr int SaveStepWrite = 120;

constexpr int FindStepOnly = 100;

} // namespace

int FindInArr(const QStringList &arr, const QString &text)
{
    int found = -1;
    runStep(FindInArrWhere, FindStepOnly, [&] { found = int(arr.indexOf(text)); });
    return found;
}

int LoadInfoFromDBToForm(ClsDBFunction &db, const QString &sql, const std::vector<BoundControl *> &controls)
{
    QStringList names;
    runStep(LoadBindingWhere, LoadStepColumns, [&] { db.GetDBColTitByOpenstr(sql, names); });
    ClsDBFunction::TextTable rows;
    long lastRow = -1;
    long lastCol = -1;
    runStep(LoadBindingWhere, LoadStepRows, [&] { db.GetDBByOpenstr3(sql, rows, lastRow, lastCol); });
    bool oneRow = false;
    runStep(LoadBindingWhere, LoadStepOneRow, [&] {
        oneRow = lastRow == 0 && rows.size() == 1;
        if (!oneRow)
            platform().messageBox(LoadNeedsOneRowText, MsgButtons::Ok, MsgIcon::None);
    });
    if (!oneRow)
        return -1;
    const QStringList &row = rows.front();
    bool loaded = runStep(LoadBindingWhere, LoadStepControls, [&] {
        for (BoundControl *control : controls) {
            const QString tag = control->tag();
            if (tag.isEmpty())
                continue;
            const int column = FindInArr(names, tag);
            if (column >= 0 && column < row.size())
                control->load(row[column]);
        }
    });
    return loaded ? 0 : -1;
}

QStringList boundRowTexts(CPublic &pub, const QStringList &columns, const std::vector<BoundControl *> &controls)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        texts << QString();
    for (BoundControl *control : controls) {
        const QString tag = control->tag();
        if (tag.isEmpty())
            continue;
        const int column = FindInArr(columns, tag);
        if (column >= 0)
            texts[column] = control->savedText();
        if (control->kind() == BoundKind::Text || control->kind() == BoundKind::Combo) {
            const int companion = FindInArr(columns, tag + MnemonicMarker);
            if (companion >= 0)
                texts[companion] = mnemonicText(pub, control->savedText());
        }
    }
    return texts;
}

int SaveInfoFromDBToForm(
    ClsDBFunction &db, CPublic &pub, const QString &sql, const std::vector<BoundControl *> &controls, bool addNew)
{
    QStringList names;
    if (!runStep(SaveBindingWhere, SaveStepColumns, [&] { db.GetDBColTitByOpenstr(sql, names); }))
        return -1;
    QStringList texts;
    if (!runStep(SaveBindingWhere, SaveStepControls, [&] { texts = boundRowTexts(pub, names, controls); }))
        return -1;
    long written = -1;
    runStep(SaveBindingWhere, SaveStepWrite, [&] { written = db.SetDBByOpenstr3(sql, texts, addNew); });
    return written < 0 ? -1 : 0;
}

} // namespace kovra
