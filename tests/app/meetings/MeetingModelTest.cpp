// The meeting session over a real vault and the real zelk-mcp, with a stand-in capture and
// hand-driven waits.
#include "MeetingSupport.h"

#include "ai/MeetingNote.h"
#include "support/TextFile.h"

#include <QSignalSpy>

namespace zelk::test {
namespace {

using MeetingModelTest = MeetingTest;

QList<Note> meetingNotes(AppModel &app)
{
    // The snapshot is taken after a rescan, so notes written to the vault since the last scan are
    // in it, and an empty result means that no note has the tag.
    app.rescan();
    return app.snapshot().notesTagged(MeetingNote::tag);
}

// Compares the live file as raw bytes around a partial, then as a parsed LiveMeeting around each
// final. Partials live in the model only, so a crash in the middle of a sentence loses just the
// words that had no final yet.
TEST_F(MeetingModelTest, LiveFileChangesAfterEachFinalNeverAfterAPartial)
{
    startApp();
    // A title of spaces only counts as no title, and the meeting falls back to "Meeting".
    listen(u"   "_s);
    EXPECT_EQ(meetings->live()->title, u"Meeting");
    const QByteArray opened = readFile(livePath());
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(TextFile::modeOf(livePath()), TextFile::ownerOnly);

    capture->partial(MeetingSpeaker::me, u"we should"_s);
    // Waits until the model holds the partial. Without this the bytes could match simply because
    // the partial had not arrived yet.
    ASSERT_TRUE(waitFor([&] { return meetings->partial().value(MeetingSpeaker::me) == u"we should"; }));
    EXPECT_EQ(readFile(livePath()), opened);

    capture->partial(MeetingSpeaker::me, QString());
    say(MeetingSpeaker::me, u"we should ship"_s);
    // After a final the speaker's entry is gone from the map, not left there with an empty text.
    EXPECT_FALSE(meetings->partial().contains(MeetingSpeaker::me));
    const std::optional<LiveMeeting> first = LiveMeeting::load(AIAccess::defaultDirectory());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->lines.size(), 1);
    EXPECT_EQ(first->lines[0].text, u"we should ship");

    capture->partial(MeetingSpeaker::others, u"agreed"_s);
    ASSERT_TRUE(waitFor([&] { return meetings->partial().contains(MeetingSpeaker::others); }));
    // Compares the whole meeting with the one loaded after the first final, so a changed title,
    // start or line would show as well.
    EXPECT_EQ(LiveMeeting::load(AIAccess::defaultDirectory()), first);
    say(MeetingSpeaker::others, u"agreed"_s);
    const std::optional<LiveMeeting> second = LiveMeeting::load(AIAccess::defaultDirectory());
    ASSERT_TRUE(second);
    ASSERT_EQ(second->lines.size(), 2);
    EXPECT_EQ(second->lines[1].speaker, MeetingSpeaker::others);
}

TEST_F(MeetingModelTest, NoSpeechGivesNoNoteAndTheMeetingsScreen)
{
    startApp();
    listen();
    end();
    EXPECT_TRUE(meetingNotes(*app).isEmpty());
    EXPECT_EQ(app->route(), Route(Route::meetings));
    EXPECT_FALSE(QFile::exists(livePath()));
    EXPECT_TRUE(capture->stopped);
}

TEST_F(MeetingModelTest, SecondStartWhilePreparingDoesNothing)
{
    startApp();
    meetings->start(u"One"_s, QLocale(u"en_US"_s));
    // Kept before the second start: if that start made another capture, the comparison below would
    // see a different one.
    const auto first = capture;
    meetings->start(u"Two"_s, QLocale(u"en_US"_s));
    EXPECT_EQ(capture, first);
    ASSERT_TRUE(waitFor([&] { return meetings->phase() == MeetingModel::Phase::listening; }));
    EXPECT_EQ(meetings->live()->title, u"One");
}

TEST_F(MeetingModelTest, RefusedMicrophoneReturnsToIdleWithItsSentence)
{
    startApp();
    nextFailure = MeetingCaptureError::microphoneDenied;
    meetings->start(u"Sync"_s, QLocale(u"en_US"_s));
    // Waits for the error and not for the idle phase, because the model is idle before a start too
    // and such a wait could end at once.
    ASSERT_TRUE(waitFor([&] { return meetings->errorMessage().has_value(); }));
    EXPECT_EQ(meetings->phase(), MeetingModel::Phase::idle);
    EXPECT_EQ(*meetings->errorMessage(), u"Zelk needs the microphone. Check your sound settings.");
    EXPECT_FALSE(QFile::exists(livePath()));
    EXPECT_FALSE(meetings->live());
}

TEST_F(MeetingModelTest, SourceThatStopsMidMeetingIsReported)
{
    startApp();
    listen();
    capture->callbacks.onSourceFailed(MeetingSpeaker::me);
    ASSERT_TRUE(waitFor([&] { return meetings->errorMessage().has_value(); }));
    EXPECT_EQ(*meetings->errorMessage(), u"Zelk stopped hearing the microphone.");
    capture->callbacks.onSourceFailed(MeetingSpeaker::others);
    // Waits for the exact sentence, since the message from the first failure is still set and
    // has_value() would be true already. Losing both sources leaves the meeting listening.
    ASSERT_TRUE(waitFor([&] { return meetings->errorMessage() == u"Zelk stopped hearing the call."_s; }));
    EXPECT_EQ(meetings->phase(), MeetingModel::Phase::listening);
}

TEST_F(MeetingModelTest, EndingWhileTheAssistantIsProbedStartsNoSuggestionLoop)
{
    startApp();
    // Ended the moment it goes live, before the assistants' status probe has answered.
    QObject::connect(meetings, &MeetingModel::phaseChanged, meetings, [&] {
        // Runs inside the phase signal, so stop() is called before control returns from the change
        // to listening.
        if (meetings->phase() == MeetingModel::Phase::listening)
            meetings->stop();
    });
    meetings->start(u"Sync"_s, QLocale(u"en_US"_s));
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::settleTime) == 1; }));
    waits.pass(MeetingModel::settleTime);
    ASSERT_EQ(meetings->phase(), MeetingModel::Phase::idle);
    // Both assistants must have a status before the last check. Without this wait, zero watch
    // waits would only show that the probe was still running.
    ASSERT_TRUE(waitFor([&] { return app->chat()->statuses().size() == 2; }));
    settle();
    EXPECT_EQ(waits.waiting(MeetingModel::watchInterval), 0);
}

