// The proposals screen: the rows of the diff box (context windows, gaps, texts past the alignment
// limit), the action texts, the cards kept by a poll, the ages on an injected clock, the buttons
// held while a decision is out, and the whole road with the real zelk-mcp asked by the SDK client
// and the decisions carried out through the model.
#include "../../model/ModelFixture.h"
#include "design/Catalog.h"
#include "design/ElidedLabel.h"
#include "design/PointerButton.h"
#include "diagram/CanvasFormat.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "SdkCalls.h"
#include "views/review/ProposalsView.h"

#include <QTimer>
#include <algorithm>

using namespace zelk;
using namespace zelk::test;

namespace {

// Makes a diff of count lines in which the given zero-based indexes are added and the rest
// unchanged. For count 3 and changed {1} the kinds are same, added, same.
std::vector<DiffLine> diffChangedAt(int count, const QList<int> &changed)
{
    std::vector<DiffLine> diff;
    for (int i = 0; i < count; ++i)
        diff.push_back({changed.contains(i) ? DiffLine::Kind::added : DiffLine::Kind::same, u"line %1"_s.arg(i)});
    return diff;
}

QList<int> ids(const QList<DiffRow> &rows)
{
    QList<int> found;
    for (const DiffRow &row : rows)
        found.append(row.id);
    return found;
}

// Both ends are included, so range(0, 4) has five values; the list is empty when to is below from.
QList<int> range(int from, int to)
{
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values.append(i);
    return values;
}

// One diff and the row ids it should give. An id of zero or more is the index of a diff line, a
// negative one marks a gap. PrintTo makes a failure show the case's name instead of its raw bytes.
struct RowsCase
{
    const char *name;
    friend void PrintTo(const RowsCase &c, std::ostream *os) { *os << c.name; }
    int count;
    QList<int> changed;
    QList<int> ids;
};

class ProposalsScreenRows : public ::testing::TestWithParam<RowsCase>
{};

TEST_P(ProposalsScreenRows, KeepTwoLinesOfContextAndMarkGaps)
{
    const RowsCase &row = GetParam();
    const QList<DiffRow> rows = QueuedProposalCard::lines(diffChangedAt(row.count, row.changed));
    EXPECT_EQ(ids(rows), row.ids);
    // A gap row carries no line and a line row always does, so the sign of the id and the presence
    // of the line must agree. The id is printed to tell which row broke this.
    for (const DiffRow &shown : rows)
        EXPECT_EQ(shown.line.has_value(), shown.id >= 0) << shown.id;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ProposalsScreenRows,
    ::testing::Values(RowsCase{"WindowsThatTouch", 12, {2, 7}, range(0, 9)},
                      RowsCase{"WindowsApart", 12, {2, 8}, range(0, 4) + QList<int>{-6} + range(6, 10)},
                      RowsCase{"FirstLineNothingBefore", 12, {0}, range(0, 2)},
                      RowsCase{"LastLine", 12, {11}, range(9, 11)},
                      RowsCase{"NoChange", 12, {}, {}},
                      RowsCase{"EmptyDiff", 0, {}, {}},
                      RowsCase{"ThreeApart", 20, {2, 8, 15}, range(0, 4) + QList<int>{-6} + range(6, 10) + QList<int>{-13} + range(13, 17)}),
    [](const ::testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

struct ActionCase
{
    const char *tool;
    friend void PrintTo(const ActionCase &c, std::ostream *os) { *os << c.tool; }
    const char *action;
};

class ProposalsScreenActions : public ::testing::TestWithParam<ActionCase>
{};

TEST_P(ProposalsScreenActions, NameWhatTheToolDoes)
{
    EXPECT_EQ(QueuedProposalCard::action(QString::fromUtf8(GetParam().tool)), QString::fromUtf8(GetParam().action));
}

// The match is on the exact name: "Update_note" with a capital falls through to the plain
// "Change", as do an unknown tool and an empty name. Removing a task counts as changing one, while
// trashing a folder or a diagram has its own text.
INSTANTIATE_TEST_SUITE_P(Tools, ProposalsScreenActions,
                         ::testing::Values(ActionCase{"create_note", "New note"}, ActionCase{"append_to_note", "Add to note"},
                                           ActionCase{"update_note", "Edit note"}, ActionCase{"trash_folder", "Move to Trash"},
                                           ActionCase{"trash_diagram", "Move to Trash"}, ActionCase{"create_folder", "New folder"},
                                           ActionCase{"remove_task", "Change a task"}, ActionCase{"rename_diagram", "Change a diagram"},
                                           ActionCase{"update_project_context", "Update project context"},
                                           ActionCase{"Update_note", "Change"}, ActionCase{"draft_email", "Change"},
                                           ActionCase{"", "Change"}),
                         [](const ::testing::TestParamInfo<ActionCase> &info) {
                             const std::string tool = info.param.tool;
                             // GoogleTest doesn't accept an empty test name, so the case with no
                             // tool name gets one here.
                             return tool.empty() ? std::string("Empty") : tool;
                         });

// Builds a proposal with just what a card needs. Leaving before unset means there was no earlier
// text, as for a new note; leaving both unset gives no texts to compare. The date is a minute ago,
// so tests about age set their own.
Proposal proposal(const QString &tool, const QString &title, std::optional<QString> before = {}, std::optional<QString> after = {})
{
    Proposal made;
    made.tool = tool;
    made.title = title;
    made.arguments = u"{}"_s;
    made.before = std::move(before);
    made.after = std::move(after);
    made.date = QDateTime::currentDateTimeUtc().addSecs(-60);
    return made;
}

// Feeds proposals straight into the model, so the card tests need neither a server nor a queue
// file. Tests that approve or reject save an access file first.
class ProposalsScreenTest : public ModelTest
{
protected:
    // Unlike the organization fixture, this doesn't open a vault; a test that needs one starts the
    // model itself. Cards dropped by the last update are deleted before the view is handed out.
    ProposalsView &view()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_view) {
            m_view = std::make_unique<ProposalsView>(&model);
            m_view->resize(1000, 800);
            m_view->show();
        }
        return *m_view;
    }
    // The card's texts are of two label types, so both are tried under the same object name.
    // "(none)" tells a missing label from one that is there but empty.
    QString labelText(QueuedProposalCard *card, const char *name)
    {
        if (auto *label = card->findChild<Label *>(QLatin1String(name)))
            return label->text();
        if (auto *label = card->findChild<ElidedLabel *>(QLatin1String(name)))
            return label->text();
        return u"(none)"_s;
    }
    // Flattens the diff box to one string per row, sign first, so a test can compare the whole box
    // at once. A gap row has no sign, and a card without a box gives an empty list. A blank line
    // is shown as one space, so an unchanged blank line reads as two spaces: the sign and the
    // text.
    QStringList signs(QueuedProposalCard *card)
    {
        QStringList found;
        if (DiffBox *box = card->diffBox())
            for (const DiffRow &row : box->rows())
                found.append(row.line ? DiffBox::sign(row.line->kind) + DiffBox::shownText(row) : DiffBox::shownText(row));
        return found;
    }

    AppModel model;
    // After the model, so that it is destroyed before the model it points to.
    std::unique_ptr<ProposalsView> m_view;
};

} // namespace

