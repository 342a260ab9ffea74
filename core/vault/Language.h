// The built-in text languages (English, Portuguese, Spanish) that pick the program's own
// content: organisation folder names, guides, templates. Not the interface language, and
// never stored in a file.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zelk::Guide {

struct Language
{
    enum Value : quint8 { english, portuguese, spanish };

    constexpr Language(Value v = english) : value(v) {}
    constexpr operator Value() const { return value; }

    // "en", "pt" or "es".
    QString rawValue() const;
    // Exactly one of the three raw values; nothing for any other text ("EN", "en-US").
    static std::optional<Language> fromRawValue(QStringView text);
    // Any language or locale code ("pt-BR", "ES", "Portuguese"); English when unknown.
    static Language fromCode(QStringView code);
    static QList<Language> allCases();

    Value value;
};

inline size_t qHash(Language language, size_t seed = 0) { return ::qHash(int(language.value), seed); }

} // namespace zelk::Guide
