// The fifteen things the user can let the AI do, each one flag of the permissions record.
// One table gives each capability its flag's key in ai-access.json and its refusal text;
// AIAccess holds the flags.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <array>

namespace zelk {

enum class AICapability {
    read,
    search,
    file,
    createNotes,
    createFolders,
    append,
    editNotes,
    manageTasks,
    editDiagrams,
    manageFolders,
    trash,
    sync,
    readEmail,
    draftEmail,
    manageEmail,
};

struct AICapabilityRow
{
    AICapability capability;
    // The flag's key in ai-access.json.
    QLatin1StringView flag;
    // What the server answers when the flag is off.
    QStringView turnedOff;
};

// Every capability once, in declaration order (checked below).
inline constexpr std::array<AICapabilityRow, 15> aiCapabilityTable{{
    {AICapability::read, QLatin1StringView("canRead"), u"Reading notes is turned off in Zelk."},
    {AICapability::search, QLatin1StringView("canSearch"), u"Search is turned off in Zelk."},
    {AICapability::file, QLatin1StringView("canFile"), u"Filing notes is turned off in Zelk."},
    {AICapability::createNotes, QLatin1StringView("canCreateNotes"), u"Creating notes is turned off in Zelk."},
    {AICapability::createFolders, QLatin1StringView("canCreateFolders"), u"Creating projects, areas and topics is turned off in Zelk."},
    {AICapability::append, QLatin1StringView("canAppend"), u"Adding to notes is turned off in Zelk."},
    {AICapability::editNotes, QLatin1StringView("canEditNotes"), u"Editing notes is turned off in Zelk."},
    {AICapability::manageTasks, QLatin1StringView("canManageTasks"), u"Managing tasks is turned off in Zelk."},
    {AICapability::editDiagrams, QLatin1StringView("canEditDiagrams"), u"Creating and editing diagrams is turned off in Zelk."},
    {AICapability::manageFolders, QLatin1StringView("canManageFolders"), u"Renaming and moving folders is turned off in Zelk."},
    {AICapability::trash, QLatin1StringView("canTrash"), u"Moving things to the Trash is turned off in Zelk."},
    {AICapability::sync, QLatin1StringView("canSync"), u"Syncing is turned off in Zelk."},
    {AICapability::readEmail, QLatin1StringView("canReadEmail"), u"Reading email is turned off in Zelk."},
    {AICapability::draftEmail, QLatin1StringView("canDraftEmail"), u"Drafting email is turned off in Zelk."},
    {AICapability::manageEmail, QLatin1StringView("canManageEmail"), u"Organizing email is turned off in Zelk."},
}};

namespace detail {
constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < aiCapabilityTable.size(); ++i)
        if (aiCapabilityTable[i].capability != AICapability(i))
            return false;
    return aiCapabilityTable.size() == std::size_t(AICapability::manageEmail) + 1;
}
static_assert(rowsFollowTheEnum(), "one row per AICapability, in declaration order");

constexpr std::array<AICapability, aiCapabilityTable.size()> capabilitiesOfTable()
{
    std::array<AICapability, aiCapabilityTable.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = aiCapabilityTable[i].capability;
    return out;
}
} // namespace detail

inline constexpr std::array<AICapability, 15> allAICapabilities = detail::capabilitiesOfTable();

// The capability's row of the table.
constexpr const AICapabilityRow &row(AICapability capability) { return aiCapabilityTable[std::size_t(capability)]; }

// What the server answers when the capability is off, for example
// "Creating notes is turned off in Zelk.".
inline QString turnedOffMessage(AICapability capability) { return row(capability).turnedOff.toString(); }

} // namespace zelk
