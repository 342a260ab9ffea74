// The note editor's live styling against QTextEdit's own unstyled layout of the same text, in
// the same run: a note of 10 KB, 100 KB and 1 MB (the styling fixture note repeated, tables,
// callouts, tasks, links and tags in every copy) loaded and laid out, and one keystroke in its
// middle laid out again; then a keystroke in a note with a broken picture embed in a vault of
// 10,000 files, where the failed lookup must not walk the vault again at every key.
#include "BenchReport.h"
#include "StyledNote.h"

#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "views/editor/MarkdownHighlighter.h"
#include "views/editor/StyleResult.h"
#include "views/editor/VaultImages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Sends the same texts through one kind of QTextEdit, with or without a MarkdownHighlighter on its
// document, so that the styled and plain runs differ in nothing else. Loading replaces the whole
// text and a keystroke changes one block; both then force the layout, since the edit is never
// shown. A third kind of run calls the styling pass with no document at all. main registers the
// runs for each size, adds the broken embed pair, and afterwards finds every time again by its
// name.
QString note(qsizetype bytes) { return bench::styledNote(bytes); }

// Lays out the whole document, as showing its end would.
void layOut(QTextEdit &edit)
{
    QTextDocument *document = edit.document();
    // The document layout works lazily; asking for the rectangle of the last block makes it lay
    // out everything before that block too.
    benchmark::DoNotOptimize(document->documentLayout()->blockBoundingRect(document->lastBlock()));
}

// Size and default font are the same for both kinds, so line breaks differ only through the
// styling. The highlighter stays null in a plain editor.
struct Editor
{
    explicit Editor(bool styled)
    {
        edit.resize(900, 700);
        edit.document()->setDefaultFont(MarkdownStyler::baseFont(false));
        if (styled) {
            highlighter = new MarkdownHighlighter(edit.document());
            highlighter->setWidth(880);
            // The lambda holds this and reads the caret anew at each call, so an Editor must stay
            // where it was built; its QTextEdit member already rules out copying and moving.
            highlighter->setCaret([this]() -> std::optional<qsizetype> { return edit.textCursor().position(); });
        }
    }
    QTextEdit edit;
    MarkdownHighlighter *highlighter = nullptr;
};

// One editor serves all iterations, so making it is not timed. From the second iteration on, the
// time includes dropping the text loaded before.
void load(benchmark::State &state, qsizetype bytes, bool styled)
{
    const QString text = note(bytes);
    Editor editor(styled);
    for (auto _ : state) {
        editor.edit.setPlainText(text);
        layOut(editor.edit);
    }
}

void keystroke(benchmark::State &state, const QString &text, bool styled)
{
    Editor editor(styled);
    editor.edit.setPlainText(text);
    layOut(editor.edit);
    QTextCursor cursor(editor.edit.document());
    // Goes to the middle and then to the end of that block, so that the letter is added after a
    // line rather than inside its markup.
    cursor.setPosition(int(text.size() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    // The highlighter asks the edit for its caret, so the cursor has to be given to the edit and
    // not just held here.
    editor.edit.setTextCursor(cursor);
    // Typing and deleting take turns, so the text never grows by more than one letter, and an even
    // number of iterations leaves it as it was.
    bool type = true;
    for (auto _ : state) {
        QTextCursor at = editor.edit.textCursor();
        if (type)
            at.insertText(QStringLiteral("x"));
        else
            at.deletePreviousChar();
        type = !type;
        layOut(editor.edit);
    }
}

// The styling pass by itself, for the line in the middle of the text and the same width of 880
// that Editor gives its highlighter. Set beside a styled load, it shows how much of the time goes
// into applying the styles and laying out.
void decorateOnly(benchmark::State &state, qsizetype bytes)
{
    const QString text = note(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, text.size() / 2), 880));
}

// Writes 100 folders of 100 small notes to disk. The temporary directory is removed with the
// object, so it has to live until the benchmarks have run.
struct BigVault
{
    BigVault()
    {
        for (int folder = 0; folder < 100; ++folder) {
            const QString path = dir.filePath(QStringLiteral("Area %1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < 100; ++file) {
                QFile note(QStringLiteral("%1/Note %2.md").arg(path).arg(file));
                note.open(QIODevice::WriteOnly);
                note.write("# A note\n\nSome words.\n");
            }
        }
    }
    QTemporaryDir dir;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Comes before the application is made, so that nothing reads settings from the user's own
    // home first.
    bench::useOwnHome(home);
    // No web engine: a Mermaid block keeps its source, as before its picture arrives.
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);

