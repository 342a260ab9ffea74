// The weekly review over vaults written on disk with the model's clock set: when the done view
// shows, the next review's day (also across the spring clock change), Return through the
// steps, the archive button by method, the quiet areas and the health count, and finishing
// with focus texts into the review note.
#include "ReviewFixture.h"
#include "app/InLanguage.h"
#include "app/HoverRing.h"
#include "app/TextFit.h"
#include "design/Controls.h"
#include "vault/MarkdownFile.h"
#include "views/review/ReviewView.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QTranslator>

using namespace zelk;
using namespace zelk::test;

namespace {

// Drives a real ReviewView over a vault on disk and checks what it shows through widgets looked up
// by object name. Tests write their notes first: the first call to view() opens the vault and
// builds the screen, so files added after it need model.rescan(), and a changed clock needs
// refresh(). The step, the focus texts and the review-again flag live in the model, so a test can
// set a step directly and read back what clicks and keys did. The parameterized suites run the
// same helpers over folder methods and interface languages.
class ReviewScreen : public ReviewTest
{
protected:
    // Flushes on every call, not just the first. Widgets of an earlier drawing wait for deferred
    // deletion, and until they are gone a lookup by name could return the old and the new one,
    // which click() rejects because it wants exactly one.
    ReviewView &view()
    {
        if (!screen) {
            open();
            show<ReviewView>([this] { return new ReviewView(&model); });
        }
        flush();
        return *static_cast<ReviewView *>(screen.get());
    }
    // On the done view there is no step title, and value(0) then gives an empty string, so a
    // comparison fails cleanly instead of reading past the list.
    QString title() { return texts(&view(), "stepTitle").value(0); }
    void step(int step)
    {
        // The view has to exist, with its vault opened, before the step changes; the flush below
        // then drops the blocks of the step that was left.
        view();
        model.setReviewStep(step);
        flush();
    }
    void pressReturn()
    {
        QWidget *focus = QApplication::focusWidget();
        // The key goes to the focused widget only if it sits inside the view, otherwise to the
        // view itself. Going on a step can delete the widget that had focus, so this is looked up
        // again for each press.
        QTest::keyClick(focus && view().isAncestorOf(focus) ? focus : &view(), Qt::Key_Return);
        flush();
    }
    // Gives the creation time the model read for the first note tagged weekly-review, the moment
    // the six days are counted from. It is invalid when no such note is in the snapshot, so
    // callers check isValid() before adding to it.
    QDateTime createdOfReview()
    {
        for (const Note &note : model.snapshot().notes)
            if (note.tags.contains(u"weekly-review"_s))
                return note.created;
        return {};
    }
};

} // namespace

TEST_F(ReviewScreen, AReviewNoteMeansDoneForSixDays)
{
    // Without any review note: the steps.
    EXPECT_FALSE(view().showsDoneView());
    EXPECT_EQ(title(), u"Empty the Inbox"_s);

    note(u"Resources/Reviews/Weekly review 2025-03-05.md"_s, u"---\ntags: [weekly-review]\n---\n\n"_s);
    model.rescan();
    const QDateTime created = createdOfReview();
    ASSERT_TRUE(created.isValid());
    // 5 days and 23 hours is 514800 seconds, one hour short of the limit. The model's clock reads
    // this variable through a lambda, so assigning it is enough, but the view looks at the time
    // again only on refresh().
    clock = created.addSecs(5 * 86400 + 23 * 3600);
    view().refresh();
    EXPECT_TRUE(view().showsDoneView());
    EXPECT_EQ(texts(&view(), "doneTitle"), QStringList{u"Review done"_s});
    EXPECT_TRUE(texts(&view(), "stepTitle").isEmpty());

    // Exactly 6 days, 518400 seconds, already counts as over: the limit itself belongs to the
    // steps.
    clock = created.addSecs(6 * 86400);
    view().refresh();
    EXPECT_FALSE(view().showsDoneView());
    EXPECT_EQ(title(), u"Empty the Inbox"_s);

    // Review again shows the steps within the week too.
    clock = created.addSecs(3600);
    view().refresh();
    ASSERT_TRUE(view().showsDoneView());
    click(&view(), "reviewAgain");
    EXPECT_FALSE(view().showsDoneView());
    // The choice is kept in the model, not just in the view, so it can be read back here.
    EXPECT_TRUE(model.reviewAgain());
}