TEST_F(ProposalsScreenTest, NoneShowsNothingWaitingWithoutApproveAll)
{
    EXPECT_TRUE(view().cards().isEmpty());
    EXPECT_TRUE(view().emptyState()->isVisible());
    EXPECT_EQ(view().emptyState()->findChild<Label *>(u"emptyTitle"_s)->text(), u"Nothing waiting"_s);
    EXPECT_FALSE(view().approveAllButton()->isVisible());
}

TEST_F(ProposalsScreenTest, ApproveAllFromTwoProposals)
{
    model.setProposals({proposal(u"create_note"_s, u"One"_s, {}, u"a"_s)});
    EXPECT_EQ(view().cards().size(), 1);
    // With a single proposal its own button is enough; the button for all of them appears from the
    // second one on.
    EXPECT_FALSE(view().approveAllButton()->isVisible());
    EXPECT_FALSE(view().emptyState()->isVisible());
    model.setProposals(model.proposals() + QList<Proposal>{proposal(u"trash_folder"_s, u"Old"_s)});
    EXPECT_EQ(view().cards().size(), 2);
    EXPECT_TRUE(view().approveAllButton()->isVisible());
    EXPECT_EQ(labelText(view().cards().at(1), "action"), u"Move to Trash"_s);
}

TEST_F(ProposalsScreenTest, APollKeepsTheCardsOfUnchangedProposals)
{
    const Proposal first = proposal(u"create_note"_s, u"One"_s, {}, u"a"_s);
    Proposal second = proposal(u"create_note"_s, u"Two"_s, {}, u"b"_s);
    model.setProposals({first, second});
    QueuedProposalCard *kept = view().cards().at(0);
    // Kept for its address alone. Once the queue is set again this card may already be deleted, so
    // it must not be read through.
    QueuedProposalCard *replaced = view().cards().at(1);
    // One changed field is enough for a new card, even though tool and title are the same. The
    // first proposal is passed again untouched and must keep the very same widget.
    second.after = u"b\nc"_s;
    const Proposal third = proposal(u"update_note"_s, u"Three"_s, u"x"_s, u"y"_s);
    model.setProposals({first, second, third});
    ASSERT_EQ(view().cards().size(), 3);
    EXPECT_EQ(view().cards().at(0), kept);
    EXPECT_NE(view().cards().at(1), replaced);
    EXPECT_EQ(signs(view().cards().at(1)), (QStringList{u"+b"_s, u"+c"_s}));
    EXPECT_EQ(labelText(view().cards().at(2), "title"), u"Three"_s);
    // Removing from the front: the remaining card must be the one for "Three", not whichever card
    // used to stand first.
    model.setProposals({third});
    ASSERT_EQ(view().cards().size(), 1);
    EXPECT_EQ(labelText(view().cards().at(0), "title"), u"Three"_s);
}

