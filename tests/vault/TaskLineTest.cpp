/*
 * Checks how a Markdown task line is split into indent, status, tags and text, and how those parts
 * are written back in one fixed form. The early tests pin single lines and whole fixture files,
 * including line numbers, links and plain tags; others cover task counts and the conversion
 * between day strings and dates. Two long randomized tests hold the parser against the regular
 * expressions that define the same syntax, so a change to either side alone shows up as a
 * difference.
 */
#include "NoteModelPrinting.h"
#include "TestSupport.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/TaskLine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// The decoded result is dereferenced unchecked, so a fixture named here must exist and be text
// that the decoder accepts.
QString fixtureText(const QString &name)
{
    return *TextFile::decode(test::fixture(QStringLiteral("notes/") + name));
}

// ASSERT macros need a function returning void, so a failed parse is recorded with EXPECT and
// default parts are returned. The caller then goes on without reading an empty optional.
TaskLine::Parts parsed(const QString &line)
{
    const auto parts = TaskLine::parse(line);
    EXPECT_TRUE(parts.has_value()) << line.toStdString();
    return parts.value_or(TaskLine::Parts{});
}

} // namespace

TEST(TaskLine, ParsesAndRendersTheFixedForm)
{
    const TaskLine::Parts milk = parsed(QStringLiteral("- [ ] Buy milk #due/2024-05-01 #prio/high"));
    EXPECT_EQ(milk.status, TaskStatus::todo);
    EXPECT_EQ(milk.due, QStringLiteral("2024-05-01"));
    EXPECT_EQ(milk.priority, TaskPriority::high);
    EXPECT_EQ(milk.text, QStringLiteral("Buy milk"));
    EXPECT_EQ(TaskLine::render(milk), QStringLiteral("- [ ] Buy milk #due/2024-05-01 #prio/high"));

    // An upper-case X is accepted but written back in lower case. The doing tag is dropped, the
    // priority moves behind the text, and the run of spaces inside the text becomes one.
    const TaskLine::Parts anna = parsed(QStringLiteral("  - [X] #prio/low Call   Anna #status/doing"));
    EXPECT_EQ(anna.status, TaskStatus::done); // the box wins over the doing tag
    EXPECT_EQ(anna.indent, QStringLiteral("  "));
    EXPECT_EQ(anna.text, QStringLiteral("Call Anna"));
    EXPECT_EQ(TaskLine::render(anna), QStringLiteral("  - [x] Call Anna #prio/low"));

    // Rendering only orders what was parsed. A line with both due day and start time gets no block
    // id here; that is added when the vault edits a task.
    EXPECT_EQ(TaskLine::render(parsed(QStringLiteral("- [ ] Pay rent #at/09:00 #due/2024-06-01"))),
              QStringLiteral("- [ ] Pay rent #due/2024-06-01 #at/09:00"));
}

TEST(TaskLine, EveryMetaTagInItsFixedOrder)
{
    // The tags stand before, inside and after the text in mixed order. Taking them out must join
    // "Write" and "report" with a single space.
    const TaskLine::Parts all = parsed(QStringLiteral(
        "\t- [ ] #block/0a1b2c3d #at/07:15 Write #dur/90 report #prio/low #remind/06:45 #due/2025-01-31 "
        "#status/doing #dur/45"));
    EXPECT_EQ(all.indent, QStringLiteral("\t"));
    EXPECT_EQ(all.status, TaskStatus::doing);
    EXPECT_EQ(all.due, QStringLiteral("2025-01-31"));
    EXPECT_EQ(all.priority, TaskPriority::low);
    EXPECT_EQ(all.reminder, QStringLiteral("06:45"));
    EXPECT_EQ(all.duration, 45); // the later tag wins
    EXPECT_EQ(all.start, QStringLiteral("07:15"));
    EXPECT_EQ(all.block, QStringLiteral("0a1b2c3d"));
    EXPECT_EQ(all.text, QStringLiteral("Write report"));
    // The order of the output is status, due, reminder, priority, duration, start, block, whatever
    // the order of the input was.
    EXPECT_EQ(TaskLine::render(all), QStringLiteral("\t- [ ] Write report #status/doing #due/2025-01-31 "
                                                    "#remind/06:45 #prio/low #dur/45 #at/07:15 #block/0a1b2c3d"));
    // Rendering is stable: its own output parses back to the same parts.
    EXPECT_EQ(parsed(TaskLine::render(all)), all);

    // With no text two spaces remain: one ends the box and the other comes before the first tag.
    TaskLine::Parts empty;
    empty.due = QStringLiteral("2024-01-01");
    EXPECT_EQ(TaskLine::render(empty), QStringLiteral("- [ ]  #due/2024-01-01"));
}

