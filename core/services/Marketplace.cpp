/*
 * Sorts vault items into categories by a fixed id table, merges gallery entries with installed
 * items, and filters the result. Merging and filtering are separate steps: merged gives one list
 * in gallery order, and apply narrows whatever list it is handed, asking MarketplaceCategory::of
 * for each item when a category is set. Item ids are brought to NFC before each comparison or
 * lookup, so two encodings of the same accented id count as one. No state is kept between calls.
 */
#include "services/Marketplace.h"

#include "support/Text.h"

#include <QHash>

namespace zelk {

namespace {

// One row of the table below. The ids are views on string literals, which live as long as the
// program, so nothing is copied.
struct CategoryIds
{
    MarketplaceCategory category;
    std::initializer_list<QStringView> ids;
};

// Which built-in ids belong to which category.
const CategoryIds categoryIds[] = {
    {MarketplaceCategory::organize, {u"inbox-triage", u"bring-emails", u"clean-context", u"week-summary", u"weekly-status",
                                     u"daily", u"weekly", u"tidy-note", u"split-note", u"mind-map", u"chart-from-note"}},
    {MarketplaceCategory::meetings, {u"prepare-meeting", u"meeting-actions", u"one-on-one", u"person"}},
    {MarketplaceCategory::projects, {u"slides-outline", u"find-decisions", u"note-to-plan", u"unblock-projects", u"decision",
                                     u"brief", u"retrospective", u"post-mortem", u"launch"}},
    {MarketplaceCategory::writing, {u"draft-message"}},
    {MarketplaceCategory::research, {u"explain-simply", u"compare-options", u"research", u"client", u"review-questions",
                                     u"track-habits"}},
};

// Ids are compared as exactly equal texts: canonically equivalent forms are one id.
QSet<QString> normalizedIDs(const QSet<QString> &ids)
{
    QSet<QString> out;
    out.reserve(ids.size());
    for (const QString &id : ids)
        out.insert(Text::normalizedNFC(id));
    return out;
}

} // namespace

std::optional<MarketplaceCategory> MarketplaceCategory::of(const VaultItem &item)
{
    // Only the item's side is normalised, because the table's ids are plain ASCII and already in
    // NFC. A new table id must be in NFC too, or it would never match. For example "weekly" is
    // found in the first row and gives organize.
    const QString id = Text::normalizedNFC(item.id());
    for (const CategoryIds &row : categoryIds)
        for (QStringView candidate : row.ids)
            if (id == candidate)
                return row.category;
    return std::nullopt;
}

std::vector<VaultItem> MarketplaceFilter::merged(const std::vector<VaultItem> &gallery, const std::vector<VaultItem> &installed)
{
    // The pointers refer to elements of the caller's vector, which stays unchanged during the
    // call, so items are copied only when they enter the result.
    QHash<QString, const VaultItem *> byID;
    for (const VaultItem &item : installed) {
        const QString key = Text::normalizedNFC(item.id());
        if (!byID.contains(key)) // the first of equal ids
            byID.insert(key, &item);
    }

    QSet<QString> galleryIDs;
    std::vector<VaultItem> result;
    result.reserve(gallery.size() + installed.size());
    for (const VaultItem &entry : gallery) {
        const QString key = Text::normalizedNFC(entry.id());
        galleryIDs.insert(key);
        const auto found = byID.constFind(key);
        // A gallery that repeats an id keeps both places, and each gets the same installed item.
        result.push_back(found != byID.constEnd() ? **found : entry);
    }
    // Installed items are not deduplicated here: two with the same id that the gallery lacks are
    // both appended.
    for (const VaultItem &item : installed)
        if (!galleryIDs.contains(Text::normalizedNFC(item.id())))
            result.push_back(item);
    return result;
}

std::vector<VaultItem> MarketplaceFilter::apply(const std::vector<VaultItem> &items, const QSet<QString> &installed) const
{
    // Split at every Unicode white space, empty pieces dropped.
    const QStringList words = Text::collapseWhiteSpace(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // With Install::all the set is never consulted, so the normalising work is skipped.
    const QSet<QString> installedIDs = install == Install::all ? QSet<QString>() : normalizedIDs(installed);
    std::vector<VaultItem> result;
    for (const VaultItem &item : items) {
        if (kind && item.kind() != *kind)
            continue;
        // An item without a category compares unequal to any chosen one, so it drops out as soon
        // as a category is set.
        if (category && MarketplaceCategory::of(item) != category)
            continue;
        // Skips an item whose membership differs from the wanted one. Under notInstalled, an
        // installed item gives true != false and is left out; under installed it gives true !=
        // true and stays.
        if (install != Install::all && installedIDs.contains(Text::normalizedNFC(item.id())) != (install == Install::installed))
            continue;
        // The space keeps a word from matching across the seam: title "Plan" and summary "Today"
        // do not match "plantoday".
        const QString text = item.title + QLatin1Char(' ') + item.summary;
        // An empty or blank query yields no words, and all_of over nothing is true, so such a
        // query lets every item through.
        if (!std::all_of(words.begin(), words.end(),
                         [&](const QString &word) { return Text::containsIgnoringCaseAndDiacritics(text, word); }))
            continue;
        result.push_back(item);
    }
    return result;
}

} // namespace zelk
