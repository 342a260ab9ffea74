// The completion model over a real rich text view: the rows each trigger offers, the slash
// commands' matching, the highlight's wrapping, and what committing a row (by Return, or a
// click in the popup) leaves in the text, as one undoable step.
#include "EditorFixture.h"
#include "TestSupport.h"

#include "support/TimeStyle.h"
#include "views/editor/CompletionPopup.h"

#include <QDate>
#include <QSignalSpy>

namespace zelk::test {

namespace {

// Runs completion end to end: a test gives the controller its titles and tags, types into the
// fixture's editor, then reads the offered rows from the controller and the outcome from the
// document. Two tables feed the parameterised suites, one stopping at the rows and the other going
// on to Return and undo. Single tests cover the highlight, dates, signals and the popup's place.
// Lists are set before the trigger is typed, so the rows are built from known candidates. These
// eight titles exceed the six rows a bare "@" offers, which makes the cut visible.
const QStringList titles = {QStringLiteral("Plan"),         QStringLiteral("Meeting notes"), QStringLiteral("Budget"),
                            QStringLiteral("Team meeting"), QStringLiteral("Roadmap"),       QStringLiteral("Ideas"),
                            QStringLiteral("Journal"),      QStringLiteral("Recipes")};

struct Rows
{
    // GoogleTest makes the test's name from this, so it must be unique in its table and hold
    // nothing but letters, digits and underscores.
    const char *name;
    const char *typed;
    // The rows' names, "|"-separated; a new row starts with "+".
    const char *rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rows;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Rows &row, std::ostream *os) { *os << row.name; }

class CompletionRows : public ::testing::TestWithParam<Rows>
{};

TEST_P(CompletionRows, OfferTheCandidatesThatMatch)
{
    EditorFixture f;
    // The ninth title differs from "Meeting notes" in case alone. Both must stay as rows of their
    // own, and typing either spelling must hold back the new-page row.
    f.controller->setNoteTitles(titles + QStringList{QStringLiteral("Meeting Notes")});
    f.controller->setTags({QStringLiteral("work"), QStringLiteral("area/pro"), QStringLiteral("home")});
    // Seven diagrams, one more than the six rows expected for a bare "![[", so "Extra" has to be
    // cut.
    f.controller->setDiagramTitles({QStringLiteral("Plan"), QStringLiteral("Flow"), QStringLiteral("Map"), QStringLiteral("Org"),
                                    QStringLiteral("Stack"), QStringLiteral("Net"), QStringLiteral("Extra")});
    f.type(str(GetParam().typed));
    // A completion stays open without rows: "![[zz" matches no diagram and expects an empty join
    // below, yet this must hold for it too.
    ASSERT_TRUE(f.controller->completion());
    EXPECT_EQ(f.names().join(u'|'), str(GetParam().rows));
}

// Matches keep the order in which the lists were set: "@meet" finds "Team meeting" by its second
// word and leaves it between the two other titles. A "+" row comes last, and is there when no
// candidate equals the query: "#wor" offers "+wor" beside "work". Commands also match by keyword,
// as "/hr" finds "Divider".
const Rows rowTable[] = {
    {"at_alone_six_titles", "@", "Plan|Meeting notes|Budget|Team meeting|Roadmap|Ideas"},
    {"at_spaces_only", "@  ", "Plan|Meeting notes|Budget|Team meeting|Roadmap|Ideas"},
    {"meet_adds_a_new_page", "@meet", "Meeting notes|Team meeting|Meeting Notes|+meet"},
    {"equal_title_ignoring_case", "@meeting notes", "Meeting notes|Meeting Notes"},
    {"tag_new_row", "#wor", "work|+wor"},
    {"tag_with_slash", "#area/p", "area/pro|+area/p"},
    {"diagram_never_new", "![[zz", ""},
    {"diagram_alone_six", "![[", "Plan|Flow|Map|Org|Stack|Net"},
    {"list_commands", "/list", "Bulleted list|Numbered list|Note list"},
    {"hr_keyword", "/hr", "Divider"},
    {"diacritics_ignored", "/héading", "Heading 1|Heading 2|Heading 3"},
    {"case_ignored", "/CODE", "Code block"},
};
INSTANTIATE_TEST_SUITE_P(Triggers, CompletionRows, ::testing::ValuesIn(rowTable),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompletionCommands, SlashAloneListsAllNineteenInOrder)
{
    EditorFixture f;
    f.type(QStringLiteral("/"));
    const std::vector<EditorController::Item> rows = f.controller->items();
    // Stops on a wrong count, since the loop pairs rows with commands by index and the last check
    // needs a last row.
    ASSERT_EQ(rows.size(), 19u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row's command is optional, and reading an empty optional is undefined, so a row
        // without one ends the test here.
        ASSERT_TRUE(rows[i].command);
        EXPECT_EQ(*rows[i].command, SlashCommands::all()[i]);
        // The name must lead back to the same command; two commands sharing a name would fail
        // here.
        EXPECT_EQ(SlashCommands::fromName(SlashCommands::name(*rows[i].command)), rows[i].command);
    }
    EXPECT_EQ(rows.back().name, QStringLiteral("Today's date"));
}

TEST(CompletionKeys, DownAndUpWrapAroundAndAQueryChangeResetsTheHighlight)
{
    EditorFixture f;
    // The spy is in place before "/list" is typed and still counts four at the end. Opening and
    // narrowing the list must therefore not signal while the highlight stays on row 0; the four
    // arrow presses account for the whole count.
    QSignalSpy selected(f.controller.get(), &EditorController::selectedChanged);
    f.type(QStringLiteral("/list"));
    f.press(Qt::Key_Down);
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.controller->selected(), 2);
    // "/list" gives three rows, 0 to 2, so Down from 2 comes round to 0 and Up from 0 goes back to
    // 2.
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.controller->selected(), 0);
    f.press(Qt::Key_Up);
    EXPECT_EQ(f.controller->selected(), 2);
    EXPECT_EQ(selected.size(), 4);
    // The query becomes "lists" while row 2 is highlighted; an index kept from the earlier rows
    // could point at another row or past the end.
    f.type(QStringLiteral("s"));
    EXPECT_EQ(f.controller->selected(), 0);
}

