#include "vault/Language.h"

#include "support/Text.h"

namespace zelk::Guide {

Language Language::fromCode(QStringView code)
{
    // The first two characters (user-perceived, so "es" plus an accent is not "es") of the
    // lower-cased code; a one-letter code matches nothing.
    return fromRawValue(Text::firstCharacters(code.toString().toLower(), 2)).value_or(english);
}

} // namespace zelk::Guide
