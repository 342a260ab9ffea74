// Changes that wait for the user: writing a proposal with what the application needs to show
// and check it, and carrying out an approved one after making sure its note is unchanged.
#include "mcp/MCPServer.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "services/ProjectContext.h"
#include "support/Json.h"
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

bool isTaskChange(const QString &name)
{
    return name == QLatin1String("update_task") || name == QLatin1String("add_task_note")
        || name == QLatin1String("remove_task");
}

// The note a change is about, when it can be told now; the call itself checks its arguments
// only when it finally runs.
std::optional<QString> notePathFor(const QString &name, const QJsonObject &arguments, const VaultSnapshot &snapshot)
{
    try {
        if (name == QLatin1String("update_project_context")) {
            const std::optional<Note> note = ProjectContext::context(ToolLookups::collection(arguments, snapshot));
            return note ? std::optional<QString>(note->id) : std::nullopt;
        }
        // A task is named by note and line: record its note, so that approval refuses once
        // lines above it have moved and the id would name another task.
        if (isTaskChange(name))
            return ToolLookups::findTask(arguments, snapshot).noteID;
        return ToolLookups::find(arguments, snapshot).id;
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

QString MCPServer::propose(const QString &name, const QJsonObject &arguments, const VaultSnapshot &snapshot,
                           const Vault &vault) const
{
    Proposal proposal;
    proposal.tool = name;
    proposal.arguments = QString::fromUtf8(Json::write(arguments, Json::compactEscapingSlash));
    proposal.title = proposalTitle(name, arguments, snapshot);
    proposal.notePath = notePathFor(name, arguments, snapshot);
    if (proposal.notePath)
        proposal.before = readNoteFile(vault, *proposal.notePath);
    for (const char *key : {"folder", "to", "parent"}) {
        if (const std::optional<QString> value = ToolArguments::optionalText(arguments, QLatin1String(key))) {
            proposal.destination = value;
            break;
        }
    }
    proposal.after = proposedText(name, arguments, proposal.before);
    ProposalStore(m_directory).add(proposal);

    return ToolArguments::json(QJsonObject{{QStringLiteral("message"), waitingMessage},
                                           {QStringLiteral("proposal"), proposal.id.toString(QUuid::WithoutBraces).toUpper()},
                                           {QStringLiteral("status"), QStringLiteral("waiting_for_approval")}});
}

QString MCPServer::proposalTitle(const QString &name, const QJsonObject &arguments, const VaultSnapshot &snapshot)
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

std::optional<QString> MCPServer::proposedText(const QString &name, const QJsonObject &arguments,
                                               const std::optional<QString> &before)
{
    const auto argument = [&](const char *key) { return ToolArguments::optionalText(arguments, QLatin1String(key)); };
    if (name == QLatin1String("create_note") || name == QLatin1String("draft_email"))
        return argument("body").value_or(QString());
    if (name == QLatin1String("add_email"))
        return argument("snippet").value_or(QString());
    if (name == QLatin1String("append_to_note"))
        return before.value_or(QString()) + QLatin1Char('\n') + argument("text").value_or(QString());
    if (name == QLatin1String("update_project_context") || name == QLatin1String("add_source"))
        return argument("text");
    if (name == QLatin1String("update_note")) {
        if (!before)
            return std::nullopt;
        const std::optional<QString> find = argument("find");
        if (find && !find->isEmpty())
            return QString(*before).replace(*find, argument("replace").value_or(QString()), Qt::CaseSensitive);
        return argument("body");
    }
    return std::nullopt;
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
