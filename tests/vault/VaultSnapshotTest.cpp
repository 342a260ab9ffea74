/*
 * Pins down how notes, folder trees, snapshots and task lists answer queries, using records built
 * in memory. The helpers make a note, a task that belongs to it and a snapshot around a flat list
 * of notes, and the snapshot tests then put a question to the snapshot and mostly compare note ids
 * in order. Build order counts: a task copies fields from its note, and a snapshot takes its notes
 * once they are filled in. The last tests follow tasks from notes through a snapshot into a
 * TaskList, which has to stay readable after that snapshot is destroyed.
 */
#include "NoteModelPrinting.h"
#include "vault/VaultSnapshot.h"
#include "vault/TaskList.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// Takes a UTF-16 literal so that accents and emoji can be spelled with escapes, which fixes
// whether a character is composed or decomposed whatever the encoding of the source.
QString s(const char16_t *text) { return QString::fromUtf16(text); }

// A fixed UTC instant, so orderings by age don't depend on the clock or time zone of the machine.
const QDateTime today(QDate(2024, 6, 10), QTime(9, 0), QTimeZone::utc());

// The id doubles as the path in the vault, but the bucket is not derived from it: a test that
// needs "Inbox/a.md" in the inbox must pass the bucket too. A larger daysAgo means an older note,
// and the default of 0 gives notes equal dates.
Note note(const QString &id, const QString &title, Bucket bucket = Bucket::other, int daysAgo = 0)
{
    Note n;
    n.id = id;
    n.url = QStringLiteral("/vault/") + id;
    n.title = title;
    n.bucket = bucket;
    n.modified = today.addDays(-daysAgo);
    n.created = n.modified;
    return n;
}

QStringList ids(const QList<Note> &notes) { return test::pluck(notes, &Note::id); }

// Copies id, title and bucket from the owner at the moment of the call, so the owner needs these
// set first. Adding the task to owner.tasks is left to the caller.
TaskItem task(const Note &owner, qint64 line, const QString &text, std::optional<QString> linked = std::nullopt)
{
    TaskItem t;
    t.noteID = owner.id;
    t.noteTitle = owner.title;
    t.bucket = owner.bucket;
    t.line = line;
    t.text = text;
    t.title = text;
    t.linkedNote = std::move(linked);
    return t;
}

// The notes go into the flat list only. The root and its folders don't receive them, so a test
// about folders passes its folders separately.
VaultSnapshot snapshotOf(const QList<Note> &notes, QList<FolderNode> folders = {},
                         Organization organization = Organization::para())
{
    FolderNode root{QString(), QString(), Bucket::other, std::move(folders), {}};
    return VaultSnapshot(notes, root, std::move(organization), VaultAppearance{});
}

} // namespace

TEST(Note, DerivedValues)
{
    EXPECT_EQ(note(QStringLiteral("Projects/Web/Home page.md"), QString()).fileName(), QStringLiteral("Home page"));
    // Only the last extension goes; earlier dots belong to the name.
    EXPECT_EQ(note(QStringLiteral("a.b.md"), QString()).fileName(), QStringLiteral("a.b"));
    EXPECT_EQ(note(QStringLiteral("Projects/Web/Home page.md"), QString()).folderPath(), QStringLiteral("Projects/Web"));
    EXPECT_EQ(note(QStringLiteral("Root.md"), QString()).folderPath(), QString());
}

