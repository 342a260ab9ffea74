// The fixed prompts the meeting assistant is run with, and the readers of its replies: proposed
// actions in <proposal skill="...">...</proposal>, "<nothing/>" for nothing to say, and the
// action items of a summary in <tasks>...</tasks>. Text sent to assistants is always English.
#pragma once

#include "ai/LiveMeeting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace zelk {

// An action the assistant asks permission for.
struct MeetingProposal
{
    QUuid id;
    QString action;
    std::optional<QString> skill;

    static MeetingProposal make(const QString &action, const std::optional<QString> &skill);

    bool operator==(const MeetingProposal &) const = default;
};

// A reply to a question, watch or approval prompt: its text without markup and its proposals.
// Proposal ids are fresh for every reading.
struct MeetingAgentReply
{
    QString text;
    QList<MeetingProposal> proposals;

    static MeetingAgentReply parse(const QString &reply);
};

// A reply to the summary prompt: the summary without its first task block, and that block's items.
struct MeetingSummary
{
    QString summary;
    QStringList tasks;

    static MeetingSummary parse(const QString &reply);

    bool operator==(const MeetingSummary &) const = default;
};

// `after`: the last transcript line the assistant has already seen.
namespace MeetingPrompts {

QString question(const QString &question, const LiveMeeting &meeting, const std::optional<QUuid> &after,
                 const QTimeZone &zone = QTimeZone::systemTimeZone());
QString watch(const LiveMeeting &meeting, const std::optional<QUuid> &after,
              const QTimeZone &zone = QTimeZone::systemTimeZone());
QString approved(const MeetingProposal &proposal);
QString brief(const QString &title);
QString summary(const LiveMeeting &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace MeetingPrompts

} // namespace zelk
