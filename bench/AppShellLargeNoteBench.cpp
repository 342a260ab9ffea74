// Notes of 0.3, 3 and 30 MB (the styling fixture note repeated: headings, tables, callouts,
// tasks, links, fences) opened in the main window's note editor, step by step, each step with
// the longest main-thread stall (the largest gap of a 1 ms heartbeat) while it runs: opening
// (the time to the first screen painted, the text in it styled where the note is styled as it
// is written, and to the whole text in the editor), five letters typed at the start and five at
// the end (the longest time from a key to its paint), scrolling to the end (the scroll bar set
// to its end, to the paint), finding a line near the end from the start (as the outline's jump
// does: the screen has no other finding), and the save (from the last key to the file written).
// Beside a bare QPlainTextEdit::setPlainText of the same text (to its first paint) and reading
// the file (the strict UTF-8 read), in the same run. Goals: the first screen within 2x the bare
// control and under 2 s, no stall over 100 ms while it opens, a key shown within 50 ms, the end
// reached within 200 ms, saved within 1 s of the last key; a 3 MB note styled on its first
// screen within 1 s.
//
//   bench_AppShellLargeNoteBench [--sizes 0.3,3,30]
#include "MainThread.h"
#include "StyledNote.h"

#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "support/TextFile.h"
#include "views/editor/MarkdownHighlighter.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"
#include "views/shell/AppEntry.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdio>
#include <vector>

using namespace zelk;
using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until the condition holds, asking every 10 ms.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 600000)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > milliseconds)
            loop.quit();
    });
    poll.start(10);
    if (!condition())
        loop.exec();
    return condition();
}

void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double readMs(const QString &path)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString text = TextFile::read(path);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (text.isEmpty())
            return 0;
    }
    return bench::median(times);
}

struct Step
{
    double ms = 0;
    double stall = 0;
};

struct Figures
{
    Step open;
    double openSettledStall = 0;
    // The whole text in the editor.
    double whole = 0;
    bool styled = false;
    Step startKeys;
    Step endKeys;
    Step scroll;
    Step find;
    Step save;
    bool reached = false;
};

NoteEditorView *editorOf(AppEntry &entry)
{
    DetailView *detail = entry.window()->mainView() ? entry.window()->mainView()->detailArea()->detail() : nullptr;
    return detail ? qobject_cast<NoteEditorView *>(detail->screen()) : nullptr;
}

// The longest time from a key to its paint, over five letters 50 ms apart.
double typeFive(RichEditor *editor)
{
    double longest = 0;
    for (const char letter : {'h', 'e', 'l', 'l', 'o'}) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
        QCoreApplication::sendEvent(editor, &press);
        editor->viewport()->repaint();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        idle(50);
    }
    return longest;
}

void key(RichEditor *editor, Qt::Key which, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, which, modifiers);
    QCoreApplication::sendEvent(editor, &press);
}

Figures onePass(const QString &root, const QString &id, qsizetype size)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"vaultPath"_s, root);
    AppModel model;
    model.start();
    AppEntry entry(&model, false);
    entry.window()->show();
    waitUntil([&] { return model.note(id).has_value(); });
    idle(500);

    Figures figures;
    bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    model.setRoute(Route::noteWith(id));
    NoteEditorView *view = nullptr;
    waitUntil([&] {
        view = editorOf(entry);
        return view && view->isLoaded() && view->editor()->document()->characterCount() > 1;
    });
    RichEditor *editor = view->editor();
    editor->viewport()->repaint();
    figures.open.ms = clock.nsecsElapsed() / 1e6;
    figures.open.stall = heartbeat.stop();
    figures.styled = !editor->isUnstyled() && !editor->highlighter()->result().runs.empty();
    // The rest of a very long text going in after its first screen, then whatever the opening
    // set off in slices or on threads ends meanwhile.
    heartbeat.start();
    waitUntil([&] { return !editor->isFilling(); });
    figures.whole = clock.nsecsElapsed() / 1e6;
    if (editor->document()->characterCount() < size / 2)
        std::fprintf(stderr, "the text did not all go in\n");
    idle(3000);
    figures.openSettledStall = heartbeat.stop();

    editor->setFocus();
    editor->setTextCursor(QTextCursor(editor->document()));
    idle(200);
    heartbeat.start();
    figures.startKeys.ms = typeFive(editor);
    figures.startKeys.stall = heartbeat.stop();

    key(editor, Qt::Key_End, Qt::ControlModifier);
    idle(200);
    heartbeat.start();
    figures.endKeys.ms = typeFive(editor);
    clock.restart();
    figures.endKeys.stall = heartbeat.stop();

    heartbeat.start();
    waitUntil([&] { return view->isSaved() && !view->isBusy(); });
    figures.save.ms = clock.nsecsElapsed() / 1e6;
    figures.save.stall = heartbeat.stop();
    figures.reached = view->text().startsWith("hello"_L1) && view->text().endsWith("hello"_L1);

    key(editor, Qt::Key_Home, Qt::ControlModifier);
    idle(500);
    heartbeat.start();
    clock.restart();
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    editor->viewport()->repaint();
    figures.scroll.ms = clock.nsecsElapsed() / 1e6;
    idle(200);
    figures.scroll.stall = heartbeat.stop();

    key(editor, Qt::Key_Home, Qt::ControlModifier);
    idle(500);
    heartbeat.start();
    clock.restart();
    // As the outline finds a line: the only finding the screen does.
    view->jumpTo(u"zelkneedle"_s);
    editor->viewport()->repaint();
    const bool found = editor->textCursor().block().text() == "zelkneedle"_L1;
    figures.find.ms = clock.nsecsElapsed() / 1e6;
    idle(200);
    figures.find.stall = heartbeat.stop();
    if (!found)
        std::fprintf(stderr, "the word near the end was not found\n");
    // The screen goes: its leaving save has nothing left to write.
    idle(1000);
    return figures;
}