TEST(Note, Preview)
{
    struct Case { QString body; QString preview; };
    // Row by row: bold marks are dropped and the first usable line wins; headings alone give an
    // empty preview; a line opening with "#idea" is skipped even without a space after the hash,
    // while the list dash, link brackets and single asterisks survive; a line holding just a
    // no-break space and a tab counts as blank; 200 characters are cut to 160.
    const Case cases[] = {
        {QStringLiteral("# Title\n\n**Bold** start of text\nmore"), QStringLiteral("Bold start of text")},
        {QStringLiteral("# One\n## Two\n"), QString()},
        {QStringLiteral("#idea worth keeping\n  - [[Link]] *kept*  "), QStringLiteral("- [[Link]] *kept*")},
        {QStringLiteral("\u00a0\t\n\tText\r\nnext"), QStringLiteral("Text")},
        {QString(200, QLatin1Char('x')), QString(160, QLatin1Char('x'))},
    };
    for (const Case &c : cases) {
        Note n;
        n.body = c.body;
        EXPECT_EQ(n.preview(), c.preview) << c.body.toStdString();
    }
    // Cut by user-perceived characters: a flag emoji is never split.
    Note flags;
    // One flag is two code points of two UTF-16 units each, so 4 units. 170 flags exceed the limit
    // of 160 characters, and the cut leaves 160 * 4 = 640 units.
    for (int i = 0; i < 170; ++i)
        flags.body = flags.body.text() + s(u"\U0001F1F5\U0001F1F9");
    EXPECT_EQ(flags.preview().size(), 160 * 4);
}

TEST(Note, EqualityAndHashCoverEveryField)
{
    Note a = note(QStringLiteral("a.md"), QStringLiteral("A"));
    a.tasks << task(a, 1, QStringLiteral("x"));
    Note b = a;
    EXPECT_EQ(a, b);
    // Hashes are compared for equal notes alone, since unequal values may collide.
    EXPECT_EQ(qHash(a), qHash(b));
    b.tasks[0].due = QStringLiteral("2024-01-01");
    EXPECT_NE(a, b);
    // Start again from a, so that the next difference is the modification time and nothing else.
    b = a;
    b.modified = b.modified.addSecs(1);
    EXPECT_NE(a, b);
}

TEST(FolderNode, AllNotesDepthFirst)
{
    FolderNode sub{QStringLiteral("P/S"), QStringLiteral("S"), Bucket::projects, {}, {note(QStringLiteral("P/S/c.md"), QStringLiteral("c"))}};
    FolderNode folder{QStringLiteral("P"), QStringLiteral("P"), Bucket::projects, {sub},
                      {note(QStringLiteral("P/a.md"), QStringLiteral("a")), note(QStringLiteral("P/b.md"), QStringLiteral("b"))}};
    // A folder's own notes come before those of its subfolders, although the folders stand first
    // in the initializer.
    EXPECT_EQ(ids(folder.allNotes()), (QStringList{QStringLiteral("P/a.md"), QStringLiteral("P/b.md"), QStringLiteral("P/S/c.md")}));
    EXPECT_EQ(folder.noteCount(), 3);
    FolderNode other = folder;
    // The edit is two levels down and leaves the note's id alone, so comparing just ids or counts
    // would miss it.
    other.folders[0].notes[0].title = QStringLiteral("changed");
    EXPECT_NE(folder, other); // whole subtrees compare
}

TEST(VaultSnapshot, EmptySnapshot)
{
    const VaultSnapshot &empty = VaultSnapshot::empty();
    EXPECT_TRUE(empty.notes.isEmpty());
    EXPECT_EQ(empty.root, (FolderNode{QString(), QString(), Bucket::other, {}, {}}));
    EXPECT_EQ(empty.organization, Organization::para());
    EXPECT_EQ(empty.appearance, VaultAppearance());
    for (Bucket role : Bucket::allCases())
        EXPECT_FALSE(empty.bucket(role).has_value());
    // With no folder present, the path falls back to the place planned by the organization. The
    // default plan has one for projects but none for sources, hence no value there.
    EXPECT_EQ(empty.folder(Bucket::projects), QStringLiteral("Projects"));
    EXPECT_EQ(empty.folder(Bucket::sources), std::nullopt);
}

