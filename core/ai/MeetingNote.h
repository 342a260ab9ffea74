// Finished meetings as notes: a transcript note with every line and a summary note linking to
// it, both tagged "meeting", in the meetings folder under the resources folder. The list of past
// meetings is computed from these notes alone.
#pragma once

#include "ai/LiveMeeting.h"
#include "vault/Note.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace zelk {

class Vault;
struct VaultSnapshot;

// One recorded meeting: a summary note, or a transcript no summary links to.
struct MeetingEntry
{
    Note note;

    const QString &id() const { return note.id; }
    QString name() const;
    const QDateTime &date() const { return note.created; }

    bool operator==(const MeetingEntry &other) const { return note == other.note; }
};

namespace MeetingNote {

inline const QString tag = QStringLiteral("meeting");
inline const QString transcriptTag = QStringLiteral("meeting-transcript");

// "[09:05] Me: text" (plain, never translated) or "**[09:05] Me:** text" (Markdown, with the
// speaker word translated), the time in `zone`, seconds dropped.
QString render(const TranscriptLine &line, const QTimeZone &zone, bool plain);

// "2026-03-01 Weekly sync - Transcript" / "... - Summary", the day in `zone`.
QString transcriptTitle(const LiveMeeting &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString summaryTitle(const LiveMeeting &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Every line in Markdown form, a blank line between lines, one line feed at the end.
QString body(const LiveMeeting &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The trimmed summary, a rule and a wiki link to the transcript.
QString summaryBody(const QString &summary, const QString &transcriptTitle);
// The title without a leading day and one "- Summary" or "- Transcript" suffix.
QString displayName(const QString &title);

// Creates the transcript note in `folder` and returns its id. Throws what note creation throws.
QString saveMeeting(const Vault &vault, const LiveMeeting &meeting, const QString &folder,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());
// Creates the summary note linking to the transcript note `transcriptID`; returns its id.
QString saveSummary(const Vault &vault, const QString &summary, const LiveMeeting &meeting,
                    const QString &transcriptID, const QString &folder,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The resources folder's "Meetings" (or "Reuniões", "Reuniones") subfolder; need not exist.
QString meetingsFolder(const VaultSnapshot &snapshot);
// The meeting notes less the transcripts that another meeting note links to, newest created first.
QList<MeetingEntry> meetings(const VaultSnapshot &snapshot);

} // namespace MeetingNote

} // namespace zelk
