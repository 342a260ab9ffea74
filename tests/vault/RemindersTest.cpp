/*
 * Checks which reminders still lie ahead of a given moment and in what order they come. Task lines
 * are parsed into a one-note snapshot, which goes to Reminders::upcoming together with a fixed
 * "now" and the Berlin zone, so no test depends on the real time.
 */
#include "vault/Reminders.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

// A snapshot of one note holding the given task lines.
VaultSnapshot snapshotOf(const QStringList &lines, Bucket bucket = Bucket::inbox)
{
    Note note;
    note.id = QStringLiteral("Inbox/Tasks.md");
    note.title = QStringLiteral("Tasks");
    note.bucket = bucket;
    note.body = lines.join(QLatin1Char('\n'));
    // The tasks come from the real line parser, so a change to the tag syntax shows up here too.
    note.tasks = TaskLine::tasks(note.body, note.id, note.title, QStringLiteral("Inbox"), bucket);
    return VaultSnapshot({note}, FolderNode{}, Organization::para(), VaultAppearance{});
}

QStringList titles(const QList<UpcomingReminder> &reminders)
{
    QStringList out;
    for (const auto &r : reminders)
        out << r.task.title;
    return out;
}

const QTimeZone &berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// Without an offset the text is read in the machine's own zone, so only its date and time are kept
// and paired with Berlin.
QDateTime at(const char *local) { return QDateTime(QDateTime::fromString(str(local), Qt::ISODate).date(), QDateTime::fromString(str(local), Qt::ISODate).time(), berlin()); }

} // namespace

TEST(Reminders, OnlyUnfinishedRemindersStillAhead)
{
    const VaultSnapshot snapshot = snapshotOf({
        str("- [ ] Soon #due/2024-05-10 #remind/10:01"),
        str("- [ ] Passed #due/2024-05-10 #remind/09:59"),
        str("- [ ] Now #due/2024-05-10 #remind/10:00"),
        str("- [x] Done #due/2024-05-10 #remind/11:00"),
        str("- [ ] Doing #status/doing #due/2024-05-11 #remind/08:00"),
        str("- [ ] No day #remind/11:00"),
        str("- [ ] No reminder #due/2024-05-10"),
        str("- [ ] Bad time #due/2024-05-10 #remind/99:99"),
        str("- [ ] Tomorrow early #due/2024-05-11 #remind/07:00"),
    });
    // A reminder at exactly 10:00 is no longer ahead, while 10:01 is. The result is sorted by
    // moment: 07:00 comes before 08:00 although its line stands later in the note.
    const auto reminders = Reminders::upcoming(snapshot, at("2024-05-10T10:00:00"), berlin());
    EXPECT_EQ(titles(reminders), (QStringList{str("Soon"), str("Tomorrow early"), str("Doing")}));
    ASSERT_EQ(reminders.size(), 3);
    EXPECT_EQ(reminders[0].date, at("2024-05-10T10:01:00"));
    EXPECT_EQ(reminders[0].task.line, 0);
}

TEST(Reminders, SameMomentKeepsTaskOrder)
{
    const VaultSnapshot snapshot = snapshotOf({
        str("- [ ] Later #due/2024-05-12 #remind/09:00"),
        str("- [ ] Zulu #due/2024-05-11 #remind/09:00"),
        str("- [ ] Alpha #due/2024-05-11 #remind/09:00"),
    });
    // Zulu and Alpha share a moment, so their lines decide and not their titles.
    EXPECT_EQ(titles(Reminders::upcoming(snapshot, at("2024-05-10T10:00:00"), berlin())),
              (QStringList{str("Zulu"), str("Alpha"), str("Later")}));
}

TEST(Reminders, ReminderInTheSpringGapFallsOnTheFirstTimeAfterIt)
{
    const VaultSnapshot snapshot = snapshotOf({str("- [ ] Gap #due/2024-03-31 #remind/02:30")});
    const auto reminders = Reminders::upcoming(snapshot, at("2024-03-30T12:00:00"), berlin());
    ASSERT_EQ(reminders.size(), 1);
    // 02:30 is skipped that night; 01:00Z is 03:00 at +2.
    EXPECT_EQ(reminders[0].date.toUTC(), QDateTime(QDate(2024, 3, 31), QTime(1, 0), QTimeZone::utc()));
    EXPECT_EQ(reminders[0].date.toTimeZone(berlin()).time(), QTime(3, 0));
}

TEST(Reminders, ArchivedTasksAreLeftOut)
{
    const VaultSnapshot snapshot = snapshotOf({str("- [ ] Old #due/2024-05-11 #remind/09:00")}, Bucket::archive);
    EXPECT_TRUE(Reminders::upcoming(snapshot, at("2024-05-10T10:00:00"), berlin()).isEmpty());
}
