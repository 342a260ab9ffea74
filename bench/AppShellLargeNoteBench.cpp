// Notes of 0.3, 3 and 30 MB (the styling fixture note repeated: headings, tables, callouts,
// tasks, links, fences) opened in the main window's note editor: the longest main-thread stall
// (the largest gap of a 1 ms heartbeat) from the route until the text is shown, styled and
// counted and the window is idle again, and the time until the text is shown; then the longest
// stall while five letters are typed into it and the time until they are saved. Each beside
// reading the file (the strict UTF-8 read of the same file) in the same run. Goals: 30 MB stalls
// no longer than 10 times 3 MB, and neither over 2 s.
//
//   bench_AppShellLargeNoteBench [--sizes 0.3,3,30]
#include "MainThread.h"
#include "StyledNote.h"

#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "support/TextFile.h"
#include "views/AppEntry.h"
#include "views/DetailRouting.h"
#include "views/MainView.h"
#include "views/RootView.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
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

struct Figures
{
    double openStall = 0;
    double shownMs = 0;
    double typingStall = 0;
    double savedMs = 0;
};

NoteEditorView *editorOf(AppEntry &entry)
{
    DetailView *detail = entry.window()->mainView() ? entry.window()->mainView()->detailArea()->detail() : nullptr;
    return detail ? qobject_cast<NoteEditorView *>(detail->screen()) : nullptr;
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
        return view && view->isLoaded() && view->editor()->document()->characterCount() >= size / 2;
    });
    figures.shownMs = clock.nsecsElapsed() / 1e6;
    // Whatever the opening set off in slices or on threads has ended by then.
    idle(3000);
    figures.openStall = heartbeat.stop();

    // Five letters at the start of the text, 50 ms apart, then the autosave.
    RichEditor *editor = view->editor();
    editor->setFocus();
    QTextCursor start(editor->document());
    editor->setTextCursor(start);
    idle(200);
    heartbeat.start();
    clock.restart();
    for (const char letter : {'h', 'e', 'l', 'l', 'o'}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
        QCoreApplication::sendEvent(editor, &press);
        idle(50);
    }
    waitUntil([&] { return view->isSaved() && !view->isBusy(); });
    figures.savedMs = clock.nsecsElapsed() / 1e6;
    idle(1000);
    figures.typingStall = heartbeat.stop();
    if (!view->text().startsWith("hello"_L1))
        std::fprintf(stderr, "the letters did not reach the text (read-only %d, loaded %d, text \"%s\")\n", int(editor->isReadOnly()), int(view->isLoaded()), qPrintable(view->text().left(20)));
    return figures;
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
    std::vector<double> stalls;
    for (const double megabytes : sizes) {
        const qsizetype bytes = qsizetype(megabytes * 1000 * 1000);
        const QString id = u"Notes/Big %1.md"_s.arg(megabytes);
        {
            QFile file(vault.filePath(id));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(bench::styledNote(bytes).toUtf8());
        }
        const double read = readMs(vault.filePath(id));
        const Figures figures = onePass(vault.path(), id, bytes);
        QFile::remove(vault.filePath(id));
        stalls.push_back(figures.openStall);
        std::printf("%5.1f MB: reading the file %.0f ms; opening: longest stall %.0f ms (%.2fx the read), text shown after "
                    "%.0f ms (%.2fx); typing: longest stall %.0f ms (%.2fx), saved after %.0f ms (%.2fx)\n",
                    megabytes, read, figures.openStall, figures.openStall / read, figures.shownMs, figures.shownMs / read,
                    figures.typingStall, figures.typingStall / read, figures.savedMs, figures.savedMs / read);
        std::fflush(stdout);
    }
    if (stalls.size() == 3)
        std::printf("the 30 MB note's longest stall over the 3 MB note's: %.2fx (goal at most 10x, neither over 2000 ms)\n",
                    stalls[2] / stalls[1]);
    return 0;
}
