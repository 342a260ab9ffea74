// The chat screen in the shell over a real vault, driven by clicks and keys: the question box,
// one answer at a time, suggestions, note links, deleting, the history of this vault only, the
// problem line (also with the real Claude Code and Codex command lines) and the tool beside the box.
#include "chat/ChatFixture.h"
#include "design/AssistantBadge.h"
#include "design/ElidedLabel.h"
#include "design/Toggle.h"
#include "design/ToolTip.h"
#include "views/chat/ChatMessageView.h"
#include "views/chat/ChatParts.h"
#include "views/settings/SettingsView.h"

#include <QScrollArea>

using namespace zelk;
using namespace zelk::test;

namespace {

// Runs the chat screen inside the shell against scripted command line tools whose behavior is set
// by files in the scenario folder. A test first writes those files, the stored conversations and
// the access settings, then calls show(), which opens the vault, goes to the chat and waits until
// both tools have reported their status. After that it clicks and types, and reads the widgets,
// the model and the scenario's record of runs and prompts, which tells what really reached a tool.
// Answers arrive from another process, so a test waits with idle() or waitFor() before it checks
// them.
class ChatViewTest : public ChatTest
{
protected:
    void show(const char *fixture = "chat")
    {
        open(str(fixture));
        model->mcpServerPath = str(ZELK_MCP_PROGRAM);
        model->setRoute(Route::chat);
        settle();
        ASSERT_NE(screen(), nullptr);
        ASSERT_TRUE(probed());
        // The statuses are in the model by now; this turn of events lets the widgets take them up.
        settle();
    }
    void type(const QString &text) { QTest::keyClicks(screen()->composer(), text); }
    // Plain Return sends, while Shift+Return starts a new line in the box.
    void pressReturn(Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(screen()->composer(), Qt::Key_Return, modifiers); }
    // Clicks the start of the first text of the last message (where its first link is).
    void clickFirstLink()
    {
        ChatMessageView *last = screen()->messageViews().last();
        QLabel *label = last->blocks()->labels().first();
        // Three pixels in and halfway down lands on the first word, so the stored answer has to
        // begin with its link.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, label->height() / 2));
    }
    // Finds the row by conversation id, since titles may repeat, and fails the test when the
    // history has no such row.
    void select(const ChatConversation &conversation)
    {
        for (HistoryRow *row : screen()->historyRows())
            if (row->id() == conversation.id) {
                QTest::mouseClick(row->mainButton(), Qt::LeftButton);
                return settle();
            }
        FAIL() << "no row for " << conversation.title.toStdString();
    }
};

// The assistant chip has its size from the start: while the tools are still being asked (the
// probe held until the test lets it go) it is already as wide and high as once they answered.
TEST_F(ChatViewTest, TheAssistantChipHasItsSizeBeforeTheProbeAnswers)
{
    // The script checks for the release file up to 600 times, 0.05 seconds apart, so it gives up
    // holding after about 30 seconds. Then it turns into the ordinary script with the same
    // arguments, so the probe gets its usual answer.
    const QString held = scenario.write(str("held-tool.sh"),
                                        "#!/bin/sh\nfor _ in $(seq 600); do [ -f \"$ZELK_CHAT/release\" ] && break; sleep 0.05; done\n"
                                        "exec \"$ZELK_CHAT/chat-tool.sh\" \"$@\"\n");
    QFile::copy(chatToolScript(), scenario.file(str("chat-tool.sh")));
    // Both files are new, and without the owner's execute right the tool could not be started.
    for (const QString &file : {held, scenario.file(str("chat-tool.sh"))})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(installChatTool(str("claude"), held));
    // Does these steps by hand because show() waits for the probe, which is being held here.
    open(str("chat"));
    model->setRoute(Route::chat);
    settle();
    ASSERT_NE(screen(), nullptr);
    // Proves that the sizes below are taken before any tool has answered.
    ASSERT_TRUE(chat()->statuses().isEmpty());
    ProviderPicker *picker = screen()->picker();
    ASSERT_NE(picker, nullptr);
    const QRect before = picker->button()->geometry();
    const QRect placed = picker->geometry();

    scenario.write(str("release"), "");
    ASSERT_TRUE(probed());
    settle();
    // It must be the same widget, not one rebuilt after the probe; otherwise the kept pointer and
    // the comparison would mean nothing.
    ASSERT_EQ(screen()->picker(), picker);
    EXPECT_EQ(picker->button()->geometry(), before);
    // The picker as a whole may move, so just its size is compared, while the button has to keep
    // its place within the picker too.
    EXPECT_EQ(picker->geometry().size(), placed.size());
    // Guards against a chip that keeps its size merely because it is collapsed both times.
    EXPECT_GE(before.width(), 60);
    EXPECT_EQ(before.height(), 26);
}

// The tools' list opens within the window: below its button where there is room, else above it.
TEST_F(ChatViewTest, TheToolListStaysInsideTheWindow)
{
    show();
    ProviderPicker *picker = screen()->picker();
    ASSERT_NE(picker, nullptr);
    picker->setOpen(true);
    settle();
    ASSERT_NE(picker->list(), nullptr);
    const QRect window = picker->window()->geometry();
    const QRect list = picker->list()->geometry();
    // A child's geometry is relative to its parent, so the button is mapped to the screen, where
    // the window's rectangle already is.
    const QRect button(picker->button()->mapToGlobal(QPoint(0, 0)), picker->button()->size());
    EXPECT_TRUE(window.contains(list)) << "window " << window.y() << "+" << window.height() << ", list " << list.y() << "+"
                                       << list.height();
    EXPECT_FALSE(list.intersects(button));
    picker->setOpen(false);
}

TEST_F(ChatViewTest, BlankTextKeepsSendDisabledAndReturnSendsNothing)
{
    show();
    // This local hides the fixture's chat(), so tests that name the screen this way reach the
    // model with this->chat().
    ChatView *chat = screen();
    EXPECT_FALSE(chat->sendButton()->isEnabled());
    type(str("   "));
    pressReturn(Qt::ShiftModifier);
    type(str("  "));
    // Three spaces, the line break from Shift+Return and two more spaces: the draft is kept as
    // typed, not trimmed.
    EXPECT_EQ(chat->draft(), str("   \n  "));
    EXPECT_FALSE(chat->sendButton()->isEnabled());
    // Return and the button are separate ways to send, so both are tried before the runs are
    // counted.
    pressReturn();
    QTest::mouseClick(chat->sendButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(chat->draft(), str("   \n  "));
    EXPECT_TRUE(chat->showsWelcome());
}

TEST_F(ChatViewTest, TheBoxGrowsToEightLinesAndTheChangeButtonOpensTheAIScreen)
{
    show();
    ComposerEdit *box = screen()->composer();
    const int oneLine = box->height();
    // Eleven rounds leave eleven line breaks, so twelve lines with the empty last one, well past
    // the eight the box may show.
    for (int line = 0; line < 11; ++line) {
        type(str("line"));
        pressReturn(Qt::ShiftModifier);
    }
    EXPECT_EQ(screen()->draft().count(u'\n'), 11);
    // Four pixels of the height do not grow with the text. If one line made the box 24 high, eight
    // would make it 20 * 8 + 4 = 164.
    EXPECT_EQ(box->height() - 4, (oneLine - 4) * 8);
    QTest::mouseClick(screen()->changeButton(), Qt::LeftButton);
    EXPECT_EQ(model->route(), Route(Route::ai));
}

TEST_F(ChatViewTest, ReturnWhileAnAnswerRunsSendsNothingAndStopEndsIt)
{
    // Keeps the scripted answer from finishing, so the test decides when it ends.
    scenario.write(str("hold"), "forever");
    show();
    ChatView *chat = screen();
    type(str("First question"));
    EXPECT_TRUE(chat->sendButton()->isEnabled());
    pressReturn();
    EXPECT_EQ(chat->draft(), QString());
    EXPECT_FALSE(chat->showsWelcome());
    EXPECT_TRUE(chat->showsStop());
    // Waits until the tool itself is running; before that, the count of runs below could be too
    // low.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(scenario.file(str("started"))); }, 60000));

    type(str("Second"));
    pressReturn();
    // A refused Return leaves the text in the box, so nothing typed is lost.
    EXPECT_EQ(chat->draft(), str("Second"));
    // Nor in a new conversation.
    QTest::mouseClick(chat->newChatButton(), Qt::LeftButton);
    pressReturn();
    // One run belongs to the first question; neither the second Return nor the one in the new
    // conversation started another.
    EXPECT_EQ(runs().size(), 1);
    EXPECT_EQ(chat->draft(), str("Second"));
    EXPECT_TRUE(chat->showsStop());
    // The running answer stays marked in the history although another conversation is now on
    // screen.
    EXPECT_TRUE(chat->historyRows().first()->runningDot() != nullptr);

    // While an answer runs, the send button is the stop button.
    QTest::mouseClick(chat->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(chat->showsStop());
    const ChatConversation stopped = this->chat()->conversations().first();
    // Nothing had arrived before the stop, so the answer holds this sentence instead of staying
    // empty.
    EXPECT_EQ(stopped.messages.last().text, str("Stopped before answering."));
}

TEST_F(ChatViewTest, ASuggestionIsSentAndClearsTheTypedText)
{
    scenario.write(str("stream"), claudeText("You wrote about the garden."));
    show();
    ChatView *chat = screen();
    QStringList shown;
    for (Button *button : chat->suggestionButtons())
        shown << button->accessibleName();
    ASSERT_EQ(shown.size(), 3);
    // The rest of this suggestion names something from the vault, so just its beginning is fixed.
    EXPECT_TRUE(shown[0].startsWith(str("Summarize “"))) << shown[0].toStdString();
    EXPECT_EQ(shown.mid(1), (QStringList{str("What did I work on this week?"), str("Which projects have gone quiet?")}));
    type(str("Typed"));
    QTest::mouseClick(chat->suggestionButtons()[1], Qt::LeftButton);
    EXPECT_EQ(chat->draft(), QString());
    ASSERT_TRUE(idle());
    // The whole record is compared, which also shows that the typed word was not sent along.
    EXPECT_EQ(QString::fromUtf8(scenario.read(str("prompts"))), str("What did I work on this week?\n"));
    settle();
    // One view for the question and one for the answer.
    ASSERT_EQ(chat->messageViews().size(), 2);
    EXPECT_EQ(chat->messageViews()[1]->blocks()->text(), str("You wrote about the garden."));
}

TEST_F(ChatViewTest, AVaultWithoutNotesSuggestsTheTwoQuestions)
{
    show("noplaces");
    // With its note removed and the vault rescanned there is nothing to summarize, so that
    // suggestion goes and the other two move up.
    QFile::remove(folder.file(str("Note.md")));
    model->rescan();
    settle();
    ASSERT_EQ(screen()->suggestionButtons().size(), 2);
    EXPECT_EQ(screen()->suggestionButtons()[0]->accessibleName(), str("What did I work on this week?"));
}

TEST_F(ChatViewTest, NoteLinksOpenByIdThenTitleAndOnlyWebAndMailGoOut)
{
    // Each answer begins with its link, as clickFirstLink() needs.
    const ChatConversation byID = store(str("Which?"), str("[[Projects/Alpha.md]] is the one."));
    const ChatConversation byTitle = store(str("Quarter?"), str("[[Q3 plan]] is the one."));
    const ChatConversation missing = store(str("Missing?"), str("[[Nowhere]] is the one."));
    show();

    // The vault-relative id wins over the note titled "Projects/Alpha.md".
    select(byID);
    settle();
    clickFirstLink();
    EXPECT_EQ(model->route(), Route::noteWith(str("Projects/Alpha.md")));

    // Opening the note left the chat, so the route is set back and screen() is asked again before
    // the next row is chosen.
    model->setRoute(Route::chat);
    settle();
    select(byTitle);
    settle();
    clickFirstLink();
    // The link gives a bare title, and the route carries the id of the note found by it.
    EXPECT_EQ(model->route(), Route::noteWith(str("Projects/Q3 plan.md")));

    model->setRoute(Route::chat);
    settle();
    select(missing);
    settle();
    clickFirstLink();
    // A link to no note leaves the chat where it is and explains itself in a toast.
    EXPECT_EQ(model->route(), Route(Route::chat));
    ASSERT_TRUE(model->toast().has_value());
    EXPECT_EQ(model->toast()->message, str("This note wasn't found in the vault."));

    QList<QUrl> opened;
    // Collects the addresses instead of opening them on the desktop. It is set on the screen now
    // shown, after the last change of route.
    screen()->openExternal = [&](const QUrl &url) { opened << url; };
    for (const char *address : {"https://example.com/a", "http://example.com", "mailto:sam@example.com",
                                "file:///etc/passwd", "zelk:open", "x-terminal:run", "/usr/bin/xterm", ""})
        screen()->openLink(str(address));
    // The web and mail addresses pass in their order; file:, zelk:, x-terminal: and the bare path
    // never reach openExternal.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(str("https://example.com/a")), QUrl(str("http://example.com")),
                                   QUrl(str("mailto:sam@example.com"))}));
}

