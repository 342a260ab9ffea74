/*
 * Covers the queue of proposed changes, which ProposalStore keeps as one JSON array in
 * proposals.json. Adding, removing and carrying out go through that file, so most tests change the
 * queue and then look at the bytes, the file modes or what all() reads back. Reading is lenient
 * towards the caller, giving an empty list for a file it cannot use, while a change either sets an
 * undecodable file aside first or fails without touching an unreadable one. One test starts this
 * program again as three child processes to show that no change is lost between them. The rest
 * checks approval levels and the diff, equality and citing of a Proposal.
 */
#include "services/Proposal.h"
#include "support/Clock.h"
#include "support/Errors.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;

namespace {

// Keeps just the nine permission bits, so results compare directly with values such as 0600.
unsigned modeOf(const QString &path)
{
    return unsigned(test::modeOf(path)) & 0777;
}

// The text must end in Z to be read as UTC; without it Qt takes the time as local.
QDateTime utc(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Sets every optional field and a date in whole seconds, so a proposal read back equals this one
// without rounding. The quotes and newlines in the texts make the writer escape something.
Proposal fullProposal()
{
    Proposal p;
    p.id = QUuid::fromString(QStringLiteral("0f8e7a4c-1b2d-4e5f-a6b7-c8d9e0f1a2b3"));
    p.date = utc("2026-03-01T09:30:00Z");
    p.tool = QStringLiteral("update_note");
    p.arguments = QStringLiteral("{\"path\":\"Projects/Plan.md\"}");
    p.title = QStringLiteral("Update Plan");
    p.notePath = QStringLiteral("Projects/Plan.md");
    p.destination = QStringLiteral("Archive");
    p.before = QStringLiteral("old\n");
    p.after = QStringLiteral("new \"text\"\n");
    return p;
}

// Leaves id and date to Proposal's own defaults and the four optional fields unset. Tests that
// queue several of these rely on the default ids being different.
Proposal simpleProposal(const QString &title)
{
    Proposal p;
    p.tool = QStringLiteral("create_note");
    p.arguments = QStringLiteral("{}");
    p.title = title;
    return p;
}

// Dates are stored to the second; compare the rest exactly.
Proposal toSecond(Proposal p)
{
    // Converting to UTC comes first, to match the form the file uses. The new time leaves out the
    // milliseconds, which cuts the fraction instead of rounding it: 09:30:00.750 becomes 09:30:00.
    p.date = p.date.toUTC();
    p.date.setTime(QTime(p.date.time().hour(), p.date.time().minute(), p.date.time().second()));
    return p;
}

// Sorted by name, so the copy without a number comes before those ending in -2 and -3.
QStringList corruptCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("proposals.json.corrupt-*")}, QDir::Files, QDir::Name);
}

} // namespace

// The bytes are compared exactly: keys in alphabetical order, no white space, slashes escaped, the
// id in upper case and the date in whole seconds ending in Z. Any change to the writer that alters
// one of these fails here even if the store can still read its own output.
TEST(ProposalStore, WritesTheCompactFormat)
{
    test::TempFolder dir;
    const QString support = dir.file(QStringLiteral("Application Support/Zelk"));
    ProposalStore store(support);
    EXPECT_EQ(store.url(), support + QStringLiteral("/proposals.json"));
    EXPECT_FALSE(QFileInfo::exists(support)); // making the store touches nothing

    // The first add also creates both missing directories.
    store.add(fullProposal());
    EXPECT_EQ(dir.read(QStringLiteral("Application Support/Zelk/proposals.json")),
              "[{\"after\":\"new \\\"text\\\"\\n\",\"arguments\":\"{\\\"path\\\":\\\"Projects\\/Plan.md\\\"}\","
              "\"before\":\"old\\n\",\"date\":\"2026-03-01T09:30:00Z\",\"destination\":\"Archive\","
              "\"id\":\"0F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3\",\"notePath\":\"Projects\\/Plan.md\","
              "\"title\":\"Update Plan\",\"tool\":\"update_note\"}]");
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all().front(), fullProposal());
}