TEST_F(ProposalsScreenTest, EqualTextsHaveNoBoxAndLongNotesAreAllChanged)
{
    QStringList lines;
    // 2001 lines on each side is past the size up to which the texts are aligned.
    for (int i = 0; i < 2001; ++i)
        lines.append(u"Line %1"_s.arg(i));
    const QString before = lines.join(u'\n');
    lines[1000] = u"Changed"_s;
    model.setProposals({proposal(u"update_note"_s, u"Same"_s, u"a\nb\n"_s, u"a\nb\n"_s),
                        proposal(u"update_note"_s, u"Long"_s, before, lines.join(u'\n'))});
    // Equal texts have no changed line, so there is no window to show and the card has no box at
    // all.
    EXPECT_FALSE(view().cards().at(0)->diffBox());
    DiffBox *box = view().cards().at(1)->diffBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->rows().size(), 4002);
    for (const DiffRow &row : box->rows()) {
        ASSERT_TRUE(row.line);
        EXPECT_NE(row.line->kind, DiffLine::Kind::same);
    }
    // The removed block comes first here. In an aligned diff the added line stands above the
    // removed one, as in the budget test further down.
    EXPECT_EQ(box->rows().first().line->kind, DiffLine::Kind::removed);
    EXPECT_EQ(box->rows().last().line->kind, DiffLine::Kind::added);
}

