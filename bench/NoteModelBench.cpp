// Throughput of the note model on a generated vault: 10,000 notes of about 5 KB each with front
// matter, headings, inline tags, wiki links, code and task lines. Measures parsing, the scanners
// and the task items (what the scan does per note once the file is read), and `rg -c '#'` over
// the same files written to disk, for scale.
#include "vault/MarkdownFile.h"
#include "vault/TaskLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zelk;

namespace {

// The bytes are counted in UTF-8, the size of the notes as files, although the notes are kept as
// QString. Both the model and the ripgrep benchmarks report their throughput against this one
// number.
struct Corpus
{
    QList<QString> notes;
    qint64 bytes = 0;
};

// Words are picked by their position in this list, so adding or reordering entries changes the
// generated corpus, and results from before the change no longer compare.
const QStringList &words()
{
    static const QStringList list = [] {
        QStringList w = QStringLiteral(
            "the of and to in is that for it as with was on be by at this from or an are not have "
            "project meeting notes review budget design website plan launch research customer draft "
            "weekly quarterly report team idea system release roadmap feedback interview summary "
            "decision follow up question answer client contract invoice travel health reading book "
            "garden recipe workout morning evening deadline schedule priority context archive inbox")
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Words outside ASCII, so that the parser and the scanners also meet accented letters and
        // Japanese text.
        w << QString::fromUtf16(u"café") << QString::fromUtf16(u"ação") << QString::fromUtf16(u"niño")
          << QString::fromUtf16(u"reunião") << QString::fromUtf16(u"über") << QString::fromUtf16(u"日本");
        return w;
    }();
    return list;
}

// One roll of 0 to 99 decides each word: 0 to 3 gives a tag, 4 to 6 a wiki link (one in three with
// an alias), 7 a code span, 8 the word C#, and the other 91 a plain word. The code span and C# put
// a hash sign where it does not begin a word.
QString sentence(QRandomGenerator &r, int count)
{
    static const QStringList tags = {QStringLiteral("work"), QStringLiteral("project/site"), QStringLiteral("idea"),
                                     QStringLiteral("reading"), QString::fromUtf16(u"café"), QStringLiteral("area/health"),
                                     QStringLiteral("q3-planning"), QStringLiteral("people/anna")};
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += QLatin1Char(' ');
        const int roll = r.bounded(100);
        if (roll < 4)
            out += QLatin1Char('#') + tags[r.bounded(int(tags.size()))];
        else if (roll < 7)
            out += QStringLiteral("[[") + words()[r.bounded(int(words().size()))] + QLatin1Char(' ')
                 + words()[r.bounded(int(words().size()))] + (r.bounded(3) == 0 ? QStringLiteral("|alias]]") : QStringLiteral("]]"));
        else if (roll < 8)
            out += QStringLiteral("`code #x`");
        else if (roll < 9)
            out += QStringLiteral("C#");
        else
            out += words()[r.bounded(int(words().size()))];
    }
    return out;
}

// One task in four is done and indented, the others are open at the margin. Each tag after the
// text is drawn independently, so a line can carry all of them or none.
QString taskLine(QRandomGenerator &r)
{
    QString line = r.bounded(4) == 0 ? QStringLiteral("  - [x] ") : QStringLiteral("- [ ] ");
    line += sentence(r, 3 + r.bounded(6));
    // Days stop at 28 so that the date exists in every month; both numbers are padded to two
    // digits, as in 2024-03-07.
    if (r.bounded(2))
        line += QStringLiteral(" #due/2024-%1-%2").arg(1 + r.bounded(12), 2, 10, QLatin1Char('0')).arg(1 + r.bounded(28), 2, 10, QLatin1Char('0'));
    if (r.bounded(3) == 0)
        line += r.bounded(2) ? QStringLiteral(" #prio/high") : QStringLiteral(" #prio/low");
    // Hours run from 08 to 17 and durations from 15 to 120 in steps of 15: a draw of 7 gives 15 *
    // 8 = 120.
    if (r.bounded(4) == 0)
        line += QStringLiteral(" #at/%1:00 #dur/%2").arg(8 + r.bounded(10), 2, 10, QLatin1Char('0')).arg(15 * (1 + r.bounded(8)));
    if (r.bounded(6) == 0)
        line += QStringLiteral(" #remind/07:30");
    if (r.bounded(8) == 0)
        line += QStringLiteral(" #block/%1").arg(r.generate(), 8, 16, QLatin1Char('0'));
    if (r.bounded(10) == 0)
        line += QStringLiteral(" #status/doing");
    return line;
}

