/*
 * Checks how task lines in notes are added, changed, removed and linked to new notes by comparing
 * the files on disk after each call. A test writes a note, scans it into TaskItem values and hands
 * one of them back to the vault, which must find the line again in whatever the file holds by
 * then. An item is thus a snapshot, and much of the checking concerns a file that has changed
 * since the scan. Each test gets its own two temporary folders, one for the vault and one that
 * receives its Trash.
 */
#include "support/Errors.h"
#include "support/Regex.h"
#include "vault/Vault.h"
#include "TestSupport.h"
#include "VaultTesting.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zelk;
using test::expectVaultError;

namespace {

// The vault is built from dir.path(), so dir must stay declared before it. SetUp runs after the
// members are built, so the data folder is redirected only once the vault exists. Being declared
// last, m_env is destroyed first, while both folders still exist.
class TaskEdits : public ::testing::Test
{
protected:
    void SetUp() override { m_env = std::make_unique<test::ScopedEnvironment>("XDG_DATA_HOME", data.path()); }

    // The tasks of one note as a fresh scan sees them.
    QList<TaskItem> tasksOf(const QString &noteID) const
    {
        // A new Vault is built for each call, so the result comes from the files and not from
        // anything the fixture's own vault may remember.
        for (const Note &note : Vault(dir.path()).scan().notes)
            if (note.id == noteID)
                return note.tasks;
        // An unknown note gives an empty list. Callers that index straight into the result rely on
        // having just written a note with a task.
        return {};
    }
    QString text(const QString &relative) const { return QString::fromUtf8(dir.read(relative)); }

    test::TempFolder dir;
    test::TempFolder data;
    Vault vault{dir.path()};

private:
    std::unique_ptr<test::ScopedEnvironment> m_env;
};

const Regex &blockLine()
{
    // The block id differs from run to run, so only its form is checked: eight lower-case hex
    // digits. The final line break is part of the pattern, so a whole match also proves that
    // nothing follows the task.
    static const Regex pattern(QStringLiteral("- \\[ \\] Pay rent #due/2024-06-01 #at/09:00 #block/[0-9a-f]{8}\n"));
    return pattern;
}

} // namespace

TEST_F(TaskEdits, AddTask)
{
    // The due day comes as an argument and the start time as a tag in the text. With both present
    // the written line also gets a block id, and the due tag goes before the start tag.
    EXPECT_EQ(vault.addTask(QStringLiteral("Pay rent #at/09:00"), QStringLiteral("2024-06-01"), QStringLiteral("Tasks"),
                            QStringLiteral("Inbox")),
              QStringLiteral("Inbox/Tasks.md"));
    const QString created = text(QStringLiteral("Inbox/Tasks.md"));
    // Front matter is expected here because the call had to create the note. Its three lines take
    // 4 + 11 + 4 = 19 characters, which is the offset used below to reach the task line.
    ASSERT_TRUE(created.startsWith(QStringLiteral("---\nzelk: true\n---\n")));
    EXPECT_TRUE(blockLine().matchesWhole(created.mid(19))) << created.toStdString();

    // Without a due day the start tag stays but no block id is added.
    vault.addTask(QStringLiteral("Call Anna #at/09:00"), std::nullopt, QStringLiteral("Tasks"), QStringLiteral("Inbox"));
    // A task must stay on one line, so the CR LF and the U+2028 separator each end up as one
    // space, and the double space before the tag shrinks to one.
    vault.addTask(QStringLiteral("Buy\r\nmilk\u2028now  #prio/high"), std::nullopt, QStringLiteral("Tasks"), QStringLiteral("Inbox"));
    EXPECT_TRUE(text(QStringLiteral("Inbox/Tasks.md")).endsWith(QStringLiteral("- [ ] Call Anna #at/09:00\n- [ ] Buy milk now #prio/high\n")));

    dir.write(QStringLiteral("Lists/Open.md"), "no final break");
    dir.write(QStringLiteral("Lists/Empty.md"), "");
    // Notes that already exist get no front matter. A missing final break is supplied before the
    // task, while an empty file gets no blank line in front of it.
    vault.addTask(QStringLiteral("one"), std::nullopt, QStringLiteral("Open"), QStringLiteral("Lists"));
    vault.addTask(QStringLiteral("two"), std::nullopt, QStringLiteral("Empty"), QStringLiteral("Lists"));
    EXPECT_EQ(text(QStringLiteral("Lists/Open.md")), QStringLiteral("no final break\n- [ ] one\n"));
    EXPECT_EQ(text(QStringLiteral("Lists/Empty.md")), QStringLiteral("- [ ] two\n"));

    // Cleaning the name "#" leaves nothing to call the file. In the next case the error carries
    // the joined path of the note, not just the folder.
    expectVaultError([&] { vault.addTask(QStringLiteral("x"), std::nullopt, QStringLiteral("#"), QStringLiteral("Inbox")); },
                     VaultError::invalidName());
    expectVaultError([&] { vault.addTask(QStringLiteral("x"), std::nullopt, QStringLiteral("Tasks"), QStringLiteral("../out")); },
                     VaultError::outsideVault(QStringLiteral("../out/Tasks.md")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("#.md"))));
}

