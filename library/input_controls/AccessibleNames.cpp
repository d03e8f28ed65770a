#include "AccessibleNames.h"

#include "DTPicker.h"
#include "UTextbox.h"

#include <QLabel>

namespace kovra {

namespace {

bool isWide(QChar c)
{
    return c.unicode() > 0x2E7F;
}

} // namespace

QString accessibleCaption(const QString &labelText)
{
    QString text;
    text.reserve(labelText.size());
    for (qsizetype i = 0; i < labelText.size(); ++i) {
        const QChar c = labelText.at(i);
        // "&&" is a literal ampersand, a single one marks the shortcut letter.
        if (c == u'&') {
            if (i + 1 < labelText.size() && labelText.at(i + 1) == u'&')
                text += labelText.at(++i);
            continue;
        }
        text += c;
    }
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    text = text.trimmed();
    // Spaces between two Chinese characters only spread a caption to the width of its neighbours.
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' && i > 0 && i + 1 < text.size() && isWide(text.at(i - 1)) && isWide(text.at(i + 1)))
            continue;
        name += c;
    }
    return name;
}

void setAccessibleNameOf(QWidget *box, const QString &name)
{
    if (!box)
        return;
    if (auto *text = qobject_cast<UTextbox *>(box))
        text->setAccessibleName(name);
    else if (auto *date = qobject_cast<DTPicker *>(box))
        date->setAccessibleName(name);
    else
        box->setAccessibleName(name);
}

void nameAfterLabel(QWidget *box, const QLabel *label)
{
    if (label)
        setAccessibleNameOf(box, accessibleCaption(label->text()));
}

} // namespace kovra
