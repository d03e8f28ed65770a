#include "ListScreen.h"

#include "FilterMC.h"
#include "KovraCell.h"
#include "UTextbox.h"

#include <QMdiSubWindow>

namespace kovra {

void maximiseAndFocusFilter(QWidget &screen, FilterMC &grid, const QString &nameColumn)
{
    if (auto *child = qobject_cast<QMdiSubWindow *>(screen.parentWidget()))
        child->showMaximized();
    const int nameCol = grid.MC()->GetColNumByCap(nameColumn);
    if (UTextbox *box = grid.FastFilter(nameCol)) {
        screen.setFocusProxy(box->TB);
        box->TB->setFocus();
    }
}

} // namespace kovra