TEST_F(ChatViewTest, DeletingAChatAsksThenRemovesItsFile)
{
    const ChatConversation kept = store(str("Keep me"), str("Kept."));
    const ChatConversation gone = store(str("Delete me"), str("Gone."));
    show();
    // Selects the conversation that stays, to check at the end that deleting the other does not
    // move the selection.
    select(kept);
    HistoryRow *row = nullptr;
    for (HistoryRow *candidate : screen()->historyRows())
        if (candidate->id() == gone.id)
            row = candidate;
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->deleteButton()->isVisible());
    // The delete button appears with the pointer over the row, so without this the click would
    // have no visible target.
    hover(row, true);
    ASSERT_TRUE(row->deleteButton()->isVisible());
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(model->modal().has_value());
    EXPECT_EQ(model->modal()->title, str("Delete this chat?"));
    EXPECT_EQ(model->modal()->message, str("It's removed from Zelk for good. Your notes aren't touched."));
    // The modal is set in the model at once; the host gets a turn of events to show its buttons.
    settle();
    QTest::mouseClick(modalHost()->confirmButton(), Qt::LeftButton);
    settle();
    // Looks for the file itself, since a row gone from the list would not prove that the
    // conversation left the disk.
    EXPECT_FALSE(QFile::exists(chat()->store().fileOf(gone.id)));
    EXPECT_TRUE(QFile::exists(chat()->store().fileOf(kept.id)));
    ASSERT_EQ(screen()->historyRows().size(), 1);
    // Another conversation's deletion leaves the selection.
    EXPECT_EQ(chat()->selectedID(), kept.id);
    EXPECT_FALSE(screen()->showsWelcome());
}

