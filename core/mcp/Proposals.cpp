// Changes that wait for the user: writing a proposal with what the application needs to show
// and check it, and carrying out an approved one, still queued, after making sure what it is
// about is unchanged.
#include "mcp/MCPServer.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/Catalog.h"
#include "support/FreshID.h"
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

std::optional<QString> defaultNotePath(const ToolCall &call)
{
    return ToolLookups::find(call.arguments, call.snapshot).id;
}

// The note a change is about, when it can be told now; a lookup that fails is the call's to
// report when it finally runs.
std::optional<QString> notePathFor(const ProposalSteps &steps, const ToolCall &call)
{
    try {
        return steps.notePath ? steps.notePath(call) : defaultNotePath(call);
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

// Gone since, appeared since, or holding other text: the user saw something else.
bool noteUnchanged(const Proposal &proposal, const Vault &vault)
{
    const std::optional<QString> now = readNoteFile(vault, *proposal.notePath);
    return now ? (proposal.before && Text::exactlyEqual(*now, *proposal.before)) : !proposal.before.has_value();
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
    proposal.notePath = notePathFor(steps, call);
    if (proposal.notePath)
        proposal.before = readNoteFile(call.vault, *proposal.notePath);
    for (const char *key : {"folder", "to", "parent"}) {
        if (const std::optional<QString> value = ToolArguments::optionalText(call.arguments, QLatin1String(key))) {
            proposal.destination = value;
            break;
        }
    }
    // A change the tool would refuse is refused now, with the tool's own text, and nothing waits.
    // Ids it makes follow from the proposal's, so that its approval makes the same ones.
    if (steps.proposedText) {
        const FreshID::Seeded seeded(proposal.id);
        proposal.after = steps.proposedText(call, proposal.before);
    }
    ProposalStore(call.directory).add(proposal);

    return ToolArguments::json(QJsonObject{{QStringLiteral("message"), waitingMessage},
                                           {QStringLiteral("proposal"), RecordText::uuidText(proposal.id)},
                                           {QStringLiteral("status"), QStringLiteral("waiting_for_approval")}});
}

void MCPServer::apply(const Proposal &proposal) const
{
    // Under the queue's lock, and only while still queued: a second approval of the same
    // proposal (a double click, another screen) runs nothing.
    const bool queued = ProposalStore(m_directory).carryOut(proposal.id, [&] {
        const AIAccess access = AIAccess::load(m_directory);
        if (proposal.notePath && access.vaultPath && !access.vaultPath->isEmpty()) {
            const Vault vault(*access.vaultPath);
            const ToolEntry *tool = m_tools->find(proposal.tool);
            const bool unchanged = tool && tool->proposal.unchanged ? tool->proposal.unchanged(proposal, vault)
                                                                    : noteUnchanged(proposal, vault);
            if (!unchanged)
                throw VaultError::changedSince();
        }

        const std::optional<QJsonValue> parsed = parseValue(proposal.arguments);
        if (!parsed)
            throw Error(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
        const QJsonObject arguments = parsed->isObject() ? parsed->toObject() : QJsonObject();

        try {
            // The ids the user was shown.
            const FreshID::Seeded seeded(proposal.id);
            run(proposal.tool, arguments, true);
        } catch (const ToolError &error) {
            throw ProposalError(error.description());
        }
    });
    if (!queued)
        throw ProposalError(Catalog::tr("This change isn't waiting anymore: it was already approved or rejected."));
}

} // namespace zelk