TEST_F(MeetingModelTest, ServerReadsTheLiveTranscriptMidMeeting)
{
    startApp();
    settle(); // the open vault reaches ai-access.json
    listen(u"Planning"_s);
    say(MeetingSpeaker::me, u"first point"_s);
    say(MeetingSpeaker::others, u"second point"_s);
    // The meeting has not been ended, so the reply can't come from a transcript note. Each line
    // carries its speaker's label, "Me" or "Others".
    const QString reply = resultText(callServer(u"get_live_transcript"_s, {}));
    EXPECT_THAT(reply.toStdString(), ::testing::HasSubstr("Planning"));
    EXPECT_THAT(reply.toStdString(), ::testing::HasSubstr("Me: first point"));
    EXPECT_THAT(reply.toStdString(), ::testing::HasSubstr("Others: second point"));
}

TEST_F(MeetingModelTest, SpokenMeetingBecomesATranscriptNote)
{
    claude->set(u"status"_s, "1"); // no summary: the transcript opens
    startApp();
    listen(u"Design review"_s);
    say(MeetingSpeaker::me, u"hello"_s);
    end();
    const QList<Note> notes = meetingNotes(*app);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].id.startsWith(u"Resources/Meetings/"));
    // The file name begins with the day, which the two checks leave out so that the test passes on
    // any date.
    EXPECT_TRUE(notes[0].id.endsWith(u" Design review - Transcript.md"));
    EXPECT_EQ(app->route(), Route::noteWith(notes[0].id));
    EXPECT_FALSE(QFile::exists(livePath()));
}

struct LeftoverCase
{
    const char *name;
    // Written as the live file before the application starts; null: a meeting with one line.
    const char *bytes;
    bool becomesNote;
    bool fileStays;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LeftoverCase. A failure then prints the case's name instead of the raw bytes of the struct.
void PrintTo(const LeftoverCase &row, std::ostream *out) { *out << row.name; }

class MeetingModelLeftover : public MeetingTest, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(MeetingModelLeftover, IsRecoveredAtStart)
{
    QByteArray bytes;
    if (GetParam().bytes) {
        bytes = GetParam().bytes;
    } else {
        LiveMeeting meeting;
        meeting.title = u"Crashed"_s;
        meeting.started = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
        meeting.lines.append(TranscriptLine::make(MeetingSpeaker::me, u"before the crash"_s, meeting.started));
        bytes = meeting.toJson();
    }
    QDir().mkpath(AIAccess::defaultDirectory());
    // Written before startApp(), because recovery happens as the application starts. The folder is
    // created first for the same reason: no application has run yet to make it.
    TextFile::writeBytes(livePath(), bytes);
    startApp();
    settle();
    const QList<Note> notes = meetingNotes(*app);
    EXPECT_EQ(notes.size(), GetParam().becomesNote ? 1 : 0);
    // EXPECT_EQ lets the test go on after a mismatch, so the list is checked again before notes[0]
    // is read.
    if (GetParam().becomesNote && !notes.isEmpty()) {
        EXPECT_THAT(notes[0].body.text().toStdString(), ::testing::HasSubstr("before the crash"));
    }
    EXPECT_EQ(QFile::exists(livePath()), GetParam().fileStays);
    if (GetParam().fileStays) {
        // A file that can't be parsed is kept byte for byte, so its content isn't lost.
        EXPECT_EQ(readFile(livePath()), bytes);
    }
    EXPECT_FALSE(meetings->errorMessage());
}

// A meeting with lines becomes a note and its file goes. One without lines leaves neither note nor
// file. Half a JSON object gives no note and keeps its file. The last argument names each test
// after its case, so the names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeetingModelLeftover,
    ::testing::Values(
        LeftoverCase{"WithLines", nullptr, true, false},
        LeftoverCase{"WithoutLines", R"({"isSharingScreen":false,"lines":[],"started":"2026-03-01T09:00:00Z","title":"Empty"})",
                     false, false},
        LeftoverCase{"Unreadable", "{\"title\": \"half", false, true}),
    [](const ::testing::TestParamInfo<LeftoverCase> &info) { return std::string(info.param.name); });

