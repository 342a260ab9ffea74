// The road of one tool call: permissions, capability gate, a fresh scan, the approval level,
// then the tool's handler. Nothing is kept from one call to the next.
#include "mcp/MCPServer.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolCatalogue.h"
#include "mcp/ToolError.h"
#include "services/Sources.h"
#include "services/VaultItems.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QDir>
#include <QJsonArray>

namespace zelk {

namespace {

const QString noVault = QStringLiteral("No vault is open in Zelk.");

QString unknownTool(const QString &name)
{
    return QStringLiteral("Unknown tool ") + name + QStringLiteral(".");
}

// A changing tool must wait at this level (never sync_now, never a read-only tool).
bool mustWait(const QString &name, ApprovalLevel level)
{
    const ToolDefinition *tool = ToolCatalogue::find(name);
    if (!tool || tool->readOnly || name == QLatin1String("sync_now"))
        return false;
    switch (level.value) {
    case ApprovalLevel::always:
        return true;
    case ApprovalLevel::important: {
        const auto &names = ApprovalLevel::changesToWhatExists();
        return std::find(names.begin(), names.end(), QStringView(name)) != names.end();
    }
    case ApprovalLevel::trusted:
        return false;
    }
    return true;
}

} // namespace

const QStringList &MCPServer::toolNames()
{
    return ToolCatalogue::toolNames();
}

const QStringList &MCPServer::readOnlyToolNames()
{
    return ToolCatalogue::readOnlyToolNames();
}

std::optional<QString> MCPServer::refusal(const QString &name, const AIAccess &access)
{
    const ToolDefinition *tool = ToolCatalogue::find(name);
    if (!tool)
        return unknownTool(name);
    if (!tool->capability || access.allows(*tool->capability))
        return std::nullopt;
    return turnedOffMessage(*tool->capability);
}

const Vault &MCPServer::vaultAt(const QString &path) const
{
    if (!m_vault || m_vaultPath != path) {
        m_vault.emplace(path);
        m_vaultPath = path;
    }
    return *m_vault;
}

QString MCPServer::run(const QString &name, const QJsonObject &arguments, bool approved) const
{
    // A missing or undecodable file reads as the defaults, which name no vault.
    const AIAccess access = AIAccess::load(m_directory);
    if (!access.vaultPath || access.vaultPath->isEmpty())
        throw ToolError(noVault);
    const Vault &vault = vaultAt(*access.vaultPath);
    if (const std::optional<QString> message = refusal(name, access))
        throw ToolError(*message);
    const VaultSnapshot snapshot = vault.scan();
    if (!approved && mustWait(name, access.approval))
        return propose(name, arguments, snapshot, vault);
    return dispatch(name, arguments, snapshot, vault);
}

QString MCPServer::dispatch(const QString &name, const QJsonObject &arguments, const VaultSnapshot &snapshot,
                            const Vault &vault) const
{
    if (name == QLatin1String("search_notes"))
        return search(arguments, snapshot);
    if (name == QLatin1String("list_notes"))
        return listNotes(arguments, snapshot);
    if (name == QLatin1String("read_note"))
        return readNote(arguments, snapshot);
    if (name == QLatin1String("list_folders"))
        return listFolders(snapshot);
    if (name == QLatin1String("list_tags"))
        return listTags(snapshot);
    if (name == QLatin1String("list_skills"))
        return listSkills(vault);
    if (name == QLatin1String("list_unprocessed_sources"))
        return listUnprocessedSources(snapshot);
    if (ToolCatalogue::find(name))
        throw ToolError(QStringLiteral("This tool isn't available yet."));
    throw ToolError(unknownTool(name));
}

QString MCPServer::listTags(const VaultSnapshot &snapshot)
{
    QJsonArray tags;
    for (const TagCount &tag : snapshot.tags())
        tags.append(QJsonObject{{QStringLiteral("tag"), tag.name}, {QStringLiteral("notes"), tag.count}});
    return ToolArguments::json(tags);
}

QString MCPServer::listSkills(const Vault &vault)
{
    QJsonArray skills;
    for (const VaultItem &item : VaultItems::list(vault, VaultItem::Kind::skill))
        skills.append(QJsonObject{{QStringLiteral("id"), item.id()},
                                  {QStringLiteral("title"), item.title},
                                  {QStringLiteral("summary"), item.summary}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("skills"), skills}});
}

QString MCPServer::listUnprocessedSources(const VaultSnapshot &snapshot)
{
    QJsonArray sources;
    for (const Note &note : Sources::unprocessedSources(snapshot))
        sources.append(QJsonObject{{QStringLiteral("path"), note.id},
                                   {QStringLiteral("title"), note.title},
                                   {QStringLiteral("tags"), QJsonArray::fromStringList(note.tags)},
                                   {QStringLiteral("modified"), ToolArguments::isoDate(note.modified)}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("sources"), sources}});
}

void MCPServer::logTrash(const QString &path, const QString &title, const std::optional<QString> &landed) const
{
    AIAction action(AIAction::Kind::trash, title, std::nullopt, path);
    action.trashedTo = landed;
    m_log.append(action);
}

} // namespace zelk