TEST_F(ProposalsScreenTest, MarkupIsShownAsTypedAndLongTokensWrapInsideTheCard)
{
    // 600 characters without a space, so wrapping at words alone could not fit it into the card.
    const QString token(600, u'x');
    model.setProposals({proposal(u"update_note"_s, u"<b>x</b>"_s, u"keep"_s, u"keep\n<b>x</b>\n"_s + token + u"\n"_s)});
    QueuedProposalCard *card = view().cards().first();
    // Lets the layout run, so that the widths measured below are the real ones.
    QCoreApplication::processEvents();
    auto *title = card->findChild<ElidedLabel *>(u"title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->shownText(), u"<b>x</b>"_s);
    // The text ends with a newline, which makes a last blank line; it shows as "+ ", with a space
    // standing for the empty text.
    EXPECT_EQ(signs(card), (QStringList{u" keep"_s, u"+<b>x</b>"_s, u"+"_s + token, u"+ "_s}));
    // The card stays as wide as the page; the token takes more lines instead.
    EXPECT_LE(card->width(), view().width());
    DiffBox *box = card->diffBox();
    // Row 2 is the long token and row 0 a single line, so the token must take more than two lines'
    // height. Row 3 is the blank line and must be as tall as any one-line row, not collapsed.
    EXPECT_GT(box->rowHeight(2, box->width()), 2 * box->rowHeight(0, box->width()));
    EXPECT_EQ(box->rowHeight(3, box->width()), box->rowHeight(0, box->width()));
}

TEST_F(ProposalsScreenTest, AgeInTheTwoLargestUnitsFollowsTheClock)
{
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    // The lambda holds a reference, so assigning to now moves the clock for the view without
    // touching the model again.
    model.reminders()->setClock([&now] { return now; });
    Proposal waiting = proposal(u"create_note"_s, u"Plan"_s, {}, u"a"_s);
    // 7500 seconds are 2 hours (7200) and 5 minutes (300).
    waiting.date = now.addSecs(-7500);
    Proposal fresh = proposal(u"create_note"_s, u"Fresh"_s, {}, u"b"_s);
    fresh.date = now.addSecs(-45);
    model.setProposals({waiting});
    QueuedProposalCard *card = view().cards().first();
    EXPECT_EQ(card->ageText(), u"2 hours, 5 minutes"_s);
    EXPECT_TRUE(view().ageTimer()->isActive());
    // Minutes are the smallest unit shown, so waking at least once a minute keeps the text right.
    EXPECT_LE(view().ageTimer()->interval(), 60000);
    now = now.addSecs(60);
    // Called directly in place of waiting for the timer; the clock has moved by 60 seconds, hence
    // one minute more.
    view().tick();
    EXPECT_EQ(card->ageText(), u"2 hours, 6 minutes"_s);
    // A card whose seconds show asks the timer for the next second.
    model.setProposals({waiting, fresh});
    // It was 45 seconds old at first and the clock has since moved by 60, so its age is 105
    // seconds.
    EXPECT_EQ(view().cards().at(1)->ageText(), u"1 minute, 45 seconds"_s);
    EXPECT_LE(view().ageTimer()->interval(), 1000);
}

TEST_F(ProposalsScreenTest, ButtonsStayDisabledUntilTheQueueIsReadAgain)
{
    AIAccess access;
    access.vaultPath = vault.path();
    access.approval = ApprovalLevel::always;
    access.save(AIAccess::defaultDirectory());
    // Nothing in the queue file: the read after rejecting gives an empty list.
    model.setProposals({proposal(u"create_note"_s, u"One"_s, {}, u"a"_s), proposal(u"create_note"_s, u"Two"_s, {}, u"b"_s)});
    QueuedProposalCard *first = view().cards().at(0);
    QTest::mouseClick(first->rejectButton(), Qt::LeftButton);
    // No events have run since the click, so the checks from here to the wait see the view while
    // the decision is still out. The other card and the button for all are held too, not just the
    // card clicked.
    EXPECT_TRUE(view().isDeciding());
    EXPECT_FALSE(view().approveAllButton()->isEnabled());
    for (QueuedProposalCard *card : view().cards()) {
        EXPECT_FALSE(card->approveButton()->isEnabled());
        EXPECT_FALSE(card->rejectButton()->isEnabled());
    }
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    // Just one proposal was rejected, but the cards follow the queue as read back from disk, and
    // that is empty.
    EXPECT_TRUE(view().cards().isEmpty());
    EXPECT_TRUE(view().emptyState()->isVisible());
}

TEST_F(ProposalsScreenTest, AFailedDecisionGivesTheButtonsBack)
{
    AIAccess access;
    access.vaultPath = vault.path();
    // Granted so that the refusal comes from the changed text and not from a missing permission.
    access.canEditNotes = true;
    access.save(AIAccess::defaultDirectory());
    // It recorded a text the note no longer holds: approving fails and the queue stays as it was.
    Proposal stale = proposal(u"update_note"_s, u"Gone"_s, u"old\n"_s, u"new\n"_s);
    stale.notePath = u"Projects/Gone.md"_s;
    // Whole seconds in UTC, so the date can come back from the queue file unchanged. A card is
    // kept just for an unchanged proposal, and the pointer check below relies on that.
    stale.date = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // The proposal has to be both in the store, where the decision looks for it, and in the model,
    // which gives it a card.
    ProposalStore(AIAccess::defaultDirectory()).add(stale);
    model.setProposals({stale});
    ASSERT_EQ(view().cards().size(), 1);
    QueuedProposalCard *card = view().cards().first();
    QTest::mouseClick(card->approveButton(), Qt::LeftButton);
    EXPECT_FALSE(card->approveButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    ASSERT_EQ(view().cards().size(), 1);
    // The same widget as before, with its buttons enabled again, not a new card built in its
    // place.
    EXPECT_EQ(view().cards().first(), card);
    EXPECT_TRUE(card->approveButton()->isEnabled());
    EXPECT_TRUE(card->rejectButton()->isEnabled());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), u"This changed after the AI's action, so it can't be undone."_s);
}

