// The fifteen things the user can let the AI do, each one flag of the permissions record.
// Only the names and the refusal texts live here; AIAccess holds the flags.
#pragma once

#include <QString>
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

inline constexpr std::array<AICapability, 15> allAICapabilities{
    AICapability::read, AICapability::search, AICapability::file, AICapability::createNotes,
    AICapability::createFolders, AICapability::append, AICapability::editNotes,
    AICapability::manageTasks, AICapability::editDiagrams, AICapability::manageFolders,
    AICapability::trash, AICapability::sync, AICapability::readEmail, AICapability::draftEmail,
    AICapability::manageEmail,
};

// What the server answers when the capability is off, for example
// "Creating notes is turned off in Zelk.".
QString turnedOffMessage(AICapability capability);

} // namespace zelk