TEST_F(ReviewScreen, TheNextReviewIsTheFirstSundayAfterToday)
{
    // A review note made now lies after the clock: still this week's.
    note(u"Resources/Reviews/Weekly review.md"_s, u"---\ntags: [weekly-review]\n---\n\n"_s);
    // March 16, 2025 is itself a Sunday. Today does not count, so the answer is a full week on,
    // the 23rd. The clock is set before view() builds the screen, so no refresh is needed.
    clock = QDateTime(QDate(2025, 3, 16), QTime(12, 0));
    ASSERT_TRUE(view().showsDoneView());
    EXPECT_EQ(texts(&view(), "nextReview"), QStringList{u"Next one on Sunday, Mar 23"_s});
}

TEST_F(ReviewScreen, LateOnTheSaturdayBeforeTheSpringChangeTheNextReviewIsTomorrow)
{
    // New York loses an hour on 2025-03-09: 24 hours after 23:30 on the 8th is the 10th.
    ASSERT_EQ(QTimeZone::systemTimeZone().id(), QByteArray("America/New_York"));
    EXPECT_EQ(ReviewView::nextReviewText(QDateTime(QDate(2025, 3, 8), QTime(23, 30))), u"Next one on Sunday, Mar 9"_s);
    // Half past midnight on the Sunday of the change: the day has begun, so the next one is the
    // 16th, not the 9th.
    EXPECT_EQ(ReviewView::nextReviewText(QDateTime(QDate(2025, 3, 9), QTime(0, 30))), u"Next one on Sunday, Mar 16"_s);
    // The autumn counterpart: one minute before midnight on Saturday, the next review is the day
    // that follows, November 2, when the clocks go back.
    EXPECT_EQ(ReviewView::nextReviewText(QDateTime(QDate(2025, 11, 1), QTime(23, 59))), u"Next one on Sunday, Nov 2"_s);
}

TEST_F(ReviewScreen, ReturnGoesOnThroughTheFirstThreeStepsOnly)
{
    ReviewView &screen = view();
    screen.activateWindow();
    // Shortcuts and focusWidget() work only in the active window, so the test stops here if the
    // window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.setFocus();
    EXPECT_TRUE(texts(&screen, "back").isEmpty());
    // With this context the key fires while the view or one of its children has focus, and leaves
    // Return alone elsewhere in the window.
    EXPECT_EQ(screen.continueKey()->context(), Qt::WidgetWithChildrenShortcut);
    const QStringList titles{u"Check your projects"_s, u"Look at what you look after"_s, u"Choose what matters next"_s};
    // Step i leads to step i + 1, so the three presses end on step 3, whose title is the last in
    // the list.
    for (int i = 0; i < 3; ++i) {
        pressReturn();
        EXPECT_EQ(model.reviewStep(), i + 1);
        EXPECT_EQ(title(), titles[i]);
    }
    EXPECT_EQ(texts(&screen, "finishReview"), QStringList{u"Finish review"_s});
    EXPECT_TRUE(texts(&screen, "continue").isEmpty());
    // On the last step Return inside a focus field must neither move on nor finish. The step
    // staying 3 shows the first, and the absent Reviews folder the second; settle() comes before
    // that check so a late write would be seen.
    visible(&screen, "focus0").value(0)->findChild<QLineEdit *>()->setFocus();
    pressReturn();
    EXPECT_EQ(model.reviewStep(), 3);
    settle();
    EXPECT_FALSE(QDir(vault.file(u"Resources/Reviews"_s)).exists());

    click(&screen, "back");
    EXPECT_EQ(model.reviewStep(), 2);
}

// One way of organizing the vault: its organization file, the folder that holds projects there,
// and the buttons a stalled project should then offer.
struct ArchiveCase
{
    const char *name;
    friend void PrintTo(const ArchiveCase &c, std::ostream *os) { *os << c.name; }
    // Empty for the default organisation.
    const char *organization;
    const char *projects;
    QStringList buttons;
};