// --- End to end: the real zelk-mcp at "always", asked through the SDK client ---

class ProposalsScreenEndToEnd : public ProposalsScreenTest
{
protected:
    // Writing is allowed, but with approval set to always the server queues each of these changes
    // instead of making it. The base SetUp must run first.
    void SetUp() override
    {
        ProposalsScreenTest::SetUp();
        vault.writeText(u"Projects/Budget.md"_s, u"# Budget\n\nRent 900\nFood 300\nTravel 200\nPhone 40\nGym 30\nBooks 20\n"_s);
        vault.writeText(u"Projects/Trip.md"_s, u"# Trip\n\nLisbon in May.\n"_s);
        AIAccess access;
        access.vaultPath = vault.path();
        access.canCreateNotes = true;
        access.canEditNotes = true;
        access.approval = ApprovalLevel::always;
        access.save(AIAccess::defaultDirectory());
    }

    // Call this after the SDK calls, since it waits until the model has read the given number of
    // proposals as well as the notes. The note count is fixed at 3, so a test that adds a note,
    // rather than rewriting Budget or Trip, would wait in vain.
    void startModel(int proposals)
    {
        userDefaults().setValue(u"vaultPath"_s, vault.path());
        model.start();
        ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 3 && model.proposals().size() == proposals; }, 10000));
    }
    static QJsonObject createPlan()
    {
        return call(u"create_note"_s, {{u"title"_s, u"Plan"_s}, {u"body"_s, u"Call Ana\nBook flights\nPack"_s}, {u"folder"_s, u"Inbox"_s}});
    }
    // Replaces part of the note by its text, so the proposal depends on what Budget.md holds at
    // the moment of the call.
    static QJsonObject editBudget()
    {
        return call(u"update_note"_s, {{u"note"_s, u"Budget"_s}, {u"find"_s, u"Food 300"_s}, {u"replace"_s, u"Food 350"_s}});
    }
    // Names no folder; such notes end up in Inbox, where the last test looks for them.
    static QJsonObject createNote(const QString &title)
    {
        return call(u"create_note"_s, {{u"title"_s, title}, {u"body"_s, u"Body of "_s + title}});
    }
};

