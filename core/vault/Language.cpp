#include "vault/Language.h"

#include "support/RawValue.h"
#include "support/Text.h"

namespace zelk::Guide {

QString Language::rawValue() const
{
    switch (value) {
    case english: return QStringLiteral("en");
    case portuguese: return QStringLiteral("pt");
    case spanish: return QStringLiteral("es");
    }
    return QStringLiteral("en");
}

std::optional<Language> Language::fromRawValue(QStringView text)
{
    return caseWithRawValue<Language>(text);
}

Language Language::fromCode(QStringView code)
{
    // The first two characters (user-perceived, so "es" plus an accent is not "es") of the
    // lower-cased code; a one-letter code matches nothing.
    const QString prefix = Text::firstCharacters(code.toString().toLower(), 2);
    for (Language language : allCases())
        if (prefix == language.rawValue())
            return language;
    return english;
}

QList<Language> Language::allCases()
{
    return {english, portuguese, spanish};
}

} // namespace zelk::Guide