class ReviewScreenArchive : public ReviewScreen, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(ReviewScreenArchive, StalledProjectsOfferTheArchiveWhereThereIsOne)
{
    // The organization file has to be on disk before step() opens the vault, since the folder
    // roles are read from it.
    if (*GetParam().organization)
        vault.writeText(u".zelk/organization.json"_s, QString::fromUtf8(GetParam().organization));
    const QString projects = QString::fromUtf8(GetParam().projects);
    // Of the two projects, the one last changed 20 days ago is listed and the one changed
    // yesterday is not, so exactly one row is expected.
    note(projects + u"/Old site/Notes.md"_s, u"- [ ] Decide\n"_s, 20);
    note(projects + u"/Busy/Notes.md"_s, u"- [ ] Go on\n"_s, 1);
    step(1);
    const QList<QWidget *> rows = visible(&view(), "stalledProject");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(texts(rows.first(), "projectName"), QStringList{u"Old site"_s});
    // Open comes first because of how the lists are joined here, not because of the place on
    // screen. Without an archive the second list is empty and only Open remains.
    QStringList buttons = texts(rows.first(), "openProject") + texts(rows.first(), "archiveProject");
    EXPECT_EQ(buttons, GetParam().buttons);

    click(rows.first(), "openProject");
    EXPECT_EQ(model.route(), Route::folder(projects + u"/Old site"_s));
}

// The archive button is named after the folder that has the Archive role, so a folder called Done
// gives "Move to Done". The custom method has no such role, and the button goes away.
INSTANTIATE_TEST_SUITE_P(Methods, ReviewScreenArchive,
    ::testing::Values(ArchiveCase{"para", "", "Projects", {u"Open"_s, u"Move to Archive"_s}},
                      ArchiveCase{"zelk",
                                  R"({"method":"zelk","places":[{"role":"Inbox","folder":"Inbox"},{"role":"Projects","folder":"In progress"},{"role":"Archive","folder":"Done"}]})",
                                  "In progress", {u"Open"_s, u"Move to Done"_s}},
                      ArchiveCase{"noArchive", R"({"method":"custom","places":[{"role":"Projects","folder":"Projects"}]})",
                                  "Projects", {u"Open"_s}}),
    [](const ::testing::TestParamInfo<ArchiveCase> &info) { return std::string(info.param.name); });

TEST_F(ReviewScreen, MovingAStalledProjectToTheArchiveTakesItOffTheList)
{
    note(u"Projects/Old site/Notes.md"_s, u"- [ ] Decide\n"_s, 20);
    step(1);
    // If the row is missing, value(0) is null and click() reports a failure without crashing. Its
    // assertion leaves only click() itself, so the test goes on to the wait below.
    click(visible(&view(), "stalledProject").value(0), "archiveProject");
    // The move and the redraw may finish after the click returns, so the text is polled. Each try
    // goes through view(), which also clears the rows of the earlier drawing.
    ASSERT_TRUE(waitFor([&] { return texts(&view(), "stepClear") == QStringList{u"Nothing has gone quiet."_s}; }));
    EXPECT_TRUE(QFile::exists(vault.file(u"Archive/Old site/Notes.md"_s)));
    EXPECT_FALSE(QFile::exists(vault.file(u"Projects/Old site"_s)));
}

TEST_F(ReviewScreen, TheContextStepShowsQuietAreasAndTheHealthCount)
{
    // An area with a folder but no note has no last change to count days from, and gets its own
    // text instead.
    QDir().mkpath(vault.file(u"Areas/Garden"_s));
    note(u"Areas/Health/Log.md"_s, u"Ran 5 km #running\n"_s, 31);
    note(u"Areas/Home/Chores.md"_s, u"Fixed the tap #home\n"_s, 2);
    note(u"Inbox/Empty.md"_s, QString());
    step(2);
    QStringList rows;
    for (QWidget *row : visible(&view(), "quietArea"))
        rows << row->property("folderID").toString() + u": "_s + texts(row, "quietDays").value(0);
    // The order is part of the check: Health, quiet for 31 days, stands before the empty Garden,
    // though the alphabet would put Garden first. Home, changed 2 days ago, is not listed.
    EXPECT_EQ(rows, (QStringList{u"Areas/Health: Quiet for 31 days"_s, u"Areas/Garden: No notes yet"_s}));
    EXPECT_EQ(texts(&view(), "toCheck"), QStringList{u"1 thing to check in your notes"_s});
    click(visible(&view(), "quietArea").value(0));
    EXPECT_EQ(model.route(), Route::folder(u"Areas/Health"_s));
    click(&view(), "openHealth");
    EXPECT_EQ(model.route(), Route(Route::health));
}