TEST(TaskLine, TagsThatAreNotMetaStayInTheText)
{
    struct Case { const char16_t *line; const char16_t *text; };
    // Each line just misses a tag's form: no space before the "#", a letter or slash right after
    // the value, a word in place of a day, five digits of duration, upper-case hex in a block id,
    // a time range, or a doubled "#". "#status/done" stays too, since only doing has a tag.
    const Case cases[] = {
        {u"- [ ] Meet#due/2024-06-01", u"Meet#due/2024-06-01"},
        {u"- [ ] Ship #due/2024-06-01x", u"Ship #due/2024-06-01x"},
        {u"- [ ] A #due/tomorrow #prio/medium #dur/12345 #block/ABCDEF12 #status/done", u"A #due/tomorrow #prio/medium #dur/12345 #block/ABCDEF12 #status/done"},
        {u"- [ ] B #due/2024-06-01/x #at/09:00-10:00 ##prio/high", u"B #due/2024-06-01/x #at/09:00-10:00 ##prio/high"},
        // Only ASCII digits make values: Arabic-Indic digits leave the tag as text.
        {u"- [ ] C #dur/\u0661\u0662 #due/\u0662\u0660\u0662\u0664-\u0660\u0665-\u0660\u0661", u"C #dur/\u0661\u0662 #due/\u0662\u0660\u0662\u0664-\u0660\u0665-\u0660\u0661"},
    };
    for (const Case &c : cases) {
        const TaskLine::Parts parts = parsed(QString::fromUtf16(c.line));
        EXPECT_EQ(parts.text, QString::fromUtf16(c.text));
        EXPECT_FALSE(parts.due || parts.priority || parts.duration || parts.start || parts.block);
        EXPECT_EQ(parts.status, TaskStatus::todo);
    }
    // Only the form of a value is checked, not its range, so 99:99 and month 13 are taken as they
    // stand. In "#dur/0." the full stop ends the tag and stays behind in the text.
    const TaskLine::Parts odd = parsed(QStringLiteral("- [ ] Odd #remind/99:99 #due/2024-13-40 #dur/0."));
    EXPECT_EQ(odd.reminder, QStringLiteral("99:99"));
    EXPECT_EQ(odd.due, QStringLiteral("2024-13-40"));
    EXPECT_EQ(odd.duration, 0);
    EXPECT_EQ(odd.text, QStringLiteral("Odd ."));
}

TEST(TaskLine, WhatIsATaskLine)
{
    // The box needs white space after it, a hyphen as its bullet with exactly one space between,
    // and a blank, "x" or "X" inside. Only white space may come before the bullet.
    EXPECT_FALSE(TaskLine::parse(u"- [ ]").has_value());
    EXPECT_FALSE(TaskLine::parse(u"- [ ]Task").has_value());
    EXPECT_FALSE(TaskLine::parse(u"* [ ] Task").has_value());
    EXPECT_FALSE(TaskLine::parse(u"- [-] Task").has_value());
    EXPECT_FALSE(TaskLine::parse(u"-  [ ] Task").has_value());
    EXPECT_FALSE(TaskLine::parse(u"1. [ ] Task").has_value());
    EXPECT_FALSE(TaskLine::parse(u"x - [ ] Task").has_value());
    // Nothing after the space is still a task, with empty text.
    EXPECT_EQ(parsed(QStringLiteral("- [ ] ")).text, QString());
    EXPECT_EQ(parsed(QStringLiteral("- [x] Done\r")).text, QStringLiteral("Done")); // CR LF file line
    EXPECT_EQ(parsed(QStringLiteral("- [ ]  spaced ")).text, QStringLiteral("spaced"));
    // The indent may be Unicode white space such as U+3000, and it is kept as written.
    EXPECT_EQ(parsed(QStringLiteral("\u3000- [ ] wide indent")).indent, QStringLiteral("\u3000"));
}

