/*
 * Joins the catalogue's tool definitions with the handlers that run them. The constructor makes
 * one bare entry per definition, builtIn() hands that table to each group function, and those fill
 * entries in through entry(). The server then looks a call's tool up with find(). Entries are
 * added only in the constructor, so the positions kept in the index stay right.
 */
#include "mcp/ToolRegistry.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolGroups_p.h"
#include "services/Proposal.h"
#include "support/FileMove.h"
#include "vault/Vault.h"

namespace zelk {

void ToolCall::logTrash(const QString &path, const QString &title, const std::optional<QString> &landed) const
{
    AIAction action(AIAction::Kind::trash, title, std::nullopt, path);
    action.trashedTo = landed;
    log.append(action);
}

bool ProposalSteps::folderStays(const Proposal &proposal, const Vault &vault)
{
    // A proposal that recorded no path has no folder that could have gone, so it passes.
    if (!proposal.notePath)
        return true;
    try {
        return FileMove::isFolder(vault.resolve(*proposal.notePath));
    } catch (const Error &) {
        // A path that no longer resolves counts as a folder that is gone, not as an error of the
        // check.
        return false;
    }
}

ToolRegistry::ToolRegistry()
{
    const std::vector<ToolDefinition> &tools = ToolCatalogue::tools();
    m_entries.reserve(tools.size());
    for (const ToolDefinition &definition : tools) {
        // Taken before the push, so it is the position the entry is about to get: 0 for the first
        // tool.
        m_index.insert(definition.name, m_entries.size());
        ToolEntry entry;
        entry.definition = &definition;
        m_entries.push_back(std::move(entry));
    }
}

const ToolRegistry &ToolRegistry::builtIn()
{
    static const ToolRegistry registry = [] {
        ToolRegistry built;
        for (void (*group)(ToolRegistry &) :
             {ToolGroups::noteReading, ToolGroups::noteChanging, ToolGroups::folders, ToolGroups::tasks, ToolGroups::meetings,
              ToolGroups::context, ToolGroups::vaultUtilities, ToolGroups::guides, ToolGroups::sync, ToolGroups::mail,
              ToolGroups::diagrams})
            group(built);
        return built;
    }();
    return registry;
}

const ToolEntry *ToolRegistry::find(QStringView name) const
{
    const auto found = m_index.constFind(name.toString());
    return found == m_index.constEnd() ? nullptr : &m_entries[*found];
}

ToolEntry &ToolRegistry::entry(QStringView name)
{
    const auto found = m_index.constFind(name.toString());
    if (found == m_index.constEnd())
        qFatal("No tool named %s in the catalogue", qPrintable(name.toString()));
    return m_entries[*found];
}

} // namespace zelk