TEST_F(MeetingModelTest, TranscriptsThatCannotBeSavedAllSurviveAndAreRecoveredLater)
{
    claude->set(u"status"_s, "1");
    // A file where the meetings folder belongs: no transcript note can be created.
    vault.writeText(u"Resources/Meetings"_s, u"not a folder"_s);
    startApp();
    for (const QString &title : {u"First"_s, u"Second"_s}) {
        listen(title);
        say(MeetingSpeaker::me, title + u" words"_s);
        end();
        EXPECT_EQ(app->route(), Route(Route::meetings));
        EXPECT_TRUE(meetings->errorMessage().has_value());
    }
    // Each unsaved transcript has a file of its own, so the second meeting doesn't overwrite the
    // first: two meetings give two files.
    const QStringList pending = MeetingModel::pendingFiles(AIAccess::defaultDirectory());
    ASSERT_EQ(pending.size(), 2);
    QStringList titles;
    for (const QString &path : pending)
        titles << LiveMeeting::fromJson(readFile(path))->title;
    // Sorted so that the check doesn't depend on the order in which the files are listed.
    titles.sort();
    EXPECT_EQ(titles, QStringList({u"First"_s, u"Second"_s}));

    // Still blocked: said once, not again at the next try.
    meetings->recover(*app->vault());
    settle();
    EXPECT_EQ(meetings->errorMessage(),
              u"An earlier meeting's transcript couldn't be saved yet. Zelk will try again."_s);
    // A meeting without speech comes between the tries. The earlier message must be gone after it,
    // and the next failed try must not bring it back.
    listen();
    end();
    meetings->recover(*app->vault());
    settle();
    EXPECT_FALSE(meetings->errorMessage());

    // With the blocking file gone the folder can be created, so the same call now turns both files
    // into notes and removes them.
    QFile::remove(vault.file(u"Resources/Meetings"_s));
    meetings->recover(*app->vault());
    settle();
    EXPECT_TRUE(MeetingModel::pendingFiles(AIAccess::defaultDirectory()).isEmpty());
    QStringList bodies;
    for (const Note &note : meetingNotes(*app))
        bodies << note.body;
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_THAT(bodies.join(u'|').toStdString(), ::testing::HasSubstr("First words"));
    EXPECT_THAT(bodies.join(u'|').toStdString(), ::testing::HasSubstr("Second words"));
}

TEST_F(MeetingModelTest, EndWithNoVaultSetsTheTranscriptAside)
{
    app->start();
    app->closeVault();
    listen();
    say(MeetingSpeaker::me, u"kept for later"_s);
    end();
    EXPECT_FALSE(QFile::exists(livePath()));
    ASSERT_EQ(MeetingModel::pendingFiles(AIAccess::defaultDirectory()).size(), 1);
    // A new meeting neither replaces the transcript set aside nor adds to the pending files while
    // it is live, so the count stays at 1.
    listen();
    EXPECT_EQ(MeetingModel::pendingFiles(AIAccess::defaultDirectory()).size(), 1);
}

TEST_F(MeetingModelTest, SuggestIsStoredOnEveryAssignment)
{
    meetings->setSuggests(true);
    EXPECT_TRUE(userDefaults().value(u"meetingSuggests"_s).toBool());
    // The spy is made after the first assignment, so it counts from zero. Setting the same value
    // again emits nothing; only the change to false does.
    QSignalSpy changed(meetings, &MeetingModel::suggestsChanged);
    meetings->setSuggests(true);
    EXPECT_EQ(changed.count(), 0);
    meetings->setSuggests(false);
    EXPECT_EQ(changed.count(), 1);
    // The default here is true, so a missing key would fail the check and only a stored false
    // passes.
    EXPECT_FALSE(userDefaults().value(u"meetingSuggests"_s, true).toBool());
    // A second model has only the stored setting to go by, which shows that the choice outlives
    // the object that made it.
    MeetingModel fresh(AIAccess::defaultDirectory());
    EXPECT_FALSE(fresh.suggests());
}

} // namespace
} // namespace zelk::test
