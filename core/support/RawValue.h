// Reading an enumeration back from its stored text: the one case whose raw value is exactly
// the text. For the small enum structs that give rawValue() and allCases().
#pragma once

#include <QStringView>
#include <optional>

namespace zelk {

template<typename Enum>
std::optional<Enum> caseWithRawValue(QStringView text)
{
    for (Enum candidate : Enum::allCases())
        if (text == candidate.rawValue())
            return candidate;
    return std::nullopt;
}

} // namespace zelk
