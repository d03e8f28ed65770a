#pragma once

// What every list screen of the main window does the first time it is shown.

class QString;
class QWidget;

namespace kovra {

class FilterMC;

// Maximises the screen's child window and puts the typing into the quick-filter box over the
// column titled nameColumn, which also takes the focus whenever the screen gets it.
void maximiseAndFocusFilter(QWidget &screen, FilterMC &grid, const QString &nameColumn);

} // namespace kovra