TEST(ProposalStore, KeepsQueueOrderAndOptionalFields)
{
    test::TempFolder dir;
    ProposalStore store(dir.path());
    Proposal a = simpleProposal(QStringLiteral("A"));
    Proposal b = fullProposal();
    store.add(a);
    store.add(b);

    const auto all = store.all();
    ASSERT_EQ(all.size(), 2u);
    // The default date may carry a fraction of a second that the file drops, so a is compared in
    // its cut form.
    EXPECT_EQ(all[0], toSecond(a)); // no optional field, so none written and none read
    EXPECT_EQ(all[1], b);
    const QByteArray bytes = dir.read(QStringLiteral("proposals.json"));
    // Two proposals are queued but each optional key occurs once, so the unset fields of A are
    // left out and not written as null.
    EXPECT_EQ(bytes.count("notePath"), 1);
    EXPECT_EQ(bytes.count("\"after\""), 1);
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith("[{\"arguments\":\"{}\",\"date\":\""));

    store.remove(a.id);
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all().front(), b);

    // Control characters, backslashes and line separators in a note's text come back unchanged.
    Proposal c = fullProposal();
    // A new id is needed because b, which has the id of fullProposal, is still in the queue.
    c.id = QUuid::createUuid();
    c.after = QStringLiteral("tab\there\u0001 \\q \u2028 \"end\"");
    store.add(c);
    ASSERT_EQ(store.all().size(), 2u);
    EXPECT_EQ(store.all().back(), c);
}

// Removing counts as a write even when nothing matches. On a missing file it creates the directory
// and an empty array, and on a filled queue it must give back the same bytes.
TEST(ProposalStore, RemoveOfUnknownIdRewritesTheSameQueue)
{
    test::TempFolder dir;
    ProposalStore store(dir.file(QStringLiteral("support")));
    store.remove(QUuid::createUuid());
    EXPECT_EQ(dir.read(QStringLiteral("support/proposals.json")), "[]");
    EXPECT_EQ(modeOf(store.url()), 0600u);

    store.add(fullProposal());
    const QByteArray before = dir.read(QStringLiteral("support/proposals.json"));
    store.remove(QUuid::createUuid());
    EXPECT_EQ(dir.read(QStringLiteral("support/proposals.json")), before);
}

namespace {

// The required members except the date, which each case supplies through with().
const QByteArray goodMembers = "\"id\":\"0F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3\",\"tool\":\"t\",\"arguments\":\"{}\",\"title\":\"x\"";

// Both arguments go in raw, without escaping, so a case can plant malformed JSON. Text in extra
// has to begin with its own comma.
QByteArray with(const QByteArray &date, const QByteArray &extra = {})
{
    return "[{" + goodMembers + ",\"date\":\"" + date + "\"" + extra + "}]";
}

// The count is how many proposals all() should return. A 0 stands both for a refused file and for
// a valid empty array, as the two look the same to a reader.
struct QueueFile
{
    const char *name;
    QByteArray file;
    size_t count;
};

// Lets the test framework print a case by its name instead of dumping the struct's bytes. It has
// to be in the same namespace as the type to be found.
void PrintTo(const QueueFile &file, std::ostream *os) { *os << file.name; }

class StrictQueue : public ::testing::TestWithParam<QueueFile>
{
};

} // namespace

// An unusable file gives an empty list and no exception, so counting the results is enough.
TEST_P(StrictQueue, ReadsOnlyTheStrictForm)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("proposals.json"), GetParam().file);
    EXPECT_EQ(ProposalStore(dir.path()).all().size(), GetParam().count);
}

