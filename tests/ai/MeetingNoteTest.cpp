/*
 * Stores meetings as notes in a temporary vault, then scans it again to check their ids, tags,
 * bodies and listing. The transcript is saved first, because saving the summary needs the id it
 * returns in order to link to it. Once linked, the two notes count as one entry in the meeting
 * list. The remaining tests work on snapshots or titles held in memory and cover sorting, the
 * interface language, the choice of folder and the shortening of names.
 */
#include "ai/MeetingNote.h"
#include "vault/Vault.h"
#include "vault/VaultSnapshot.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone utc = QTimeZone::utc();

// The lines fall 300 and 360 seconds after 09:00, which gives the 09:05 and 09:06 expected in the
// bodies. The title is a parameter because file names are derived from it.
LiveMeeting weeklySync(const QString &title = u"Weekly sync"_s)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), utc);
    return LiveMeeting{title, start,
                       {TranscriptLine::make(MeetingSpeaker::me, u"Hello"_s, start.addSecs(300)),
                        TranscriptLine::make(MeetingSpeaker::others, u"Hi"_s, start.addSecs(360))},
                       false};
}

// The result points into the snapshot's own list, so it holds only while that snapshot lives and
// its notes are not replaced. An id that is not there gives nullptr.
const Note *find(const VaultSnapshot &snapshot, const QString &id)
{
    for (const Note &note : snapshot.notes)
        if (note.id == id)
            return &note;
    return nullptr;
}

// Keeps the order of the entries, so comparing the result checks sorting as well as membership.
QStringList entryIDs(const QList<MeetingEntry> &entries)
{
    QStringList ids;
    for (const MeetingEntry &entry : entries)
        ids.append(entry.id());
    return ids;
}

TEST(MeetingNote, TranscriptAndSummaryNotes)
{
    TempFolder dir;
    const Vault vault(dir.path());
    const LiveMeeting m = weeklySync();
    // The vault is still empty, so there is no resources folder to look in and the default path
    // comes back.
    const QString folder = MeetingNote::meetingsFolder(vault.scan());
    EXPECT_EQ(folder, u"Resources/Meetings"_s);

    const QString transcript = MeetingNote::saveMeeting(vault, m, folder, utc);
    EXPECT_EQ(transcript, u"Resources/Meetings/2026-03-01 Weekly sync - Transcript.md"_s);
    VaultSnapshot snapshot = vault.scan();
    const Note *note = find(snapshot, transcript);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->tags, strings({"meeting", "meeting-transcript"}));
    EXPECT_EQ(note->body, u"**[09:05] Me:** Hello\n\n**[09:06] Others:** Hi\n"_s);
    // With no summary yet, the transcript stands for the meeting itself; further down, the summary
    // takes its place in the list.
    EXPECT_EQ(entryIDs(MeetingNote::meetings(snapshot)), QStringList{transcript});

    const QString summary = MeetingNote::saveSummary(vault, u"All went well.\n\n\n"_s, m, transcript, folder, utc);
    EXPECT_EQ(summary, u"Resources/Meetings/2026-03-01 Weekly sync - Summary.md"_s);
    // The new scan replaces the notes that the pointer referred to, so the note has to be looked
    // up again before it is used.
    snapshot = vault.scan();
    note = find(snapshot, summary);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->tags, strings({"meeting"}));
    // The three line breaks ending the summary are trimmed before the rule is added. The link
    // holds the transcript's file name without its folder or .md.
    EXPECT_EQ(note->body, u"All went well.\n\n---\n\n[[2026-03-01 Weekly sync - Transcript]]\n"_s);

    const QList<MeetingEntry> entries = MeetingNote::meetings(snapshot);
    ASSERT_EQ(entryIDs(entries), QStringList{summary});
    EXPECT_EQ(entries[0].name(), u"Weekly sync"_s);
}

// "Plan: review" loses its colon in the file name, and as that name is taken the transcript gets "
// 2". The link must therefore come from the id saveMeeting returned: one rebuilt from the title
// would lead to the older note.
TEST(MeetingNote, SummaryLinksTheStoredFileName)
{
    TempFolder dir;
    const Vault vault(dir.path());
    // A note of the transcript's name already there, and a title with characters no file name holds.
    dir.writeText(u"Resources/Meetings/2026-03-01 Plan review - Transcript.md"_s, u"Older\n"_s);
    const LiveMeeting m = weeklySync(u"Plan: review"_s);
    const QString transcript = MeetingNote::saveMeeting(vault, m, u"Resources/Meetings"_s, utc);
    EXPECT_EQ(transcript.toStdString(), "Resources/Meetings/2026-03-01 Plan review - Transcript 2.md");
    const QString summary = MeetingNote::saveSummary(vault, u"S"_s, m, transcript, u"Resources/Meetings"_s, utc);
    const VaultSnapshot snapshot = vault.scan();
    EXPECT_TRUE(find(snapshot, summary)->body.text().endsWith(u"[[2026-03-01 Plan review - Transcript 2]]\n"_s));
    // The older note has no tags, so it stays out of the list even though it lies in the meetings
    // folder and is named like a transcript.
    EXPECT_EQ(entryIDs(MeetingNote::meetings(snapshot)), QStringList{summary});
}

