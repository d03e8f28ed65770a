#pragma once

// The record binding on a real form: every text box (UTextbox, QLineEdit), combo box, check box
// and date picker among the form's children whose property "Tag" names a column.

#include "RecordBinding.h"

#include <memory>
#include <vector>

class QWidget;

namespace kovra {

// The tag a control is bound by (its property "Tag").
QString bindingTag(const QWidget *control);
void setBindingTag(QWidget *control, const QString &tag);

// The bound controls of frm, in the form's order; controls of other kinds are left out.
std::vector<std::unique_ptr<BoundControl>> boundControlsOf(QWidget *frm);

std::vector<BoundControl *> pointersTo(const std::vector<std::unique_ptr<BoundControl>> &controls);

int LoadInfoFromDBToForm(ClsDBFunction &db, const QString &sql, QWidget *frm);
// `extra`: values no control of the form shows that the save writes as well.
int SaveInfoFromDBToForm(ClsDBFunction &db, CPublic &pub, const QString &sql, QWidget *frm, bool addNew,
    const std::vector<BoundControl *> &extra = {});

} // namespace kovra
