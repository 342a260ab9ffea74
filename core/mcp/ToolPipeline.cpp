// The road of one tool call: permissions, capability gate, a fresh scan, a built handler, the
// approval level, then the handler. Nothing but the vault's parse cache is kept from one call
// to the next.
#include "mcp/MCPServer.h"

#include "mcp/ToolCatalogue.h"
#include "mcp/ToolError.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

namespace zelk {

namespace {

const QString noVault = QStringLiteral("No vault is open in Zelk.");
const QString notBuilt = QStringLiteral("This tool isn't available yet.");
const QString readOnlyRefusal = QStringLiteral(
    "Zelk started this server read-only, so it can't change anything. Only the reading tools are available.");

QString unknownTool(const QString &name)
{
    return QStringLiteral("Unknown tool ") + name + QStringLiteral(".");
}

// A changing tool must wait at this level (never one that never waits, never a read-only tool).
bool mustWait(const ToolEntry &tool, ApprovalLevel level)
{
    if (tool.definition->readOnly || tool.neverWaits)
        return false;
    return level.needsApproval(tool.definition->changesWhatExists);
}

// Why the permissions refuse the call, if they do.
std::optional<QString> refusal(const ToolDefinition &tool, const AIAccess &access)
{
    if (!tool.capability || access.allows(*tool.capability))
        return std::nullopt;
    return turnedOffMessage(*tool.capability);
}

} // namespace

MCPServer::MCPServer(const QString &directory, const ToolRegistry &tools, Scans scans, Mode mode)
    : m_tools(&tools), m_directory(directory), m_log(directory), m_scans(scans), m_mode(mode)
{
}

const QStringList &MCPServer::toolNames()
{
    return ToolCatalogue::toolNames();
}

const QStringList &MCPServer::readOnlyToolNames()
{
    return ToolCatalogue::readOnlyToolNames();
}

const Vault &MCPServer::vaultAt(const QString &path) const
{
    if (!m_vault || m_vaultPath != path) {
        m_watched.reset();
        m_vault.emplace(path);
        m_vaultPath = path;
    }
    return *m_vault;
}

VaultSnapshot MCPServer::scanned(const Vault &vault) const
{
    if (m_scans == Scans::eachCall)
        return vault.scan();
    if (!m_watched)
        m_watched = std::make_unique<WatchedVault>(vault);
    return m_watched->scan();
}

QString MCPServer::run(const QString &name, const QJsonObject &arguments, bool approved) const
{
    // Before anything else: a read-only server neither changes the vault nor queues a change.
    if (m_mode == Mode::readOnly) {
        const ToolEntry *tool = m_tools->find(name);
        if (tool && !tool->definition->readOnly)
            throw ToolError(readOnlyRefusal);
    }
    // A missing or undecodable file reads as the defaults, which name no vault.
    const AIAccess access = AIAccess::load(m_directory);
    if (!access.vaultPath || access.vaultPath->isEmpty())
        throw ToolError(noVault);
    const Vault &vault = vaultAt(*access.vaultPath);
    const ToolEntry *tool = m_tools->find(name);
    if (!tool)
        throw ToolError(unknownTool(name));
    if (const std::optional<QString> message = refusal(*tool->definition, access))
        throw ToolError(*message);
    const VaultSnapshot snapshot = scanned(vault);
    // Before the approval level: a proposal of a tool that cannot run could only fail later.
    if (!tool->handler)
        throw ToolError(notBuilt);
    // Each entry names the vault it was taken in, so an undo never reaches into another one.
    const AIActionLog log = m_log.forVault(vault.root());
    const ToolCall call{arguments, snapshot, vault, log, m_directory};
    if (!approved && mustWait(*tool, access.approval))
        return propose(*tool, call);
    return tool->handler(call);
}

} // namespace zelk
