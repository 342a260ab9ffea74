// Draws the chat screen at 1280 by 800 over a copy of the chat fixture vault, light and dark,
// with a scripted claude and codex answering the probes: the history beside a thread of every
// kind of answer block with its steps and sources (chat-thread), an answer streaming
// (chat-history), the welcome (chat-welcome) and a tool that is not signed in (chat-problem).
#include "ai/AIAccess.h"
#include "assistant/ChatStore.h"
#include "design/Appearance.h"
#include "model/AppModel.h"
#include "ScreenshotSupport.h"
#include "views/chat/ChatMessageView.h"
#include "views/chat/ChatView.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEnterEvent>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cstdio>

using namespace zelk;
using zelk::screenshots::copyTree;
using zelk::screenshots::settle;

namespace {

// main sets this before the first save, and save reads it for every picture.
QString outputDir;
// Collects failures from save and main so that one bad picture or slow tool does not keep the
// others from being drawn. main turns it into exit code 1 at the end.
bool failed = false;

// Lets pending work finish first, so that what main has just changed is in the picture. The widget
// is rendered by grab() rather than read from a display, so this also works on the offscreen
// platform.
void save(QWidget &root, const QString &name)
{
    settle();
    const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    if (!root.grab().toImage().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        failed = true;
    }
}

// Puts one script under both tool names into the temporary home, so that claude and codex are both
// there when the model probes for them. It has to run before the first AppModel is made.
void installTools(const QString &home)
{
    const QString bin = home + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    for (const char *name : {"claude", "codex"}) {
        const QString path = bin + QLatin1Char('/') + QLatin1String(name);
        QFile::copy(QStringLiteral(ZELK_TEST_DATA "/../../model/data/chat-tool.sh"), path);
        // Replaces the whole permission set of the copy, so it can be executed whatever mode the
        // fixture file has.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// The constructor takes no tool uses, so they are moved in afterwards.
ChatMessage message(ChatMessage::Role role, const QString &text, QList<ChatToolUse> tools = {}, bool failure = false)
{
    ChatMessage out(role, text, failure);
    out.tools = std::move(tools);
    return out;
}

// Puts each kind of block into one message. The numbered list jumps from 2 to 10 so that one-digit
// and two-digit numbers stand in the same list, and the code line is too long for the thread's
// width.
const char *answer =
    "## Where the week stands\n\n"
    "The [[Q3 plan]] moved two dates, and the *budget* is still **open**. Run `zelk --help` or see "
    "[the guide](https://example.com/guide).\n\n"
    "- Finish the [[Budget|budget review]]\n- Call the printer\n\n"
    "1. Draft\n2. Review\n10. Ship\n\n"
    "> Keep the garden notes short.\n\n"
    "```\nzelk-mcp --vault ~/Notes   # one line that is long enough to scroll sideways rather than wrap in the thread\n```";

// Writes four chats: three short ones dated three, two and one days back, then the long thread
// dated now. main opens the first conversation in the list and expects the thread there, so the
// thread has to stay the newest.
void storeConversations(const QString &vault)
{
    const ChatStore store(AIAccess::defaultDirectory());
    QDateTime when = QDateTime::currentDateTimeUtc().addDays(-3);
    // The titles hold curly quotes as UTF-8 bytes, which is why they go through fromUtf8 below.
    for (const char *title : {"Summarize “Garden”", "What did I work on this week?", "Draft a note about the printer"}) {
        ChatConversation older(QString::fromUtf8(title), AssistantProvider::codex, vault);
        older.messages = {message(ChatMessage::Role::user, older.title), message(ChatMessage::Role::assistant, QStringLiteral("Done."))};
        older.updated = when;
        when = when.addDays(1);
        store.save(older);
    }
    ChatConversation thread(QStringLiteral("Where does the week stand?"), AssistantProvider::claude, vault);
    // main checks that there are four messages and opens the steps of the one at index 1, so a
    // change to this list has to be followed there. The last message is a failure without tool
    // uses.
    thread.messages = {
        message(ChatMessage::Role::user, QStringLiteral("Where does the week stand?")),
        message(ChatMessage::Role::assistant, QString::fromUtf8(answer),
                {{QStringLiteral("search_notes"), QStringLiteral("week")}, {QStringLiteral("read_note"), QStringLiteral("Q3 plan")},
                 {QStringLiteral("read_note"), QStringLiteral("Budget")}}),
        message(ChatMessage::Role::user, QStringLiteral("And the garden?")),
        message(ChatMessage::Role::assistant, QStringLiteral("Not logged in · Please run /login"), {}, true),
    };
    thread.updated = QDateTime::currentDateTimeUtc();
    store.save(thread);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Comes before anything that could look up the home directory. The temporary folder is
    // declared ahead of the application and is therefore deleted after it.
    screenshots::useHome(home);
    QTemporaryDir scenario;
    // Names the folder in which the run leaves its cues for the scripted tools: hold, first and
    // status-claude. It is set before a tool starts, since a child process gets the environment as
    // it is at its start.
    qputenv("ZELK_CHAT", scenario.path().toUtf8());
    // Qt picks its platform while QApplication is constructed, so this cannot come later. A
    // platform or display that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Read after QApplication is constructed, which takes Qt's own options out of argc and argv.
    // What is left at index 1 is then the output folder.
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(outputDir);
    installTools(home.path());
    ChatView::registerScreen();

    QTemporaryDir vault;
    // The run works on a copy, so the fixture stays as it is.
    copyTree(QStringLiteral(ZELK_TEST_DATA "/chat"), vault.path());
    AIAccess().save(AIAccess::defaultDirectory());
    storeConversations(vault.path());

    // Each appearance gets a new model and window, but the vault copy, the stored chats and the
    // scenario folder are shared. Whatever one pass changes there has to be undone before the
    // next.
    for (const bool dark : {false, true}) {
        screenshots::useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // The light pass ends with claude signed out, and the dark one has to start signed in. On
        // the first pass there is no such file and the call just returns false.
        QFile::remove(scenario.filePath(QStringLiteral("status-claude")));

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        model.setRoute(Route::chat);
        // Declared after the model it points to, so it is destroyed first.
        RootView root(&model);
        root.resize(1280, 800);
        root.show();
        settle();
        ChatModel *chat = model.chat();
        // Keeps the event loop running until both tools have reported, for at most 30 seconds. A
        // timeout is noted and the pictures are still drawn.
        if (!QTest::qWaitFor([&] { return chat->statuses().size() == 2; }, 30000)) {
            std::fprintf(stderr, "the tools were not probed\n");
            failed = true;
        }
        auto *screen = root.findChild<ChatView *>();
        if (!screen) {
            std::fprintf(stderr, "no chat screen\n");
            // Returns at once, unlike the other failures, because everything below uses the
            // screen.
            return 1;
        }

        // The thread: steps open, the answer's actions shown as under the pointer.
        chat->setSelectedID(chat->conversations().first().id);
        // Gives the thread time to be laid out before its message views are counted.
        settle();
        const QList<ChatMessageView *> messages = screen->messageViews();
        if (messages.size() == 4) {
            messages[1]->setShowsSteps(true);
            // There is no real pointer over the window, so the enter event is made by hand.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(messages[1], &enter);
            QTest::qWait(200);
        } else {
            std::fprintf(stderr, "the thread has %d messages, not 4\n", int(messages.size()));
            failed = true;
        }
        save(root, QStringLiteral("chat-thread") + suffix);

        // An answer on its way: the running mark in the history and the status line.
        QFile(scenario.filePath(QStringLiteral("hold"))).open(QIODevice::WriteOnly);
        // One line of tool output that reports a search step. The newline is a separate ordinary
        // literal, because inside the raw string it would stay a backslash and an n.
        QFile first(scenario.filePath(QStringLiteral("first")));
        first.open(QIODevice::WriteOnly);
        first.write(R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__zelk__search_notes","input":{"query":"printer"}}]}})" "\n");
        first.close();
        // With no chat selected, the question starts a new one instead of continuing the thread.
        chat->setSelectedID(std::nullopt);
        settle();
        screen->setDraft(QStringLiteral("Who do I call about the printer?"));
        screen->submit(screen->draft());
        // Waits for the first step to arrive in the last message, not just for the chat to exist,
        // so that the picture shows an answer under way.
        if (!QTest::qWaitFor([&] { return chat->selected() && !chat->selected()->messages.last().tools.isEmpty(); }, 30000)) {
            std::fprintf(stderr, "the streaming answer showed no step\n");
            failed = true;
        }
        QTest::qWait(50);
        save(root, QStringLiteral("chat-history") + suffix);
        // The answer is ended before its cue files are taken away.
        chat->stop();
        QFile::remove(scenario.filePath(QStringLiteral("hold")));
        QFile::remove(scenario.filePath(QStringLiteral("first")));

        // No selected chat and an empty draft bring up the welcome.
        chat->setSelectedID(std::nullopt);
        screen->setDraft(QString());
        save(root, QStringLiteral("chat-welcome") + suffix);

        // Claude signed out.
        QFile status(scenario.filePath(QStringLiteral("status-claude")));
        status.open(QIODevice::WriteOnly);
        status.write("1");
        // Closing writes the byte to disk before the tools are probed again.
        status.close();
        bool probed = false;
        // The statuses held so far date from when claude was signed in, so they are asked for
        // afresh and the picture waits for the callback.
        chat->refreshStatus([&] { probed = true; });
        if (!QTest::qWaitFor([&] { return probed; }, 30000))
            failed = true;
        chat->setProvider(AssistantProvider::claude);
        screen->setDraft(QStringLiteral("What changed in the budget?"));
        save(root, QStringLiteral("chat-problem") + suffix);
        // Leaves the stored chats as they were for the next appearance.
        QList<QUuid> asked;
        // The ids are gathered first, because removing a chat changes the list being walked. The
        // chat is found by its title, which is the question submitted above. If it stayed, it
        // would be newer than the thread, and the next pass would open it instead.
        for (const ChatConversation &conversation : chat->conversations())
            if (conversation.title == QStringLiteral("Who do I call about the printer?"))
                asked << conversation.id;
        for (const QUuid &id : asked)
            chat->remove(id);
    }
    return failed ? 1 : 0;
}