TEST(TaskLine, StatusAndPriorityRawValues)
{
    for (TaskStatus status : TaskStatus::allCases())
        EXPECT_EQ(TaskStatus::fromRawValue(status.rawValue()), status);
    EXPECT_EQ(TaskStatus::allCases(), (QList<TaskStatus>{TaskStatus::todo, TaskStatus::doing, TaskStatus::done}));
    // Raw values are case-sensitive, and unknown words give no value instead of a default.
    EXPECT_FALSE(TaskStatus::fromRawValue(u"Done").has_value());
    EXPECT_EQ(TaskPriority::fromRawValue(u"low"), TaskPriority::low);
    EXPECT_FALSE(TaskPriority::fromRawValue(u"medium").has_value());
    EXPECT_FALSE(TaskPriority::fromRawValue(u"High").has_value());
}

TEST(TaskLine, PlainLinks)
{
    // A link is replaced by its alias, or by its target when it has none.
    EXPECT_EQ(TaskLine::plainLinks(QStringLiteral("[[Plan|the plan]] and [[Budget]]")), QStringLiteral("the plan and Budget"));
    // An alias that is present but empty still counts, so the target is not used in its place.
    EXPECT_EQ(TaskLine::plainLinks(QStringLiteral("[[Plan|]]")), QString());
    // A link to a heading does not have the plain form and is left alone, brackets included.
    EXPECT_EQ(TaskLine::plainLinks(QStringLiteral("[[Guide#Setup]] stays")), QStringLiteral("[[Guide#Setup]] stays"));
    EXPECT_EQ(TaskLine::plainLinks(QStringLiteral("no links")), QStringLiteral("no links"));
}

TEST(TaskLine, ReadsEveryTaskOfAFile)
{
    // Path, title, folder and bucket are not found in the text. The caller passes them in, and
    // they are copied to each task.
    const QList<TaskItem> tasks = TaskLine::tasks(fixtureText(QStringLiteral("tasks.md")), QStringLiteral("Inbox/Tasks.md"),
                                                  QStringLiteral("Weekly plan"), QStringLiteral("Inbox"), Bucket::inbox);
    ASSERT_EQ(tasks.size(), 6);

    // The id is the note's path, "#" and the line number, so it changes when lines are inserted
    // above the task.
    EXPECT_EQ(tasks[0].id(), QStringLiteral("Inbox/Tasks.md#7")); // front-matter lines count
    EXPECT_EQ(tasks[0].rawLine, QStringLiteral("- [ ] Buy milk #due/2024-05-01 #prio/high"));
    EXPECT_EQ(tasks[0].noteTitle, QStringLiteral("Weekly plan"));
    EXPECT_EQ(tasks[0].folderPath, QStringLiteral("Inbox"));
    EXPECT_EQ(tasks[0].bucket, Bucket::inbox);
    EXPECT_EQ(tasks[0].title, QStringLiteral("Buy milk"));

    EXPECT_EQ(tasks[1].line, 8);
    EXPECT_EQ(tasks[1].status, TaskStatus::done);

    // The fenced task (lines 11-13) is skipped; the next one still counts every line.
    EXPECT_EQ(tasks[2].line, 14);
    EXPECT_EQ(tasks[2].tags, QStringList{QStringLiteral("travel")});
    // For a link with an alias, the title takes the alias and linkedNote the target.
    EXPECT_EQ(tasks[2].title, QStringLiteral("Plan trip"));
    EXPECT_EQ(tasks[2].linkedNote, QStringLiteral("Trip plan"));

    EXPECT_EQ(tasks[3].text, QStringLiteral("Pay rent"));
    EXPECT_EQ(tasks[3].duration, 45);
    EXPECT_EQ(tasks[3].reminder, QStringLiteral("08:30"));
    EXPECT_EQ(tasks[3].block, QStringLiteral("0a1b2c3d"));
    // The duration, reminder and block tags were read into fields, so they must not appear again
    // as ordinary tags.
    EXPECT_TRUE(tasks[3].tags.isEmpty());

    EXPECT_EQ(tasks[4].title, QStringLiteral("#work")); // nothing left once the tag is gone
    EXPECT_EQ(tasks[4].tags, QStringList{QStringLiteral("work")});
    EXPECT_FALSE(tasks[4].linkedNote.has_value());

    // A tag written twice is listed twice. The link is only part of this text, so it appears in
    // the title but does not make a linked note.
    EXPECT_EQ(tasks[5].tags, (QStringList{QStringLiteral("work"), QStringLiteral("work")}));
    EXPECT_EQ(tasks[5].title, QStringLiteral("Write Quarterly report"));
    EXPECT_FALSE(tasks[5].linkedNote.has_value());
}

