// Renaming a tag that 1,000 of 10,000 notes carry, against `rg -l` piped to `sed -i` doing the
// same rewrite on a copy of the same vault in the same run. Before timing, one rename each way
// checks that both copies end byte-identical and that git sees exactly the 1,000 notes changed.
#include "BenchReport.h"
#include "services/TagRename.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace zelk;

namespace {

// prepare() expects exactly 10000 / 10 = 1,000 renamed notes. taggedEvery must stay above 3, as
// writeVault tags the notes whose remainder is 3, and the summary in main spells the counts out as
// text.
constexpr int noteCount = 10000;
constexpr int taggedEvery = 10;

// prepare() sets both. A benchmark function must find the tag named project here and leave it so
// for the next one.
QString ours;   // the vault that TagRename rewrites
QString theirs; // its copy for rg and sed

// Notes of about 700 bytes in five places; every tenth carries the tag in its front matter and
// three times inline, the others carry look-alikes that must stay (#projects, #project/site...).
void writeVault(const QString &root)
{
    const QStringList places = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                                QStringLiteral("Resources"), QStringLiteral("Archive")};
    for (int i = 0; i < noteCount; ++i) {
        const QString folder = root + QLatin1Char('/') + places[i % places.size()] + QStringLiteral("/Topic ")
            + QString::number(i / 500);
        // The first five notes of each block of 500 reach the five places once, so they make the
        // folders that the rest of the block needs: note 500 makes Inbox/Topic 1, note 504
        // Archive/Topic 1.
        if (i % 500 < 5)
            QDir().mkpath(folder);
        // Ten is a multiple of the five places, so notes 3, 13, 23 and so on all land in
        // places[3], Resources.
        const bool tagged = i % taggedEvery == 3;
        const QString tags = tagged ? QStringLiteral("project, topic%1").arg(i % 50) : QStringLiteral("topic%1").arg(i % 50);
        const QString mentions = tagged ? QStringLiteral("the #project and its #project. milestones, #project")
                                        : QStringLiteral("#projects, #project/site, #project-2 and email#project");
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        // arg(i) fills every %1, then the two-text arg fills %2 and %3 in one pass, then come %4
        // and %5. The link wraps, so note 9999 points at note 0, and the day runs from 01 to 28.
        file.write(QStringLiteral("---\ntitle: Note %1\ntags: [%2]\n---\n# Note %1\n\n"
                                  "Some prose about %3 with [[Note %4]] and `inline code`.\n"
                                  "A second paragraph with a longer sentence that goes on for a while to give\n"
                                  "the note a realistic size, and a few words more to read and scan.\n\n"
                                  "## Tasks\n- [ ] Call about %1 #due/2024-06-%5 #prio/high\n- [x] Done already\n\n"
                                  "```\ncode block with #notatag\n```\n\nClosing line.\n")
                       .arg(i).arg(tags, mentions).arg((i + 1) % noteCount).arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                       .toUtf8());
    }
}

// Returns standard output after waiting without a time limit. A program that can't start, crashes
// or exits with a code above 1 ends the whole benchmark; code 1 still returns the output.
QString run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The same rewrite with the peer tools: rg lists the notes that carry the tag (its PCRE2
// look-arounds match the same boundaries), sed renames it inline and in the tags line.
void ripgrepAndSed(const QString &root, const QString &from, const QString &to)
{
    // Paths contain spaces, so they travel NUL-separated. sed has no look-behind and would rename
    // email#project too; that text survives because it stands only in notes that rg does not list.
    // The first expression takes the character after the tag and puts it back as \1, so
    // "#project." becomes "#initiative.". The second needs the tag first in the list, as in "tags:
    // [project, topic3]".
    const QString script = QStringLiteral(
        "rg -l -0 -P '(?<![\\w/#])#%1(?![\\p{L}\\p{N}_/-])' . | xargs -0 -r sed -i -E "
        "-e 's/#%1([^[:alnum:]_/-]|$)/#%2\\1/g' -e 's/^(tags: \\[)%1(,|\\])/\\1%2\\2/'").arg(from, to);
    run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, root);
}