// The file is taken whole or not at all: one good proposal followed by one without a title gives
// 0, not 1. The expression mid(1).chopped(1) strips the outer brackets, leaving a bare object to
// join to another or to use without an array. Unknown keys and a null optional are accepted, but
// an optional of the wrong type is not. Ids may be in lower case yet need their hyphens and no
// braces, which QUuid's own parser would not insist on.
INSTANTIATE_TEST_SUITE_P(
    Files, StrictQueue,
    ::testing::Values(
        QueueFile{"WholeSecondsInUTC", with("2026-03-01T09:30:00Z"), 1},
        QueueFile{"FractionalSeconds", with("2026-03-01T09:30:00.250Z"), 0},
        QueueFile{"ZoneAsAnOffset", with("2026-03-01T09:30:00+00:00"), 0},
        QueueFile{"LowerCaseZone", with("2026-03-01T09:30:00z"), 0},
        QueueFile{"NoZone", with("2026-03-01T09:30:00"), 0},
        QueueFile{"DayThatDoesNotExist", with("2026-02-30T09:30:00Z"), 0},
        QueueFile{"Hour24", with("2026-03-01T24:00:00Z"), 0},
        QueueFile{"SpaceForT", with("2026-03-01 09:30:00Z"), 0},
        QueueFile{"UnknownKeysIgnored", with("2026-03-01T09:30:00Z", ",\"colour\":3"), 1},
        QueueFile{"NullOptional", with("2026-03-01T09:30:00Z", ",\"after\":null"), 1},
        QueueFile{"OptionalOfAnotherType", with("2026-03-01T09:30:00Z", ",\"notePath\":3"), 0},
        QueueFile{"LowerCaseId", "[{\"id\":\"0f8e7a4c-1b2d-4e5f-a6b7-c8d9e0f1a2b3\",\"date\":\"2026-03-01T09:30:00Z\","
                          "\"tool\":\"t\",\"arguments\":\"{}\",\"title\":\"x\"}]", 1},
        QueueFile{"IdWithoutHyphens", "[{\"id\":\"0F8E7A4C1B2D4E5FA6B7C8D9E0F1A2B3\",\"date\":\"2026-03-01T09:30:00Z\","
                               "\"tool\":\"t\",\"arguments\":\"{}\",\"title\":\"x\"}]", 0},
        QueueFile{"IdInBraces", "[{\"id\":\"{0F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3}\",\"date\":\"2026-03-01T09:30:00Z\","
                         "\"tool\":\"t\",\"arguments\":\"{}\",\"title\":\"x\"}]", 0},
        QueueFile{"MissingTitleSpoilsTheWholeFile",
         "[" + with("2026-03-01T09:30:00Z").mid(1).chopped(1) + ",{\"id\":\"1F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3\","
         "\"date\":\"2026-03-01T09:30:00Z\",\"tool\":\"t\",\"arguments\":\"{}\"}]", 0},
        QueueFile{"ArgumentsAsAnObject", "[{\"id\":\"0F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3\",\"date\":\"2026-03-01T09:30:00Z\","
                                   "\"tool\":\"t\",\"arguments\":{},\"title\":\"x\"}]", 0},
        QueueFile{"AnObjectNotAnArray", with("2026-03-01T09:30:00Z").mid(1).chopped(1), 0},
        QueueFile{"NotUTF8", with("2026-03-01T09:30:00Z", ",\"after\":\"caf\xe9\""), 0},
        // Qt's reader takes these, though they are no JSON; an unknown escape would even change
        // the text when the queue is written again.
        QueueFile{"RawTabInAString", with("2026-03-01T09:30:00Z", ",\"after\":\"a\tb\""), 0},
        QueueFile{"UnknownEscape", with("2026-03-01T09:30:00Z", ",\"after\":\"\\q\""), 0},
        QueueFile{"EmptyFile", "", 0},
        QueueFile{"EmptyArray", "[]", 0}),
    [](const ::testing::TestParamInfo<QueueFile> &info) { return std::string(info.param.name); });

// The parameterised cases just count proposals; this one checks the values. It also shows that a
// missing directory reads as an empty queue.
TEST(ProposalStore, ReadsTheStrictFormBack)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("proposals.json"), with("2026-03-01T09:30:00Z"));
    const Proposal read = ProposalStore(dir.path()).all().at(0);
    EXPECT_EQ(read.date, utc("2026-03-01T09:30:00Z"));
    EXPECT_EQ(read.id, QUuid::fromString(QStringLiteral("0f8e7a4c-1b2d-4e5f-a6b7-c8d9e0f1a2b3")));
    EXPECT_FALSE(read.notePath);
    EXPECT_EQ(ProposalStore(dir.file(QStringLiteral("missing"))).all().size(), 0u);
}

TEST(ProposalStore, QueueIsPrivateFromTheStart)
{
    test::TempFolder dir;
    const QString support = dir.file(QStringLiteral("data/Zelk"));
    ProposalStore store(support);
    store.add(simpleProposal(QStringLiteral("A")));
    EXPECT_EQ(modeOf(store.url()), 0600u);
    EXPECT_EQ(modeOf(support), 0700u);
    // The parent directory did not exist either, so it is created with the same private mode as
    // the support directory.
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("data"))), 0700u);
    EXPECT_EQ(modeOf(store.lockPath()), 0600u);

    // A queue that another tool left readable by others is private again after the next write,
    // and an existing support directory keeps the mode its owner chose.
    ::chmod(QFile::encodeName(store.url()).constData(), 0644);
    ::chmod(QFile::encodeName(support).constData(), 0750);
    // This write has to replace the mode 0644 set on the file but leave the directory at 0750.
    store.add(simpleProposal(QStringLiteral("B")));
    EXPECT_EQ(modeOf(store.url()), 0600u);
    EXPECT_EQ(modeOf(support), 0750u);
    EXPECT_EQ(store.all().size(), 2u);
}

