// One chat message over a real vault: the streaming status, the steps, the sources, the actions
// by the vault's places, copying, and saving an answer as a note through the modal card.
#include "chat/ChatFixture.h"
#include "design/Controls.h"
#include "views/chat/ChatMessageView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>

using namespace zelk;
using namespace zelk::test;

namespace {

// Builds messages in memory, shows them in a ChatMessageView over the "chat" fixture vault, and
// reads back what the widget says about its status, steps, sources and actions. Step labels and
// source lists come from static functions, so those are also checked without a widget. Clicks act
// on the shared model: a source chip changes its route, and saving goes through its modal, which
// the shell's modal host shows, before a file appears in the vault.
ChatMessage answer(const QString &text, QList<ChatToolUse> tools = {}, bool failure = false)
{
    ChatMessage message(ChatMessage::Role::assistant, text, failure);
    message.tools = std::move(tools);
    return message;
}

// Gives the buttons' texts in order, so one comparison checks which actions there are, how many
// and in what order.
QStringList texts(const QList<QuietButton *> &buttons)
{
    QStringList out;
    for (const QuietButton *button : buttons)
        out << button->text();
    return out;
}

QStringList titles(const QList<Note> &notes)
{
    QStringList out;
    for (const Note &note : notes)
        out << note.title;
    return out;
}

// The trailing underscore keeps the fixture's name apart from the ChatMessage type the tests use.
class ChatMessage_ : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        open(str("chat"));
    }
    // The title stands for the conversation's, which the save card later proposes as the note's
    // name. The widget is shown because the tests click it and read its hover state.
    std::unique_ptr<ChatMessageView> view(const ChatMessage &message, bool streaming = false, const char *title = "Plan")
    {
        auto shown = std::make_unique<ChatMessageView>(model.get(), message, streaming, str(title));
        shown->resize(700, 300);
        shown->show();
        return shown;
    }
};

using ChatMessageView_ = ChatMessage_;

TEST_F(ChatMessageView_, ThinkingThenTheLastStepThenTheText)
{
    ChatMessage message = answer(QString());
    auto shown = view(message, true);
    EXPECT_EQ(shown->statusText(), str("Thinking…"));
    EXPECT_EQ(shown->avatar()->pose(), Mascot::Pose(Mascot::Pose::think));
    // The last step decides the status line, and a step without a subject leaves the quotes empty.
    message.tools = {{str("search_notes"), str("plan")}, {str("read_note"), std::nullopt}};
    shown->setMessage(message, true);
    EXPECT_EQ(shown->statusText(), str("Read “”"));
    // Once there is text the status line empties and the steps move behind their button, while the
    // actions still wait for the stream to end.
    message.text = str("Here it is.");
    shown->setMessage(message, true);
    EXPECT_EQ(shown->statusText(), QString());
    ASSERT_NE(shown->blocks(), nullptr);
    EXPECT_EQ(shown->blocks()->text(), str("Here it is."));
    ASSERT_NE(shown->stepsButton(), nullptr);
    EXPECT_TRUE(shown->actions().isEmpty());

    QTest::mouseClick(shown->stepsButton(), Qt::LeftButton);
    EXPECT_EQ(shown->stepLines(), (QStringList{str("Searched “plan”"), str("Read “”")}));
    // The same message, no longer streaming: that flag alone turns the avatar from think to hello
    // and brings the actions.
    shown->setMessage(message, false);
    EXPECT_EQ(shown->avatar()->pose(), Mascot::Pose(Mascot::Pose::hello));
    EXPECT_FALSE(shown->actions().isEmpty());
}

struct LabelCase
{
    const char *name;
    // Lets GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
    const char *tool;
    const char *label;
};

// Needs no vault or window, since label() works from the tool use alone.
class ChatMessageLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ChatMessageLabel, NamesTheStep)
{
    EXPECT_EQ(ChatMessageView::label({str(GetParam().tool), str("Garden")}), str(GetParam().label));
}

