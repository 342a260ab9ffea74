// The note changing tools. Their handlers are not built yet; what their proposals show is.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"

namespace zelk {

namespace {

// The note after an append: its text, a line break, the added text.
std::optional<QString> appended(const QJsonObject &arguments, const std::optional<QString> &before)
{
    return before.value_or(QString()) + QLatin1Char('\n')
        + ToolArguments::optionalText(arguments, QStringLiteral("text")).value_or(QString());
}

// Every occurrence of "find" replaced (case-sensitively) when it is given, else the new body;
// nothing without the note's text.
std::optional<QString> updated(const QJsonObject &arguments, const std::optional<QString> &before)
{
    if (!before)
        return std::nullopt;
    const std::optional<QString> find = ToolArguments::optionalText(arguments, QStringLiteral("find"));
    if (find && !find->isEmpty())
        return QString(*before).replace(
            *find, ToolArguments::optionalText(arguments, QStringLiteral("replace")).value_or(QString()), Qt::CaseSensitive);
    return ToolArguments::optionalText(arguments, QStringLiteral("body"));
}

} // namespace

void ToolGroups::noteChanging(ToolRegistry &registry)
{
    registry.entry(u"create_note").proposal.proposedText = ProposalSteps::argument(u"body", QString());
    registry.entry(u"append_to_note").proposal.proposedText = appended;
    registry.entry(u"update_note").proposal.proposedText = updated;
}

} // namespace zelk