    const std::pair<const char *, qsizetype> sizes[] = {{"10KB", 10 << 10}, {"100KB", 100 << 10}, {"1MB", 1 << 20}};
    for (const auto &[name, bytes] : sizes) {
        // A plain copy for the lambdas, which run long after this loop has ended; before C++20 a
        // structured binding cannot be captured.
        const qsizetype size = bytes;
        // Five rounds for 1 MB and twenty for the smaller notes. The printing loop below repeats
        // this rule, and both must change together.
        const int iterations = size >= (1 << 20) ? 5 : 20;
        benchmark::RegisterBenchmark(QStringLiteral("Decorate/%1").arg(QLatin1String(name)).toStdString().c_str(),
                                     [size](benchmark::State &state) { decorateOnly(state, size); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
        for (const bool styled : {false, true}) {
            benchmark::RegisterBenchmark(QStringLiteral("Load/%1/%2").arg(QLatin1String(styled ? "Styled" : "Plain"), QLatin1String(name)).toStdString().c_str(),
                                         [size, styled](benchmark::State &state) { load(state, size, styled); })
                ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
            // Keystrokes run twice as often, 40 or 10 times; both are even, so each typed letter
            // is deleted again.
            benchmark::RegisterBenchmark(QStringLiteral("Key/%1/%2").arg(QLatin1String(styled ? "Styled" : "Plain"), QLatin1String(name)).toStdString().c_str(),
                                         [size, styled](benchmark::State &state) { keystroke(state, note(size), styled); })
                ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations * 2);
        }
    }
    BigVault vault;
    // Twenty embeds of a picture that is not there: the vault holds only files named Note 0.md to
    // Note 99.md.
    const QString broken = QStringLiteral("# Trip\n\n![[missing-photo.png]]\n\nNotes about the trip with #travel and [[Plan]].\n").repeated(20);
    quint64 walksBefore = 0;
    // The styled run is registered last and each run reads the walk count anew as it starts. The
    // difference printed at the end therefore counts from the start of the styled run, the loading
    // of its text included.
    for (const bool styled : {false, true})
        benchmark::RegisterBenchmark(QStringLiteral("BrokenEmbedKey/%1").arg(QLatin1String(styled ? "Styled" : "Plain")).toStdString().c_str(),
                                     [&, styled](benchmark::State &state) {
                                         DiagramSnapshot::setVault(Vault(vault.dir.path()));
                                         walksBefore = VaultImages::walks();
                                         keystroke(state, broken, styled);
                                     })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each restyle over QTextEdit's own unstyled layout of the same whole text.
    std::printf("\nRestyles over QTextEdit's unstyled layout of the same text (Load/Plain):\n");
    for (const auto &[name, bytes] : sizes) {
        // The iteration count is part of each name: a keystroke at 1 MB is found under
        // Key/Styled/1MB/iterations:10, one at 100 KB under iterations:40.
        const int iterations = bytes >= (1 << 20) ? 5 : 20;
        // Every ratio in the row is taken over this one time, the keystrokes too, so a keystroke
        // well under 1 costs a small part of a full plain load.
        const QString plain = QStringLiteral("Load/Plain/%1/iterations:%2").arg(QLatin1String(name)).arg(iterations);
        std::printf("  %-6s loaded and styled %.2f  styling pass alone %.2f  keystroke %.3f (plain keystroke %.3f)\n", name,
                    reporter.ratio(QStringLiteral("Load/Styled/%1/iterations:%2").arg(QLatin1String(name)).arg(iterations), plain),
                    reporter.ratio(QStringLiteral("Decorate/%1/iterations:%2").arg(QLatin1String(name)).arg(iterations), plain),
                    reporter.ratio(QStringLiteral("Key/Styled/%1/iterations:%2").arg(QLatin1String(name)).arg(iterations * 2), plain),
                    reporter.ratio(QStringLiteral("Key/Plain/%1/iterations:%2").arg(QLatin1String(name)).arg(iterations * 2), plain));
    }
    std::printf("  broken embed in 10,000 files: keystroke %.3f ms (plain %.3f ms), vault walks in the whole run %llu\n",
                reporter.times.value(QStringLiteral("BrokenEmbedKey/Styled/iterations:40")),
                reporter.times.value(QStringLiteral("BrokenEmbedKey/Plain/iterations:40")),
                static_cast<unsigned long long>(VaultImages::walks() - walksBefore));
    return 0;
}