// The last case is a tool without a wording of its own: it gets the general line, and its subject
// "Garden" is left out.
INSTANTIATE_TEST_SUITE_P(Cases, ChatMessageLabel, ::testing::Values(
    LabelCase{"search", "search_notes", "Searched “Garden”"},
    LabelCase{"read", "read_note", "Read “Garden”"},
    LabelCase{"create", "create_note", "Created “Garden”"},
    LabelCase{"collection", "create_collection", "Created “Garden”"},
    LabelCase{"append", "append_to_note", "Added to “Garden”"},
    LabelCase{"move", "move_note", "Filed “Garden”"},
    LabelCase{"other", "list_tags", "Looked through the vault"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatMessageView_, CitationsWinOverReadsAndFourOfSixShow)
{
    // Of these five reads two count: the one without a subject and the unknown "Nowhere" drop out,
    // and "budget" is the same note as "Budget" because case is ignored.
    const QList<ChatToolUse> reads{{str("read_note"), str("Budget")}, {str("read_note"), std::nullopt},
                                   {str("read_note"), str("Garden")}, {str("read_note"), str("budget")},
                                   {str("read_note"), str("Nowhere")}};
    EXPECT_EQ(titles(ChatMessageView::sources(*model, answer(str("See [[Plan]]."), reads))), QStringList{str("Plan")});
    EXPECT_EQ(titles(ChatMessageView::sources(*model, answer(str("No links."), reads))),
              (QStringList{str("Budget"), str("Garden")}));
    // By id and by title: one note.
    EXPECT_EQ(titles(ChatMessageView::sources(*model, answer(str("[[Projects/Alpha.md]] and [[alpha]]")))),
              QStringList{str("Alpha")});

    // Seven links, of which "Missing" matches no note; the first four of the other six become
    // chips, in the order of the text.
    auto shown = view(answer(str("[[Plan]], [[Budget]], [[Q3 plan]], [[Garden]], [[Reading]], [[Projects/Alpha.md]], [[Missing]]")));
    ASSERT_EQ(shown->sourceChips().size(), 4);
    EXPECT_EQ(shown->sourceChips()[2]->text(), str("Q3 plan"));
    QTest::mouseClick(shown->sourceChips()[1], Qt::LeftButton);
    EXPECT_EQ(model->route(), Route::noteWith(str("Library/Budget.md")));
}

TEST_F(ChatMessageView_, ActionsFollowTheVaultsResourcesPlace)
{
    auto shown = view(answer(str("An answer.")));
    EXPECT_EQ(texts(shown->actions()), (QStringList{str("Copy"), str("Save as note"), str("Save to Library")}));
    // The view goes before its model is pointed at another vault.
    shown.reset();

    TempFolder other;
    copyFolder(fixturePath(str("noplaces")), other.path());
    model->setVault(Vault(other.path()));
    model->rescan();
    shown = view(answer(str("An answer.")));
    EXPECT_EQ(texts(shown->actions()), (QStringList{str("Copy"), str("Save as note")}));
}

TEST_F(ChatMessageView_, AFailureShowsOnlyTryAgainAndAlwaysShowsIt)
{
    auto failed = view(answer(str("Not logged in"), {}, true));
    EXPECT_EQ(texts(failed->actions()), QStringList{str("Try again")});
    // Checked at once, without a hover or a wait, so the button has to be opaque from the start.
    EXPECT_EQ(failed->actionsOpacity(), 1.0);
    EXPECT_EQ(failed->avatar()->pose(), Mascot::Pose(Mascot::Pose::think));
    QSignalSpy retried(failed.get(), &ChatMessageView::retryRequested);
    QTest::mouseClick(failed->actions().first(), Qt::LeftButton);
    EXPECT_EQ(retried.size(), 1);

    // An ordinary answer shows its actions only while the pointer is over it.
    auto fine = view(answer(str("Fine.")));
    EXPECT_EQ(fine->actionsOpacity(), 0.0);
    hover(fine.get(), true);
    // The opacity is waited for, as it need not reach its end value within the event itself.
    EXPECT_TRUE(waitFor([&] { return fine->actionsOpacity() == 1.0; }));
    hover(fine.get(), false);
    EXPECT_TRUE(waitFor([&] { return fine->actionsOpacity() == 0.0; }));
}

TEST_F(ChatMessageView_, CopyPutsTheRawAnswerOnTheClipboardAndReadsCopiedForAWhile)
{
    auto shown = view(answer(str("See [[Plan]] **now**.")));
    QList<std::function<void()>> waits;
    // Takes the place of the real delay: each click hands over its reset function, and the test
    // runs them when it chooses.
    shown->copyReset = [&](std::function<void()> done) { waits << std::move(done); };
    QuietButton *copy = shown->actions().first();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), str("See [[Plan]] **now**."));
    EXPECT_EQ(copy->text(), str("Copied"));
    QTest::mouseClick(copy, Qt::LeftButton);
    // The second click starts a wait of its own although the button already reads "Copied".
    ASSERT_EQ(waits.size(), 2);
    // The first wait to end clears it.
    waits[0]();
    EXPECT_EQ(copy->text(), str("Copy"));
    EXPECT_FALSE(shown->didCopy());
    // The later reset finds the button already cleared and leaves it as it is.
    waits[1]();
    EXPECT_EQ(copy->text(), str("Copy"));
}

TEST_F(ChatMessageView_, SavingPlanBesideTheInboxsPlanWritesPlan2ThereAndNamesTheFolder)
{
    auto shown = view(answer(str("# The week\n\nMonday: write.")));
    // Actions are taken by position: 0 copies, 1 saves as a note, 2 saves to the Resources place.
    QTest::mouseClick(shown->actions()[1], Qt::LeftButton);
    ASSERT_TRUE(model->modal().has_value());
    EXPECT_EQ(model->modal()->title, str("Save as note"));
    EXPECT_EQ(model->modal()->pose, Mascot::Pose(Mascot::Pose::idea));
    // Gives the modal host a turn of events to show the card before its field is read.
    settle();
    QLineEdit *field = modalHost()->field()->lineEdit();
    // The proposed name is the conversation's title, not the answer's heading "The week".
    EXPECT_EQ(field->text(), str("Plan"));

    // A blank title does nothing and leaves the card open.
    field->clear();
    QTest::keyClicks(field, str("   "));
    QTest::mouseClick(modalHost()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(model->modal().has_value());

    field->clear();
    QTest::keyClicks(field, str("Plan"));
    QTest::mouseClick(modalHost()->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(model->modal().has_value());
    // Compares the end of the file, which leaves room for whatever is written ahead of the answer.
    EXPECT_TRUE(folder.read(str("0. Inbox/Plan 2.md")).endsWith("# The week\n\nMonday: write."))
        << folder.read(str("0. Inbox/Plan 2.md")).toStdString();
    // The note follows the vault's own Inbox place, "0. Inbox", so no folder with the plain name
    // may appear.
    EXPECT_FALSE(QFileInfo::exists(folder.file(str("Inbox"))));
    ASSERT_TRUE(model->toast().has_value());
    EXPECT_EQ(model->toast()->message, str("Saved to 0. Inbox"));

    // Into the Resources place.
    QTest::mouseClick(shown->actions()[2], Qt::LeftButton);
    settle();
    modalHost()->field()->lineEdit()->setText(str("Week"));
    QTest::mouseClick(modalHost()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Library/Week.md"))));
    EXPECT_EQ(model->toast()->message, str("Saved to Library"));
}

} // namespace