TEST_F(ProposalsScreenEndToEnd, ANewNoteAndAnEditShowTheirDiffsAndApproveAllWritesBoth)
{
    for (const SdkReply &reply : sdkCalls({createPlan(), editBudget()})) {
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        // A queued change is a successful reply, not an error; the text tells the client that
        // nothing has been written yet.
        EXPECT_THAT(reply.text.toStdString(), ::testing::HasSubstr("waiting_for_approval"));
    }
    startModel(2);
    ASSERT_EQ(view().cards().size(), 2);
    QueuedProposalCard *plan = view().cards().at(0);
    EXPECT_EQ(labelText(plan, "action"), u"New note"_s);
    EXPECT_EQ(labelText(plan, "title"), u"Plan"_s);
    // A new note shows where it will go. An edit stays where it is, so the budget card below has
    // no such label and labelText gives "(none)".
    EXPECT_EQ(labelText(plan, "destination"), u"\u2192 Inbox"_s);
    EXPECT_EQ(signs(plan), (QStringList{u"+Call Ana"_s, u"+Book flights"_s, u"+Pack"_s}));

    QueuedProposalCard *budget = view().cards().at(1);
    EXPECT_EQ(labelText(budget, "action"), u"Edit note"_s);
    EXPECT_EQ(labelText(budget, "destination"), u"(none)"_s);
    // The change is the fourth line, so the window holds the blank line and Rent before it, Travel
    // and Phone after it. The title, Gym and Books fall outside, and the box ends without a gap
    // row.
    EXPECT_EQ(signs(budget), (QStringList{u"  "_s, u" Rent 900"_s, u"+Food 350"_s, u"\u2212Food 300"_s, u" Travel 200"_s,
                                          u" Phone 40"_s}));

    QTest::mouseClick(view().approveAllButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(view().cards().isEmpty());
    EXPECT_TRUE(view().emptyState()->isVisible());
    EXPECT_TRUE(ProposalStore(AIAccess::defaultDirectory()).all().empty());
    // Compared in full, to show that approval touched the one line and nothing around it.
    EXPECT_EQ(readFile(vault.file(u"Projects/Budget.md"_s)), "# Budget\n\nRent 900\nFood 350\nTravel 200\nPhone 40\nGym 30\nBooks 20\n");
    EXPECT_THAT(readFile(vault.file(u"Inbox/Plan.md"_s)).toStdString(), ::testing::HasSubstr("Call Ana\nBook flights\nPack"));
}

// What each card shows is what approval would do: a diagram's change as its lines, a rename as
// no diff at all (never the note removed), and a change the tool refuses never gets a card.
TEST_F(ProposalsScreenEndToEnd, CardsShowOnlyWhatApprovalWouldChange)
{
    vault.writeText(u"Resources/Diagrams/Rooms.canvas"_s, CanvasFormat::serialized(Diagram()));
    // Loaded and saved again instead of built anew, so the permissions from SetUp stay. It must be
    // saved before the calls, when the server checks it.
    AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
    access.canEditDiagrams = true;
    access.save(AIAccess::defaultDirectory());
    const std::vector<SdkReply> replies = sdkCalls({
        call(u"update_diagram"_s, {{u"diagram"_s, u"Rooms"_s},
                                   {u"add_nodes"_s, QJsonArray{QJsonObject{{u"id"_s, u"h"_s}, {u"text"_s, u"Hall"_s}}}}}),
        call(u"rename_note"_s, {{u"note"_s, u"Trip"_s}, {u"title"_s, u"Lisbon"_s}}),
        call(u"update_note"_s, {{u"note"_s, u"Budget"_s}, {u"find"_s, u"Food 999"_s}, {u"replace"_s, u"Food 0"_s}}),
    });
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_FALSE(replies[0].isError) << replies[0].text.toStdString();
    EXPECT_FALSE(replies[1].isError) << replies[1].text.toStdString();
    EXPECT_TRUE(replies[2].isError);
    EXPECT_EQ(replies[2].text, u"That text isn't in the note."_s);
    startModel(2);
    ASSERT_EQ(view().cards().size(), 2);

    QueuedProposalCard *diagram = view().cards().at(0);
    EXPECT_EQ(labelText(diagram, "action"), u"Change a diagram"_s);
    const QStringList lines = signs(diagram);
    // Searches for the new node's text in an added line, without tying the test to how the canvas
    // file orders its fields.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(u'+') && line.contains(u"\"Hall\""_s);
    })) << lines.join(u'\n').toStdString();

    QueuedProposalCard *rename = view().cards().at(1);
    EXPECT_EQ(labelText(rename, "action"), u"Rename note"_s);
    EXPECT_FALSE(rename->diffBox());
}

