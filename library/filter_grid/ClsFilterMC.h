#pragma once

// Quick-filter tags and the rewriting of a box's text into an addition for a WHERE clause, and
// the layout routines that place and colour the boxes of any FilterHost.
//
// The addition is plain Jet text that the host appends after its WHERE clause. Typed words only
// ever stand inside quoted LIKE patterns (with any quote doubled), numbers and dates are written
// from their parsed values, so no typed text can change what the statement does.

#include "FilterHost.h"

#include <QString>

namespace kovra {

class KovraCell;

struct FastFilterTagInfo {
    QString field;
    QString Type;
    QString blur;
    QString RLtoN;
};

class ClsFilterMC {
public:
    // The addition for one box: "" or " and (" conditions ")". Openstr is the box's text.
    QString FixOpenstr(const QString &Openstr, const QString &TagWord, bool ifBlur) const;
    FastFilterTagInfo GetInfoFromFastFilterTag(const QString &TagWord) const;
    // Every r, R, l and L becomes n.
    static QString ReplaceRLtoN(const QString &str);
    // White for an empty box, light green when its column shows one text, grey for several.
    void SetFastFilterBackColor(FilterHost &Frm, KovraCell &MC) const;
    // Places boxes Col .. last visible column after their left neighbours; -1 from the first.
    void MoveFastFilter(FilterHost &Frm, int Col = -1) const;
    // Removes every "'", "[" and "]", and every control character but tab.
    static QString FilCmdStr(const QString &str);
};

} // namespace kovra