QString noteText(QRandomGenerator &r, int index)
{
    // Without its hash signs the title reads the same in the front matter and in the heading:
    // "#work" becomes "work" and "C#" becomes "C". The index at the end tells apart notes that
    // drew the same words.
    const QString title = sentence(r, 2 + r.bounded(3)).remove(QLatin1Char('#')) + QLatin1Char(' ') + QString::number(index);
    QString text;
    text.reserve(6000);
    text += QStringLiteral("---\ntitle: \"") + title + QStringLiteral("\"\n");
    // Half the notes list their tags in brackets and half as an indented list with a quoted entry,
    // so both notations are parsed.
    if (r.bounded(2))
        text += QStringLiteral("tags: [work, project/site, review]\n");
    else
        text += QStringLiteral("tags:\n  - reading\n  - 'idea'\n");
    text += QStringLiteral("created: 2024-03-%1T09:30:00Z\naliases: [%2]\nstatus: active\nsource: https://example.com/a/b\n---\n")
                .arg(1 + r.bounded(28), 2, 10, QLatin1Char('0')).arg(words()[r.bounded(int(words().size()))]);
    text += QStringLiteral("# ") + title + QStringLiteral("\n\n");
    // The limit is drawn again before every block, from 4200 to 5799 characters. A note of 5000
    // characters stops on a draw of 0 to 800, about half the time, so no note is shorter than 4200
    // and lengths lean to the lower end.
    while (text.size() < 4200 + r.bounded(1600)) {
        const int roll = r.bounded(20);
        if (roll < 3)
            text += taskLine(r) + QLatin1Char('\n');
        else if (roll < 4)
            text += QStringLiteral("## ") + sentence(r, 3) + QStringLiteral("\n\n");
        else if (roll < 5)
            text += QStringLiteral("```cpp\n#include <vector>\n- [ ] not a task #due/2024-01-01\nint main() { return 0; }\n```\n");
        else if (roll < 7)
            text += QStringLiteral("- ") + sentence(r, 6 + r.bounded(8)) + QLatin1Char('\n');
        else
            text += sentence(r, 25 + r.bounded(30)) + QStringLiteral("\n\n");
    }
    return text;
}

const Corpus &corpus()
{
    static const Corpus c = [] {
        Corpus out;
        // The fixed seed gives the same notes on every run. One generator serves all the notes in
        // turn, so an extra draw in any helper changes everything generated after it.
        QRandomGenerator r(42);
        for (int i = 0; i < 10000; ++i) {
            out.notes << noteText(r, i);
            out.bytes += out.notes.back().toUtf8().size();
        }
        return out;
    }();
    return c;
}

// What the scan computes from one note's text.
qsizetype modelOf(const QString &text)
{
    const MarkdownFile file = MarkdownFile::parse(text);
    // The prose is computed once and shared by the task counts, the inline tags and the links,
    // while the first heading is looked up in the body and the task items in the whole text.
    const QString prose = MarkdownScanner::prose(file.body);
    const TaskCounts counts = MarkdownScanner::tasks(prose);
    QStringList tags = file.frontmatterTags();
    tags += MarkdownScanner::matches(MarkdownScanner::inlineTag(), prose);
    // The argument of value_or is evaluated even when the front matter has a title, so the search
    // for the first heading is part of the time of every note.
    const QString title = file.value(u"title").value_or(MarkdownScanner::firstHeading(file.body).value_or(QString()));
    const QStringList links = MarkdownScanner::links(prose);
    const bool page = file.value(u"zelk") == QStringLiteral("true");
    const QList<TaskItem> tasks = TaskLine::tasks(text, QStringLiteral("Projects/Note.md"), title,
                                                  QStringLiteral("Projects"), Bucket::projects);
    // Adding up all the results keeps each of them in use, so the compiler cannot drop the work
    // behind it.
    return counts.open.size() + counts.done + tags.size() + links.size() + tasks.size() + page;
}

void BM_NoteModel(benchmark::State &state)
{
    // Generating the corpus takes place here on first use, ahead of the timed loop.
    const Corpus &c = corpus();
    qsizetype found = 0;
    for (auto _ : state) {
        // Starting from zero in each pass makes the "items" counter the total of one pass,
        // whatever the number of iterations.
        found = 0;
        for (const QString &text : c.notes)
            found += modelOf(text);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["notes"] = double(c.notes.size());
    state.counters["MB"] = double(c.bytes) / 1e6;
    state.counters["items"] = double(found);
}
BENCHMARK(BM_NoteModel)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same corpus as files, and ripgrep counting "#" over them, for scale.
const QString &corpusFolder()
{
    // Static, so the files stay until the program exits and both ripgrep benchmarks read the same
    // ones.
    static QTemporaryDir dir;
    static const QString path = [] {
        const Corpus &c = corpus();
        for (int i = 0; i < c.notes.size(); ++i) {
            // A hundred notes to a folder: note 1234 becomes Projects/12/Note 1234.md.
            const QString folder = dir.filePath(QStringLiteral("Projects/%1").arg(i / 100));
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/Note %1.md").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(c.notes[i].toUtf8());
        }
        return dir.path();
    }();
    return path;
}

void ripgrep(benchmark::State &state, const QStringList &extra)
{
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty()) {
        state.SkipWithError("rg is not installed");
        return;
    }
    // The first call writes the whole corpus to disk, so it has to come before the timed loop.
    const QString folder = corpusFolder();
    for (auto _ : state) {
        QProcess process;
        process.start(rg, extra + QStringList{QStringLiteral("-c"), QStringLiteral("#"), folder});
        // Waits without a time limit. The time of an iteration includes starting the process as
        // well as its search.
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
}

void BM_RipgrepCount(benchmark::State &state) { ripgrep(state, {}); }
void BM_RipgrepCountOneThread(benchmark::State &state) { ripgrep(state, {QStringLiteral("-j1")}); }
// Real time is needed because the work happens in a child process, which the CPU time of this one
// does not show.
BENCHMARK(BM_RipgrepCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RipgrepCountOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