TEST_F(TaskEdits, UpdateRewritesExactlyOneLineFoundByItsText)
{
    const QByteArray original = "# List\n- [ ] First #due/2024-05-01\nnote text\n- [ ] Second #at/10:00\n- [ ] First #due/2024-05-01\n";
    dir.write(QStringLiteral("L.md"), original);
    const QList<TaskItem> tasks = tasksOf(QStringLiteral("L.md"));
    ASSERT_EQ(tasks.size(), 3);

    // Two lines inserted above: the task is found again by its raw text.
    dir.write(QStringLiteral("L.md"), "inserted\ninserted\n" + original);
    // The priority set on the edit beats the #prio/high typed into the new text. The #at/10:00 tag
    // disappears because this task has no due day to hold it.
    vault.update(tasks[1], [](TaskEdit &edit) {
        edit.status = TaskStatus::done;
        edit.priority = TaskPriority::low;
        edit.text = QStringLiteral("Second   done #prio/high");
    });
    EXPECT_EQ(text(QStringLiteral("L.md")),
              QStringLiteral("inserted\ninserted\n# List\n- [ ] First #due/2024-05-01\nnote text\n"
                             "- [x] Second done #prio/low\n- [ ] First #due/2024-05-01\n"));

    // Of two identical lines, the stored index picks the second while it still fits ...
    dir.write(QStringLiteral("L.md"), original);
    vault.update(tasks[2], [](TaskEdit &edit) { edit.status = TaskStatus::doing; });
    EXPECT_EQ(text(QStringLiteral("L.md")),
              QStringLiteral("# List\n- [ ] First #due/2024-05-01\nnote text\n- [ ] Second #at/10:00\n"
                             "- [ ] First #status/doing #due/2024-05-01\n"));
    // ... and the first wins once it does not.
    dir.write(QStringLiteral("L.md"), "x\n" + original);
    // The extra first line shifts everything by one, so the stored index now points at the
    // "Second" task, whose text differs. The search then settles on the first line with equal
    // text.
    vault.update(tasks[2], [](TaskEdit &edit) { edit.status = TaskStatus::done; });
    EXPECT_TRUE(text(QStringLiteral("L.md")).startsWith(QStringLiteral("x\n# List\n- [x] First #due/2024-05-01\n")));

    // A note stored again in another normal form still holds the task's line.
    dir.write(QStringLiteral("N.md"), QStringLiteral("intro\n- [ ] Caf\u00e9 order\n").toUtf8());
    const TaskItem cafe = tasksOf(QStringLiteral("N.md"))[0];
    dir.write(QStringLiteral("N.md"), QStringLiteral("intro\n- [ ] Cafe\u0301 order\n").toUtf8());
    // The comparison treats composed and decomposed accents as equal. The rewritten line comes out
    // composed, as in the scanned item.
    vault.update(cafe, [](TaskEdit &edit) { edit.status = TaskStatus::done; });
    EXPECT_EQ(text(QStringLiteral("N.md")), QStringLiteral("intro\n- [x] Caf\u00e9 order\n"));

    // A line edited elsewhere is never overwritten.
    dir.write(QStringLiteral("L.md"), "# List\n- [ ] First, edited #due/2024-05-01\n");
    expectVaultError([&] { vault.update(tasks[0], [](TaskEdit &edit) { edit.status = TaskStatus::done; }); },
                     VaultError::changedSince());
    EXPECT_EQ(text(QStringLiteral("L.md")), QStringLiteral("# List\n- [ ] First, edited #due/2024-05-01\n"));
    ::unlink(QFile::encodeName(dir.file(QStringLiteral("L.md"))).constData());
    // A missing file is reported as a change since the scan, even when the edit itself would alter
    // nothing.
    expectVaultError([&] { vault.update(tasks[0], [](TaskEdit &) {}); }, VaultError::changedSince());
    expectVaultError([&] { vault.remove(tasks[0]); }, VaultError::changedSince());
}

TEST_F(TaskEdits, StartTimeAndBlockFollowTheDueDay)
{
    dir.write(QStringLiteral("T.md"), "- [ ] Meet #due/2024-06-01 #at/09:00 #block/abcdef12\n- [ ] Plan #at/08:00\n- [ ]  Tidy   up #dur/30 #at/07:00 #due/2024-06-02\n");
    const QList<TaskItem> tasks = tasksOf(QStringLiteral("T.md"));
    ASSERT_EQ(tasks.size(), 3);
    // All three items come from one scan. Each update replaces one line by one line, so the stored
    // positions of the other two stay right. Clearing the due day takes the start time and the
    // block with it.
    vault.update(tasks[0], [](TaskEdit &edit) { edit.due.reset(); });
    vault.update(tasks[1], [](TaskEdit &edit) { edit.due = QStringLiteral("2024-07-01"); });
    vault.update(tasks[2], [](TaskEdit &) {}); // unchanged: written in the fixed form, with a new block
    const QStringList lines = text(QStringLiteral("T.md")).split(u'\n');
    EXPECT_EQ(lines[0], QStringLiteral("- [ ] Meet"));
    EXPECT_TRUE(Regex(QStringLiteral("- \\[ \\] Plan #due/2024-07-01 #at/08:00 #block/[0-9a-f]{8}")).matchesWhole(lines[1])) << lines[1].toStdString();
    EXPECT_TRUE(Regex(QStringLiteral("- \\[ \\] Tidy up #due/2024-06-02 #dur/30 #at/07:00 #block/[0-9a-f]{8}")).matchesWhole(lines[2])) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString()); // the final line break survives

    // The block id a task had is kept.
    dir.write(QStringLiteral("K.md"), "- [ ] Keep #due/2024-06-01 #at/09:00 #block/abcdef12");
    // Due day and start time both remain, so the line keeps its id instead of getting a new one.
    // The file also ends without a line break, as it did before.
    vault.update(tasksOf(QStringLiteral("K.md"))[0], [](TaskEdit &edit) { edit.text = QStringLiteral("Kept"); });
    EXPECT_EQ(text(QStringLiteral("K.md")), QStringLiteral("- [ ] Kept #due/2024-06-01 #at/09:00 #block/abcdef12"));
}

