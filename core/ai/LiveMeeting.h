// The meeting in progress, shared through "live-meeting.json" in the support directory: the
// application rewrites it after every change, the server and the next start of the application
// read it. The file holds a private transcript, so it is owner-only (0600) from the moment it
// exists. "meeting-screen.jpg" beside it holds the latest picture of the shared screen.
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace zelk {

enum class MeetingSpeaker { me, others };
// One hash wherever the speaker keys a table: a second one elsewhere would break lookups.
inline size_t qHash(MeetingSpeaker speaker, size_t seed = 0) { return ::qHash(int(speaker), seed); }

struct TranscriptLine
{
    QUuid id;
    MeetingSpeaker speaker = MeetingSpeaker::me;
    QString text;
    QDateTime at;

    // A new line with a fresh id.
    static TranscriptLine make(MeetingSpeaker speaker, const QString &text, const QDateTime &at);

    bool operator==(const TranscriptLine &) const = default;
};

struct LiveMeeting
{
    static constexpr const char *fileName = "live-meeting.json";
    static constexpr const char *screenFileName = "meeting-screen.jpg";

    QString title;
    QDateTime started;
    QList<TranscriptLine> lines;
    bool isSharingScreen = false;

    static QString path(const QString &directory);
    static QString screenPath(const QString &directory);

    // Creates the directory when missing and replaces the file atomically. Throws FileError.
    void save(const QString &directory) const;
    // The record of the directory; nothing when the file is missing, unreadable or lacks a key.
    static std::optional<LiveMeeting> load(const QString &directory);
    // Removes the record and the picture, each on its own; reports nothing.
    static void clear(const QString &directory);

    // The compact JSON of the record, and the record of such bytes.
    QByteArray toJson() const;
    static std::optional<LiveMeeting> fromJson(const QByteArray &bytes);

    // The plain lines after the line `after` names (all lines when nothing, or when no line
    // has that id), joined by line feeds; times in `zone`.
    QString transcript(const std::optional<QUuid> &after = std::nullopt,
                       const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    bool operator==(const LiveMeeting &) const = default;
};

} // namespace zelk
