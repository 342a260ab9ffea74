/*
 * Builds the texts sent to the assistant around a meeting and turns its replies back into values.
 * Question and watch prompts share one transcript block that starts after the line the caller
 * names, so the caller carries that position from run to run; the summary prompt asks for the
 * transcript without a starting line. Replies come back through two parsers that find their
 * elements by pattern, so the tag names in the prompts and in the patterns have to change
 * together.
 */
#include "ai/MeetingPrompts.h"

#include "support/Regex.h"
#include "support/Text.h"

namespace zelk {

namespace {

// Pieces between line breaks of every kind (LF, CR, VT, FF, NEL, LS, PS; CR LF is one break).
QStringList splitAtBreaks(QStringView text)
{
    // Empty pieces are kept, so n breaks give n + 1 pieces: a, CR LF, LF, b is read as "a", "" and
    // "b". Empty text gives one empty piece.
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        pieces.append(text.mid(start, i - start).toString());
        // Steps over the LF of a CR LF pair before start is set; otherwise the LF would count as a
        // second break and add an empty piece.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    pieces.append(text.mid(start).toString());
    return pieces;
}

} // namespace

MeetingProposal MeetingProposal::make(const QString &action, const std::optional<QString> &skill)
{
    // The fresh id takes part in operator==, so two proposals made from the same action and skill
    // compare unequal.
    return MeetingProposal{QUuid::createUuid(), action, skill};
}

MeetingAgentReply MeetingAgentReply::parse(const QString &reply)
{
    // The lazy group stops at the first closing tag, which keeps neighbouring proposals apart, and
    // DotAll lets an action run over several lines. Only a double-quoted skill attribute is
    // accepted; an element with another attribute doesn't match and stays in the text.
    static const Regex proposal(QStringLiteral(R"re(<proposal(?:\s+skill="([^"]*)")?\s*>(.*?)</proposal>)re"),
                                Regex::DotAll);
    MeetingAgentReply read;
    // Each element leaves the text whether or not it held an action.
    QString text = proposal.replaceAll(reply, [&read](const RegexMatch &match) {
        const QString action = Text::trimWhiteSpace(match.capturedView(2));
        std::optional<QString> skill;
        // An empty skill attribute matches with length 0 and counts as no skill, the same as a
        // missing attribute.
        if (match.matched(1) && match.length(1) > 0)
            skill = match.captured(1);
        if (!action.isEmpty())
            read.proposals.append(MeetingProposal::make(action, skill));
        return QString();
    });
    // Removed wherever it stands, so a reply of just this marker ends as empty text with no
    // proposals.
    text.remove(QStringLiteral("<nothing/>"));
    read.text = Text::trimWhiteSpace(text);
    return read;
}

MeetingSummary MeetingSummary::parse(const QString &reply)
{
    static const Regex block(QStringLiteral("<tasks>(.*?)</tasks>"), Regex::DotAll);
    const std::optional<RegexMatch> match = block.firstMatch(reply);
    // Without a complete block, which includes one that is never closed, the whole trimmed reply
    // is the summary and there are no tasks.
    if (!match)
        return MeetingSummary{Text::trimWhiteSpace(reply), {}};
    MeetingSummary read;
    for (const QString &piece : splitAtBreaks(match->capturedView(1))) {
        QString task = Text::trimSpacesAndTabs(piece);
        // The longest prefix has to come first: "- [ ] Call Ann" would otherwise match "- " and
        // become "[ ] Call Ann". At most one prefix is taken off each line.
        for (const QLatin1String prefix : {QLatin1String("- [ ] "), QLatin1String("- "), QLatin1String("* ")})
            if (task.startsWith(prefix)) {
                task.remove(0, prefix.size());
                break;
            }
        if (!task.isEmpty())
            read.tasks.append(task);
    }
    QString rest = reply;
    // The match offsets refer to reply, so they are only valid on this unchanged copy. Text before
    // and after the block is joined, and a later block stays in the summary.
    rest.remove(match->start(), match->length());
    read.summary = Text::trimWhiteSpace(rest);
    return read;
}

namespace MeetingPrompts {

namespace {

QString update(const LiveMeeting &meeting, const std::optional<QUuid> &after, const QTimeZone &zone)
{
    QString transcript = meeting.transcript(after, zone);
    // The placeholder tells the assistant outright that no lines were added, instead of showing it
    // a blank block.
    if (transcript.isEmpty())
        transcript = QStringLiteral("(nothing new)");
    return QStringLiteral("Meeting: ") + meeting.title + QStringLiteral("\n\n<transcript>\n") + transcript
        + QStringLiteral("\n</transcript>");
}

} // namespace

QString question(const QString &question, const LiveMeeting &meeting, const std::optional<QUuid> &after,
                 const QTimeZone &zone)
{
    // The question follows the closing transcript tag under its own heading line, which sets it
    // apart from what was said in the meeting.
    return update(meeting, after, zone) + QStringLiteral("\n\nThe user asks you privately:\n") + question;
}

QString watch(const LiveMeeting &meeting, const std::optional<QUuid> &after, const QTimeZone &zone)
{
    // The marker requested here must be spelled exactly as MeetingAgentReply::parse removes it, or
    // a reply with nothing to say would show up as text.
    return update(meeting, after, zone)
        + QStringLiteral("\n\nIs there something useful you could do right now, or a note the user should "
                         "see? If there is, say it in a line or propose it. If not, reply with exactly "
                         "<nothing/>.");
}

QString approved(const MeetingProposal &proposal)
{
    // Only the action's wording is sent; the proposal's id and skill don't reach the assistant
    // through this text.
    return QStringLiteral("The user said Yes. Do this now, then say in one line what happened:\n") + proposal.action;
}

QString brief(const QString &title)
{
    return QStringLiteral("The user is about to join a meeting called \"") + title
        + QStringLiteral("\". Search their notes and write a short brief: what's related, what was decided "
                         "before, and open tasks. Cite notes as [[Note title]]. If the notes have nothing "
                         "related, say so in one line.");
}

QString summary(const LiveMeeting &meeting, const QTimeZone &zone)
{
    // The request for one item per line inside the tasks element is what MeetingSummary::parse
    // relies on when it splits the block.
    return QStringLiteral("The meeting \"") + meeting.title
        + QStringLiteral("\" just ended. Using the transcript, and the Zelk tools to find related notes, "
                         "write a Markdown summary with the sections Summary, Decisions and Next steps, in "
                         "the language of the meeting. Link related notes, people and projects as "
                         "[[Note title]], only when the note exists. Don't change anything in the vault. "
                         "After the summary, list the action items for the user, one per line, inside "
                         "<tasks></tasks>.\n\n<transcript>\n")
        + meeting.transcript(std::nullopt, zone) + QStringLiteral("\n</transcript>");
}

} // namespace MeetingPrompts

} // namespace zelk
