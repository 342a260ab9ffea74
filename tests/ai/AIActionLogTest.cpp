/*
 * Tests the log of AI actions, a file with one JSON object per line, from single entries up to two
 * processes writing at once. Some tests append through AIActionLog and inspect the bytes; others
 * write lines by hand and check what recent() makes of them. It lists the newest date first, puts
 * the later line first among equal dates, merges lines that share an id and skips lines it cannot
 * decode. The child test near the end is one half of the two-process test and skips itself in an
 * ordinary run.
 */
#include "ai/AIActionLog.h"
#include "support/Errors.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = AIAction::Kind;

// Converted to UTC, as the log's own dates are, so the two can be compared directly.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// A stored line as another writer (or an older version) may have left it.
QByteArray line(const QString &id, const QString &date, const QString &title, const char *extra = "")
{
    // The extra text lands just before the closing brace, so it has to bring its own leading
    // comma, as in ,"resultCount":"3". Nothing is escaped here, so titles must not hold quotes or
    // backslashes.
    return QStringLiteral(R"({"id":"%1","date":"%2","kind":"read","title":"%3","isUndone":false%4})")
               .arg(id, date, title, QString::fromUtf8(extra))
               .toUtf8()
        + '\n';
}

QString uuid(int n)
{
    // Pads the number to twelve decimal digits, so 10 ends in 000000000010. Decimal digits are
    // valid hexadecimal ones, which keeps every result a well-formed UUID.
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Reduces a result to its titles, so a whole order can be compared in one line.
QStringList titles(const std::vector<AIAction> &actions)
{
    QStringList list;
    for (const AIAction &action : actions)
        list.append(action.title);
    return list;
}

// An unchanged inode shows that a file was written in place and not replaced by a new one moved
// over it.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

} // namespace

TEST(AIAction, NewEntryHasFreshIdNowAndNothingOptional)
{
    // One second of slack, because an entry's date drops its milliseconds: one made at
    // 10:00:05.900 is dated 10:00:05.000, which is earlier than a time taken just before it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const AIAction a(Kind::search, u"budget"_s, 3);
    const AIAction b(Kind::search, u"budget"_s, 3);
    // The same arguments still give two entries, each with its own id. Lines are merged by id, so
    // a shared one would make the second entry hide the first.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_GE(a.date, before);
    EXPECT_LE(a.date, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(a.date.time().msec(), 0);
    EXPECT_EQ(a.resultCount, 3);
    // True if even one of the optional fields is set, so a single check covers all five.
    EXPECT_FALSE(a.noteID || a.before || a.after || a.trashedTo || a.appended);
    EXPECT_FALSE(a.isUndone);
}

// One row per kind: whether it changes the vault (and so can be undone).
struct KindCase
{
    Kind kind;
    // One flag serves both questions, because with all the details filled in, the kinds that
    // change the vault are exactly those that can be undone.
    bool changes;
};

class AIActionKind : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(AIActionKind, WhatChangesAndWhatCanBeUndone)
{
    const KindCase &c = GetParam();
    // The optional texts are all filled in before the checks, so no kind is refused an undo for
    // want of data and the answer depends on the kind alone.
    AIAction action(c.kind, u"x"_s, std::nullopt, u"Inbox/x.md"_s, u"Inbox"_s, std::nullopt, u"more"_s);
    action.after = u"after"_s;
    action.before = uR"([{"accountID":"A","folder":"INBOX","isOn":true,"kind":"read","messageID":"m@x"}])"_s;
    action.trashedTo = u"/trash/x"_s;
    EXPECT_EQ(action.changesVault(), c.changes);
    EXPECT_EQ(action.canUndo(), c.changes);
    // An entry can be undone once; the flag alone switches canUndo() off, whatever the kind.
    action.isUndone = true;
    EXPECT_FALSE(action.canUndo());
    // The stored word must lead back to the same kind, or an entry would be written that cannot be
    // read again.
    EXPECT_EQ(AIAction::kindFromText(AIAction::kindText(c.kind)), c.kind);
}

// Read, search and sync are the three kinds that change nothing; the other ten do. The kind's
// stored word also names its test.
INSTANTIATE_TEST_SUITE_P(
    EachKind, AIActionKind,
    ::testing::Values(KindCase{Kind::read, false}, KindCase{Kind::search, false}, KindCase{Kind::file, true},
                      KindCase{Kind::createNote, true}, KindCase{Kind::createFolder, true}, KindCase{Kind::append, true},
                      KindCase{Kind::edit, true}, KindCase{Kind::rename, true}, KindCase{Kind::moveFolder, true},
                      KindCase{Kind::trash, true}, KindCase{Kind::sync, false}, KindCase{Kind::draftEmail, true},
                      KindCase{Kind::updateEmail, true}),
    [](const auto &info) { return AIAction::kindText(info.param.kind).toStdString(); });

TEST(AIAction, ATrashEntryCanBeUndoneOnlyKnowingWhereItWent)
{
    // Only the title is given, so trashedTo stays empty. The kind still counts as a change, but
    // there is no place to bring the item back from.
    AIAction trash(Kind::trash, u"Old note"_s);
    EXPECT_FALSE(trash.canUndo()) << "a trash entry needs to know where the item went";
    // Kind words are matched by exact case: "read" is known and "Read" is not.
    EXPECT_FALSE(AIAction::kindFromText(u"Read"_s));
}

TEST(AIActionLog, NoFileMeansNoHistoryAndFirstAppendCreatesFolderAndFile)
{
    test::TempFolder folder;
    const QString directory = folder.file(u"support/Zelk"_s);
    AIActionLog log(directory);
    EXPECT_EQ(log.path, directory + u"/ai-actions.jsonl"_s);
    // A missing file reads as an empty history and not as an error.
    EXPECT_TRUE(log.recent(30).empty());
    EXPECT_FALSE(QFileInfo::exists(directory)) << "making the log touches nothing";

    const AIAction action(Kind::createNote, u"Plan"_s, std::nullopt, u"Inbox/Plan.md"_s, std::nullopt, u"Inbox"_s);
    log.append(action);
    const auto recent = log.recent(30);
    ASSERT_EQ(recent.size(), 1u);
    // Equality after a round trip works because the date was already cut to whole seconds when the
    // entry was made.
    EXPECT_EQ(recent[0], action);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(directory).constData(), &info), 0);
    // The mask keeps the special bits as well as the permissions, so a stray sticky or set-group
    // bit would fail too.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(test::modeOf(log.path), 0600) << "the log holds what the AI read and changed";
}