// A title wider than the list ends in an ellipsis, and the row shows it whole as its tooltip.
TEST_F(ChatViewTest, ALongTitleEndsInAnEllipsisAndShowsWholeOnHover)
{
    const ChatConversation wide = store(str("Which meetings about the quarterly plan mentioned the budget"), str("None."));
    show();
    HistoryRow *row = nullptr;
    for (HistoryRow *candidate : screen()->historyRows())
        if (candidate->id() == wide.id)
            row = candidate;
    ASSERT_NE(row, nullptr);
    auto *title = row->mainButton()->findChild<ElidedLabel *>();
    ASSERT_NE(title, nullptr);
    // text() still gives the whole title; shownText() is what fits the row.
    EXPECT_EQ(title->text(), wide.title);
    const QString shown = title->shownText();
    EXPECT_LT(shown.size(), wide.title.size()) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
    // Without the ellipsis, the rest has to be an unchanged beginning of the title.
    EXPECT_TRUE(wide.title.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(row->mainButton()->toolTip(), ToolTip::plain(wide.title));
}

TEST_F(ChatViewTest, OtherVaultsChatsNeverShow)
{
    // Saved in the same store folder as the others, so the vault path alone keeps it out of the
    // history.
    store(str("Elsewhere"), str("Not here."), AssistantProvider::claude, str("/somewhere/else"));
    show();
    EXPECT_TRUE(screen()->historyRows().isEmpty());
    EXPECT_TRUE(screen()->historyEmpty()->isVisible());
    EXPECT_EQ(screen()->historyEmpty()->text(), str("What you ask stays here, so you can come back to it."));
}

TEST_F(ChatViewTest, ATurnedOffToolExplainsItselfAndDisablesSending)
{
    AIAccess access;
    access.allowsClaude = false;
    access.allowsCodex = false;
    // Saved before show(), so that the chat starts with both tools turned off.
    access.save(AIAccess::defaultDirectory());
    show();
    ChatView *chat = screen();
    ASSERT_TRUE(chat->problemLine()->isVisible());
    EXPECT_EQ(chat->problemLine()->text(), str("Claude is turned off. You can turn it on in Settings."));
    // With text in the box, a disabled send button can be put down to the tool and not to an empty
    // draft.
    type(str("Hello"));
    EXPECT_FALSE(chat->sendButton()->isEnabled());
    for (Button *suggestion : chat->suggestionButtons())
        EXPECT_FALSE(suggestion->isEnabled());
    EXPECT_EQ(chat->picker()->badge()->text(), str("Turned off"));

    // Choosing a tool in the picker: any tool can be chosen; the badge says why it cannot answer.
    QTest::mouseClick(chat->picker()->button(), Qt::LeftButton);
    ASSERT_TRUE(chat->picker()->isOpen());
    ASSERT_EQ(chat->picker()->rows().size(), 2);
    EXPECT_EQ(chat->picker()->rowBadges()[1]->text(), str("Turned off"));
    // Row 1 is Codex. It is turned off too, yet choosing it works, closes the list and changes the
    // problem and privacy lines.
    QTest::mouseClick(chat->picker()->rows()[1], Qt::LeftButton);
    EXPECT_FALSE(chat->picker()->isOpen());
    EXPECT_EQ(this->chat()->provider(), AssistantProvider(AssistantProvider::codex));
    EXPECT_EQ(chat->problemLine()->text(), str("Codex is turned off. You can turn it on in Settings."));
    EXPECT_EQ(chat->privacyLine()->text(),
              str("Uses the Codex account on this computer. What you ask and the notes it reads go to OpenAI."));
}

TEST_F(ChatViewTest, ACodexChatShowsCodexAndFollowsItsStatus)
{
    // Makes the scripted codex report that it is not signed in, while claude stays ready.
    scenario.write(str("status-codex"), "1");
    const ChatConversation codex = store(str("Codex talk"), str("Hi."), AssistantProvider::codex);
    show();
    ChatView *chat = screen();
    EXPECT_EQ(this->chat()->provider(), AssistantProvider(AssistantProvider::claude));
    EXPECT_FALSE(chat->problemLine()->isVisible());
    // An existing conversation keeps its own tool, so a fixed name and badge are read here instead
    // of the picker.
    select(codex);
    ASSERT_NE(chat->toolName(), nullptr);
    EXPECT_EQ(chat->toolName()->text(), str("Codex"));
    EXPECT_EQ(chat->toolBadge()->text(), str("Not signed in"));
    EXPECT_EQ(chat->problemLine()->text(), str("Codex isn't signed in. Run `codex login` in a terminal, then come back."));
    EXPECT_FALSE(chat->privacyLine()->isVisible());
    type(str("More?"));
    EXPECT_FALSE(chat->sendButton()->isEnabled());
    // Return is tried as well as the button; the empty list of runs shows that neither asked the
    // tool.
    pressReturn();
    EXPECT_TRUE(runs().isEmpty());

    QTest::mouseClick(chat->newChatButton(), Qt::LeftButton);
    EXPECT_NE(chat->picker(), nullptr);
    EXPECT_FALSE(chat->problemLine()->isVisible());
    // "More?" is still in the box and Claude is ready, so sending is possible again without typing
    // anything.
    EXPECT_TRUE(chat->sendButton()->isEnabled());
    EXPECT_TRUE(chat->privacyLine()->isVisible());
}

TEST_F(ChatViewTest, TheRealCommandLinesSignedOutAskToSignIn)
{
    // Three folders up from this source file is tests, which gives
    // tests/assistant/cli/node_modules/.bin.
    const QString bin = QFileInfo(str(__FILE__)).dir().filePath(str("../../../assistant/cli/node_modules/.bin"));
    ASSERT_TRUE(QFile::exists(bin + str("/claude"))) << "the command lines are missing: run scripts/setup";
    // The tools started later inherit these variables, which keep Claude Code from updating itself
    // and from network traffic it can do without.
    qputenv("DISABLE_AUTOUPDATER", "1");
    qputenv("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
    // The entries in .bin are usually links, so the path is resolved to the real program first.
    ASSERT_TRUE(installChatTool(str("claude"), QFileInfo(bin + str("/claude")).canonicalFilePath(), true));
    ASSERT_TRUE(installChatTool(str("codex"), QFileInfo(bin + str("/codex")).canonicalFilePath(), true));
    show();
    EXPECT_EQ(chat()->status(AssistantProvider::claude), AssistantStatus::notSignedIn);
    EXPECT_EQ(screen()->problemLine()->text(),
              str("Claude isn't signed in. Run `claude auth login` in a terminal, then come back."));
    EXPECT_EQ(screen()->picker()->badge()->text(), str("Not signed in"));
}

TEST_F(ChatViewTest, AStreamedAnswerShowsInTheThreadAsItArrives)
{
    // The answer comes in two parts: this one at once, the stream file's after the release file is
    // written.
    scenario.write(str("first"), claudeTool("search_notes", R"({"query":"garden"})") + claudeText("Seeds are [[Garden]]"));
    scenario.write(str("hold"), "");
    scenario.write(str("stream"), claudeText(" in spring."));
    show();
    type(str("What about the garden?"));
    pressReturn();
    // blocks() can be null while there is no text yet, so it is tested before its text is read.
    ASSERT_TRUE(waitFor([&] {
        return screen()->messageViews().size() == 2 && screen()->messageViews()[1]->blocks()
               && screen()->messageViews()[1]->blocks()->text() == str("Seeds are [[Garden]]");
    }, 60000));
    ChatMessageView *answer = screen()->messageViews()[1];
    EXPECT_TRUE(answer->isStreaming());
    EXPECT_TRUE(answer->actions().isEmpty());
    // The window's title is the question already, while the answer is still arriving.
    EXPECT_EQ(model->title(), str("What about the garden?"));
    scenario.write(str("release"), "");
    ASSERT_TRUE(idle());
    settle();
    // Asked for again, because the view found during the stream need not be the one shown after
    // it.
    answer = screen()->messageViews()[1];
    EXPECT_FALSE(answer->isStreaming());
    EXPECT_EQ(answer->blocks()->text(), str("Seeds are [[Garden]] in spring."));
    // The chip comes from the [[Garden]] link in the finished text.
    ASSERT_EQ(answer->sourceChips().size(), 1);
    EXPECT_EQ(answer->sourceChips()[0]->text(), str("Garden"));
}

} // namespace

namespace {

// The settings rows share one object name, so the provider property tells them apart. Returns null
// when no row matches, which the caller checks.
ZelkToggle *assistantSwitch(QWidget *settings, AssistantProvider provider)
{
    for (QWidget *row : settings->findChildren<QWidget *>(str("assistantRow")))
        if (row->property("provider").toString() == provider.rawValue())
            return row->findChild<ZelkToggle *>();
    return nullptr;
}

} // namespace

// Turned on with its switch in Settings, Claude answers in the chat at once: in a conversation
// of its own and in a new one, and the choice is stored for the next start.
TEST_F(ChatViewTest, TurningClaudeOnInSettingsReadiesTheChat)
{
    AIAccess access;
    access.allowsClaude = false;
    access.save(AIAccess::defaultDirectory());
    // With codex signed out, a chat that is ready at the end can owe it to Claude alone.
    scenario.write(str("status-codex"), "1");
    const ChatConversation talk = store(str("Claude talk"), str("Hi."), AssistantProvider::claude);
    // The settings screen has to be registered before the route goes there, since the fixture
    // registers just the chat.
    SettingsView::registerRoute();
    show();
    select(talk);
    ASSERT_NE(screen()->toolBadge(), nullptr);
    EXPECT_EQ(screen()->toolBadge()->text(), str("Turned off"));
    EXPECT_EQ(screen()->problemLine()->text(), str("Claude is turned off. You can turn it on in Settings."));

    model->setRoute(Route::settings);
    settle();
    auto *settings = root->findChild<SettingsView *>();
    ASSERT_NE(settings, nullptr);
    ZelkToggle *toggle = assistantSwitch(settings, AssistantProvider::claude);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_TRUE(toggle->isOn());

    model->setRoute(Route::chat);
    settle();
    // Pointers from before the visit to Settings are not reused; the screen and its parts are
    // looked up anew.
    ASSERT_NE(screen(), nullptr);
    ASSERT_NE(screen()->toolBadge(), nullptr);
    // A ready tool has an empty badge and no problem line.
    EXPECT_EQ(screen()->toolBadge()->text(), QString());
    EXPECT_FALSE(screen()->problemLine()->isVisible());
    QTest::mouseClick(screen()->newChatButton(), Qt::LeftButton);
    ASSERT_NE(screen()->picker(), nullptr);
    // The new conversation starts with Claude, so the switch counts beyond the stored one.
    EXPECT_EQ(chat()->provider(), AssistantProvider(AssistantProvider::claude));
    EXPECT_EQ(screen()->picker()->badge()->text(), QString());
    EXPECT_FALSE(screen()->problemLine()->isVisible());
    type(str("Hello"));
    EXPECT_TRUE(screen()->sendButton()->isEnabled());
    // Reads the settings back from disk on each try, since the file may be written a little after
    // the click.
    EXPECT_TRUE(waitFor([] { return AIAccess::load(AIAccess::defaultDirectory()).allowsClaude; }, 10000));
}
