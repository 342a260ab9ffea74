// The sync tools: sync_status reports a connected vault's remote, pending changes and recent
// commits; sync_now runs one git sync of it. Connecting a vault is done in the application.
// sync_now never waits for approval, at any level.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "services/GitSync.h"
#include "services/ICloudDrive.h"
#include "vault/Vault.h"

#include <QFileInfo>
#include <QJsonArray>

namespace zelk {

namespace {

QString syncStatus(const ToolCall &call)
{
    const GitSync git(call.vault.root());
    const bool icloud = ICloudDrive::contains(call.vault.root());
    if (!git.isRepository())
        return ToolArguments::json(QJsonObject{{QStringLiteral("connected"), false}, {QStringLiteral("icloud"), icloud}});
    QJsonArray history;
    for (const GitCommit &commit : git.history(10))
        history.append(QJsonObject{{QStringLiteral("subject"), commit.subject},
                                   {QStringLiteral("date"), ToolArguments::isoDate(commit.date)}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("connected"), true},
                                           {QStringLiteral("icloud"), icloud},
                                           {QStringLiteral("remote"), git.remote().value_or(QString())},
                                           {QStringLiteral("pending_changes"), git.pendingChanges()},
                                           {QStringLiteral("history"), history}});
}

QString syncNow(const ToolCall &call)
{
    const GitSync git(call.vault.root());
    if (!git.isRepository())
        throw ToolError(QStringLiteral("This vault isn't connected to a repository. That's set up in Zelk."));
    git.sync(false);
    call.log.append(AIAction(AIAction::Kind::sync, QFileInfo(call.vault.root()).fileName()));
    return ToolArguments::json(QJsonObject{{QStringLiteral("synced"), true}});
}

} // namespace

void ToolGroups::sync(ToolRegistry &registry)
{
    registry.entry(u"sync_status").handler = syncStatus;
    ToolEntry &now = registry.entry(u"sync_now");
    now.handler = syncNow;
    now.neverWaits = true;
}

} // namespace zelk
