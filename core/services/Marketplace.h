// The marketplace's rules over vault items: the category an item's id belongs to, the gallery
// merged with the installed items (an installed copy takes its gallery entry's place), and the
// filter by search words, kind, category and install state. Pure functions of their arguments.
#pragma once

#include "services/VaultItems.h"
#include "support/RawValue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace zelk {

struct MarketplaceCategory : RawValueEnum<MarketplaceCategory>
{
    enum Value : quint8 { organize, meetings, projects, writing, research };
    // The case names, read back exactly.
    static constexpr std::array<QStringView, 5> rawValues{u"organize", u"meetings", u"projects", u"writing", u"research"};

    constexpr MarketplaceCategory(Value v = organize) : value(v) {}
    constexpr operator Value() const { return value; }

    // By the item's id alone, exactly; the themes and every item the user made have none.
    static std::optional<MarketplaceCategory> of(const VaultItem &item);

    Value value;
};

struct MarketplaceFilter
{
    enum class Install { all, installed, notInstalled };
    static constexpr std::array<Install, 3> allInstalls{Install::all, Install::installed, Install::notInstalled};

    QString query;
    std::optional<VaultItem::Kind> kind;
    std::optional<MarketplaceCategory> category;
    Install install = Install::all;

    // The gallery in its order, each entry replaced by the first installed item with its id
    // (whatever its kind), then the installed items whose ids the gallery does not have.
    static std::vector<VaultItem> merged(const std::vector<VaultItem> &gallery, const std::vector<VaultItem> &installed);

    // The items that pass every part of the filter, in their given order. Each word of the
    // query must occur in "title summary", ignoring case and diacritics; bodies are not searched.
    std::vector<VaultItem> apply(const std::vector<VaultItem> &items, const QSet<QString> &installed) const;

    friend bool operator==(const MarketplaceFilter &, const MarketplaceFilter &) = default;
};

} // namespace zelk