TEST(VaultSnapshot, RoleFoldersAndTheirPaths)
{
    const FolderNode first{QStringLiteral("1 Projects"), QStringLiteral("1 Projects"), Bucket::projects, {}, {}};
    const FolderNode second{QStringLiteral("Projects"), QStringLiteral("Projects"), Bucket::projects, {}, {}};
    const FolderNode nested{QStringLiteral("Deep/Inbox"), QStringLiteral("Inbox"), Bucket::inbox, {}, {}};
    Organization organization = Organization::para();
    // Plans a place for a role that has no folder, so the planned path and the found folder can be
    // told apart.
    organization.places << Organization::Place{Bucket::sources, QStringLiteral("Sources")};
    const VaultSnapshot snapshot = snapshotOf({}, {first, second, nested}, organization);
    // Two top-level folders share the role and the first one wins, even though the second bears
    // the planned name.
    EXPECT_EQ(snapshot.bucket(Bucket::projects), first);
    EXPECT_FALSE(snapshot.bucket(Bucket::inbox).has_value()); // not a top-level id
    EXPECT_EQ(snapshot.folder(Bucket::projects), QStringLiteral("1 Projects"));
    EXPECT_EQ(snapshot.folder(Bucket::sources), QStringLiteral("Sources")); // planned, not there yet
    // The path comes from the plan here, because "Deep/Inbox" does not count as the folder of the
    // role.
    EXPECT_EQ(snapshot.folder(Bucket::inbox), QStringLiteral("Inbox"));
    EXPECT_EQ(snapshot.folder(Bucket::other), std::nullopt);
}

TEST(VaultSnapshot, Backlinks)
{
    // The title differs from the file name, so links by either can be tested. The note also links
    // to itself, which must not show up among its backlinks.
    const Note home = [] { Note n = note(QStringLiteral("home.md"), QStringLiteral("Homepage")); n.links = {QStringLiteral("home")}; return n; }();
    Note upper = note(QStringLiteral("a.md"), QStringLiteral("a"));
    upper.links = {QStringLiteral("HOMEPAGE")};
    Note byFile = note(QStringLiteral("b.md"), QStringLiteral("b"));
    // Two links to the same target must still list this note once.
    byFile.links = {QStringLiteral("home"), QStringLiteral("Home")};
    Note path = note(QStringLiteral("c.md"), QStringLiteral("c"));
    // A link with a folder in front does not match the bare file name or title.
    path.links = {QStringLiteral("Projects/home")};
    Note other = note(QStringLiteral("d.md"), QStringLiteral("d"));
    other.links = {QStringLiteral("elsewhere")};
    const VaultSnapshot snapshot = snapshotOf({byFile, home, path, upper, other});
    // Case is ignored. The dates are equal, and the result keeps the order of the snapshot's
    // notes, b before a.
    EXPECT_EQ(ids(snapshot.backlinks(home)), (QStringList{QStringLiteral("b.md"), QStringLiteral("a.md")}));

    // Titles with accents match in either composition.
    const Note cafe = note(QStringLiteral("Cafe.md"), s(u"Caf\u00e9"));
    Note decomposed = note(QStringLiteral("x.md"), QStringLiteral("x"));
    // Needs both case folding and normalization: capital E plus a combining accent has to meet the
    // single composed letter in the title.
    decomposed.links = {s(u"CAFE\u0301")};
    EXPECT_EQ(ids(snapshotOf({cafe, decomposed}).backlinks(cafe)), QStringList{QStringLiteral("x.md")});
}

TEST(VaultSnapshot, NotesTaggedIsExactAndNewestFirst)
{
    Note old = note(QStringLiteral("old.md"), QStringLiteral("old"), Bucket::other, 5);
    old.tags = {QStringLiteral("work")};
    Note fresh = note(QStringLiteral("new.md"), QStringLiteral("new"), Bucket::other, 1);
    fresh.tags = {QStringLiteral("home"), QStringLiteral("work")};
    Note upper = note(QStringLiteral("upper.md"), QStringLiteral("upper"));
    // Neither a different case nor a subtag counts as "work".
    upper.tags = {QStringLiteral("Work"), QStringLiteral("work/sub")};
    const VaultSnapshot snapshot = snapshotOf({old, upper, fresh});
    EXPECT_EQ(ids(snapshot.notesTagged(u"work")), (QStringList{QStringLiteral("new.md"), QStringLiteral("old.md")}));
    EXPECT_EQ(ids(snapshot.notesTagged(u"Work")), QStringList{QStringLiteral("upper.md")});
    EXPECT_TRUE(snapshot.notesTagged(u"wor").isEmpty());
}