TEST(MeetingNote, ListIsNewestCreatedFirst)
{
    TempFolder dir;
    const Vault vault(dir.path());
    LiveMeeting older = weeklySync(u"Older"_s);
    const QString a = MeetingNote::saveMeeting(vault, older, u"M"_s, utc);
    // A note with another tag, which must not show up among the meetings.
    dir.writeText(u"Other.md"_s, u"---\ntags: [project]\n---\nNot a meeting\n"_s);
    const QString b = MeetingNote::saveMeeting(vault, weeklySync(u"Newer"_s), u"M"_s, utc);
    VaultSnapshot snapshot = vault.scan();
    // Creation dates decide, not modification.
    for (Note &note : snapshot.notes) {
        // The first note was created in January but modified in May, the second created and
        // modified in February. Sorting by modification would put the first on top, so the
        // expected order holds only for creation dates. The dates are set in the snapshot because
        // both files were written moments apart.
        if (note.id == a) {
            note.created = QDateTime(QDate(2026, 1, 1), QTime(8, 0), utc);
            note.modified = QDateTime(QDate(2026, 5, 1), QTime(8, 0), utc);
        } else if (note.id == b) {
            note.created = QDateTime(QDate(2026, 2, 1), QTime(8, 0), utc);
            note.modified = QDateTime(QDate(2026, 2, 1), QTime(8, 0), utc);
        }
    }
    EXPECT_EQ(entryIDs(MeetingNote::meetings(snapshot)), (QStringList{b, a}));
}

TEST(MeetingNote, WordsInNotesFollowTheInterfaceLanguage)
{
    QTranslator portuguese;
    // Reads the compiled catalog from the build folder, so the translations must be built before
    // this test runs.
    ASSERT_TRUE(portuguese.load(QStringLiteral(ZELK_BINARY_DIR "/app/zelk_pt_BR.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&portuguese));
    const LiveMeeting m = weeklySync();
    EXPECT_EQ(MeetingNote::render(m.lines[1], utc, false), u"**[09:06] Outros:** Hi"_s);
    // Text for assistants stays English.
    EXPECT_EQ(MeetingNote::render(m.lines[1], utc, true), u"[09:06] Others: Hi"_s);
    EXPECT_EQ(MeetingNote::transcriptTitle(m, utc), u"2026-03-01 Weekly sync - Transcrição"_s);
    EXPECT_EQ(MeetingNote::displayName(u"2026-03-01 Weekly sync - Resumo"_s), u"Weekly sync"_s);
    // The English suffix is still recognised while Portuguese is active, so notes saved under
    // another language keep their short names after a switch.
    EXPECT_EQ(MeetingNote::displayName(u"2026-03-01 Old one - Summary"_s), u"Old one"_s);
    // An installed translator serves the whole application, so it is taken out before other tests
    // expect English words.
    QCoreApplication::removeTranslator(&portuguese);
}

// The name is what follows the last slash: "Library/Reuniões" gives "Reuniões". Without a slash
// lastIndexOf returns -1, so mid starts at 0 and the whole id is the name.
FolderNode folder(const QString &id, Bucket bucket = Bucket::other, QList<FolderNode> children = {})
{
    FolderNode node;
    node.id = id;
    node.name = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
    node.bucket = bucket;
    node.folders = std::move(children);
    return node;
}

struct FolderCase
{
    const char *name;
    // The folders placed directly under the vault's root; deeper ones hang from these as children.
    std::vector<FolderNode> top;
    const char *expected;
};

class MeetingsFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(MeetingsFolder, Chosen)
{
    VaultSnapshot snapshot;
    for (const FolderNode &node : GetParam().top)
        snapshot.root.folders.append(node);
    EXPECT_EQ(MeetingNote::meetingsFolder(snapshot), QString::fromUtf8(GetParam().expected));
}

// The resources folder is found by its bucket, as it is called Library here. Lower-case "meetings"
// comes first among its children yet is passed over, so case matters, and the Portuguese name is
// accepted while the interface is English. With no match, Meetings is appended to the resources
// folder's own path.
INSTANTIATE_TEST_SUITE_P(
    Meeting, MeetingsFolder,
    testing::Values(
        FolderCase{"NoResources", {folder(u"Projects"_s, Bucket::projects)}, "Resources/Meetings"},
        FolderCase{"PortugueseSubfolder",
                   {folder(u"Library"_s, Bucket::resources,
                           {folder(u"Library/meetings"_s), folder(u"Library/Reuniões"_s), folder(u"Library/Meetings"_s)})},
                   "Library/Reuniões"},
        FolderCase{"MissingSubfolder", {folder(u"Library"_s, Bucket::resources, {folder(u"Library/Other"_s)})},
                   "Library/Meetings"}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

struct NameCase
{
    const char *name;
    const char *title;
    const char *display;
};

class DisplayName : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayName, Shortens)
{
    EXPECT_EQ(MeetingNote::displayName(QString::fromUtf8(GetParam().title)), QString::fromUtf8(GetParam().display));
}

// Just one suffix is removed, so "Sync - Transcript - Summary" keeps its "- Transcript".
// "2026-3-1xx" has ten characters like a real day, so a check on length alone would wrongly cut
// it; its suffix still goes.
INSTANTIATE_TEST_SUITE_P(
    Meeting, DisplayName,
    testing::Values(NameCase{"DayAndSummary", "2026-03-01 Weekly sync - Summary", "Weekly sync"},
                    NameCase{"NoDay", "Plan review - Summary", "Plan review"},
                    NameCase{"OneSuffixOnly", "2026-03-01 Sync - Transcript - Summary", "Sync - Transcript"},
                    NameCase{"NotADay", "2026-3-1xx Sync - Transcript", "2026-3-1xx Sync"},
                    NameCase{"Plain", "Standup", "Standup"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

} // namespace
