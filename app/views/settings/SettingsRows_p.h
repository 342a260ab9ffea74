// The pieces the settings rows share: a 56-high row, its title (13 medium, ink), the secondary
// text (12, ink2) and the title with its secondary text 2 below.
#pragma once

#include "design/PageElements.h"
#include "design/Theme.h"

#include <QVBoxLayout>

namespace zelk::SettingsRows {

inline constexpr int height = 56;

inline Label *title(const QString &text, QWidget *parent)
{
    return new Label(text, Theme::font(13, QFont::Medium), Theme::ink, parent);
}

inline Label *secondary(const QString &text, QWidget *parent)
{
    return new Label(text, Theme::font(12), Theme::ink2, parent);
}

inline QVBoxLayout *titled(const QString &text, QWidget *detail, QWidget *parent)
{
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(title(text, parent));
    stack->addWidget(detail);
    return stack;
}

inline QVBoxLayout *titled(const QString &text, const QString &detail, QWidget *parent)
{
    return titled(text, secondary(detail, parent), parent);
}

// A row and its content line.
inline Row *row(QWidget *parent, const char *name = nullptr)
{
    auto *made = new Row(height, parent);
    if (name)
        made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The heading of a section, with extra space above it after the first.
inline QWidget *heading(const QString &text, int above, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, 0);
    layout->addWidget(new SectionLabel(text, box));
    return box;
}

} // namespace zelk::SettingsRows