TEST(AIActionLog, StoredLineIsCompactWithEscapedSlashesAndNoNulls)
{
    test::TempFolder folder;
    AIActionLog log(folder.path());
    AIAction action(Kind::edit, u"Plan"_s, std::nullopt, u"Projects/Site/Plan.md"_s);
    // The id and date are fixed so that the whole line can be predicted. The id is given in lower
    // case and stored in upper case without braces.
    action.id = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    action.date = at(u"2025-03-04T09:05:00Z"_s);
    action.before = u"line one\nline two"_s;
    action.after = u"line \"one\""_s;
    log.append(action);
    // Keys are sorted and unset fields left out. The line break inside "before" is stored as a
    // backslash and an n, which keeps the entry on one physical line.
    const QByteArray expected =
        R"({"after":"line \"one\"","before":"line one\nline two","date":"2025-03-04T09:05:00Z",)"
        R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","isUndone":false,"kind":"edit",)"
        R"("noteID":"Projects\/Site\/Plan.md","title":"Plan"})"
        "\n";
    EXPECT_EQ(folder.read(u"ai-actions.jsonl"_s), expected);
}

TEST(AIActionLog, TextsWithLineBreaksRoundTripOneLinePerEntry)
{
    test::TempFolder folder;
    AIActionLog log(folder.path());
    // Mixes the line breaks that could split an entry: line feed, carriage return with line feed,
    // and the Unicode line separator.
    AIAction append(Kind::append, u"Diary"_s, std::nullopt, u"Diary.md"_s, std::nullopt, std::nullopt,
                    u"\n\n## Later\r\nmore\u2028text\n"_s);
    AIAction edit(Kind::edit, u"Plan"_s, std::nullopt, u"Plan.md"_s);
    edit.before = u"a\nb\n"_s;
    edit.after = u"a\nc\n\t\"quoted\" \\ back/slash ✓"_s;
    AIAction trash(Kind::trash, u"Old"_s, std::nullopt, u"Old.md"_s);
    trash.trashedTo = u"/home/me/.local/share/Trash/files/Old.md"_s;
    // A count of 0 has to come back as 0, not as no count.
    AIAction search(Kind::search, u"budget"_s, 0);
    for (const AIAction *action : {&append, &edit, &trash, &search})
        log.append(*action);

    // Four entries give four line feeds, so none of the breaks inside the texts reached the file
    // as they were.
    EXPECT_EQ(folder.read(u"ai-actions.jsonl"_s).count('\n'), 4);
    // The order holds even if the clock ticks over while the entries are made, since a later entry
    // then has the later date as well.
    const auto recent = log.recent(10);
    ASSERT_EQ(recent.size(), 4u);
    // Same second: the later line first.
    EXPECT_EQ(recent[0], search);
    EXPECT_EQ(recent[1], trash);
    EXPECT_EQ(recent[2], edit);
    EXPECT_EQ(recent[3], append);
}

