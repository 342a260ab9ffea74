// The note editor screen against a plain QPlainTextEdit given the same text, in the same run:
// from the route to a note of 100 KB or 1 MB (the styling fixture note repeated) to the first
// paint of its text (the screen made by the detail area, its file read off the main thread, the
// window painted), and one disk check of an unchanged file (the stamp asked on the pool thread
// and the answer taken back), against setPlainText of that note's text and a paint; the rich
// text view given the same text is measured beside them.
#include "BenchReport.h"
#include "StyledNote.h"

#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "support/Clock.h"
#include "views/editor/EditorController.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"
#include "views/shell/AppEntry.h"
#include "views/shell/DetailRouting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Set in main to a vault that lives there until the benchmarks have run. writeNote fills it, and
// the benchmarks that open a model read their notes from it.
QTemporaryDir *g_vault = nullptr;

// The size is the whole link between the file written and the note opened: 100 << 10 gives "Note
// 102400.md". A benchmark can open only a size that main has written.
QString noteID(qsizetype bytes) { return QStringLiteral("Note %1.md").arg(bytes); }

void writeNote(qsizetype bytes)
{
    QFile file(g_vault->filePath(noteID(bytes)));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bench::styledNote(bytes).toUtf8());
}

// Runs the event loop until `done`, woken by each event (the pool's answer is a posted event),
// without the sleeps of a polling wait.
bool wait(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any event is handled, so one that already holds costs no turn
    // of the event loop.
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        // Sleeps until an event arrives, so the condition has to be changed by something this
        // thread's event loop delivers.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Null while the detail area shows another screen or none, which lets a waiting caller ask again
// until the editor is there.
NoteEditorView *editorIn(DetailView *detail)
{
    return qobject_cast<NoteEditorView *>(detail->screen());
}

// The model, the window and the detail area are made once, outside the timing. A timed pass runs
// from setting the note's route to the end of the paint, and the way back to home is untimed.
void routeToPaint(benchmark::State &state, qsizetype bytes)
{
    AppModel model;
    model.setVault(Vault(g_vault->path()));
    model.rescan();
    QWidget window;
    window.resize(1280, 800);
    auto *detail = new DetailView(&model, &window);
    detail->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        model.setRoute(Route::noteWith(noteID(bytes)));
        // The editor may not exist yet when this is first asked, so the null test has to come
        // before isLoaded.
        if (!wait([detail] { return editorIn(detail) && editorIn(detail)->isLoaded(); })) {
            state.SkipWithError("the note did not load");
            return;
        }
        // repaint paints before it returns, which keeps the painting inside the timed part; update
        // would only schedule it.
        window.repaint();
        state.PauseTiming();
        // Going home makes the next pass a real change of route instead of a repeat of the one
        // already shown.
        model.setRoute(Route(Route::home));
        // processEvents does not deliver deferred deletes, so they are sent by hand. A screen
        // handed to deleteLater then goes while the timing is paused and does not pile up over the
        // passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NoteEditorView::waitForWrites();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Times one poll until the view is no longer busy. Failures inside the block leave by the else
// branch or by break, not by return, so that the clock is always put back at the end.
void unchangedCheck(benchmark::State &state)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    NoteEditorView::setClock(&clock);
    {
        AppModel model;
        model.setVault(Vault(g_vault->path()));
        model.rescan();
        QWidget window;
        window.resize(1280, 800);
        auto *view = new NoteEditorView(&model, noteID(100 << 10), &window);
        view->setGeometry(0, 0, 1280, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !wait([view] { return view->isLoaded(); })) {
            state.SkipWithError("the note did not load");
        } else {
            for (auto _ : state) {
                // Moves the manual clock on by one whole interval between checks, so no pass
                // spends real time waiting for it.
                clock.advance(NoteEditorView::checkEveryMs);
                view->poll();
                if (!wait([view] { return !view->isBusy(); })) {
                    state.SkipWithError("the check did not end");
                    break;
                }
            }
        }
    }
    // The clock is a local, so it is taken away before it dies, and only after the block above has
    // destroyed the view and the model.
    NoteEditorView::setClock(nullptr);
}

// The rich text view alone given the text and painted: what of the screen's time its styled
// layout takes.
void rich(benchmark::State &state, qsizetype bytes)
{
    const QString text = bench::styledNote(bytes);
    QWidget window;
    window.resize(1280, 800);
    EditorController controller;
    auto *edit = new RichEditor(&controller, true, &window);
    edit->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        // The text is built before the loop, so only setting it and painting it are timed.
        edit->setText(text);
        window.repaint();
        state.PauseTiming();
        // Emptied while the timing is paused, so each pass starts from an empty view and does not
        // pay for dropping the previous text.
        edit->setText(QString());
        state.ResumeTiming();
    }
}

