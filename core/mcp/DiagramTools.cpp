// The diagram tools: list_diagrams, read_diagram, create_diagram, update_diagram,
// rename_diagram and trash_diagram over the vault's .canvas files. Changes go through the
// change language on a copy, so a call's changes land together or not at all, and saves are
// refused when the file changed since it was read.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramChanges.h"
#include "diagram/DiagramFiles.h"
#include "diagram/DiagramSummary.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolLookups.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <algorithm>

namespace zelk {

namespace {

QString embed(const QString &name)
{
    return QStringLiteral("![[") + name + QStringLiteral(".canvas]]");
}

// The file name of a vault-relative path, without its extension.
QString baseName(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// "diagram" as an exact path, else as a title ignoring case.
DiagramFile findDiagram(const QJsonObject &arguments, const Vault &vault)
{
    const QString wanted = ToolArguments::text(arguments, QStringLiteral("diagram"),
                                               QStringLiteral("A diagram path or title is required."));
    const std::vector<DiagramFile> diagrams = DiagramFiles::diagrams(vault);
    for (const DiagramFile &file : diagrams)
        if (Text::exactlyEqual(file.id, wanted))
            return file;
    std::vector<DiagramFile> matches;
    std::copy_if(diagrams.begin(), diagrams.end(), std::back_inserter(matches),
                 [&](const DiagramFile &file) { return Text::caseInsensitiveEqual(file.title, wanted); });
    if (matches.size() == 1)
        return matches.front();
    if (matches.empty())
        throw ToolError(QStringLiteral("No diagram matches \"") + wanted + QStringLiteral("\"."));
    QStringList paths;
    for (const DiagramFile &file : matches)
        paths.append(file.id);
    throw ToolError(QStringLiteral("Several diagrams match. Use one of these paths: ") + paths.join(QStringLiteral(", ")));
}

// The resources folder's "Diagrams" or "Diagramas" child, else its "Diagrams" to be made.
QString diagramFolder(const VaultSnapshot &snapshot)
{
    const std::optional<FolderNode> resources = snapshot.bucket(Bucket::resources);
    if (!resources)
        return QStringLiteral("Resources/Diagrams");
    for (const FolderNode &child : resources->folders)
        if (child.name == QLatin1String("Diagrams") || child.name == QLatin1String("Diagramas"))
            return child.id;
    return resources->id + QStringLiteral("/Diagrams");
}

// The changes of the call applied to a copy: on an error the diagram given stays as it was.
Diagram changed(const Diagram &diagram, const QJsonObject &changes)
{
    Diagram copy = diagram;
    DiagramChanges::apply(copy, changes);
    return copy;
}

QString listDiagrams(const ToolCall &call)
{
    const std::vector<DiagramFile> diagrams = DiagramFiles::diagrams(call.vault);
    const qint64 count = std::min<qint64>(ToolArguments::limit(call.arguments), qint64(diagrams.size()));
    QJsonArray entries;
    for (qint64 i = 0; i < count; ++i) {
        const DiagramFile &file = diagrams[size_t(i)];
        entries.append(QJsonObject{{QStringLiteral("path"), file.id},
                                   {QStringLiteral("title"), file.title},
                                   {QStringLiteral("modified"), ToolArguments::isoDate(file.modified)},
                                   {QStringLiteral("embed"), embed(file.title)}});
    }
    return ToolArguments::json(QJsonObject{{QStringLiteral("total"), qint64(diagrams.size())},
                                           {QStringLiteral("diagrams"), entries}});
}

QString readDiagram(const ToolCall &call)
{
    const DiagramFile file = findDiagram(call.arguments, call.vault);
    // Logged before the file is opened: a diagram that fails to load was still asked for.
    call.log.append(AIAction(AIAction::Kind::read, file.title));
    QJsonObject record = DiagramSummary::summary(DiagramFiles::readDiagram(call.vault, file.id).diagram);
    record.insert(QStringLiteral("path"), file.id);
    record.insert(QStringLiteral("title"), file.title);
    record.insert(QStringLiteral("embed"), embed(file.title));
    return ToolArguments::json(record);
}

// A create_diagram call as checked, in the order the tool refuses, before any file or folder
// exists: a change error or an unusable name creates nothing.
struct NewDiagram
{
    QString title;
    QString folder;
    Diagram diagram;
};

NewDiagram newDiagram(const ToolCall &call)
{
    const QJsonObject &arguments = call.arguments;
    NewDiagram made;
    made.title = ToolArguments::text(arguments, QStringLiteral("title"), QStringLiteral("A title is required."));
    const QString standard = diagramFolder(call.snapshot);
    // The default folder is made when missing; any other must be listed.
    made.folder = ToolArguments::optionalText(arguments, QStringLiteral("folder")).value_or(standard);
    if (made.folder != standard && !ToolLookups::listedFolder(call.snapshot, made.folder))
        throw ToolError(QStringLiteral("That folder doesn't exist. Use list_folders to see the options."));
    made.diagram = changed(Diagram(), arguments);
    Vault::fileName(made.title);
    return made;
}

QString createDiagram(const ToolCall &call)
{
    const NewDiagram made = newDiagram(call);
    const QString path = DiagramFiles::createDiagram(call.vault, made.title, made.folder);
    DiagramFiles::saveDiagram(call.vault, path, made.diagram, DiagramFiles::readDiagram(call.vault, path).text);
    call.log.append(AIAction(AIAction::Kind::createNote, made.title, std::nullopt, path, std::nullopt, made.folder));
    return ToolArguments::json(QJsonObject{{QStringLiteral("path"), path},
                                           {QStringLiteral("embed"), embed(baseName(path))},
                                           {QStringLiteral("diagram"), DiagramSummary::summary(made.diagram)}});
}

// The new diagram's file as create_diagram writes it.
std::optional<QString> createdText(const ToolCall &call, const std::optional<QString> &)
{
    return CanvasFormat::serialized(newDiagram(call).diagram);
}

QString updateDiagram(const ToolCall &call)
{
    const DiagramFile file = findDiagram(call.arguments, call.vault);
    const DiagramRead read = DiagramFiles::readDiagram(call.vault, file.id);
    const Diagram diagram = changed(read.diagram, call.arguments);

    AIAction action(AIAction::Kind::edit, file.title, std::nullopt, file.id);
    action.before = call.vault.tryReadText(call.vault.resolve(file.id));
    // Refused, with nothing written, when the file no longer holds what was read.
    DiagramFiles::saveDiagram(call.vault, file.id, diagram, read.text);
    action.after = call.vault.readText(call.vault.resolve(file.id));
    call.log.append(action);
    return ToolArguments::json(QJsonObject{{QStringLiteral("path"), file.id},
                                           {QStringLiteral("diagram"), DiagramSummary::summary(diagram)}});
}

const QString titleRequired = QStringLiteral("A new title is required.");

QString renameDiagram(const ToolCall &call)
{
    const DiagramFile file = findDiagram(call.arguments, call.vault);
    const QString title = ToolArguments::text(call.arguments, QStringLiteral("title"), titleRequired);
    // Its own name, as given or once cleaned: the file stays, and embeds of it keep working.
    if (DiagramFiles::isOwnName(file.id, title))
        return ToolArguments::json(QJsonObject{{QStringLiteral("path"), file.id}});
    const QString path = DiagramFiles::renameDiagram(call.vault, file.id, title);
    call.log.append(AIAction(AIAction::Kind::rename, file.title, std::nullopt, path, file.id, path));
    return ToolArguments::json(QJsonObject{{QStringLiteral("path"), path}});
}

QString trashDiagram(const ToolCall &call)
{
    const DiagramFile file = findDiagram(call.arguments, call.vault);
    const std::optional<QString> landed = call.vault.trash(file.id);
    call.logTrash(file.id, file.title, landed);
    return ToolArguments::json(QJsonObject{{QStringLiteral("trashed"), file.id}});
}

// The diagram a waiting change is about: its text is recorded, so that approval refuses once
// the user changed the diagram.
std::optional<QString> diagramPath(const ToolCall &call)
{
    return findDiagram(call.arguments, call.vault).id;
}

// The file as update_diagram writes it: the changes applied to the diagram as recorded. A change
// the tool would refuse, a diagram that isn't there or a file it cannot read, throws that refusal.
std::optional<QString> updatedText(const ToolCall &call, const std::optional<QString> &before)
{
    findDiagram(call.arguments, call.vault);
    if (!before)
        return std::nullopt;
    return CanvasFormat::serialized(changed(CanvasFormat::parse(*before), call.arguments));
}

// A renamed diagram keeps its text, a trashed one leaves none; the call's own checks run, so
// one the tool would refuse (a diagram that isn't there first) never waits.
std::optional<QString> renamedText(const ToolCall &call, const std::optional<QString> &before)
{
    findDiagram(call.arguments, call.vault);
    ToolArguments::text(call.arguments, QStringLiteral("title"), titleRequired);
    return before;
}

std::optional<QString> trashedText(const ToolCall &call, const std::optional<QString> &)
{
    findDiagram(call.arguments, call.vault);
    return std::nullopt;
}

} // namespace

void ToolGroups::diagrams(ToolRegistry &registry)
{
    registry.entry(u"list_diagrams").handler = listDiagrams;
    registry.entry(u"read_diagram").handler = readDiagram;
    ToolEntry &create = registry.entry(u"create_diagram");
    create.handler = createDiagram;
    create.proposal.proposedText = createdText;
    ToolEntry &update = registry.entry(u"update_diagram");
    update.handler = updateDiagram;
    update.proposal.notePath = diagramPath;
    update.proposal.proposedText = updatedText;
    ToolEntry &rename = registry.entry(u"rename_diagram");
    rename.handler = renameDiagram;
    rename.proposal.notePath = diagramPath;
    rename.proposal.proposedText = renamedText;
    ToolEntry &trash = registry.entry(u"trash_diagram");
    trash.handler = trashDiagram;
    trash.proposal.notePath = diagramPath;
    trash.proposal.proposedText = trashedText;
}

} // namespace zelk
