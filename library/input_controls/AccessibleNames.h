#pragma once

// Names that screen readers and UI automation read for the boxes a user types into: the caption
// of the label beside a box, as the label shows it but without the colon and the spaces that
// only line captions up ("密        码:" reads 密码).

#include <QString>

class QLabel;
class QWidget;

namespace kovra {

QString accessibleCaption(const QString &labelText);

// Names box after the label's caption. A text box, a date box or a period picker passes the name
// on to the parts that take the focus.
void nameAfterLabel(QWidget *box, const QLabel *label);
void setAccessibleNameOf(QWidget *box, const QString &name);

} // namespace kovra