TEST(ProposalStore, KeepsAQueueThatDoesNotDecode)
{
    test::TempFolder dir;
    // The copy's name carries the time of the change, so a fixed clock makes it predictable:
    // 06:07:08 on 5 April 2031 becomes 20310405T060708Z.
    const ManualClock clock(utc("2031-04-05T06:07:08Z"));
    ProposalStore store(dir.path(), clock);
    // Broken in two ways: the array is never closed, and the date has a fraction.
    const QByteArray damaged = "[{\"id\":\"0F8E7A4C-1B2D-4E5F-A6B7-C8D9E0F1A2B3\",\"date\":\"2026-03-01T09:30:00.5Z\"";
    dir.write(QStringLiteral("proposals.json"), damaged);

    EXPECT_TRUE(store.all().empty());
    EXPECT_TRUE(corruptCopies(dir.path()).isEmpty()); // reading changes nothing

    // The first change moves the damaged file aside and starts a new queue, which is why just the
    // new proposal is counted below.
    store.add(simpleProposal(QStringLiteral("A")));
    QStringList copies = corruptCopies(dir.path());
    ASSERT_EQ(copies, QStringList{QStringLiteral("proposals.json.corrupt-20310405T060708Z")});
    EXPECT_EQ(dir.read(copies[0]), damaged);
    ASSERT_EQ(store.all().size(), 1u);

    // A second damaged file within the same second gets its own name.
    dir.write(QStringLiteral("proposals.json"), "garbage");
    // Removing an unknown id is enough to trigger the rescue, since it rewrites the queue. It
    // leaves "[]" behind, and the next line damages the file again to force a third copy under the
    // same clock time.
    store.remove(QUuid::createUuid());
    dir.write(QStringLiteral("proposals.json"), "more garbage");
    store.remove(QUuid::createUuid());
    copies = corruptCopies(dir.path());
    ASSERT_EQ(copies, (QStringList{QStringLiteral("proposals.json.corrupt-20310405T060708Z"),
                                   QStringLiteral("proposals.json.corrupt-20310405T060708Z-2"),
                                   QStringLiteral("proposals.json.corrupt-20310405T060708Z-3")}));
    // Compared as a set, so the test asks that all three contents survive without fixing which
    // copy holds which.
    QSet<QByteArray> kept;
    for (const QString &copy : copies)
        kept.insert(dir.read(copy));
    EXPECT_EQ(kept, (QSet<QByteArray>{damaged, "garbage", "more garbage"}));
    EXPECT_EQ(dir.read(QStringLiteral("proposals.json")), "[]");
}

namespace {

// A queue file that is there but cannot be read.
struct Unreadable
{
    const char *name;
    // The two functions work as a pair: make puts the queue out of reach without destroying it,
    // and undo must bring the same bytes back. As plain function pointers they accept just lambdas
    // without captures.
    void (*make)(const QString &path);
    void (*undo)(const QString &path);
};

void PrintTo(const Unreadable &u, std::ostream *os) { *os << u.name; }

class UnreadableQueue : public ::testing::TestWithParam<Unreadable>
{
};

} // namespace

// A file that cannot be read is not the same as one that does not decode. Its content may be
// perfectly good, so starting a new queue would lose waiting proposals; the change has to fail
// instead.
TEST_P(UnreadableQueue, FailsTheChangeAndKeepsEveryWaitingProposal)
{
    test::TempFolder dir;
    const ProposalStore store(dir.path());
    store.add(simpleProposal(QStringLiteral("Waiting")));
    const QByteArray queue = dir.read(QStringLiteral("proposals.json"));
    const QString path = dir.file(QStringLiteral("proposals.json"));
    GetParam().make(path);
    {
        // The inner scope ends before undo runs, so obey covers just the two changes that must
        // fail.
        test::ObeyPermissions obey;
        EXPECT_THROW(store.add(simpleProposal(QStringLiteral("New"))), FileError);
        EXPECT_THROW(store.remove(QUuid::createUuid()), FileError);
    }
    // Nothing may be set aside as corrupt when the content was never seen.
    EXPECT_TRUE(corruptCopies(dir.path()).isEmpty());
    GetParam().undo(path);
    EXPECT_EQ(dir.read(QStringLiteral("proposals.json")), queue);
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all().front().title, QStringLiteral("Waiting"));
}