TEST(VaultSnapshot, SearchRanksTitleMatchesFirst)
{
    // The oldest note of all, so its first place for "plan" can come only from the title match
    // outranking the body match in today's note.
    const Note planning = note(QStringLiteral("Planning.md"), QStringLiteral("Planning"), Bucket::other, 30);
    Note mention = note(QStringLiteral("m.md"), QStringLiteral("Today"), Bucket::other, 0);
    mention.body = QStringLiteral("We need a PLAN.");
    Note tagged = note(QStringLiteral("t.md"), QStringLiteral("Tagged"), Bucket::other, 2);
    tagged.tags = {QStringLiteral("project")};
    Note accent = note(QStringLiteral("e.md"), s(u"Caf\u00e9 notes"), Bucket::other, 3);
    const VaultSnapshot snapshot = snapshotOf({mention, planning, tagged, accent});
    EXPECT_EQ(ids(snapshot.search(u"plan")), (QStringList{QStringLiteral("Planning.md"), QStringLiteral("m.md")}));
    // The query is trimmed, and part of a tag is enough, unlike in notesTagged. A query of blanks
    // alone finds nothing rather than everything.
    EXPECT_EQ(ids(snapshot.search(u"  proj\t")), QStringList{QStringLiteral("t.md")});
    EXPECT_TRUE(snapshot.search(u"  ").isEmpty());
    EXPECT_EQ(ids(snapshot.search(s(u"CAFE\u0301"))), QStringList{QStringLiteral("e.md")});
    EXPECT_TRUE(snapshot.search(u"cafe").isEmpty()); // accents stay significant
}

TEST(VaultSnapshot, SearchFoldsAsciiAndOtherBodiesAlike)
{
    // Bodies in plain ASCII take a cheaper road than others; both must fold the same way.
    struct Case { const char16_t *body; const char16_t *query; bool found; };
    // A query outside ASCII can't simply be ruled out for an ASCII body: ß and the Kelvin sign
    // fold into plain letters and must match, whereas ï and é must not. Folding may also change
    // the length, as one ß becomes two letters.
    const Case cases[] = {
        {u"Meet at the STRASSE", u"stra\u00dfe", true},  // ß folds to ss
        {u"Meet at the Stra\u00dfe", u"STRASSE", true},
        {u"kelvin scale", u"\u212aelvin", true},          // the Kelvin sign folds to k
        {u"\u212aelvin scale", u"KELVIN", true},
        {u"plain ascii text", u"ASCII", true},
        {u"plain ascii text", u"asc\u00efi", false},
        {u"caf\u00e9 au lait", u"CAF\u00c9", true},
        {u"cafe au lait", u"caf\u00e9", false},
    };
    for (const Case &c : cases) {
        // Neither id nor title contains any of the queries, so a hit has to come from the body.
        Note n = note(QStringLiteral("n.md"), QStringLiteral("Title"));
        n.body = s(c.body);
        const VaultSnapshot snapshot = snapshotOf({n});
        EXPECT_EQ(snapshot.search(s(c.query)).size(), c.found ? 1 : 0)
            << QString::fromUtf16(c.body).toStdString() << " / " << QString::fromUtf16(c.query).toStdString();
    }
}

TEST(VaultSnapshot, TagListCountsEveryUse)
{
    Note a = note(QStringLiteral("a.md"), QStringLiteral("a"));
    a.tags = {QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("alpha"), s(u"caf\u00e9")};
    Note b = note(QStringLiteral("b.md"), QStringLiteral("b"));
    // The decomposed spelling adds to the count of the composed one in the first note, giving 2,
    // while "work" and "Work" stay separate tags.
    b.tags = {QStringLiteral("work"), QStringLiteral("Zeta"), s(u"cafe\u0301")};
    const QList<TagCount> tags = snapshotOf({a, b}).tags();
    // Higher counts come first, then names by character code, which puts capitals ahead of small
    // letters: "Work", "Zeta", "alpha".
    const QList<TagCount> expected = {{s(u"caf\u00e9"), 2}, {QStringLiteral("work"), 2}, {QStringLiteral("Work"), 1},
                                      {QStringLiteral("Zeta"), 1}, {QStringLiteral("alpha"), 1}};
    EXPECT_EQ(tags, expected);
}