// A task change shows only the task's line, as it is and as approval writes it, never the rest
// of its note removed; approving it writes the note the card showed.
TEST_F(ProposalsScreenEndToEnd, ATaskChangeShowsOnlyItsLine)
{
    const QString trip = u"# Trip\n\n- [ ] Book flights #due/2026-05-01\n- [ ] Pack\n\nLisbon in May.\nThe old town.\n"_s;
    vault.writeText(u"Projects/Trip.md"_s, trip);
    AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
    access.canManageTasks = true;
    access.save(AIAccess::defaultDirectory());
    const std::vector<SdkReply> replies = sdkCalls({
        call(u"update_task"_s, {{u"task"_s, u"Projects/Trip.md#2"_s}, {u"status"_s, u"done"_s}}),
        call(u"remove_task"_s, {{u"task"_s, u"Projects/Trip.md#3"_s}}),
    });
    for (const SdkReply &reply : replies)
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    startModel(2);
    ASSERT_EQ(view().cards().size(), 2);

    QueuedProposalCard *update = view().cards().at(0);
    EXPECT_EQ(labelText(update, "action"), u"Change a task"_s);
    EXPECT_EQ(signs(update), (QStringList{u" # Trip"_s, u"  "_s, u"+- [x] Book flights #due/2026-05-01"_s,
                                          u"\u2212- [ ] Book flights #due/2026-05-01"_s, u" - [ ] Pack"_s, u"  "_s}));
    QueuedProposalCard *remove = view().cards().at(1);
    // Both proposals start from the note on disk, so Book flights is still open here even though
    // the other card would tick it.
    EXPECT_EQ(signs(remove), (QStringList{u"  "_s, u" - [ ] Book flights #due/2026-05-01"_s, u"\u2212- [ ] Pack"_s,
                                          u"  "_s, u" Lisbon in May."_s}));

    // Copied before the click, because the card and its proposal go away once the approval is
    // done.
    const std::optional<QString> shown = update->proposal().after;
    ASSERT_TRUE(shown);
    QTest::mouseClick(update->approveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(readFile(vault.file(u"Projects/Trip.md"_s)), shown->toUtf8());
    // Ties the shown text to the original: the ticked box is the sole difference. The copy is
    // needed since replace() changes the string in place.
    EXPECT_EQ(*shown, QString(trip).replace(u"- [ ] Book"_s, u"- [x] Book"_s));
}

TEST_F(ProposalsScreenEndToEnd, AnEditedNoteStaysWithTheNoticeAndRejectDropsIt)
{
    sdkCalls({editBudget()});
    startModel(1);
    // "Food 300" is still there, so the edit itself could be applied. It is refused because the
    // note no longer equals the text recorded with the proposal.
    vault.writeText(u"Projects/Budget.md"_s, u"# Budget\n\nRent 950\nFood 300\n"_s);
    QTest::mouseClick(view().cards().first()->approveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), u"This changed after the AI's action, so it can't be undone."_s);
    ASSERT_EQ(view().cards().size(), 1);
    // The text written by hand is intact, which shows that a refused approval writes nothing.
    EXPECT_EQ(readFile(vault.file(u"Projects/Budget.md"_s)), "# Budget\n\nRent 950\nFood 300\n");

    // Rejecting needs no match with the note, so it works on the stale proposal too, and it leaves
    // the file alone.
    QTest::mouseClick(view().cards().first()->rejectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    EXPECT_TRUE(view().cards().isEmpty());
    EXPECT_TRUE(ProposalStore(AIAccess::defaultDirectory()).all().empty());
    EXPECT_EQ(readFile(vault.file(u"Projects/Budget.md"_s)), "# Budget\n\nRent 950\nFood 300\n");
}

TEST_F(ProposalsScreenEndToEnd, ApproveAllStopsAtTheSecondOfFourAndThreeStay)
{
    // Decisions follow the order of these calls: One, the budget edit, Three, Four.
    sdkCalls({createNote(u"One"_s), editBudget(), createNote(u"Three"_s), createNote(u"Four"_s)});
    startModel(4);
    // Makes the second proposal stale. One has been written by then, and the run stops here
    // without trying Three and Four.
    vault.writeText(u"Projects/Budget.md"_s, u"# Budget\n\nChanged by hand.\n"_s);
    QTest::mouseClick(view().approveAllButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view().isDeciding(); }));
    ASSERT_TRUE(model.errorMessage());
    // The failed edit and the two not tried stay, 4 - 1 = 3, in their old order. One is not taken
    // back, as its file shows below.
    ASSERT_EQ(view().cards().size(), 3);
    EXPECT_EQ(labelText(view().cards().at(0), "action"), u"Edit note"_s);
    EXPECT_EQ(labelText(view().cards().at(1), "title"), u"Three"_s);
    EXPECT_EQ(labelText(view().cards().at(2), "title"), u"Four"_s);
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Inbox/One.md"_s)));
    EXPECT_FALSE(QFileInfo::exists(vault.file(u"Inbox/Three.md"_s)));
}
