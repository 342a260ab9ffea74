// Enumerations stored as text: one table of texts per enumeration, indexed by the case's value
// in declaration order, gives both the text of a case and the case of a text (exact match).
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace zelk {

// The case whose text in `texts` (indexed by the case's value) is exactly `text`.
template<typename Enum, std::size_t N>
std::optional<Enum> caseWithRawValue(QStringView text, const std::array<QStringView, N> &texts)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == texts[i])
            return static_cast<Enum>(i);
    return std::nullopt;
}

// For an enum struct: a nested `Value`, a member `value` and a static `rawValues` table.
template<typename Struct>
std::optional<Struct> caseWithRawValue(QStringView text)
{
    const auto value = caseWithRawValue<typename Struct::Value>(text, Struct::rawValues);
    return value ? std::optional<Struct>(Struct(*value)) : std::nullopt;
}

// The stored text, reading it back and every case, for an enum struct that derives from this
// (struct Bucket : RawValueEnum<Bucket>) and declares its `rawValues`. It adds no comparison:
// cases compare through their conversion to Value.
template<typename Self>
struct RawValueEnum
{
    QString rawValue() const
    {
        return Self::rawValues[std::size_t(static_cast<const Self &>(*this).value)].toString();
    }
    // Exactly one of the raw values (case-sensitive); nothing otherwise.
    static std::optional<Self> fromRawValue(QStringView text) { return caseWithRawValue<Self>(text); }
    // Every case in declaration order.
    static QList<Self> allCases()
    {
        QList<Self> cases;
        for (std::size_t i = 0; i < Self::rawValues.size(); ++i)
            cases.append(Self(static_cast<typename Self::Value>(i)));
        return cases;
    }
};

} // namespace zelk