TEST(VaultSnapshot, UnsortedLeavesOutFiledNotes)
{
    const Note report = note(QStringLiteral("Inbox/Quarterly Report.md"), QStringLiteral("Report"), Bucket::inbox, 3);
    const Note idea = note(QStringLiteral("Inbox/Idea.md"), QStringLiteral("Idea"), Bucket::inbox, 2);
    const Note loose = note(QStringLiteral("Loose.md"), QStringLiteral("Loose"), Bucket::other, 1);
    const Note project = note(QStringLiteral("Projects/P.md"), QStringLiteral("P"), Bucket::projects, 0);
    Note page = note(QStringLiteral("Inbox/Page.md"), QStringLiteral("Page"), Bucket::inbox, 0);
    page.isZelkPage = true;
    Note archived = note(QStringLiteral("Archive/Old.md"), QStringLiteral("Old"), Bucket::archive, 9);
    // Files the report by its file name, not its title, and ignoring case. The link counts even
    // though the task sits in an archived note.
    archived.tasks << task(archived, 0, QStringLiteral("[[quarterly report]]"), QStringLiteral("quarterly report"));
    const VaultSnapshot snapshot = snapshotOf({report, idea, loose, project, page, archived});
    // What remains are inbox and other notes, newest first: Loose is 1 day old, Idea 2. The
    // project, the archived note, the Zelk page and the linked report drop out.
    EXPECT_EQ(ids(snapshot.unsorted()), (QStringList{QStringLiteral("Loose.md"), QStringLiteral("Inbox/Idea.md")}));
    EXPECT_EQ(snapshot.taskNoteNames(), QSet<QString>{QStringLiteral("quarterly report")});
}

TEST(VaultSnapshot, TasksSkipArchiveAndConversations)
{
    Note inbox = note(QStringLiteral("Inbox/a.md"), QStringLiteral("a"), Bucket::inbox);
    inbox.tasks << task(inbox, 2, QStringLiteral("one")) << task(inbox, 5, QStringLiteral("two"));
    Note archived = note(QStringLiteral("Archive/b.md"), QStringLiteral("b"), Bucket::archive);
    archived.tasks << task(archived, 1, QStringLiteral("[[Old]]"), QStringLiteral("Old"));
    Note chat = note(QStringLiteral("Sources/c.md"), QStringLiteral("c"), Bucket::sources);
    chat.tags = {QStringLiteral("ai-conversation")};
    chat.tasks << task(chat, 1, QStringLiteral("[[Chat Note]]"), QStringLiteral("Chat Note"));
    Note upperTag = note(QStringLiteral("Sources/d.md"), QStringLiteral("d"), Bucket::sources);
    // The conversation tag is matched by exact case, so this note's task stays in.
    upperTag.tags = {QStringLiteral("AI-conversation")};
    upperTag.tasks << task(upperTag, 3, QStringLiteral("kept"));
    const VaultSnapshot snapshot = snapshotOf({inbox, archived, chat, upperTag});
    // Generic, so the same lambda reads both the snapshot's tasks and a TaskList.
    const auto taskIds = [](const auto &tasks) {
        QStringList ids;
        for (const TaskItem &t : tasks)
            ids << t.id();
        return ids;
    };
    const QStringList expected{QStringLiteral("Inbox/a.md#2"), QStringLiteral("Inbox/a.md#5"), QStringLiteral("Sources/d.md#3")};
    EXPECT_EQ(taskIds(snapshot.tasks()), expected);
    EXPECT_EQ(taskIds(TaskList::of(snapshot)), expected);
    // Names come lowercased and include links from the archive and the conversation, whose tasks
    // were left out above.
    EXPECT_EQ(snapshot.taskNoteNames(), (QSet<QString>{QStringLiteral("old"), QStringLiteral("chat note")}));
}

