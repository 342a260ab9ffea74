// The modal host over a real window, answered with real key events and clicks: what reaches
// a request's action, what closes the card without an answer, replacement by a newer request,
// the follow-up error notice, and the content beneath taking nothing while a card is up.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/Controls.h"
#include "design/ModalHost.h"
#include "model/AppModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// The content and the host are siblings in one window. Tests put a request into the model with
// setModal and then look at the host's card, the model's modal and the content's enabled state.
class ModalHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(900, 640);
        content = new QWidget(&window);
        // Sized by hand, as the window has no layout. The button sits in the top left corner,
        // clear of the centred card.
        content->setGeometry(window.rect());
        behind = new QPushButton(QStringLiteral("Behind"), content);
        behind->setGeometry(20, 20, 150, 40);
        QObject::connect(behind, &QPushButton::clicked, [this] { ++behindClicks; });
        host = new ModalHost(content, &window);
        // Connects the model to the host; it has to come before a test's first setModal, or no
        // card would appear.
        model.present(host);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window. A fatal failure here makes the test framework
        // skip the test's body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The action only appends to the caller's list, so the list shows both whether it ran and with
    // what text. The pointer is captured, so the list must outlive the request.
    ModalRequest prompt(const QString &initial, QStringList *answers)
    {
        ModalRequest request;
        request.title = QStringLiteral("New tag");
        request.message = QStringLiteral("Name the tag.");
        request.kind = ModalRequest::Prompt{QStringLiteral("Tag"), QStringLiteral("Add"), initial,
                                            [answers](const QString &text) { *answers << text; }};
        return request;
    }

    // The extra function runs inside the action, after the count, which lets a test change the
    // model while the confirmation is still being answered.
    ModalRequest confirm(int *calls, std::function<void()> also = {})
    {
        ModalRequest request;
        request.title = QStringLiteral("Move to Trash?");
        request.kind = ModalRequest::Confirm{QStringLiteral("Move"), [calls, also] {
            ++*calls;
            if (also)
                also();
        }};
        return request;
    }

    // Focus may arrive only after the card is up, so this waits before keys are sent. Call it only
    // while a prompt is shown: a confirmation has no field, and the pointer would be null.
    QLineEdit *focusedField()
    {
        QLineEdit *edit = host->field()->lineEdit();
        EXPECT_TRUE(waitUntil([edit] { return edit->hasFocus(); }));
        return edit;
    }

    void clickBackdrop() { QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10)); }

    // Declared before the window and so destroyed after it: the host, a child of the window, goes
    // while the model still exists.
    AppModel model;
    QWidget window;
    // These three belong to the window through Qt's parent chain and are not deleted here.
    QWidget *content = nullptr;
    QPushButton *behind = nullptr;
    ModalHost *host = nullptr;
    int behindClicks = 0;
};

} // namespace

TEST_F(ModalHostTest, PromptHandsItsTrimmedText)
{
    QStringList answers;
    model.setModal(prompt(QStringLiteral("  garden  "), &answers));
    ASSERT_NE(host->card(), nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->card()->width(), ModalHost::cardWidth);
    // The field shows the initial text with its spaces; trimming happens only when the answer is
    // handed over.
    EXPECT_EQ(host->field()->text(), str("  garden  "));

    QTest::keyClick(focusedField(), Qt::Key_Return);
    EXPECT_EQ(answers, strings({"garden"}));
    EXPECT_FALSE(model.modal().has_value());
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(content->isEnabled());

    // Typed into an empty field, confirmed with the button.
    model.setModal(prompt(QString(), &answers));
    QTest::keyClicks(focusedField(), QStringLiteral("  two words  "));
    QTest::mouseClick(host->confirmButton(), Qt::LeftButton);
    // The list collects over both prompts, so this also shows that the first action did not run
    // again.
    EXPECT_EQ(answers, strings({"garden", "two words"}));
}

TEST_F(ModalHostTest, BlankPromptKeepsItsCardAndADisabledButton)
{
    QStringList answers;
    // Three spaces trim to nothing, so this counts as blank although the field is not empty.
    model.setModal(prompt(QStringLiteral("   "), &answers));
    Button *add = host->confirmButton();
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_DOUBLE_EQ(add->drawnOpacity(), 0.5);

    QLineEdit *edit = focusedField();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Return in the field and a click on the disabled button must both fail; the field must not
    // offer a way round the button.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(model.modal().has_value());
    EXPECT_NE(host->card(), nullptr);
    EXPECT_EQ(edit->text(), str("   "));

    // One visible character is enough to enable the button, whatever spaces stand beside it.
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_DOUBLE_EQ(add->drawnOpacity(), 1.0);
}