struct Commit
{
    const char *name;
    const char *before;
    const char *typed;
    // Down presses before Return.
    int down;
    const char *after;
    // The caret after the commit, -1: at the end.
    int caret;
};

void PrintTo(const Commit &row, std::ostream *os) { *os << row.name; }

class CompletionCommits : public ::testing::TestWithParam<Commit>
{};

TEST_P(CompletionCommits, ReturnCarriesOutTheRowAsOneStep)
{
    const Commit &row = GetParam();
    EditorFixture f;
    f.controller->setNoteTitles({QStringLiteral("Plan")});
    f.controller->setTags({QStringLiteral("work")});
    f.controller->setDiagramTitles({QStringLiteral("Plan")});
    // Loading leaves the caret at the end, so the trigger is typed after the existing text; "Buy
    // milk " keeps its trailing space in the expected result.
    f.load(str(row.before));
    f.type(str(row.typed));
    // Taken with the trigger still in the text: a single undo after Return must bring back "/h2"
    // as typed, not `before` and not a half-made change.
    const QString typed = f.text();
    for (int i = 0; i < row.down; ++i)
        f.press(Qt::Key_Down);
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.text(), str(row.after));
    EXPECT_EQ(f.caret(), row.caret < 0 ? f.text().size() : row.caret);
    EXPECT_FALSE(f.controller->completion());
    f.editor->undo();
    EXPECT_EQ(f.text(), typed);
}

