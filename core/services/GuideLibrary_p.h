// The built-in guide texts, private to the guides: one entry per guide, in library order,
// each with a title, a summary and a body for every language. Data only; the rules over it
// are in Guide.cpp.
#pragma once

#include "vault/Language.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zelk::Guide::Library {

struct Text
{
    QString title;
    QString summary;
    QString markdown;
};

struct Entry
{
    QString id;
    QHash<Language, Text> texts;
};

// Built on first use, never changed.
const QList<Entry> &entries();

} // namespace zelk::Guide::Library