TEST(TaskLine, LinkedNoteNeedsTheWholeTextToBeOneLink)
{
    // The lambda returns a value, so the size is checked with EXPECT. value(0) gives a default
    // item when the list is empty, where an index would be out of range.
    auto only = [](const QString &line) {
        const QList<TaskItem> items = TaskLine::tasks(line, QStringLiteral("a.md"), QStringLiteral("a"), QString(), Bucket::other);
        EXPECT_EQ(items.size(), 1);
        return items.value(0);
    };
    // Tags are taken away before the text is compared with a single link, so #work does not get in
    // the way.
    EXPECT_EQ(only(QStringLiteral("- [ ] [[Quarterly report|Write report]] #work")).linkedNote, QStringLiteral("Quarterly report"));
    EXPECT_EQ(only(QStringLiteral("- [ ] [[ Spaced ]]")).linkedNote, QStringLiteral("Spaced"));
    // Two links leave no single target, though both still add their names to the title.
    EXPECT_FALSE(only(QStringLiteral("- [ ] [[A]] [[B]]")).linkedNote.has_value());
    EXPECT_EQ(only(QStringLiteral("- [ ] [[A]] [[B]]")).title, QStringLiteral("A B"));
}

TEST(TaskLine, CrLfFileKeepsCrInRawLineOnly)
{
    const QList<TaskItem> items = TaskLine::tasks(fixtureText(QStringLiteral("crlf.md")), QStringLiteral("c.md"),
                                                  QStringLiteral("c"), QString(), Bucket::other);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].line, 5);
    // The raw line has to equal the stored line, CR included, because edits look a task up by that
    // text. The parsed text drops the CR as trailing white space.
    EXPECT_EQ(items[0].rawLine, QStringLiteral("- [ ] Task one\r"));
    EXPECT_EQ(items[0].text, QStringLiteral("Task one"));
}

TEST(MarkdownScanner, CountsOpenAndDoneTasks)
{
    // The count is stricter than parsing: a box with nothing after it is not counted, while one
    // holding only #prio/high counts as open with empty text. That is why the empty string comes
    // last in the list, after "Next".
    const TaskCounts counts = MarkdownScanner::tasks(QStringLiteral(
        "- [ ] Call [[Anna Lee]] about [[Plan|the plan]] #due/2024-05-01 #home\n"
        "    - [x] indented done\n"
        "\t- [X] upper done\n"
        "- [ ] \n"
        "* [ ] star\n"
        "- [ ] Next\r\n"
        "- [ ] #prio/high"));
    EXPECT_EQ(counts.open, (QStringList{QStringLiteral("Call Anna Lee about the plan #home"), QStringLiteral("Next"), QString()}));
    EXPECT_EQ(counts.done, 2);
}