TEST_F(ReviewScreen, QuietStepsSayThereIsNothingToDo)
{
    // A fresh vault here already holds a welcome note in the Inbox, which would keep step 0 from
    // being clear. It has to go before the first step() scans the vault.
    QFile::remove(vault.file(u"Inbox/Welcome.md"_s));
    note(u"Areas/Home/Chores.md"_s, u"Fixed the tap #home\n"_s, 1);
    step(0);
    EXPECT_EQ(texts(&view(), "stepClear"), QStringList{u"Nothing waiting. On to the next one."_s});
    step(1);
    EXPECT_EQ(texts(&view(), "stepClear"), QStringList{u"Nothing has gone quiet."_s});
    step(2);
    EXPECT_EQ(texts(&view(), "stepClear"), QStringList{u"Your notes are in good shape."_s});
    EXPECT_TRUE(texts(&view(), "toCheck").isEmpty());
}

TEST_F(ReviewScreen, TheInboxStepCountsWhatIsLeftToSort)
{
    note(u"Inbox/Second.md"_s, u"More\n"_s);
    // Two, because the welcome note is waiting beside the one written here.
    EXPECT_EQ(texts(&view(), "toSort"), QStringList{u"2 notes to sort"_s});
    click(&view(), "openInbox");
    EXPECT_EQ(model.route(), Route(Route::inbox));
}

TEST_F(ReviewScreen, FinishingWritesTheFocusAsTasksAndShowsTheDoneView)
{
    step(3);
    const int builds = view().pageBuilds();
    // One plain text, one left blank and one with spaces around it. The model keeps them exactly
    // as typed; only the written note drops the blank one and trims the last, giving two tasks
    // from three fields.
    const QStringList typed{u"Call Ana"_s, QString(), u"  Plan trip  "_s};
    for (int i = 0; i < 3; ++i)
        QTest::keyClicks(visible(&view(), qPrintable(u"focus%1"_s.arg(i))).value(0)->findChild<QLineEdit *>(), typed[i]);
    EXPECT_EQ(model.reviewFocus(), typed);
    // Typing is not a new drawing of the step.
    EXPECT_EQ(view().pageBuilds(), builds);

    click(&view(), "finishReview");
    // The file name takes its date from the test's clock, March 12, 2025, not from the real day.
    const QString path = vault.file(u"Resources/Reviews/Weekly review 2025-03-12.md"_s);
    ASSERT_TRUE(QFile::exists(path));
    const MarkdownFile file = MarkdownFile::parse(QString::fromUtf8(readFile(path)));
    EXPECT_EQ(file.body, u"- [ ] Call Ana\n- [ ] Plan trip\n"_s);
    EXPECT_EQ(file.frontmatterTags(), QStringList{u"weekly-review"_s});
    ASSERT_TRUE(model.toast());
    // The note and the toast are checked right after the click, so both must be there by then; the
    // done view may follow later and is waited for.
    EXPECT_EQ(model.toast()->message, u"Review done"_s);
    ASSERT_TRUE(waitFor([&] { return view().showsDoneView(); }));
    EXPECT_EQ(texts(&view(), "doneTitle"), QStringList{u"Review done"_s});
    // Finishing also resets the model to step 0 and three empty texts, so the next review starts
    // fresh.
    EXPECT_EQ(model.reviewStep(), 0);
    EXPECT_EQ(model.reviewFocus(), (QStringList{QString(), QString(), QString()}));
}

class ReviewInLanguage : public InLanguage<ReviewScreen>
{
};

// Continue on the first steps and Finish review on the last light their ring whole, and no
// step cuts a text, in every language.
TEST_P(ReviewInLanguage, TheFooterButtonsRingsShowWholeAndNoTextIsCut)
{
    // Continue exists only on the steps before the last, so its ring is measured here and that of
    // Finish review on step 3.
    step(0);
    auto *next = view().findChild<FilledButton *>(u"continue"_s);
    ASSERT_TRUE(next && next->isVisible());
    EXPECT_EQ(ringCut(next), QString());
    for (int each = 0; each <= 3; ++each) {
        step(each);
        EXPECT_EQ(cutTexts(&view()), QStringList()) << each;
    }
    step(3);
    auto *finish = view().findChild<FilledButton *>(u"finishReview"_s);
    ASSERT_TRUE(finish && finish->isVisible());
    EXPECT_EQ(ringCut(finish), QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, ReviewInLanguage, ::testing::ValuesIn(languages), languageName);
