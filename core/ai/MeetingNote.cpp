/*
 * Turns a finished meeting into notes and finds past meetings again among the notes of a vault.
 * saveMeeting must come first, because saveSummary needs the id it returns to link to the
 * transcript. That link and the two tags are all that ties the notes together: meetings() uses
 * them to show a summary in place of its transcript. The titles built here are taken apart again
 * by displayName, so the two formats must change together.
 */
#include "ai/MeetingNote.h"

#include "support/Catalog.h"
#include "support/Text.h"
#include "vault/Bucket.h"
#include "vault/TaskLine.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace zelk {

namespace {

// Words written into notes go through the application's catalog, English as key and fallback.
QString name(const LiveMeeting &meeting, const char *suffix, const QTimeZone &zone)
{
    // The day is that of the start, so a meeting that runs past midnight keeps the date on which
    // it began.
    return TaskDay::string(meeting.started, zone) + QLatin1Char(' ') + meeting.title
        + QStringLiteral(" - ") + Catalog::tr(suffix);
}

} // namespace

QString MeetingEntry::name() const
{
    return MeetingNote::displayName(note.title);
}

namespace MeetingNote {

QString render(const TranscriptLine &line, const QTimeZone &zone, bool plain)
{
    // The stored moment is converted before the hour is taken; each part is padded to two digits,
    // so five past nine gives "09:05".
    const QTime time = line.at.toTimeZone(zone).time();
    const QString clock = QStringLiteral("%1:%2")
                              .arg(time.hour(), 2, 10, QLatin1Char('0'))
                              .arg(time.minute(), 2, 10, QLatin1Char('0'));
    // The English word is used twice: as the text of the plain form and as the catalog key of the
    // Markdown form.
    const char *speaker = line.speaker == MeetingSpeaker::me ? "Me" : "Others";
    if (plain)
        return QLatin1Char('[') + clock + QStringLiteral("] ") + QLatin1String(speaker)
            + QStringLiteral(": ") + line.text;
    return QStringLiteral("**[") + clock + QStringLiteral("] ") + Catalog::tr(speaker)
        + QStringLiteral(":** ") + line.text;
}

QString transcriptTitle(const LiveMeeting &meeting, const QTimeZone &zone)
{
    return name(meeting, "Transcript", zone);
}

QString summaryTitle(const LiveMeeting &meeting, const QTimeZone &zone)
{
    return name(meeting, "Summary", zone);
}

QString body(const LiveMeeting &meeting, const QTimeZone &zone)
{
    QStringList rendered;
    for (const TranscriptLine &line : meeting.lines)
        rendered.append(render(line, zone, false));
    // A meeting without lines gives a single line feed.
    return rendered.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString summaryBody(const QString &summary, const QString &transcriptTitle)
{
    // The link must hold the transcript's file name, since meetings() compares links with file
    // names. The summary is trimmed so that exactly one blank line stands before the rule.
    return Text::trimWhiteSpace(summary) + QStringLiteral("\n\n---\n\n[[") + transcriptTitle + QStringLiteral("]]\n");
}

QString displayName(const QString &title)
{
    QString rest = title;
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    // "2026-03-01 Weekly sync - Summary" has its first space at 10 and a day before it, so the
    // text from 11 on remains. "Discussion notes" also has a space at 10, but "Discussion" is no
    // day and stays.
    if (space == 10 && TaskDay::date(QStringView(rest).left(10)))
        rest = rest.mid(11);
    // The English suffixes are tried as well, so notes written in English still get short names
    // under another language. Only one suffix goes: "Talk - Summary - Transcript" becomes "Talk -
    // Summary".
    const QString suffixes[] = {
        QStringLiteral(" - ") + Catalog::tr("Summary"), QStringLiteral(" - Summary"),
        QStringLiteral(" - ") + Catalog::tr("Transcript"), QStringLiteral(" - Transcript")};
    for (const QString &suffix : suffixes)
        if (rest.endsWith(suffix)) {
            rest.chop(suffix.size());
            break;
        }
    return rest;
}

QString saveMeeting(const Vault &vault, const LiveMeeting &meeting, const QString &folder, const QTimeZone &zone)
{
    // The second tag marks the note as a transcript; without it meetings() would list it beside
    // its summary.
    return vault.createNote(transcriptTitle(meeting, zone), body(meeting, zone), {tag, transcriptTag}, folder);
}

QString saveSummary(const Vault &vault, const QString &summary, const LiveMeeting &meeting,
                    const QString &transcriptID, const QString &folder, const QTimeZone &zone)
{
    // The stored file name, which may differ from the name asked for (numbered, made safe).
    const QString stored = QFileInfo(transcriptID).completeBaseName();
    return vault.createNote(summaryTitle(meeting, zone), summaryBody(summary, stored), {tag}, folder);
}

QString meetingsFolder(const VaultSnapshot &snapshot)
{
    const std::optional<FolderNode> resources = snapshot.bucket(Bucket::resources);
    if (!resources)
        return QStringLiteral("Resources/Meetings");
    // All three names are accepted whatever the current language, so switching it doesn't start a
    // second folder. The first match in the snapshot's order wins.
    for (const FolderNode &child : resources->folders)
        if (child.name == u"Meetings" || child.name == u"Reuniões" || child.name == u"Reuniones")
            return child.id;
    return resources->id + QStringLiteral("/Meetings");
}

QList<MeetingEntry> meetings(const VaultSnapshot &snapshot)
{
    const QList<Note> tagged = snapshot.notesTagged(tag);
    // The links are gathered in a pass of their own, because a summary may come after its
    // transcript in the list. Both sides are compared in lower case.
    QSet<QString> linked;
    for (const Note &note : tagged)
        for (const QString &link : note.links)
            linked.insert(link.toLower());
    QList<MeetingEntry> entries;
    // Both conditions are needed: a transcript without a summary must stay visible, and so must a
    // summary that another meeting note links to.
    for (const Note &note : tagged)
        if (!(note.tags.contains(transcriptTag) && linked.contains(note.fileName().toLower())))
            entries.append(MeetingEntry{note});
    // The sort is stable, so meetings created at the same moment keep the snapshot's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MeetingEntry &a, const MeetingEntry &b) { return a.date() > b.date(); });
    return entries;
}

} // namespace MeetingNote

} // namespace zelk
