// The vault utility tools: the tag, skill and waiting-source listings, and the steps of an
// add_source proposal.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"
#include "services/Sources.h"
#include "services/VaultItems.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>

namespace zelk {

namespace {

QString listTags(const ToolCall &call)
{
    QJsonArray tags;
    for (const TagCount &tag : call.snapshot.tags())
        tags.append(QJsonObject{{QStringLiteral("tag"), tag.name}, {QStringLiteral("notes"), tag.count}});
    return ToolArguments::json(tags);
}

QString listSkills(const ToolCall &call)
{
    QJsonArray skills;
    for (const VaultItem &item : VaultItems::list(call.vault, VaultItem::Kind::skill))
        skills.append(QJsonObject{{QStringLiteral("id"), item.id()},
                                  {QStringLiteral("title"), item.title},
                                  {QStringLiteral("summary"), item.summary}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("skills"), skills}});
}

QString listUnprocessedSources(const ToolCall &call)
{
    QJsonArray sources;
    for (const Note &note : Sources::unprocessedSources(call.snapshot))
        sources.append(QJsonObject{{QStringLiteral("path"), note.id},
                                   {QStringLiteral("title"), note.title},
                                   {QStringLiteral("tags"), QJsonArray::fromStringList(note.tags)},
                                   {QStringLiteral("modified"), ToolArguments::isoDate(note.modified)}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("sources"), sources}});
}

} // namespace

void ToolGroups::vaultUtilities(ToolRegistry &registry)
{
    registry.entry(u"list_tags").handler = listTags;
    registry.entry(u"list_skills").handler = listSkills;
    registry.entry(u"list_unprocessed_sources").handler = listUnprocessedSources;
    // The new source's text.
    registry.entry(u"add_source").proposal.proposedText = ProposalSteps::argument(u"text");
}

} // namespace zelk