TEST(AIActionLog, RecentOrderMergingAndBadLines)
{
    test::TempFolder folder;
    QByteArray file;
    file += line(uuid(1), u"2025-03-04T09:00:00Z"_s, u"first"_s);
    file += "not json at all\n";
    file += line(uuid(2), u"2025-03-04T09:05:00Z"_s, u"second"_s);
    // This line has no isUndone key, which is required, so it is skipped.
    file += R"({"id":")" + uuid(3).toUtf8() + R"(","date":"2025-03-04T09:05:00Z","kind":"read","title":"no undone flag"})" "\n";
    file += "\n\n";
    // Valid in all but its kind; an unknown word drops the line instead of falling back to some
    // default kind.
    file += line(uuid(4), u"2025-03-04T09:05:00Z"_s, u"unknown kind"_s).replace("\"read\"", "\"explode\"");
    file += line(uuid(5), u"2025-03-04T09:05:00Z"_s, u"third, same second"_s);
    // A date far ahead is neither rejected nor adjusted, so it simply sorts first.
    file += line(uuid(6), u"2099-01-01T00:00:00Z"_s, u"future"_s);
    // Dates are taken only in whole seconds and with a zone, so this line and the next are both
    // skipped.
    file += line(uuid(7), u"2025-03-04T09:01:00.500Z"_s, u"fraction"_s);
    file += line(uuid(8), u"2025-03-04T09:01:00"_s, u"no zone"_s);
    // 10:01 at two hours ahead is 08:01 UTC, which puts this entry below "first" at 09:00 although
    // its clock time looks later.
    file += line(uuid(9), u"2025-03-04T10:01:00+02:00"_s, u"offset"_s);
    file += line(u"not-a-uuid"_s, u"2025-03-04T09:01:00Z"_s, u"bad id"_s);
    // A count of the wrong kind spoils the whole line, while the nulls and the unknown key on the
    // next line do no harm.
    file += line(uuid(10), u"2025-03-04T09:02:00Z"_s, u"count as text"_s, R"(,"resultCount":"3")");
    file += line(uuid(11), u"2025-03-04T09:02:00Z"_s, u"null count"_s, R"(,"resultCount":null,"noteID":null,"extra":[1])");
    // The title holds a byte that is not valid UTF-8, so the line is dropped rather than shown
    // with a replacement character.
    file += "{\"id\":\"" + uuid(12).toUtf8() + "\",\"date\":\"2025-03-04T09:02:00Z\",\"kind\":\"read\",\"title\":\"\xff\",\"isUndone\":false}\n";
    // The undone copy of "first": listed once, as undone, at the place of the first line.
    file += line(uuid(1), u"2025-03-04T09:00:00Z"_s, u"first"_s).replace("false", "true");
    folder.write(u"ai-actions.jsonl"_s, file);

    const auto recent = AIActionLog(folder.path()).recent(100);
    // Six entries survive. The two at 09:05 come with the later line first, then 09:02, 09:00 and
    // 08:01.
    EXPECT_EQ(titles(recent), (QStringList{u"future"_s, u"third, same second"_s, u"second"_s, u"null count"_s,
                                           u"first"_s, u"offset"_s}));
    ASSERT_EQ(recent.size(), 6u);
    // Index 4 is "first", whose content now comes from its undone copy on the last line.
    EXPECT_TRUE(recent[4].isUndone);
    EXPECT_EQ(recent[5].date, at(u"2025-03-04T08:01:00Z"_s));
    EXPECT_FALSE(recent[3].resultCount || recent[3].noteID);

    // The limit applies after sorting: these are the two newest dates, not the last two lines of
    // the file.
    EXPECT_EQ(titles(AIActionLog(folder.path()).recent(2)), (QStringList{u"future"_s, u"third, same second"_s}));
    EXPECT_TRUE(AIActionLog(folder.path()).recent(0).empty());
}

