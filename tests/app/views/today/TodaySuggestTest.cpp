// The suggestions card over proposals the real zelk-mcp queued at the "always" approval level:
// three rows and "Show 1 more" from four on, Approve carrying one out from its row, and a
// proposal whose note changed by hand staying with the model's notice.
#include "ModelFixture.h"
#include "TodayFixture.h"

#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PointerButton.h"
#include "model/AppModel.h"
#include "views/today/TodayMail.h"
#include "views/today/TodayView.h"

namespace zelk::test {
namespace {

// Each test gets its own temporary vault and its own running AppModel. A proposal comes in through
// callServer, reaches the model some time later and is shown by the card of a TodayView built on
// that model. Nothing here is immediate, so a test waits for the model to hold the expected count
// before it builds the view or clicks, and waits again after a click for its effect.
class TodaySuggest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The defaults and the access directory lie outside the temporary vault, so what an
        // earlier test left there would carry over. They are cleared before this test's own values
        // are written.
        cleanDefaults();
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        vault.writeText(u"Inbox/Welcome.md"_s, u"# Welcome\n"_s);
        vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\nFirst draft.\n"_s);
        // Creating and editing are both allowed but need approval each time, so a server call
        // leaves a proposal in the queue instead of changing the vault at once.
        AIAccess access;
        access.vaultPath = vault.path();
        access.canCreateNotes = true;
        access.canEditNotes = true;
        access.approval = ApprovalLevel::always;
        access.save(AIAccess::defaultDirectory());
        QSettings settings = todayDefaults();
        settings.setValue(u"vaultPath"_s, vault.path());
        settings.sync();
        model.start();
        // The two notes are Welcome and Plan written above; seeing both means the vault has been
        // read before a test begins.
        ASSERT_TRUE(waitUntil([&] { return model.snapshot().notes.size() == 2; }));
    }
    // Runs while the vault and the model still exist, as members are destroyed only after
    // TearDown.
    void TearDown() override { settleEvents(); }

    // A failed ASSERT leaves only this helper, not the calling test, so callers go on to check
    // queued().
    static void queueNote(const QString &title)
    {
        ASSERT_FALSE(resultText(callServer(u"create_note"_s, {{u"title"_s, title}, {u"body"_s, u"Body of "_s + title}})).isEmpty());
    }
    // The count must match exactly: one proposal too many also ends in false after the 6 seconds.
    bool queued(int count) { return waitUntil([&] { return model.proposals().size() == count; }, 6000); }

    // Declared before the model, so the folder is destroyed after it.
    TempFolder vault;
    AppModel model;
};

TEST_F(TodaySuggest, ThreeRowsThenShowMoreFromTheFourth)
{
    for (const QString &title : {u"One"_s, u"Two"_s, u"Three"_s})
        queueNote(title);
    ASSERT_TRUE(queued(3));
    TodayView view(&model);
    TodaySuggestionsCard *card = view.suggestionsCard();
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->header()->countText(), u"3"_s);
    EXPECT_EQ(card->rows().size(), 3);
    EXPECT_FALSE(card->moreButton());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(card->rows().at(i)->proposal(), model.proposals().at(i));

    queueNote(u"Four"_s);
    ASSERT_TRUE(queued(4));
    // The model may hold the fourth proposal before the card shows it, so the wait is on the
    // card's own header. The header counts all 4 while 3 rows stay visible, which leaves 1 for the
    // button.
    ASSERT_TRUE(waitUntil([&] { return card->header()->countText() == u"4"_s; }));
    EXPECT_EQ(card->rows().size(), 3);
    ASSERT_TRUE(card->moreButton());
    EXPECT_EQ(card->moreButton()->label(), u"Show 1 more"_s);
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->rows().size() == 4; }));
    ASSERT_TRUE(card->moreButton());
    EXPECT_EQ(card->moreButton()->label(), u"Show less"_s);

    // A title opens the proposals screen.
    QTest::mouseClick(card->rows().first()->titleButton(), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route(Route::proposals));
}

TEST_F(TodaySuggest, ApproveWritesTheNoteAndTheRowGoes)
{
    queueNote(u"Ideas"_s);
    ASSERT_TRUE(queued(1));
    TodayView view(&model);
    TodaySuggestionsCard *card = view.suggestionsCard();
    ASSERT_EQ(card->rows().size(), 1);
    QTest::mouseClick(card->rows().first()->approveButton(), Qt::LeftButton);
    // Both halves are needed: the proposal has left the queue and the new note is known to the
    // model.
    ASSERT_TRUE(waitUntil([&] { return model.proposals().isEmpty() && model.note(u"Inbox/Ideas.md"_s); }));
    EXPECT_THAT(readFile(vault.file(u"Inbox/Ideas.md"_s)).toStdString(), ::testing::HasSubstr("Body of Ideas"));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(card->isHidden());
}

// A quick double click on Approve carries the proposal out once: the button is off while the
// approval runs, so no second note "Ideas 2" appears and nothing is reported.
TEST_F(TodaySuggest, ADoubleClickOnApproveCarriesItOutOnce)
{
    queueNote(u"Ideas"_s);
    ASSERT_TRUE(queued(1));
    TodayView view(&model);
    TodaySuggestionsCard *card = view.suggestionsCard();
    ASSERT_EQ(card->rows().size(), 1);
    SecondaryButton *approve = card->rows().first()->approveButton();
    // What a double click delivers: press and release, then the second press as a double
    // click, and its release.
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseDClick(approve, Qt::LeftButton);
    QTest::mouseRelease(approve, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.proposals().isEmpty() && model.note(u"Inbox/Ideas.md"_s); }));
    // Gives a second approval the chance to show its effects before their absence is checked.
    settleEvents();
    EXPECT_FALSE(QFile::exists(vault.file(u"Inbox/Ideas 2.md"_s)));
    // The two files are Welcome.md from SetUp and the one approved Ideas.md.
    EXPECT_EQ(QDir(vault.file(u"Inbox"_s)).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or(QString()).toStdString();
}

TEST_F(TodaySuggest, AnEditAfterTheActionKeepsTheRowWithTheNotice)
{
    callServer(u"update_note"_s, {{u"note"_s, u"Projects/Plan.md"_s}, {u"find"_s, u"First draft."_s}, {u"replace"_s, u"Second draft."_s}});
    ASSERT_TRUE(queued(1));
    TodayView view(&model);
    // The comma after "draft" matters: the text "First draft." that the queued edit looks for no
    // longer occurs in the note.
    vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\nFirst draft, edited by hand.\n"_s);
    TodaySuggestionsCard *card = view.suggestionsCard();
    ASSERT_EQ(card->rows().size(), 1);
    QTest::mouseClick(card->rows().first()->approveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.errorMessage().has_value(); }));
    EXPECT_EQ(*model.errorMessage(), u"This changed after the AI's action, so it can't be undone."_s);
    settleEvents();
    EXPECT_EQ(model.proposals().size(), 1);
    ASSERT_EQ(card->rows().size(), 1);
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(readFile(vault.file(u"Projects/Plan.md"_s)), "# Plan\n\nFirst draft, edited by hand.\n");
}

} // namespace
} // namespace zelk::test
