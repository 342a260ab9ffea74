// The one table the server dispatches through: every catalogue tool joined with what runs it.
// An entry holds the tool's handler (empty while the tool is not built yet) and, for a
// changing tool, the steps that write its call down as a proposal when it must wait. The
// handler files of each group of tools (NoteReadingTools.cpp, ...) fill the entries in.
#pragma once

#include "mcp/ToolCatalogue.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace zelk {

class AIActionLog;
class Vault;
struct Proposal;
struct VaultSnapshot;

// What a handler is given for one call: the arguments, the snapshot scanned for it, the vault,
// the action log and the support directory.
struct ToolCall
{
    const QJsonObject &arguments;
    const VaultSnapshot &snapshot;
    const Vault &vault;
    const AIActionLog &log;
    const QString &directory;

    // The action-log entry of a trashed note, folder or diagram.
    void logTrash(const QString &path, const QString &title, const std::optional<QString> &landed) const;
};

// The result text of a call; failures are thrown (ToolError, VaultError, ...).
using ToolHandler = std::function<QString(const ToolCall &)>;

// How a waiting call is written down for the user. A step left empty takes the default.
struct ProposalSteps
{
    // The title the user sees. Default: the title of the note "note" names, else the first
    // text among "project", "title", "name", "folder", "diagram", "task", "subject", "id".
    std::function<QString(const QJsonObject &, const VaultSnapshot &)> title;
    // What the change is about, when it can be told now: a note (or diagram) whose text is
    // recorded so that approval refuses once it changed, or a folder. Default: the note "note"
    // names.
    std::function<std::optional<QString>(const ToolCall &)> notePath;
    // The note's text after the change, shown as a diff, exactly as the change writes it (for
    // a change that writes no note, what it creates); nothing when it can't be told. Throws
    // the tool's own refusal (a ToolError, a change error) for a change the tool would refuse,
    // which is then refused as it is asked for. New ids it makes are the ones the approved
    // run makes (support/FreshID). Default: nothing.
    using ProposedText = std::function<std::optional<QString>(const ToolCall &, const std::optional<QString> &before)>;
    ProposedText proposedText;
    // Whether what the proposal recorded is still as it was, checked before an approval runs.
    // Default: the file at `notePath` holds `before` exactly (or, recorded without a text, can
    // still not be read).
    std::function<bool(const Proposal &, const Vault &)> unchanged;

    // A folder recorded as `notePath`: approval refuses once no folder is there by that name.
    static bool folderStays(const Proposal &proposal, const Vault &vault);
};

struct ToolEntry
{
    enum class Reply { text, image };

    const ToolDefinition *definition = nullptr;
    // Empty while the tool is not built: a call is refused before it could wait for approval.
    // An approved proposal runs the same handler.
    ToolHandler handler;
    ProposalSteps proposal;
    // A changing tool that never waits for approval, whatever the level.
    bool neverWaits = false;
    // image: the handler's text is base64 JPEG data, sent as an image item.
    Reply reply = Reply::text;

    const QString &name() const { return definition->name; }
};

class ToolRegistry
{
public:
    // One entry per catalogue tool, in catalogue order, nothing filled in.
    ToolRegistry();

    // The catalogue with every handler file's entries, built once.
    static const ToolRegistry &builtIn();

    // The entry of that exact name, or nothing.
    const ToolEntry *find(QStringView name) const;
    // The entry to fill in; a name the catalogue lacks is a programming error and aborts.
    ToolEntry &entry(QStringView name);

    const std::vector<ToolEntry> &entries() const { return m_entries; }

private:
    std::vector<ToolEntry> m_entries;
    QHash<QString, std::size_t> m_index;
};

} // namespace zelk
