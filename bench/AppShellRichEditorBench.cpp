// Keystroke to paint in the note editor's rich text view against a plain QPlainTextEdit holding
// the same text, in the same run: notes of 10 KB, 100 KB and 1 MB (the styling fixture note
// repeated), a character typed and taken back at the end of a line in the middle, each key
// sent as a key event and followed by a synchronous repaint of the visible text.
#include "BenchReport.h"
#include "StyledNote.h"

#include "design/MarkdownStyler.h"
#include "views/editor/EditorController.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zelk;

namespace {

QString note(qsizetype bytes) { return bench::styledNote(bytes); }

// Types into `edit` (a RichEditor or a QPlainTextEdit) and paints after every key.
template<typename Edit>
void typing(benchmark::State &state, Edit *edit, QWidget *window, const QString &text)
{
    window->show();
    QApplication::setActiveWindow(window);
    edit->setFocus();
    if (!QTest::qWaitForWindowExposed(window)) {
        state.SkipWithError("no window");
        return;
    }
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(text.size() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    QCoreApplication::processEvents();
    bool type = true;
    for (auto _ : state) {
        if (type)
            QTest::keyClick(edit, Qt::Key_X);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        type = !type;
        edit->viewport()->repaint();
    }
}

void rich(benchmark::State &state, qsizetype bytes)
{
    const QString text = note(bytes);
    QWidget window;
    window.resize(900, 700);
    EditorController controller;
    auto *edit = new RichEditor(&controller, true, &window);
    edit->setGeometry(0, 0, 900, 700);
    edit->setText(text);
    typing(state, edit, &window, text);
}

void plain(benchmark::State &state, qsizetype bytes)
{
    const QString text = note(bytes);
    QWidget window;
    window.resize(900, 700);
    auto *edit = new QPlainTextEdit(&window);
    edit->setGeometry(0, 0, 900, 700);
    edit->document()->setDefaultFont(MarkdownStyler::baseFont(false));
    edit->setPlainText(text);
    typing(state, edit, &window, text);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useOwnHome(home);
    // No web engine: a Mermaid block keeps its source, as before its picture arrives.
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);

    const std::pair<const char *, qsizetype> sizes[] = {{"10KB", 10 << 10}, {"100KB", 100 << 10}, {"1MB", 1 << 20}};
    for (const auto &[name, bytes] : sizes) {
        const qsizetype size = bytes;
        benchmark::RegisterBenchmark(QStringLiteral("KeyToPaint/RichEditor/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { rich(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
        benchmark::RegisterBenchmark(QStringLiteral("KeyToPaint/QPlainTextEdit/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { plain(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
    }

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nKeystroke to paint, the rich text view over QPlainTextEdit with the same text (goal: one frame, "
                "16.7 ms, at 10 KB):\n");
    for (const auto &[name, bytes] : sizes) {
        const QString ours = QStringLiteral("KeyToPaint/RichEditor/%1/iterations:40").arg(QLatin1String(name));
        const QString theirs = QStringLiteral("KeyToPaint/QPlainTextEdit/%1/iterations:40").arg(QLatin1String(name));
        std::printf("  %-6s ratio %.2f  (%.2f ms against %.2f ms)\n", name, reporter.ratio(ours, theirs),
                    reporter.times.value(ours), reporter.times.value(theirs));
    }
    return 0;
}
