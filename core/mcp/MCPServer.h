// The MCP server object of one support directory: answers one JSON-RPC line at a time and
// carries out proposals the user approved. It takes no locks, and the permissions, the vault
// and the rules are read afresh for every request; the one thing it keeps between requests is
// the vault object, for its parse cache (a note unchanged on disk is not parsed again).
#pragma once

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/ToolRegistry.h"
#include "services/Proposal.h"
#include "vault/Vault.h"
#include "vault/WatchedVault.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelk {

class MCPServer
{
public:
    // Touches no file; the directory need not exist yet. Calls are dispatched through `tools`,
    // which must outlive the server.
    // `watched`: a long-running server keeps a watch on the vault and answers from its last scan
    // while the watch vouches that nothing changed (vault/WatchedVault); otherwise every call
    // walks the vault.
    enum class Scans { eachCall, watched };
    // `readOnly`: for runs fed other people's text; only the reading tools are listed and
    // answered, and every call of a changing tool is refused before it could change or wait.
    enum class Mode { full, readOnly };
    explicit MCPServer(const QString &directory, const ToolRegistry &tools = ToolRegistry::builtIn(),
                       Scans scans = Scans::eachCall, Mode mode = Mode::full);

    // The environment variable whose presence starts zelk-mcp read-only.
    static constexpr const char *readOnlyVariable = "ZELK_MCP_READ_ONLY";

    const QString &directory() const { return m_directory; }
    const AIActionLog &log() const { return m_log; }

    // One request line (without its line end) in; the reply line (compact JSON, UTF-8, no line
    // end) out, or nothing for a notification or a reply that cannot be written. Never throws.
    std::optional<QByteArray> handle(const QString &line) const;
    // The same for the line's bytes, which must be UTF-8 (else the parse error). A request that
    // runs out of memory is answered with an error of its own.
    std::optional<QByteArray> handle(const QByteArray &line) const;

    // The longest request line read; a longer one is answered with lineTooLongReply() (its id
    // unread, so null) and reading goes on at the next line.
    static constexpr qsizetype lineLimit = qsizetype(64) << 20;
    static QByteArray lineTooLongReply();
    // For a line that could not even be held in memory.
    static QByteArray outOfMemoryReply();

    // Carries out a proposal the user approved, under the queue's lock: refuses one no longer
    // queued (a ProposalError, nothing run), checks that what it is about is unchanged (its
    // note's or diagram's text, its folder; VaultError::changedSince otherwise), runs the call
    // as approved and takes the proposal out of the queue. A message of the server's own
    // becomes a ProposalError; the proposal stays queued on any failure.
    void apply(const Proposal &proposal) const;

    // The catalogue's names, for the assistants' allow and deny lists.
    static const QStringList &toolNames();
    static const QStringList &readOnlyToolNames();

private:
    // The reply to a request whose grammar and id (its exact text) are known.
    std::optional<QByteArray> answer(const QByteArray &line, QByteArrayView id) const;
    QJsonObject initializeResult(const QJsonObject &params) const;
    QJsonObject call(const QJsonObject &params) const;
    QString instructions() const;

    // The pipeline: permissions, gate, fresh scan, a handler, approval, the handler's run.
    QString run(const QString &name, const QJsonObject &arguments, bool approved) const;
    // Writes a waiting call down as a proposal and answers that it waits.
    static QString propose(const ToolEntry &tool, const ToolCall &call);

    // The vault named by the permissions, kept between calls only for its parse cache: every
    // call still scans afresh, and a rescan reads just the notes that changed on disk.
    const Vault &vaultAt(const QString &path) const;
    // The vault as it is now, for a call.
    VaultSnapshot scanned(const Vault &vault) const;

    const ToolRegistry *m_tools;
    QString m_directory;
    AIActionLog m_log;
    Scans m_scans;
    Mode m_mode;
    mutable std::optional<Vault> m_vault;
    mutable std::unique_ptr<WatchedVault> m_watched;
    mutable QString m_vaultPath;
};

} // namespace zelk