TEST(AIActionLog, UndoneCopyKeepsThePlaceOfTheFirstLine)
{
    // Same date everywhere: only the line numbers decide. A merged id keeps its first place,
    // so "a" (line 0, undone at line 3) ends below "b" (line 2).
    test::TempFolder folder;
    QByteArray file;
    file += line(uuid(1), u"2025-01-01T00:00:00Z"_s, u"a"_s);
    file += "garbage\n";
    file += line(uuid(2), u"2025-01-01T00:00:00Z"_s, u"b"_s);
    file += line(uuid(1), u"2025-01-01T00:00:00Z"_s, u"a undone"_s).replace("false", "true");
    folder.write(u"ai-actions.jsonl"_s, file);
    // The merged entry shows the later line's title at the first line's place. Had the last line
    // counted, it would stand above "b".
    EXPECT_EQ(titles(AIActionLog(folder.path()).recent(5)), (QStringList{u"b"_s, u"a undone"_s}));
}

// Other processes may be appending to the same file, and an entry written to an old copy would be
// lost if a new file took its place.
TEST(AIActionLog, AppendingNeverReplacesTheFile)
{
    test::TempFolder folder;
    AIActionLog log(folder.path());
    log.append(AIAction(Kind::read, u"one"_s));
    const ino_t inode = inodeOf(log.path);
    const QByteArray first = folder.read(u"ai-actions.jsonl"_s);
    log.append(AIAction(Kind::read, u"two"_s));
    EXPECT_EQ(inodeOf(log.path), inode);
    // The earlier bytes are still there, unchanged, with the new line after them.
    EXPECT_TRUE(folder.read(u"ai-actions.jsonl"_s).startsWith(first));
}

TEST(AIActionLog, TornLastLineDoesNotSwallowTheNextEntry)
{
    test::TempFolder folder;
    const QByteArray kept = line(uuid(1), u"2025-01-01T00:00:00Z"_s, u"kept"_s);
    // Cut in the middle of a key and without a line feed, as a writer that died halfway would
    // leave it.
    const QByteArray torn = R"({"id":")" + uuid(2).toUtf8() + R"(","date":"2025-01-01T00:00:01Z","ki)";
    folder.write(u"ai-actions.jsonl"_s, kept + torn);

    AIActionLog log(folder.path());
    const AIAction next(Kind::search, u"after the tear"_s, 2);
    log.append(next);

    const QByteArray bytes = folder.read(u"ai-actions.jsonl"_s);
    // The append notices that the file does not end in a line feed and adds one first. Without it,
    // the new entry would join the torn text and both would be unreadable.
    EXPECT_TRUE(bytes.startsWith(kept + torn + '\n'));
    EXPECT_TRUE(bytes.endsWith('\n'));
    const auto recent = log.recent(10);
    // The torn line stays in the file but is skipped on reading, so only the whole entries count.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0], next);
    EXPECT_EQ(recent[1].title, u"kept"_s);
}

// A folder in the file's place and a plain file in the folder's place both have to throw, so an
// action cannot go unlogged in silence.
TEST(AIActionLog, FailedAppendIsReported)
{
    test::TempFolder folder;
    folder.mkdir(u"ai-actions.jsonl"_s);
    EXPECT_THROW(AIActionLog(folder.path()).append(AIAction(Kind::read, u"x"_s)), FileError);
    folder.write(u"file"_s, "x");
    EXPECT_THROW(AIActionLog(folder.file(u"file"_s)).append(AIAction(Kind::read, u"x"_s)), FileError);
}