// The yardstick for the other two: same text, same window size and the same steps as the rich
// view.
void plain(benchmark::State &state, qsizetype bytes)
{
    const QString text = bench::styledNote(bytes);
    QWidget window;
    window.resize(1280, 800);
    auto *edit = new QPlainTextEdit(&window);
    edit->setGeometry(0, 0, 1280, 800);
    // The font is set before any text, so the text is laid out once, in the styler's base font.
    edit->document()->setDefaultFont(MarkdownStyler::baseFont(false));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        edit->setPlainText(text);
        window.repaint();
        state.PauseTiming();
        edit->clear();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useOwnHome(home);
    // Set before any view exists, so it holds for every benchmark of the run.
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    AppEntry::registerScreens();
    QTemporaryDir vault;
    g_vault = &vault;

    const std::pair<const char *, qsizetype> sizes[] = {{"100KB", 100 << 10}, {"1MB", 1 << 20}};
    for (const auto &[name, bytes] : sizes) {
        // The benchmarks run after this loop has ended, so each lambda keeps its own copy of the
        // size. The plain variable also avoids capturing a structured binding, which C++ before
        // C++20 does not allow.
        const qsizetype size = bytes;
        writeNote(size);
        // Real time is measured because the file is read off the main thread, whose CPU time would
        // miss that. The name and the iteration count both return in the keys looked up after the
        // run, so they must change together.
        benchmark::RegisterBenchmark(QStringLiteral("RouteToPaint/NoteEditor/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { routeToPaint(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
        benchmark::RegisterBenchmark(QStringLiteral("RouteToPaint/RichEditorAlone/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { rich(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
        benchmark::RegisterBenchmark(QStringLiteral("RouteToPaint/QPlainTextEdit/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { plain(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    }
    benchmark::RegisterBenchmark("DiskCheck/Unchanged/100KB", unchangedCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThe note editor over QPlainTextEdit::setPlainText of the same text and a paint:\n");
    for (const auto &[name, bytes] : sizes) {
        const QString ours = QStringLiteral("RouteToPaint/NoteEditor/%1/iterations:10").arg(QLatin1String(name));
        const QString theirs = QStringLiteral("RouteToPaint/QPlainTextEdit/%1/iterations:10").arg(QLatin1String(name));
        const QString alone = QStringLiteral("RouteToPaint/RichEditorAlone/%1/iterations:10").arg(QLatin1String(name));
        std::printf("  route to first paint %-6s ratio %.2f  (%.2f ms against %.2f ms; the rich text view alone %.2f)\n", name,
                    reporter.ratio(ours, theirs), reporter.times.value(ours), reporter.times.value(theirs),
                    reporter.ratio(alone, theirs));
    }
    // The 200 must match the iteration count registered for the disk check, as the 10 below must
    // match that of the plain editor.
    const QString check = QStringLiteral("DiskCheck/Unchanged/100KB/iterations:200");
    const QString peer = QStringLiteral("RouteToPaint/QPlainTextEdit/100KB/iterations:10");
    std::printf("  one unchanged disk check   ratio %.4f  (%.3f ms against %.2f ms for the 100 KB text)\n",
                reporter.ratio(check, peer), reporter.times.value(check), reporter.times.value(peer));
    return 0;
}