// A bare QPlainTextEdit in a window of the same size, from setPlainText to its first paint.
double bareMs(const QString &text)
{
    QWidget window;
    window.resize(1280, 800);
    auto *plain = new QPlainTextEdit(&window);
    plain->setGeometry(0, 0, 1280, 800);
    window.show();
    idle(200);
    QElapsedTimer clock;
    clock.start();
    plain->setPlainText(text);
    plain->viewport()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    idle(200);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useOwnHome(home);
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Zelk"_s);
    QApplication::setOrganizationName(u"Zelk"_s);
    AppEntry::registerScreens();

    QList<double> sizes{0.3, 3, 30};
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(u"--sizes"_s); at >= 0 && at + 1 < arguments.size()) {
        sizes.clear();
        for (const QString &size : arguments[at + 1].split(u','))
            sizes << size.toDouble();
    }
    QTemporaryDir vault;
    QDir().mkpath(vault.filePath(u"Notes"_s));
    for (const double megabytes : sizes) {
        const qsizetype bytes = qsizetype(megabytes * 1000 * 1000);
        const QString id = u"Notes/Big %1.md"_s.arg(megabytes);
        {
            // A word to find a little before the end.
            QString text = bench::styledNote(bytes);
            text.insert(text.size() - text.size() / 50, u"\nzelkneedle\n"_s);
            // Cut anywhere, the text could end inside a construct (an embed opening the
            // completion): it ends with a paragraph of its own, where the end's letters go.
            text += u"\n\nThe last paragraph.\n"_s;
            QFile file(vault.filePath(id));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(text.toUtf8());
        }
        const double read = readMs(vault.filePath(id));
        const double bare = bareMs(TextFile::read(vault.filePath(id)));
        const Figures f = onePass(vault.path(), id, bytes);
        QFile::remove(vault.filePath(id));
        std::printf("%5.1f MB (%s): reading the file %.0f ms; a bare QPlainTextEdit::setPlainText to its paint %.0f ms\n",
                    megabytes, f.styled ? "styled" : "unstyled", read, bare);
        std::printf("  opening: first screen after %.0f ms (%.2fx the bare control, %.2fx the read), longest stall %.0f ms "
                    "(%.2fx the bare control); the whole text in after %.0f ms (%.2fx the bare control); until settled, "
                    "longest stall %.0f ms\n",
                    f.open.ms, f.open.ms / bare, f.open.ms / read, f.open.stall, f.open.stall / bare, f.whole, f.whole / bare,
                    f.openSettledStall);
        std::printf("  typing at the start: a key to its paint at most %.1f ms, longest stall %.0f ms\n", f.startKeys.ms, f.startKeys.stall);
        std::printf("  typing at the end: a key to its paint at most %.1f ms, longest stall %.0f ms\n", f.endKeys.ms, f.endKeys.stall);
        std::printf("  saved %.0f ms after the last key (longest stall %.0f ms)%s\n", f.save.ms, f.save.stall,
                    f.reached ? "" : "; THE LETTERS DID NOT REACH THE TEXT");
        std::printf("  scrolling to the end: %.1f ms to the paint (%.3fx the bare control's opening), longest stall %.0f ms\n",
                    f.scroll.ms, f.scroll.ms / bare, f.scroll.stall);
        std::printf("  finding a line near the end: %.0f ms to the paint (%.2fx the bare control's opening), longest stall %.0f ms\n",
                    f.find.ms, f.find.ms / bare, f.find.stall);
        std::fflush(stdout);
    }
    return 0;
}