// Carets are counted from the start of the whole text. In "words \n```\n\n```" the opening fence
// starts at 7 and its line break is at 10, so 11 is the empty line. In the note list "```query\n"
// takes 9 characters and "folder: " 8 more, which gives 17.
const Commit commitTable[] = {
    {"heading_alone", "", "/h2", 0, "## ", -1},
    {"heading_over_a_task", "- [x] Buy milk ", "/h2", 0, "## Buy milk ", -1},
    {"text_removes_the_prefix", "> quoted ", "/text", 0, "quoted ", -1},
    {"callout_loses_only_its_quote_marker", "> [!note] tip ", "/h1", 0, "# [!note] tip ", -1},
    {"numbered", "item ", "/numbered", 0, "1. item ", -1},
    {"code_block_caret_on_the_middle_line", "", "/code", 0, "```\n\n```", 4},
    {"code_block_breaks_a_line_with_text", "words ", "/code", 0, "words \n```\n\n```", 11},
    {"note_list_caret_after_folder", "", "/query", 0, "```query\nfolder: \ntag: \nsort: modified\nlimit: 10\n```", 17},
    {"divider", "", "/divider", 0, "---\n", 4},
    {"bold_without_selection", "", "/bold", 0, "****", 2},
    {"diagram_embed_on_its_own_line", "Intro ", "![[Pla", 0, "Intro \n![[Plan.canvas]]\n", -1},
    {"existing_tag", "", "#wo", 0, "#work ", -1},
    {"existing_note", "", "@Pl", 0, "[[Plan]] ", -1},
    {"new_note_row", "", "@Brand new", 0, "[[Brand new]] ", -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, CompletionCommits, ::testing::ValuesIn(commitTable),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompletionCommitsExtra, TodayInsertsTheLongDateAndANewNoteIsCreatedFirst)
{
    EditorFixture f;
    f.type(QStringLiteral("/today"));
    f.press(Qt::Key_Return);
    const QString date = TimeStyle::longDate(QDate::currentDate());
    EXPECT_EQ(f.text(), date);
    // The weekday is looked up in the system's language, so the check holds on machines with other
    // locales.
    EXPECT_FALSE(date.contains(QLocale::system().dayName(QDate::currentDate().dayOfWeek())));

    QStringList created;
    // The callback records the name without its "@" and looks at the text at that moment, which is
    // how the order of creating and linking is observed.
    f.controller->onCreateNote = [&](const QString &name) {
        // Called before the link is written.
        EXPECT_FALSE(f.text().contains(u"[["));
        created << name;
    };
    f.load({});
    f.type(QStringLiteral("@Pl"));
    // No titles were set, so "Pl" has no existing note to match and the new-note row is committed.
    // Tab commits here as Return does above.
    f.press(Qt::Key_Tab);
    EXPECT_EQ(created, QStringList{QStringLiteral("Pl")});
    EXPECT_EQ(f.text(), QStringLiteral("[[Pl]] "));
}

TEST(CompletionLongDate, IsTheLocaleLongStyleWithoutAWeekday)
{
    // The locales are passed in, so the results don't depend on the machine. The order of day and
    // month differs between them, which shows that the locale's own pattern is kept.
    const QDate day(2026, 12, 27);
    EXPECT_EQ(TimeStyle::longDate(day, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("December 27, 2026"));
    EXPECT_EQ(TimeStyle::longDate(day, QLocale(QLocale::Portuguese, QLocale::Brazil)), QStringLiteral("27 de dezembro de 2026"));
    EXPECT_EQ(TimeStyle::longDate(day, QLocale::c()), QStringLiteral("December 27, 2026"));
}

TEST(CompletionController, NotifiesOnlyOnRealChange)
{
    EditorController controller;
    QSignalSpy lists(&controller, &EditorController::listsChanged);
    QSignalSpy completion(&controller, &EditorController::completionChanged);
    controller.setNoteTitles({QStringLiteral("a")});
    controller.setNoteTitles({QStringLiteral("a")});
    controller.setTags({});
    // Three calls, one signal: the second sets equal titles, and the third sets empty tags where
    // there were none.
    EXPECT_EQ(lists.size(), 1);
    const EditorController::Completion open{EditorController::Kind::tag, 0, 1, {}, QPoint(3, 4)};
    controller.setCompletion(open);
    controller.setCompletion(open);
    EXPECT_EQ(completion.size(), 1);
    // No text view: committing does nothing.
    controller.commit({QStringLiteral("x"), false, std::nullopt});
    EXPECT_TRUE(controller.completion());
}

TEST(CompletionPopupView, AClickOnARowCommitsItAndTheCardGoesAboveALowCaret)
{
    EditorFixture f;
    f.controller->setNoteTitles(titles);
    f.type(QStringLiteral("@"));
    CompletionPopup *popup = f.editor->popup();
    ASSERT_TRUE(popup->isVisible());
    // A popup that took focus on a click would draw the keyboard away from the editor, which must
    // still have it after the commit below.
    EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
    // Copied before the click, because committing closes the completion and leaves nothing to read
    // the anchor from.
    const QPoint anchor = f.controller->completion()->anchor;
    EXPECT_GT(popup->y() + popup->card().top(), anchor.y());
    // The third row, by a click.
    const QRect card = popup->card();
    // The first row begins 31 pixels below the card's top; two rows of 30 are skipped and 15 more
    // reach the middle of the third, "Budget".
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(card.left() + 40, card.top() + 5 + 26 + 2 * 30 + 15));
    EXPECT_EQ(f.text(), QStringLiteral("[[Budget]] "));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(f.editor->hasFocus());

    // Near the bottom the card hangs above the trigger's line.
    f.load(QString(30, u'\n'));
    f.type(QStringLiteral("@"));
    ASSERT_TRUE(popup->isVisible());
    const QPoint low = f.controller->completion()->anchor;
    // Guards the premise: if the caret weren't low in the 480-pixel editor, the card's being above
    // it would say nothing about lack of room.
    ASSERT_GT(low.y(), 300);
    EXPECT_LT(popup->y() + popup->card().top() + popup->card().height(), low.y());
}

} // namespace

} // namespace zelk::test
