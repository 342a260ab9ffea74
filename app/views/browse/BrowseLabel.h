// The label the sorting screens build their rows and cards from: plain text (names and titles
// are never markup) in a theme colour, named for finding, and letting clicks through to the
// button or card it sits on. Main thread only.
#pragma once

#include "design/PageElements.h"

namespace zelk {

inline Label *browseLabel(const QString &text, const QFont &font, const ZColor &color, QWidget *parent, const char *name = nullptr)
{
    auto *label = new Label(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace zelk