// Run as a child by the test below: appends entries once the parent says go.
TEST(AIActionLogChild, AppendMany)
{
    // The variable is set only by the parent test, so a normal run of the suite skips this one.
    const QString directory = qEnvironmentVariable("ZELK_TEST_LOG_DIR");
    if (directory.isEmpty())
        GTEST_SKIP() << "runs only as a child of TwoProcessesAppendingKeepEveryLine";
    const QString tag = qEnvironmentVariable("ZELK_TEST_LOG_TAG");
    const int count = qEnvironmentVariableIntValue("ZELK_TEST_LOG_COUNT");
    const QString go = qEnvironmentVariable("ZELK_TEST_LOG_GO");
    // Waits for the parent's signal file, so that both children start writing at nearly the same
    // moment.
    while (!QFileInfo::exists(go))
        QThread::yieldCurrentThread();
    AIActionLog log(directory);
    for (int i = 0; i < count; ++i) {
        // Titles look like "A 0" and "A 1". The parent splits them at the space, so a tag must not
        // contain one.
        AIAction action(Kind::append, tag + u' ' + QString::number(i), std::nullopt, u"Notes/Diary.md"_s);
        // The text runs from 100 to 299 letters and then starts over, so the two writers' lines
        // keep differing in length and a mixed-up write would show.
        action.appended = QString(100 + i % 200, u'x') + u'\n';
        log.append(action);
    }
}

TEST(AIActionLog, TwoProcessesAppendingKeepEveryLine)
{
    test::TempFolder folder;
    const QString directory = folder.file(u"Zelk"_s); // missing: both race to create it
    const QString go = folder.file(u"go"_s);
    constexpr int count = 1000;

    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString &tag : {u"A"_s, u"B"_s}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ZELK_TEST_LOG_DIR"_s, directory);
        environment.insert(u"ZELK_TEST_LOG_TAG"_s, tag);
        environment.insert(u"ZELK_TEST_LOG_COUNT"_s, QString::number(count));
        environment.insert(u"ZELK_TEST_LOG_GO"_s, go);
        child->setProcessEnvironment(environment);
        // Joins the error output to the normal output, so the failure message below carries all
        // that a child printed.
        child->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, limited by the filter to the child test.
        child->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=AIActionLogChild.AppendMany"_s});
        ASSERT_TRUE(child->waitForStarted());
        children.push_back(std::move(child));
    }
    // Written only after both children are running. A child that is slow to reach its loop finds
    // the file already there and goes straight on.
    folder.write(u"go"_s, "");
    for (auto &child : children) {
        // Up to five minutes for each child, in milliseconds, so a slow machine does not fail the
        // test.
        ASSERT_TRUE(child->waitForFinished(300000));
        ASSERT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }

    QFile file(directory + u"/ai-actions.jsonl"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.endsWith('\n'));
    // The final line feed is cut off first, because splitting with it would add an empty last
    // element and make the count 2001.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    EXPECT_EQ(lines.size(), 2 * count);
    QSet<QString> ids;
    // Holds, for each tag, the number its next entry must have.
    QHash<QString, int> next{{u"A"_s, 0}, {u"B"_s, 0}};
    for (const QByteArray &text : lines) {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        ASSERT_TRUE(document.isObject()) << text.left(80).toStdString();
        const auto action = AIAction::fromJson(document.object());
        ASSERT_TRUE(action);
        ids.insert(action->id.toString());
        // Each process's own entries stay in its order.
        const QStringList parts = action->title.split(u' ');
        ASSERT_EQ(parts.size(), 2);
        // If "A 7" was the last one seen for A, 8 is expected next. A lost, repeated or reordered
        // line breaks the sequence, while lines of the two processes may alternate freely.
        EXPECT_EQ(parts[1].toInt(), next[parts[0]]);
        next[parts[0]] = parts[1].toInt() + 1;
    }
    // Every entry has an id of its own, even across processes, so no two would be merged on
    // reading.
    EXPECT_EQ(ids.size(), 2 * count);
    // The limit of 5000 is well above the 2000 entries, so the count shows that nothing was
    // dropped.
    EXPECT_EQ(AIActionLog(directory).recent(5000).size(), std::size_t(2 * count));
}

TEST(AIActionLog, EntriesAreDatedByTheLogsClock)
{
    test::TempFolder dir;
    // The time carries 678 milliseconds so that the cut to whole seconds can be seen.
    const ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    const AIActionLog log(dir.path(), clock);
    // The entry takes its date when it is made, so the log's clock is handed to its constructor as
    // the last argument.
    log.append(AIAction(AIAction::Kind::read, QStringLiteral("Plan"), std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, log.clock()));
    const std::vector<AIAction> entries = log.recent(10);
    ASSERT_EQ(entries.size(), 1u);
    // 03:04:05.678 was stored and read back as 03:04:05.
    EXPECT_EQ(entries[0].date, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
}