TEST(TaskList, ReadsTheNotesOwnTasksAndOutlivesTheSnapshot)
{
    // Optional, so the test can destroy the snapshot at a chosen moment. The notes are built in an
    // inner block and are gone before the list is made.
    std::optional<VaultSnapshot> snapshot;
    {
        Note a = note(QStringLiteral("Inbox/a.md"), QStringLiteral("a"), Bucket::inbox);
        a.tasks << task(a, 2, QStringLiteral("one")) << task(a, 5, QStringLiteral("two"));
        Note b = note(QStringLiteral("Projects/b.md"), QStringLiteral("b"), Bucket::projects);
        b.tasks << task(b, 1, QStringLiteral("three"));
        // The note without tasks in the middle makes sure that list positions step over it: entry
        // 2 belongs to note 2, not note 1.
        snapshot = snapshotOf({a, note(QStringLiteral("empty.md"), QStringLiteral("empty")), b});
    }
    const TaskList list = TaskList::of(*snapshot);
    // Stops the test here on a wrong size, because at() below would otherwise read out of range.
    ASSERT_EQ(list.size(), 3);
    // No copy: each entry is the note's own record.
    const QList<Note> &notes = snapshot->notes;
    EXPECT_EQ(&list.at(0), &notes.at(0).tasks.at(0));
    EXPECT_EQ(&list.at(2), &notes.at(2).tasks.at(0));
    EXPECT_EQ(list, snapshot->tasks());

    // A copy of the snapshot changing a task, then both snapshots gone: the list reads what it read.
    {
        VaultSnapshot changed = *snapshot;
        // Writing through the copy must not reach the records the list reads.
        changed.notes[0].tasks[0].text = QStringLiteral("changed");
        snapshot.reset();
    }
    // Storage freed by now would be taken up again by lists of the same size.
    QList<QList<TaskItem>> others;
    // Each round keeps one list of two tasks and one of a single task, the sizes held by notes a
    // and b, so a list left pointing at freed memory would likely show "overwritten".
    for (int i = 0; i < 8; ++i) {
        Note other = note(QStringLiteral("other.md"), QStringLiteral("other"));
        for (qint64 line : {2, 5})
            other.tasks << task(other, line, QStringLiteral("overwritten"));
        others << other.tasks << QList<TaskItem>{task(other, 1, QStringLiteral("overwritten"))};
    }
    QStringList texts;
    for (const TaskItem &t : list)
        texts << t.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST(TaskList, EqualityAndChoice)
{
    Note a = note(QStringLiteral("a.md"), QStringLiteral("a"));
    a.tasks << task(a, 1, QStringLiteral("one")) << task(a, 2, QStringLiteral("two")) << task(a, 3, QStringLiteral("three"));
    const TaskList list = TaskList::of(snapshotOf({a}));
    // Built from iterators to get storage of its own; a plain QList copy would share it and spoil
    // the isSharedWith check.
    QList<TaskItem> copies(a.tasks.cbegin(), a.tasks.cend());
    EXPECT_EQ(list, TaskList(copies));
    EXPECT_FALSE(list.isSharedWith(TaskList(copies)));
    copies[1].status = TaskStatus::done;
    EXPECT_FALSE(list == TaskList(copies));
    EXPECT_FALSE(list == TaskList(copies.first(2)));
    EXPECT_FALSE(list == copies);

    const TaskList odd = list.where([](const TaskItem &t) { return t.line % 2 == 1; });
    ASSERT_EQ(odd.size(), 2);
    EXPECT_EQ(&odd.at(1), &list.at(2));
    EXPECT_EQ(odd.toList(), (QList<TaskItem>{a.tasks[0], a.tasks[2]}));
}
