// The built-in text languages (English, Portuguese, Spanish) that pick the program's own
// content: organisation folder names, guides, templates. Not the interface language, and
// never stored in a file.
#pragma once

#include "support/RawValue.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zelk::Guide {

struct Language : RawValueEnum<Language>
{
    enum Value : quint8 { english, portuguese, spanish };
    // Only these exact texts: "EN" or "en-US" is no raw value.
    static constexpr std::array<QStringView, 3> rawValues{u"en", u"pt", u"es"};

    constexpr Language(Value v = english) : value(v) {}
    constexpr operator Value() const { return value; }

    // Any language or locale code ("pt-BR", "ES", "Portuguese"); English when unknown.
    static Language fromCode(QStringView code);

    Value value;
};

inline size_t qHash(Language language, size_t seed = 0) { return ::qHash(int(language.value), seed); }

} // namespace zelk::Guide
