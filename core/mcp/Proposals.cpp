// Changes that wait for the user: writing a proposal with what the application needs to show
// and check it, and carrying out an approved one after making sure its note is unchanged.
#include "mcp/MCPServer.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zelk {

namespace {

const QString waitingMessage =
    QStringLiteral("Nothing has changed yet. The user reviews this in Zelk, and only they can approve it.");

QString defaultTitle(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    try {
        return ToolLookups::find(arguments, snapshot).title;
    } catch (const Error &) {
    }
    for (const char *key : {"project", "title", "name", "folder", "diagram", "task", "subject", "id"})
        if (const std::optional<QString> value = ToolArguments::optionalText(arguments, QLatin1String(key)))
            return *value;
    return QString();
}

std::optional<QString> defaultNotePath(const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    return ToolLookups::find(arguments, snapshot).id;
}

// The note a change is about, when it can be told now; the call itself checks its arguments
// only when it finally runs.
std::optional<QString> notePathFor(const ProposalSteps &steps, const QJsonObject &arguments,
                                   const VaultSnapshot &snapshot)
{
    try {
        return steps.notePath ? steps.notePath(arguments, snapshot) : defaultNotePath(arguments, snapshot);
    } catch (const Error &) {
        return std::nullopt;
    }
}

std::optional<QString> readNoteFile(const Vault &vault, const QString &notePath)
{
    try {
        return vault.readText(vault.resolve(notePath));
    } catch (const Error &) {
        return std::nullopt;
    }
}

// Any JSON value, not only the containers QJsonDocument reads at the top.
std::optional<QJsonValue> parseValue(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace

QString MCPServer::propose(const ToolEntry &tool, const ToolCall &call)
{
    const ProposalSteps &steps = tool.proposal;
    Proposal proposal;
    proposal.tool = tool.name();
    proposal.arguments = QString::fromUtf8(Json::write(call.arguments, Json::compactEscapingSlash));
    proposal.title = steps.title ? steps.title(call.arguments, call.snapshot) : defaultTitle(call.arguments, call.snapshot);
    proposal.notePath = notePathFor(steps, call.arguments, call.snapshot);
    if (proposal.notePath)
        proposal.before = readNoteFile(call.vault, *proposal.notePath);
    for (const char *key : {"folder", "to", "parent"}) {
        if (const std::optional<QString> value = ToolArguments::optionalText(call.arguments, QLatin1String(key))) {
            proposal.destination = value;
            break;
        }
    }
    if (steps.proposedText)
        proposal.after = steps.proposedText(call.arguments, proposal.before);
    ProposalStore(call.directory).add(proposal);

    return ToolArguments::json(QJsonObject{{QStringLiteral("message"), waitingMessage},
                                           {QStringLiteral("proposal"), RecordText::uuidText(proposal.id)},
                                           {QStringLiteral("status"), QStringLiteral("waiting_for_approval")}});
}

void MCPServer::apply(const Proposal &proposal) const
{
    const ProposalStore store(m_directory);
    const AIAccess access = AIAccess::load(m_directory);

    if (proposal.notePath && access.vaultPath && !access.vaultPath->isEmpty()) {
        const std::optional<QString> now = readNoteFile(Vault(*access.vaultPath), *proposal.notePath);
        // Gone since, appeared since, or holding other text: the user saw something else.
        const bool unchanged = now ? (proposal.before && Text::exactlyEqual(*now, *proposal.before))
                                   : !proposal.before.has_value();
        if (!unchanged)
            throw VaultError::changedSince();
    }

    const std::optional<QJsonValue> parsed = parseValue(proposal.arguments);
    if (!parsed)
        throw Error(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    const QJsonObject arguments = parsed->isObject() ? parsed->toObject() : QJsonObject();

    try {
        run(proposal.tool, arguments, true);
    } catch (const ToolError &error) {
        throw ProposalError(error.description());
    }
    store.remove(proposal.id);
}

} // namespace zelk