TEST_F(TaskEdits, Remove)
{
    dir.write(QStringLiteral("R.md"), "before\n- [ ] gone\n  - [ ] child\nafter");
    // Only the task's own line goes. The child below it stays, with its indent unchanged.
    vault.remove(tasksOf(QStringLiteral("R.md"))[0]);
    EXPECT_EQ(text(QStringLiteral("R.md")), QStringLiteral("before\n  - [ ] child\nafter"));
    // The file keeps or lacks its final line break as before.
    dir.write(QStringLiteral("S.md"), "a\n- [ ] last\n");
    vault.remove(tasksOf(QStringLiteral("S.md"))[0]);
    EXPECT_EQ(text(QStringLiteral("S.md")), QStringLiteral("a\n"));
    dir.write(QStringLiteral("S.md"), "a\n- [ ] last");
    // When the removed line is the last and has no break of its own, the break before it goes too,
    // so "a\n- [ ] last" becomes "a".
    vault.remove(tasksOf(QStringLiteral("S.md"))[0]);
    EXPECT_EQ(text(QStringLiteral("S.md")), QStringLiteral("a"));
}

TEST_F(TaskEdits, AttachNote)
{
    dir.write(QStringLiteral("Projects/Trip/Tasks.md"), "- [ ] Plan trip #travel\n- [ ] Plan trip #travel #due/2024-06-01 #at/09:00\n");
    QList<TaskItem> tasks = tasksOf(QStringLiteral("Projects/Trip/Tasks.md"));
    ASSERT_EQ(tasks.size(), 2);
    // The new note lies beside the task's note and is named after the task without its tag. Both
    // tasks have the same title, so the second has to take a number.
    EXPECT_EQ(vault.attachNote(tasks[0]), QStringLiteral("Projects/Trip/Plan trip.md"));
    EXPECT_EQ(dir.read(QStringLiteral("Projects/Trip/Plan trip.md")), "");
    EXPECT_EQ(vault.attachNote(tasks[1]), QStringLiteral("Projects/Trip/Plan trip 2.md"));
    const QStringList lines = text(QStringLiteral("Projects/Trip/Tasks.md")).split(u'\n');
    // The file name equals the title here, so a bare link is enough. The numbered note below needs
    // an alias to keep showing "Plan trip".
    EXPECT_EQ(lines[0], QStringLiteral("- [ ] [[Plan trip]] #travel"));
    EXPECT_TRUE(Regex(QStringLiteral("- \\[ \\] \\[\\[Plan trip 2\\|Plan trip\\]\\] #travel #due/2024-06-01 #at/09:00 #block/[0-9a-f]{8}"))
                    .matchesWhole(lines[1])) << lines[1].toStdString();
    EXPECT_EQ(tasksOf(QStringLiteral("Projects/Trip/Tasks.md"))[1].linkedNote, QStringLiteral("Plan trip 2"));

    // A root note's task gets its note at the root; a failed rewrite leaves no note behind.
    dir.write(QStringLiteral("Root.md"), "- [ ] Call: Bob\n");
    const TaskItem call = tasksOf(QStringLiteral("Root.md"))[0];
    dir.write(QStringLiteral("Root.md"), "- [ ] Call: Bob, changed\n");
    expectVaultError([&] { vault.attachNote(call); }, VaultError::changedSince());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Call Bob.md"))));
    // The note in the Trash shows the order of work: it is created first, and put away again when
    // the task line can't be found.
    EXPECT_TRUE(QFileInfo::exists(data.path() + QStringLiteral("/Trash/files/Call Bob.md")));
    dir.write(QStringLiteral("Root.md"), "- [ ] Call: Bob\n");
    // The name is free again after the failed attempt. The colon can't be in the file name, so the
    // alias keeps the task's wording.
    EXPECT_EQ(vault.attachNote(call), QStringLiteral("Call Bob.md"));
    EXPECT_EQ(text(QStringLiteral("Root.md")), QStringLiteral("- [ ] [[Call Bob|Call: Bob]]\n"));
}