TEST(TaskDay, ReadsAndWritesDays)
{
    const QTimeZone zone("Europe/Lisbon");
    // Days and months past their end roll over: 2024 is a leap year, so 30 February is one day
    // after the 29th and becomes 1 March. Month 13 likewise becomes January of the next year.
    EXPECT_EQ(TaskDay::date(u"2024-02-30", zone), QDateTime(QDate(2024, 3, 1), QTime(0, 0), zone));
    EXPECT_EQ(TaskDay::date(u"2024-13-05", zone), QDateTime(QDate(2025, 1, 5), QTime(0, 0), zone));
    EXPECT_EQ(TaskDay::date(u"2024-1-5", zone), QDateTime(QDate(2024, 1, 5), QTime(0, 0), zone));
    // The string is split at hyphens and pieces that are no number are dropped. Here "+2024", "x",
    // "01", "" and "02" leave 2024, 1 and 2.
    EXPECT_EQ(TaskDay::date(u"+2024-x-01--02", zone), QDateTime(QDate(2024, 1, 2), QTime(0, 0), zone));
    // Exactly three numbers have to remain. These strings leave two, none and four.
    EXPECT_FALSE(TaskDay::date(u"2024-02", zone).has_value());
    EXPECT_FALSE(TaskDay::date(u"next week", zone).has_value());
    EXPECT_FALSE(TaskDay::date(u"2024-01-02-03", zone).has_value());
    EXPECT_FALSE(TaskDay::date(u"2024-01-02\n", zone).has_value()); // "02\n" is no number
    // "0x2" is not read as a hexadecimal number, so only two numbers remain.
    EXPECT_FALSE(TaskDay::date(u"2024-01-0x2", zone).has_value());
    EXPECT_FALSE(TaskDay::date(u"2024-01-05", QTimeZone()).has_value()); // no zone, no start of day

    EXPECT_EQ(TaskDay::string(QDateTime(QDate(2024, 1, 5), QTime(23, 30), zone), zone), QStringLiteral("2024-01-05"));
    // The same instant is another day in another zone.
    EXPECT_EQ(TaskDay::string(QDateTime(QDate(2024, 1, 5), QTime(23, 30), zone), QTimeZone("Asia/Tokyo")),
              QStringLiteral("2024-01-06"));
    // A day whose midnight does not exist (DST starts at 00:00 in Santiago) still has a start.
    const QTimeZone santiago("America/Santiago");
    const auto start = TaskDay::date(u"2024-09-08", santiago);
    // The check comes before the dereference in the next line, which would be undefined on an
    // empty optional.
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(TaskDay::string(*start, santiago), QStringLiteral("2024-09-08"));
}

TEST(TaskLine, HandMatchedBoxGivesThePatternsResult)
{
    // The pieces mix whole boxes, broken ones, many kinds of white space and line breaks, and
    // U+200B, which looks blank but is not white space. The emoji adds a surrogate pair.
    static const QStringList pieces = {
        QStringLiteral("- ["), QStringLiteral("- [ ] "), QStringLiteral("- [x] "), QStringLiteral(" "), QStringLiteral("\t"),
        QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("]"), QStringLiteral("-"), QStringLiteral("["),
        QStringLiteral("a"), QStringLiteral("#"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\f"),
        QStringLiteral("\v"), QString::fromUtf16(u"\u0085"), QString::fromUtf16(u"\u2028"), QString::fromUtf16(u"\u2029"),
        QString::fromUtf16(u"\u3000"), QString::fromUtf16(u"\u00a0"), QString::fromUtf16(u"\u200b"),
        QStringLiteral("\r\n"), QString::fromUtf16(u"\U0001F600")};
    // The fixed seed gives the same lines on each run, so a failing round can be repeated.
    QRandomGenerator random(7);
    int tasksSeen = 0;
    for (int round = 0; round < 20000; ++round) {
        QString line;
        // bounded(8) yields 0 to 7, so a line has one to eight pieces.
        const int length = 1 + random.bounded(8);
        for (int i = 0; i < length; ++i)
            line += pieces[random.bounded(int(pieces.size()))];
        // Many of these characters are invisible, so a failure prints the UTF-16 units as hex, two
        // bytes each. fromRawData does not copy, which is fine because line outlives the
        // expression.
        SCOPED_TRACE(QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(line.utf16()), line.size() * 2).toHex()).toStdString());
        const auto expected = TaskLine::box().firstMatch(line);
        const auto parts = TaskLine::parse(line);
        ASSERT_EQ(parts.has_value(), expected.has_value());
        if (!expected)
            continue;
        ++tasksSeen;
        // The pattern's groups are the indent, the mark in the box and the rest of the line. The
        // rest still holds any tags, so it passes through stripMeta before the comparison.
        EXPECT_EQ(parts->indent, expected->captured(1));
        EXPECT_EQ(parts->text, TaskLine::stripMeta(expected->capturedView(3)));
        EXPECT_EQ(parts->status == TaskStatus::done, expected->capturedView(2) != QLatin1String(" "));
    }
    // Without this floor the test could pass while hardly any random line was a task.
    EXPECT_GT(tasksSeen, 500);
}

