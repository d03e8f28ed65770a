#pragma once

// Fills a grid from a SELECT text: the column set-up (titles, formats, alignments and, for a host
// with quick-filter boxes, the boxes and their tags), the rows as display texts in both storage
// modes, the colouring, and the column widths a screen keeps in the settings file.
//
// Engine errors (a bad SELECT text, no connection) and the grid's refusals are not caught here:
// they reach the caller as exceptions.

#include "Engine.h"
#include "FilterHost.h"
#include "KovraCellTypes.h"
#include "KovraTextTable.h"

#include <QString>

#include <utility>
#include <vector>

namespace kovra {

class KovraCell;

// Caller-held texts that a grid in shadow mode shows: rows 0 .. lastRow by columns 0 .. lastCol.
// The grid refers to these texts, so the matrix must outlive what the grid shows of it.
using KovraTextMatrix = KovraTextTable;

class ClsKovraCellExt {
public:
    // The string-table texts are read when the object is made.
    ClsKovraCellExt();

    // The set-up of a grid not in shadow mode, with internal titles; refused in shadow mode.
    void GetMCTitleAndTpye2(
        FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols, const QString &HideTiTWord = QString());
    // The column set-up. HideCols -1 asks to find the first mnemonic column; the value found is
    // returned. Frm may be nullptr (no boxes). Tags never look for a mnemonic companion here.
    void GetMCTitleAndTpye(FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols,
        const QString &HideTiTWord, KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr);
    // The filter grid's form of the set-up: a text column with a mnemonic companion gets a box that
    // filters the companion and stands taller.
    void GetMCTitleAndTpyeWithCompanions(FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols,
        const QString &HideTiTWord, KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr);

    // The row loading of a grid not in shadow mode; refused in shadow mode.
    void LoadDBRecordsetToMC2(FilterHost *Frm, KovraCell &MC, const QString &Openstr, bool SetColor = true);
    // The row loading. A failure to open the query leaves the grid as it was.
    void LoadDBRecordsetToMC(FilterHost *Frm, KovraCell &MC, const QString &Openstr, KovraTextMatrix &CellTexts,
        KovraTextRefTable &CellTextsPtr, bool SetColor = true);
    // Appends the query's rows below the grid's rows (not in shadow mode); no redraw, no colouring.
    void AddDBRecordsetToMC(KovraCell &MC, const QString &Openstr);

    // Stored widths of section KeyName, or the automatic widths when none fit. Never fails.
    void LoadMCColsWidth(KovraCell &MC, const QString &KeyName);
    // The WHERE addition of all quick-filter boxes of columns 0 .. Cols minus the hidden ones.
    QString MakeOpenstr(const FilterHost &Frm, int Cols) const;
    // Stores the visible columns' widths; false when the settings file could not be written.
    bool SaveMCColsWidth(KovraCell &MC, const QString &KeyName);

    // The display text of field i of the current record by the field-type table.
    QString displayText(const Recordset &rs, int i, bool quantityColumn) const;
    // The same for field i, of the given type, of a row read by Connection::readRows.
    QString displayText(const RowReader &rs, FieldType type, int i, bool quantityColumn) const;
    // The same written into out, whose storage is used again where the reader can (a load into
    // kept texts).
    void displayTextInto(const RowReader &rs, FieldType type, int i, bool quantityColumn, QString &out) const;
    // The end of a loading: the host's colouring or the standard banding (with SetColor), the
    // redraw and the boxes' colours.
    void colour(FilterHost *Frm, KovraCell &MC, bool SetColor);
    // The width text SaveMCColsWidth stores: each visible column's width followed by ",".
    static QString colsWidthText(const KovraCell &MC);

private:
    void setUpColumns(FilterHost *Frm, KovraCell &MC, const QString &Openstr, int &HideCols, const QString &HideTiTWord,
        KovraTextMatrix &CellTitleTexts, KovraTextRefTable &CellTitleTextsPtr, bool companions);
    // The display text of a value that is not shown as the database holds it.
    QString convertedText(const RowReader &rs, FieldType type, int i, bool quantityColumn) const;

    QString m_strTrue;
    QString m_strFalse;
    QString m_strNum;
    QString m_strUnknownType;
};

} // namespace kovra