TEST_F(ModalHostTest, BackdropClickNeverCallsTheAction)
{
    QStringList answers;
    model.setModal(prompt(QString(), &answers));
    QTest::keyClicks(focusedField(), QStringLiteral("typed"));

    // A click inside the card, away from its controls, changes nothing.
    QTest::mouseClick(host->card(), Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_TRUE(model.modal().has_value());

    // The field holds a valid text at this point, so the empty list shows that the click dismisses
    // and does not confirm.
    clickBackdrop();
    EXPECT_FALSE(model.modal().has_value());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(host->isVisible());
}

TEST_F(ModalHostTest, EscapeAndCancelCloseWithoutAnswer)
{
    QStringList answers;
    model.setModal(prompt(QStringLiteral("kept"), &answers));
    QTest::keyClick(focusedField(), Qt::Key_Escape);
    EXPECT_FALSE(model.modal().has_value());

    int calls = 0;
    model.setModal(confirm(&calls));
    ASSERT_NE(host->cancelButton(), nullptr);
    QTest::mouseClick(host->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(model.modal().has_value());
    model.setModal(confirm(&calls));
    // A confirmation has no field, so the key goes to whichever widget the card gave focus to.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(model.modal().has_value());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(ModalHostTest, ConfirmationAnswersWithReturnOrItsButton)
{
    int calls = 0;
    model.setModal(confirm(&calls));
    EXPECT_EQ(host->confirmButton()->text(), str("Move"));
    EXPECT_EQ(host->field(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(model.modal().has_value());

    model.setModal(confirm(&calls));
    QTest::mouseClick(host->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 2);
}

// A notice has nothing to cancel, so it has no cancel button and Escape leaves it up. Return, the
// backdrop and the OK button each close it.
TEST_F(ModalHostTest, NoticeIgnoresEscape)
{
    model.setModal(ModalRequest::notice(QStringLiteral("Saved"), std::nullopt, Mascot::Pose::happy));
    EXPECT_EQ(host->cancelButton(), nullptr);
    EXPECT_EQ(host->confirmButton()->text(), str("OK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(model.modal().has_value());
    EXPECT_NE(host->card(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(model.modal().has_value());

    model.setModal(ModalRequest::notice(QStringLiteral("Saved"), std::nullopt, Mascot::Pose::happy));
    clickBackdrop();
    EXPECT_FALSE(model.modal().has_value());
    model.setModal(ModalRequest::notice(QStringLiteral("Saved"), std::nullopt, Mascot::Pose::happy));
    QTest::mouseClick(host->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(model.modal().has_value());
}

TEST_F(ModalHostTest, NewRequestReplacesTheCardAndTheOldActionNeverRuns)
{
    QStringList first, second;
    model.setModal(prompt(QStringLiteral("one"), &first));
    // A QPointer turns null when its widget is deleted, so the comparison below cannot be fooled
    // by a new card at the old one's address.
    QPointer<QWidget> oldCard = host->card();
    ModalRequest next = prompt(QStringLiteral("two"), &second);
    model.setModal(next);
    EXPECT_NE(host->card(), oldCard.data());
    EXPECT_EQ(host->field()->text(), str("two"));
    QTest::keyClick(focusedField(), Qt::Key_Return);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, strings({"two"}));

    // The same texts under a new id make a new card, with its field set afresh.
    QStringList third;
    model.setModal(prompt(QStringLiteral("one"), &third));
    // The typed character makes the field differ from its initial text; finding "one" again
    // afterwards proves the new card did not inherit it.
    QTest::keyClicks(focusedField(), QStringLiteral("!"));
    QPointer<QWidget> typedCard = host->card();
    model.setModal(prompt(QStringLiteral("one"), &third));
    EXPECT_NE(host->card(), typedCard.data());
    EXPECT_EQ(host->field()->text(), str("one"));
}

// The action itself raises the error, so the notice is set while the confirmation is closing. If
// the host cleared the modal after running the action, the notice would be lost.
TEST_F(ModalHostTest, ActionThatFailsShowsTheErrorNoticeAtOnce)
{
    int calls = 0;
    model.setModal(confirm(&calls, [this] { model.setErrorMessage(QStringLiteral("The disk is full.")); }));
    QTest::mouseClick(host->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(model.modal().has_value());
    EXPECT_EQ(model.modal()->title, str("Something went wrong"));
    EXPECT_EQ(model.modal()->message, str("The disk is full."));
    ASSERT_NE(host->card(), nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(std::holds_alternative<ModalRequest::Notice>(model.modal()->kind));
    EXPECT_EQ(host->confirmButton()->text(), str("OK"));
    // One card follows the other without a gap, so the content must not be left enabled by the
    // closing of the first.
    EXPECT_FALSE(content->isEnabled());
}

TEST_F(ModalHostTest, ContentBeneathTakesNoClicks)
{
    int calls = 0;
    model.setModal(confirm(&calls));
    EXPECT_FALSE(content->isEnabled());
    EXPECT_EQ(host->geometry(), window.rect());
    // A real click on the window where the button lies: it meets the backdrop.
    const QPoint onButton = behind->mapTo(&window, behind->rect().center());
    // If the card covered this point, the click would land on it and say nothing about the
    // backdrop.
    ASSERT_FALSE(host->card()->geometry().contains(onButton));
    // Sent to the native window rather than to a widget, so Qt itself finds the receiver, as it
    // does for a real click.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(behindClicks, 0);
    EXPECT_FALSE(model.modal().has_value());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(content->isEnabled());
    // The same click at the same point now reaches the button, which shows that the host was what
    // stopped the first one.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(behindClicks, 1);
}

// The calendar picks only a day; the time of 14:30 has to be carried over from the initial value
// into the answer.
TEST_F(ModalHostTest, DatePromptChangesTheDayAndKeepsTheTime)
{
    std::optional<QDateTime> chosen;
    ModalRequest request;
    request.title = QStringLiteral("Due date");
    const QDateTime initial(QDate(2026, 3, 5), QTime(14, 30));
    request.kind = ModalRequest::DatePrompt{initial, [&chosen](const QDateTime &date) { chosen = date; }};
    model.setModal(request);
    ASSERT_NE(host->calendar(), nullptr);
    EXPECT_EQ(host->calendar()->selectedDate(), QDate(2026, 3, 5));
    EXPECT_EQ(host->confirmButton()->text(), str("Save"));

    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The calendar may pass focus to a widget inside itself, so both cases are accepted, and the
    // keys go to whichever holds it.
    EXPECT_TRUE(host->calendar()->isAncestorOf(focus) || focus == host->calendar());
    QTest::keyClick(focus, Qt::Key_Right);
    // Right moves one day, from the 5th to the 6th, and Down one week, to the 13th.
    QTest::keyClick(focus, Qt::Key_Down);
    EXPECT_EQ(host->date(), QDateTime(QDate(2026, 3, 13), QTime(14, 30)));
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(chosen, QDateTime(QDate(2026, 3, 13), QTime(14, 30)));
    EXPECT_FALSE(model.modal().has_value());

    chosen.reset();
    ModalRequest again = request;
    // A copy carries the id of the request already answered; a fresh one makes it count as a new
    // request.
    again.id = QUuid::createUuid();
    model.setModal(again);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_FALSE(model.modal().has_value());
}

TEST_F(ModalHostTest, LongTextsWrapAndTheCardGrowsInHeightOnly)
{
    model.setModal(ModalRequest::notice(QStringLiteral("Short"), std::nullopt, Mascot::Pose::hello));
    const int shortHeight = host->card()->height();
    // The 300 letters have no space to break at, so they must be broken inside the word, or the
    // card would have to widen.
    model.setModal(ModalRequest::notice(QStringLiteral("Short"), QString(40, QLatin1Char('w')) + QStringLiteral(" and ") + QString(300, QLatin1Char('x')),
                                        Mascot::Pose::hello));
    EXPECT_EQ(host->card()->width(), ModalHost::cardWidth);
    EXPECT_GT(host->card()->height(), shortHeight + 60);
    // Centred in the window.
    EXPECT_EQ(host->card()->geometry().center().x(), window.rect().center().x());
}

TEST_F(ModalHostTest, AMessageInLinesKeepsItsLines)
{
    // git's words come in lines; laid out as one run they would read "repositoryfatal:".
    const QString oneRun = QStringLiteral("fatal: one fatal: two");
    model.setModal(ModalRequest::notice(QStringLiteral("Something went wrong"), oneRun, Mascot::Pose::think));
    const int runHeight = host->card()->height();
    // Only the second "fatal" has a space before it, so exactly one space becomes a line break and
    // the words stay the same. Any extra height comes from that break.
    model.setModal(ModalRequest::notice(QStringLiteral("Something went wrong"),
                                        QString(oneRun).replace(QStringLiteral(" fatal"), QStringLiteral("\nfatal")),
                                        Mascot::Pose::think));
    const int lineSpacing = QFontMetrics(Theme::font(13)).lineSpacing();
    EXPECT_GE(host->card()->height(), runHeight + lineSpacing);
}
