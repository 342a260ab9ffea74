/*
 * Holds the meeting in progress and moves it to and from its JSON file. save() writes the whole
 * record through toJson(), and load() goes back through fromJson(), which accepts a record only
 * when every key is present and of the right kind. Ids and dates pass through RecordText in both
 * directions, so the two sides must change together. Each line has an id of its own, which lets a
 * reader ask transcript() for just the lines it hasn't seen.
 */
#include "ai/LiveMeeting.h"

#include "ai/MeetingNote.h"
#include "support/Errors.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace zelk {

namespace {

QString key(const char *name)
{
    return QLatin1String(name);
}

// Reads one line of the transcript, or nothing when a key is missing, has another type or doesn't
// parse. The speaker must be exactly "me" or "others"; an unknown word is refused instead of being
// credited to one of them.
std::optional<TranscriptLine> lineFromJson(const QJsonValue &value)
{
    const std::optional<QJsonObject> object = Json::as<QJsonObject>(value);
    if (!object)
        return std::nullopt;
    const std::optional<QString> idText = Json::member<QString>(*object, key("id"));
    const std::optional<QString> speaker = Json::member<QString>(*object, key("speaker"));
    const std::optional<QString> text = Json::member<QString>(*object, key("text"));
    const std::optional<QString> atText = Json::member<QString>(*object, key("at"));
    if (!idText || !speaker || !text || !atText)
        return std::nullopt;
    const std::optional<QUuid> id = RecordText::parseUuid(*idText);
    const std::optional<QDateTime> at = RecordText::parseDate(*atText);
    if (!id || !at)
        return std::nullopt;
    TranscriptLine line;
    line.id = *id;
    if (*speaker == u"me")
        line.speaker = MeetingSpeaker::me;
    else if (*speaker == u"others")
        line.speaker = MeetingSpeaker::others;
    else
        return std::nullopt;
    line.text = *text;
    line.at = *at;
    return line;
}

} // namespace

TranscriptLine TranscriptLine::make(MeetingSpeaker speaker, const QString &text, const QDateTime &at)
{
    // The id is made once, here, and then saved with the line, so it still names the same line
    // after the file is loaded again.
    return TranscriptLine{QUuid::createUuid(), speaker, text, at};
}

QString LiveMeeting::path(const QString &directory)
{
    return QDir(directory).filePath(QLatin1String(fileName));
}

QString LiveMeeting::screenPath(const QString &directory)
{
    return QDir(directory).filePath(QLatin1String(screenFileName));
}

QByteArray LiveMeeting::toJson() const
{
    // The array keeps the order of lines. Nothing sorts by time later, and transcript() takes
    // "after" to mean the position in this list.
    QJsonArray lineArray;
    for (const TranscriptLine &line : lines)
        lineArray.append(QJsonObject{
            {key("id"), RecordText::uuidText(line.id)},
            {key("speaker"), line.speaker == MeetingSpeaker::me ? key("me") : key("others")},
            {key("text"), line.text},
            {key("at"), RecordText::dateText(line.at)}});
    // The writer puts keys in code-point order; readers look them up by name.
    return Json::write(QJsonObject{{key("title"), title},
                                   {key("started"), RecordText::dateText(started)},
                                   {key("lines"), lineArray},
                                   {key("isSharingScreen"), isSharingScreen}},
                       Json::compactEscapingSlash);
}

std::optional<LiveMeeting> LiveMeeting::fromJson(const QByteArray &bytes)
{
    const std::optional<QJsonObject> object = Json::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const std::optional<QString> title = Json::member<QString>(*object, key("title"));
    const std::optional<QString> startedText = Json::member<QString>(*object, key("started"));
    const std::optional<QJsonArray> lineArray = Json::member<QJsonArray>(*object, key("lines"));
    const std::optional<bool> sharing = Json::member<bool>(*object, key("isSharingScreen"));
    // The types count too: a title stored as a number is treated like a missing one. A new key
    // required here would make records saved without it unreadable.
    if (!title || !startedText || !lineArray || !sharing)
        return std::nullopt;
    const std::optional<QDateTime> started = RecordText::parseDate(*startedText);
    if (!started)
        return std::nullopt;
    LiveMeeting meeting;
    meeting.title = *title;
    meeting.started = *started;
    meeting.isSharingScreen = *sharing;
    for (const QJsonValue &value : *lineArray) {
        std::optional<TranscriptLine> line = lineFromJson(value);
        // One bad line rejects the whole record, so a caller never takes a transcript with gaps
        // for a complete one.
        if (!line)
            return std::nullopt;
        meeting.lines.append(std::move(*line));
    }
    return meeting;
}

void LiveMeeting::save(const QString &directory) const
{
    // mkpath also succeeds when the folder is already there, so this throws only when there is no
    // folder to write into.
    if (!QDir().mkpath(directory))
        throw FileError(directory, QStringLiteral("The folder couldn't be created."));
    // The temporary file is owner-only before it replaces the old record, whatever that one's mode.
    TextFile::writeBytes(path(directory), toJson(), TextFile::ownerOnly, TextFile::ModeFor::anyFile);
}

std::optional<LiveMeeting> LiveMeeting::load(const QString &directory)
{
    try {
        // Failure comes in two forms, an exception from reading and an empty result from parsing;
        // the caller sees both as "no meeting".
        return fromJson(TextFile::readBytes(path(directory)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void LiveMeeting::clear(const QString &directory)
{
    // The results are ignored on purpose: a missing file is the normal case, and a failure on the
    // first must not keep the second from being removed.
    QFile::remove(path(directory));
    QFile::remove(screenPath(directory));
}

QString LiveMeeting::transcript(const std::optional<QUuid> &after, const QTimeZone &zone) const
{
    // With lines A, B and C, naming B sets first to 2 and gives only C; naming C sets it to 3 and
    // gives an empty string. An unknown id leaves it at 0, so a reader holding an id from another
    // meeting gets the full text.
    qsizetype first = 0;
    if (after)
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].id == *after) {
                first = i + 1;
                break;
            }
    QStringList rendered;
    // The last argument asks for the plain form, whose speaker words stay the same in every
    // language.
    for (qsizetype i = first; i < lines.size(); ++i)
        rendered.append(MeetingNote::render(lines[i], zone, true));
    return rendered.join(QLatin1Char('\n'));
}

} // namespace zelk