qsizetype changedFiles(const QString &root)
{
    // git prints a line for each path that differs from the commit; an unchanged vault prints
    // nothing and counts as 0.
    return run(QStringLiteral("git"), {QStringLiteral("status"), QStringLiteral("--porcelain")}, root)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

void prepare()
{
    // Static, because the benchmarks use the folder after this function returns; it is removed at
    // exit, also through std::exit.
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    ours = base.path() + QStringLiteral("/ours");
    theirs = base.path() + QStringLiteral("/theirs");
    writeVault(ours);
    // Copied before git init, so each vault gets a repository of its own.
    run(QStringLiteral("cp"), {QStringLiteral("-a"), ours, theirs});
    for (const QString &root : {ours, theirs}) {
        run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")}, root);
        run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")}, root);
        run(QStringLiteral("git"), {QStringLiteral("-c"), QStringLiteral("user.name=bench"), QStringLiteral("-c"),
                                    QStringLiteral("user.email=bench@localhost"), QStringLiteral("commit"),
                                    QStringLiteral("-qm"), QStringLiteral("vault")}, root);
    }

    const Vault vault(ours);
    const qsizetype renamed = TagRename::renameTag(vault, QStringLiteral("project"), QStringLiteral("initiative"), vault.scan());
    ripgrepAndSed(theirs, QStringLiteral("project"), QStringLiteral("initiative"));
    const qsizetype oursChanged = changedFiles(ours);
    const qsizetype theirsChanged = changedFiles(theirs);
    // Not started through run(), since the exit code is the answer here: 0 when the trees match, 1
    // when they differ.
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-x"), QStringLiteral(".git"), ours, theirs});
    diff.waitForFinished(-1);
    std::printf("check: %lld notes carry the tag; git status: %lld files changed here, %lld by rg | sed; copies %s\n",
                qlonglong(renamed), qlonglong(oursChanged), qlonglong(theirsChanged),
                diff.exitCode() == 0 ? "identical" : "DIFFER");
    if (renamed != noteCount / taggedEvery || oursChanged != renamed || theirsChanged != renamed || diff.exitCode() != 0)
        std::exit(1);
    // Renaming back must restore the committed bytes. It takes a new scan, as the first one
    // describes the notes before they were rewritten.
    TagRename::renameTag(vault, QStringLiteral("initiative"), QStringLiteral("project"), vault.scan());
    ripgrepAndSed(theirs, QStringLiteral("initiative"), QStringLiteral("project"));
    if (changedFiles(ours) != 0 || changedFiles(theirs) != 0) {
        std::printf("renaming back did not restore the vaults\n");
        std::exit(1);
    }
}

// Each iteration renames the tag one way and the next renames it back, so every one rewrites
// the same 1,000 notes.
void renameTag(benchmark::State &state, bool withScan)
{
    const Vault vault(ours);
    QString from = QStringLiteral("project"), to = QStringLiteral("initiative");
    qsizetype renamed = 0;
    for (auto _ : state) {
        if (withScan) {
            renamed = TagRename::renameTag(vault, from, to, vault.scan());
        } else {
            // The application renames over the snapshot it already holds.
            state.PauseTiming();
            // Taken anew each time, since the previous iteration rewrote the notes.
            const VaultSnapshot snapshot = vault.scan();
            state.ResumeTiming();
            renamed = TagRename::renameTag(vault, from, to, snapshot);
        }
        std::swap(from, to);
    }
    // An odd number of iterations leaves the tag as initiative, so this untimed rename restores
    // project. Without it the next call, which starts by looking for project, would find nothing
    // to rename.
    if (from != QLatin1String("project"))
        TagRename::renameTag(vault, from, to, vault.scan());
    state.counters["notes"] = double(renamed);
}

void ripgrepSed(benchmark::State &state)
{
    QString from = QStringLiteral("project"), to = QStringLiteral("initiative");
    for (auto _ : state) {
        ripgrepAndSed(theirs, from, to);
        std::swap(from, to);
    }
    if (from != QLatin1String("project"))
        ripgrepAndSed(theirs, from, to);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepare();
    // Real time, because rg and sed work in child processes that this process's CPU time leaves
    // out. The names must match those passed to reporter.ratio below.
    benchmark::RegisterBenchmark("RenameTag", [](benchmark::State &state) { renameTag(state, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ScanAndRenameTag", [](benchmark::State &state) { renameTag(state, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("RipgrepSed", ripgrepSed)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("1,000 of 10,000 notes: rename / rg -l | sed -i = %.2fx, scan + rename / rg -l | sed -i = %.2fx\n",
                reporter.ratio(QStringLiteral("RenameTag"), QStringLiteral("RipgrepSed")),
                reporter.ratio(QStringLiteral("ScanAndRenameTag"), QStringLiteral("RipgrepSed")));
    std::printf("(each rename here writes every note atomically through a synced temporary file; sed -i does not sync)\n");
    // Catches a benchmark that did not put the tag back; the result becomes the exit code.
    const bool clean = changedFiles(ours) == 0 && changedFiles(theirs) == 0;
    std::printf("after the runs both vaults are %s\n", clean ? "back as committed" : "NOT back as committed");
    benchmark::Shutdown();
    return clean ? 0 : 1;
}