INSTANTIATE_TEST_SUITE_P(
    Queues, UnreadableQueue,
    ::testing::Values(
        Unreadable{"PermissionDenied",
                   [](const QString &path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0); },
                   [](const QString &path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); }},
        // The queue moved away and a FIFO put in its place: no read may hang, nothing is moved.
        Unreadable{"Fifo",
                   [](const QString &path) {
                       // The real queue is renamed and not deleted, so undo can put back the
                       // original bytes for the comparison.
                       ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".real")));
                       // An ordinary open of a FIFO for reading waits for a writer, and there is
                       // none here. A store that opened the path without guarding against that
                       // would block the test forever.
                       ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                   },
                   [](const QString &path) {
                       ASSERT_TRUE(QFile::remove(path));
                       ASSERT_TRUE(QFile::rename(path + QStringLiteral(".real"), path));
                   }}),
    [](const ::testing::TestParamInfo<Unreadable> &info) { return std::string(info.param.name); });

// Carrying a proposal out: only one still queued, and it leaves the queue only when the change
// went through.
TEST(ProposalStore, CarriesOutOnlyAQueuedProposal)
{
    test::TempFolder dir;
    const ProposalStore store(dir.path());
    const Proposal kept = simpleProposal(QStringLiteral("Kept"));
    const Proposal done = simpleProposal(QStringLiteral("Done"));
    store.add(kept);
    store.add(done);

    int runs = 0;
    // The counter goes up before the throw, so this failed attempt counts as a run. The exception
    // passes through carryOut, and both proposals must still be queued afterwards.
    EXPECT_THROW(store.carryOut(done.id, [&] { ++runs; throw Error(QStringLiteral("refused")); }), Error);
    EXPECT_EQ(store.all().size(), 2u);
    // A failed attempt does not use the proposal up: the same id can be carried out again, and
    // this time it leaves the queue.
    EXPECT_TRUE(store.carryOut(done.id, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all().front().id, kept.id);

    // Gone from the queue: nothing runs.
    EXPECT_FALSE(store.carryOut(done.id, [&] { ++runs; }));
    // A store with no file behind it behaves like an empty queue, so the action is not called and
    // the answer is false.
    EXPECT_FALSE(ProposalStore(dir.file(QStringLiteral("missing"))).carryOut(kept.id, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(store.all().size(), 1u);
}

TEST(ProposalStore, FailsWithoutWritingWhenTheFolderCannotBeMade)
{
    test::TempFolder dir;
    // A regular file stands where a directory is needed. That makes creating the path fail
    // whatever permissions the test runs with.
    dir.write(QStringLiteral("plain file"), "x");
    ProposalStore store(dir.file(QStringLiteral("plain file/Zelk")));
    EXPECT_THROW(store.add(simpleProposal(QStringLiteral("A"))), FileError);
    EXPECT_EQ(dir.read(QStringLiteral("plain file")), "x");
    // Reading through the same impossible path still gives an empty list, where add throws.
    EXPECT_TRUE(store.all().empty());
}

TEST(ProposalStore, RefusesADateTheFileCannotHold)
{
    test::TempFolder dir;
    ProposalStore store(dir.path());
    store.add(simpleProposal(QStringLiteral("A")));
    // One date is invalid, and the other needs a fifth digit for its year, which the file's
    // four-digit form has no room for.
    for (const QDateTime &date : {QDateTime(), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)}) {
        Proposal p = simpleProposal(QStringLiteral("B"));
        p.date = date;
        EXPECT_THROW(store.add(p), Error);
    }
    // Both refusals must come before anything is written, so A is still alone in the queue.
    ASSERT_EQ(store.all().size(), 1u);
    Proposal local = simpleProposal(QStringLiteral("C"));
    // The zone is one hour ahead of UTC, so 10:30:00.750 there is 09:30:00.750 in UTC, stored as
    // 09:30:00Z with the fraction cut.
    local.date = QDateTime(QDate(2026, 3, 1), QTime(10, 30, 0, 750), QTimeZone(3600));
    store.add(local);
    EXPECT_EQ(store.all().back().date, utc("2026-03-01T09:30:00Z"));
    EXPECT_TRUE(dir.read(QStringLiteral("proposals.json")).contains("\"date\":\"2026-03-01T09:30:00Z\""));
}

TEST(ProposalStore, DefaultsToTheSharedSupportDirectory)
{
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // The expected path is built from this variable, so the test needs an environment that sets
    // it.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(ProposalStore().url(), data + QStringLiteral("/Zelk/proposals.json"));
}

// --- Two programs at once -------------------------------------------------------------------

namespace {

// A version 5 UUID is computed from the namespace and the name, so the same title gives the same
// id in each process. The parent can therefore work out which ids to expect, and the remover can
// name a seed, without passing ids around.
QUuid childID(const QString &name)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(space, name);
}

// The remover picks numbers that are multiples of 5 and stops when it sees each writer's last
// proposal. That last number, 499 here, must not be a multiple of 5, or the remover could delete
// the very sign that it waits for.
constexpr int addsPerWriter = 500;
constexpr int seedCount = 150;

} // namespace

// Runs only as a child process of ConcurrentWritersKeepEveryChange (the variables name its part).
TEST(ProposalStoreChild, Work)
{
    // In a normal run the variable is unset and the test skips itself; the parent sets it to "A",
    // "B" or "remove".
    const QString role = QString::fromLocal8Bit(qgetenv("ZELK_PROPOSAL_CHILD_ROLE"));
    if (role.isEmpty())
        GTEST_SKIP() << "runs as a child process only";
    const ProposalStore store(QString::fromLocal8Bit(qgetenv("ZELK_PROPOSAL_CHILD_DIR")));
    QTextStream out(stdout);

    // Both writers take this branch. The role becomes the title's prefix, as in "A-17", and the id
    // follows from that title.
    if (role != QStringLiteral("remove")) {
        for (int k = 0; k < addsPerWriter; ++k) {
            Proposal p = simpleProposal(role + QLatin1Char('-') + QString::number(k));
            p.id = childID(p.title);
            p.after = QStringLiteral("text of ") + p.title;
            // Each add is a separate change to the shared file, so the two writers and the remover
            // can interleave between any two of these calls.
            store.add(p);
        }
        return;
    }

    // Removes every seed, and any writer's proposal whose number is a multiple of 5 once it is
    // seen in the queue, until both writers' last proposals have appeared.
    QSet<QUuid> removed;
    int nextSeed = 0;
    const QUuid lastA = childID(QStringLiteral("A-%1").arg(addsPerWriter - 1));
    const QUuid lastB = childID(QStringLiteral("B-%1").arg(addsPerWriter - 1));
    QElapsedTimer clock;
    clock.start();
    bool sawBothLast = false;
    // Each pass removes one seed, so at least 150 passes are needed, and the loop then goes on
    // until both writers are seen to be done. The limit of 120000 milliseconds keeps a lost last
    // proposal from hanging the child.
    while ((nextSeed < seedCount || !sawBothLast) && clock.elapsed() < 120000) {
        QSet<QUuid> present;
        QUuid pick;
        for (const Proposal &p : store.all()) {
            present.insert(p.id);
            // Skips the letter and the hyphen, so "A-35" gives 35.
            const int k = p.title.mid(2).toInt();
            // Takes the first match in queue order, at most one per pass. Ids already removed are
            // not picked again: if another process's write brought one back, it would stay in the
            // queue for the parent to find.
            if (pick.isNull() && !p.title.startsWith(QLatin1String("S-")) && k % 5 == 0 && !removed.contains(p.id))
                pick = p.id;
        }
        // Judged from the list read at the top of this pass, before this pass removes anything.
        sawBothLast = present.contains(lastA) && present.contains(lastB);
        if (nextSeed < seedCount) {
            const QUuid seed = childID(QStringLiteral("S-%1").arg(nextSeed++));
            store.remove(seed);
            removed.insert(seed);
            // The parent learns what was removed from these lines. The prefix sets them apart from
            // the test framework's own output on the same stream.
            out << "REMOVED " << seed.toString(QUuid::WithoutBraces) << '\n';
        }
        if (!pick.isNull()) {
            store.remove(pick);
            removed.insert(pick);
            out << "REMOVED " << pick.toString(QUuid::WithoutBraces) << '\n';
        }
    }
    out.flush();
    // False when the time ran out. The failure gives the child a non-zero exit code, which the
    // parent checks.
    ASSERT_TRUE(sawBothLast);
}

TEST(ProposalStore, ConcurrentWritersKeepEveryChange)
{
    test::TempFolder dir;
    // The seeds are queued before any child starts, so the remover has work from its first pass
    // while the writers are still adding.
    const ProposalStore store(dir.path());
    for (int k = 0; k < seedCount; ++k) {
        Proposal p = simpleProposal(QStringLiteral("S-%1").arg(k));
        p.id = childID(p.title);
        store.add(p);
    }

    std::vector<std::unique_ptr<QProcess>> children;
    // The order matters: the remover is the third child, and its output is read below as
    // children[2].
    for (const char *role : {"A", "B", "remove"}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELK_PROPOSAL_CHILD_ROLE"), QString::fromLatin1(role));
        env.insert(QStringLiteral("ZELK_PROPOSAL_CHILD_DIR"), dir.path());
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::SeparateChannels);
        // Starts this same test program with a filter that leaves just the child's part to run.
        // Without the filter each child would run the whole suite, including this test.
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=ProposalStoreChild.Work")});
        ASSERT_TRUE(child->waitForStarted());
        children.push_back(std::move(child));
    }
    for (auto &child : children) {
        // Ten minutes, well beyond the remover's own limit of two, so a slow remover can report
        // its failure itself.
        ASSERT_TRUE(child->waitForFinished(600000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        // The output is read for the message only if the check fails. On success it stays unread
        // in the process object, where the parsing below needs it.
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }

    QSet<QUuid> removed;
    // The prefix with its space is 8 characters long, and the id follows it.
    for (const QByteArray &line : children[2]->readAllStandardOutput().split('\n'))
        if (line.startsWith("REMOVED "))
            removed.insert(QUuid::fromString(QString::fromLatin1(line.mid(8))));
    for (int k = 0; k < seedCount; ++k)
        EXPECT_TRUE(removed.contains(childID(QStringLiteral("S-%1").arg(k))));
    // More than 150 removals means that at least one was a writer's proposal. Without that the
    // removals would have touched just the seeds.
    EXPECT_GT(removed.size(), seedCount); // some writers' proposals were removed while they wrote

    // The 1000 added ids less those reported as removed. The seeds were never put into this set,
    // so subtracting them changes nothing, and a seed left in the queue shows up as an unexpected
    // id.
    QSet<QUuid> expected;
    for (const char *writer : {"A", "B"})
        for (int k = 0; k < addsPerWriter; ++k)
            expected.insert(childID(QStringLiteral("%1-%2").arg(QLatin1String(writer)).arg(k)));
    expected.subtract(removed);

    const auto all = store.all();
    QSet<QUuid> found;
    int lastA = -1;
    int lastB = -1;
    bool inOrder = true;
    // Numbers must rise within each writer, but gaps and any mixing of the two are fine. A-1, B-0,
    // A-2 passes, because lastA goes from 1 to 2 while lastB holds 0. Both start at -1 so that
    // number 0 is accepted.
    for (const Proposal &p : all) {
        found.insert(p.id);
        const int k = p.title.mid(2).toInt();
        int &last = p.title.startsWith(QLatin1Char('A')) ? lastA : lastB;
        inOrder = inOrder && k > last;
        last = k;
    }
    // The set holds each id once, so a repeated proposal would make the list longer than the set.
    EXPECT_EQ(all.size(), size_t(found.size())); // no proposal twice
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(inOrder); // each writer's proposals keep the order they were added in
}

// --- Approval levels ------------------------------------------------------------------------

TEST(ApprovalLevel, RawValuesAndWhichCallsWait)
{
    ASSERT_EQ(ApprovalLevel::allCases.size(), 3u);
    EXPECT_EQ(ApprovalLevel(ApprovalLevel::allCases[0]).rawValue(), QStringLiteral("always"));
    EXPECT_EQ(ApprovalLevel(ApprovalLevel::allCases[1]).rawValue(), QStringLiteral("important"));
    EXPECT_EQ(ApprovalLevel(ApprovalLevel::allCases[2]).rawValue(), QStringLiteral("trusted"));
    EXPECT_EQ(ApprovalLevel::fromRawValue(u"important"), ApprovalLevel(ApprovalLevel::important));
    // Raw values must match exactly: another case, a leading space, an empty text and an unknown
    // word each give no level.
    for (QStringView wrong : {u"Important", u" trusted", u"", u"never"})
        EXPECT_FALSE(ApprovalLevel::fromRawValue(wrong)) << wrong.toString().toStdString();

    // The argument of needsApproval says whether the call changes something that already exists;
    // false means an addition.
    const ApprovalLevel always = ApprovalLevel::always;
    const ApprovalLevel important = ApprovalLevel::important;
    const ApprovalLevel trusted = ApprovalLevel::trusted;
    // A change to what exists waits unless the level is trusted; an addition waits only always.
    EXPECT_TRUE(always.needsApproval(true));
    EXPECT_TRUE(important.needsApproval(true));
    EXPECT_FALSE(trusted.needsApproval(true));
    EXPECT_TRUE(always.needsApproval(false));
    EXPECT_FALSE(important.needsApproval(false));
    EXPECT_FALSE(trusted.needsApproval(false));
}

// With no text before, two new lines are just two additions; the absent text does not appear as a
// removed empty line. Once before is "a", that line counts as kept and just "b" is added.
TEST(Proposal, DiffTreatsAnAbsentTextAsEmpty)
{
    Proposal p = simpleProposal(QStringLiteral("A"));
    EXPECT_TRUE(p.diff().empty());
    p.after = QStringLiteral("a\nb");
    EXPECT_EQ(p.diff(), (std::vector<DiffLine>{{DiffLine::Kind::added, QStringLiteral("a")},
                                               {DiffLine::Kind::added, QStringLiteral("b")}}));
    p.before = QStringLiteral("a");
    EXPECT_EQ(p.diff(), (std::vector<DiffLine>{{DiffLine::Kind::same, QStringLiteral("a")},
                                               {DiffLine::Kind::added, QStringLiteral("b")}}));
}

// Each function alters a single field of a fresh copy, so a comparison that forgets a field fails
// at that field's index. A field added to Proposal needs its own entry here.
TEST(Proposal, EqualityComparesEveryField)
{
    const Proposal base = fullProposal();
    EXPECT_EQ(base, fullProposal());
    std::vector<std::function<void(Proposal &)>> changes{
        [](Proposal &p) { p.id = QUuid::createUuid(); },
        [](Proposal &p) { p.date = p.date.addSecs(1); },
        [](Proposal &p) { p.tool = QStringLiteral("rename_note"); },
        [](Proposal &p) { p.arguments = QStringLiteral("{}"); },
        [](Proposal &p) { p.title = QStringLiteral("Other"); },
        [](Proposal &p) { p.notePath.reset(); },
        [](Proposal &p) { p.destination = QString(); },
        [](Proposal &p) { p.before.reset(); },
        [](Proposal &p) { p.after = QStringLiteral("new"); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Proposal changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "field " << i;
    }
    // The two titles look the same but differ in code units: "e" plus a combining accent makes 5
    // units, the single accented letter 4. Plain QString comparison would call them different, so
    // equality has to respect canonical equivalence.
    Proposal decomposed = base;
    decomposed.title = QStringLiteral("Cafe\u0301");
    Proposal composed = base;
    composed.title = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(decomposed, composed);
}

// The link is built from the note's file name without folder or extension, so "Projects/Plan.md"
// is looked for as [[Plan]] in the text after the change.
TEST(Proposal, CitingFindsThePlainLinkToTheNote)
{
    Note plan;
    plan.id = QStringLiteral("Projects/Plan.md");
    std::vector<Proposal> proposals;
    // Just the first and last of these match. A link with its own label, a longer name and a link
    // with the folder path do not count, and the last one matches through its second link.
    for (const char *after : {"See [[Plan]] today", "See [[Plan|the plan]]", "[[Plans]]", "", "[[Projects/Plan]] and [[Plan]]"}) {
        Proposal p = simpleProposal(QString::fromUtf8(after));
        p.after = QString::fromUtf8(after);
        proposals.push_back(p);
    }
    // This proposal has no after text, so it shows that the title is not searched.
    proposals.push_back(simpleProposal(QStringLiteral("[[Plan]] in the title only")));
    const auto cited = Proposal::citing(proposals, plan);
    ASSERT_EQ(cited.size(), 2u);
    // The results keep the order of the input list.
    EXPECT_EQ(cited[0], proposals[0]);
    EXPECT_EQ(cited[1], proposals[4]);

    Note chat;
    chat.id = QStringLiteral("Sources/Chat with Sam.md");
    EXPECT_EQ(Proposal::citing(proposals, chat).size(), 0u);
    // This is the proposal whose text was empty, so the one match must come from the new link,
    // spaces in the name included.
    proposals[3].after = QStringLiteral("- [[Chat with Sam]]");
    EXPECT_EQ(Proposal::citing(proposals, chat).size(), 1u);
}
