#pragma once

// The dialogs laid out in twips, as their forms were drawn: a widget named and put at its place.

#include "Platform.h"

#include <QString>

namespace kovra {

template <typename W> W *placedInTwips(W *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

} // namespace kovra
