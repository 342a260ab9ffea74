// The meeting tools: the meeting notes saved in the vault, and, while a meeting is transcribed,
// its live transcript and the latest picture of the shared screen. The live files are the
// application's; the server only reads them, afresh on every call.
#include "mcp/ToolGroups_p.h"

#include "ai/AIActionLog.h"
#include "ai/LiveMeeting.h"
#include "ai/MeetingNote.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "support/Errors.h"
#include "support/RecordText.h"
#include "support/TextFile.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>

namespace zelk {

namespace {

// Answers from two sources: list_meetings from the vault snapshot, the live tools from files
// loaded out of the call's directory. The live tools load the meeting first and refuse when there
// is none, and they append their log entry only once they have something to hand over. Replies are
// JSON text, except the screen picture, which goes out as base64 and depends on its registry entry
// being marked as an image.
QString key(const char *name)
{
    return QLatin1String(name);
}

QString listMeetings(const ToolCall &call)
{
    const QList<MeetingEntry> meetings = MeetingNote::meetings(call.snapshot);
    // The smaller of limit and list size, so the index stays in range. The total still counts the
    // whole list: 30 meetings with a limit of 10 give 10 entries and a total of 30.
    const qint64 count = std::min<qint64>(ToolArguments::limit(call.arguments), meetings.size());
    QJsonArray entries;
    for (qint64 i = 0; i < count; ++i) {
        const Note &note = meetings[i].note;
        entries.append(QJsonObject{{key("path"), note.id},
                                   {key("title"), note.title},
                                   {key("tags"), QJsonArray::fromStringList(note.tags)},
                                   {key("modified"), ToolArguments::isoDate(note.modified)}});
    }
    return ToolArguments::json(QJsonObject{{key("total"), qint64(meetings.size())}, {key("meetings"), entries}});
}

QString liveTranscript(const ToolCall &call)
{
    const std::optional<LiveMeeting> meeting = LiveMeeting::load(call.directory);
    if (!meeting)
        throw ToolError(QStringLiteral("No meeting is being transcribed right now."));
    call.log.append(AIAction(AIAction::Kind::read, meeting->title));
    return ToolArguments::json(QJsonObject{{key("title"), meeting->title},
                                           {key("started"), RecordText::dateText(meeting->started)},
                                           {key("sharing_screen"), meeting->isSharingScreen},
                                           {key("transcript"), meeting->transcript()}});
}

QString sharedScreen(const ToolCall &call)
{
    // One refusal for three cases: no meeting, a meeting without sharing, and a picture that can't
    // be read.
    const ToolError notSharing(QStringLiteral("The user isn't sharing their screen with you."));
    const std::optional<LiveMeeting> meeting = LiveMeeting::load(call.directory);
    if (!meeting || !meeting->isSharingScreen)
        throw notSharing;
    QByteArray picture;
    // The picture is read after the meeting was loaded, so sharing may have ended in between; a
    // file error is therefore answered as not sharing.
    try {
        picture = TextFile::readBytes(LiveMeeting::screenPath(call.directory));
    } catch (const FileError &) {
        throw notSharing;
    }
    call.log.append(AIAction(AIAction::Kind::read, meeting->title));
    return QString::fromLatin1(picture.toBase64());
}

} // namespace

void ToolGroups::meetings(ToolRegistry &registry)
{
    registry.entry(u"list_meetings").handler = listMeetings;
    registry.entry(u"get_live_transcript").handler = liveTranscript;
    ToolEntry &screen = registry.entry(u"get_shared_screen");
    screen.handler = sharedScreen;
    // The handler returns plain text either way; this tells the picture's base64 apart from a JSON
    // reply.
    screen.reply = ToolEntry::Reply::image;
}

} // namespace zelk
