#pragma once

// One SQL text as the program runs it, for the table test that runs every text on the demo shop.
// Each …Sql.h ends with a function listing its texts; every constant the header declares is named
// in that function's body (a part that a builder puts together may be named in a comment beside
// the builder's sample call), unless its declaration is marked "// not SQL".

#include <QString>
#include <QVariantList>

namespace kovra {

struct SqlTextEntry {
    // Unique in its list.
    const char *name = "";
    // The text, or a sample call of the builder that puts it together.
    QString text = {};
    // What the code appends to the text: a number, a quoted document number, a where clause…
    QString completion = {};
    // The values bound to its "?" placeholders, in order.
    QVariantList params = {};
    // An UPDATE, INSERT or DELETE, or a SELECT whose recordset the code writes through.
    bool writes = false;
};

} // namespace kovra