TEST(TaskLine, HandMatchedMetaTagsAndLinksGiveThePatternsResults)
{
    // Tag names and values are separate pieces, so chance builds valid tags as well as near
    // misses: "#due/" before "2024-05-01" fits, and a following "x" spoils it. The digit U+0663,
    // the combining accent and the letter outside the basic plane probe where a tag may begin or
    // end.
    static const QStringList pieces = {
        QStringLiteral("#"), QStringLiteral("#status/doing"), QStringLiteral("#due/"), QStringLiteral("2024-05-01"),
        QStringLiteral("#prio/"), QStringLiteral("high"), QStringLiteral("low"), QStringLiteral("#remind/"), QStringLiteral("#at/"),
        QStringLiteral("09:30"), QStringLiteral("#dur/"), QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("#block/"),
        QStringLiteral("0a1b2c3d"), QStringLiteral("A"), QStringLiteral("f"), QStringLiteral("-"), QStringLiteral("/"),
        QStringLiteral("_"), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral(":"), QString::fromUtf16(u"\u0663"),
        QString::fromUtf16(u"\u0301"), QString::fromUtf16(u"\U0001D400"), QStringLiteral("[["), QStringLiteral("]]"),
        QStringLiteral("]"), QStringLiteral("|"), QStringLiteral("Plan"), QStringLiteral("\n")};
    QRandomGenerator random(11);
    int metaSeen = 0, linksSeen = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = 1 + random.bounded(10);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        SCOPED_TRACE(text.toStdString());
        // The pattern only cuts the tags out. The gaps they leave must be collapsed here as well,
        // as stripMeta does.
        const QString byPattern = Text::collapseWhiteSpace(
            TaskLine::meta().replaceAll(text, [](const RegexMatch &) { return QString(); }));
        ASSERT_EQ(TaskLine::stripMeta(text), byPattern);
        metaSeen += int(TaskLine::meta().allMatches(text).size());
        // The test is whether group 2 took part, not whether it is empty, so "[[Plan|]]" becomes
        // an empty string.
        const QString linksByPattern = TaskLine::link().replaceAll(
            text, [](const RegexMatch &m) { return m.matched(2) ? m.captured(2) : m.captured(1); });
        ASSERT_EQ(TaskLine::plainLinks(text), linksByPattern);
        linksSeen += int(TaskLine::link().allMatches(text).size());
        // Parsing sets each field from the last tag of its form, as the pattern finds them.
        const QString firstLine = text.split(QLatin1Char('\n')).front();
        // Parsing works on a single line, so the text is cut at its first break. The box put in
        // front makes every round a task, which leaves only the tags to differ.
        const auto parts = TaskLine::parse(QStringLiteral("- [ ] ") + firstLine);
        ASSERT_TRUE(parts.has_value());
        TaskLine::Parts expected;
        expected.text = TaskLine::stripMeta(firstLine);
        // Matches come in text order and each one overwrites its field, which is how the last tag
        // of a form wins.
        TaskLine::meta().forEachMatch(firstLine, [&](const RegexMatch &m) {
            const QString tag = m.captured(1);
            const QString value = tag.mid(tag.indexOf(QLatin1Char('/')) + 1);
            if (tag == QLatin1String("status/doing"))
                expected.status = TaskStatus::doing;
            else if (tag.startsWith(QLatin1String("due/")))
                expected.due = value;
            else if (tag.startsWith(QLatin1String("prio/")))
                expected.priority = TaskPriority::fromRawValue(value);
            else if (tag.startsWith(QLatin1String("remind/")))
                expected.reminder = value;
            else if (tag.startsWith(QLatin1String("dur/")))
                expected.duration = value.toLongLong();
            else if (tag.startsWith(QLatin1String("at/")))
                expected.start = value;
            else if (tag.startsWith(QLatin1String("block/")))
                expected.block = value;
            return true;
        });
        EXPECT_EQ(*parts, expected);
    }
    // These floors keep the rounds meaningful: enough random texts must really have contained tags
    // and links.
    EXPECT_GT(metaSeen, 500);
    EXPECT_GT(linksSeen, 50);
}
