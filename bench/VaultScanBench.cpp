// Scanning generated vaults of 10,000 and 100,000 notes, cold (a fresh Vault, so an empty parse
// cache; the system's page cache stays warm) and warm (the same Vault again), against ripgrep
// over the same folder in the same run: `rg -c '#'` reads every file, `rg --files` only lists.
#include "BenchReport.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

using namespace zelk;

namespace {

// A vault of `count` notes: the five role folders, subfolders of 100 notes, notes of about
// 700 bytes with front matter, headings, tags, links and task lines.
QString vaultOf(int count)
{
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    const QString root = base.path() + QStringLiteral("/vault-") + QString::number(count);
    if (QDir(root).exists())
        return root;
    const QStringList places = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                                QStringLiteral("Resources"), QStringLiteral("Archive")};
    QDir().mkpath(root + QStringLiteral("/.zelk"));
    const QDateTime lastChanged = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QLatin1Char('/') + places[i % places.size()] + QStringLiteral("/Topic ")
            + QString::number(i / 500);
        if (i % 500 < 5)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(
            "---\ntitle: Note %1\ntags: [work, topic%2]\n---\n# Note %1\n\n"
            "Some prose about #project/site%3 and [[Note %4]] with a link to [[Note %5|an alias]].\n"
            "A second paragraph mentions `inline code` and #idea, with a longer sentence that goes on\n"
            "for a while to give the note a realistic size and a few words more to read and scan.\n\n"
            "## Tasks\n- [ ] Call about %1 #due/2024-06-%6 #prio/high\n- [ ] Draft the outline #at/09:00\n"
            "- [x] Done already\n  - [ ] Nested step with [[Note %4]]\n\n"
            "```\ncode block with #notatag and - [ ] not a task\n```\n\nClosing line.\n")
                       .arg(i).arg(i % 50).arg(i % 7).arg((i + 1) % count).arg((i + 7) % count)
                       .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                       .toUtf8());
        // Notes of a real vault were mostly changed long before a scan (a note changed just
        // before its reading is read again by the next scan, whatever its stamp says).
        file.setFileTime(lastChanged, QFileDevice::FileModificationTime);
    }
    return root;
}

void runRipgrep(const QStringList &arguments)
{
    QProcess rg;
    rg.start(QStringLiteral("rg"), arguments);
    rg.waitForFinished(-1);
    benchmark::DoNotOptimize(rg.readAllStandardOutput().size());
}

void scanCold(benchmark::State &state)
{
    const QString root = vaultOf(int(state.range(0)));
    qsizetype notes = 0;
    std::optional<Vault> previous;
    for (auto _ : state) {
        Vault fresh(root);
        notes = fresh.scan().notes.size();
        // Letting go of the last cache is no part of the next scan.
        state.PauseTiming();
        previous = fresh;
        state.ResumeTiming();
    }
    state.counters["notes"] = double(notes);
}

void scanWarm(benchmark::State &state)
{
    const QString root = vaultOf(int(state.range(0)));
    Vault vault(root);
    vault.scan();
    for (auto _ : state)
        benchmark::DoNotOptimize(vault.scan().notes.size());
}

void ripgrepCount(benchmark::State &state)
{
    const QString root = vaultOf(int(state.range(0)));
    for (auto _ : state)
        runRipgrep({QStringLiteral("-c"), QStringLiteral("#"), root});
}

void ripgrepFiles(benchmark::State &state)
{
    const QString root = vaultOf(int(state.range(0)));
    for (auto _ : state)
        runRipgrep({QStringLiteral("--files"), root});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int count : {10000, 100000}) {
        benchmark::RegisterBenchmark("ScanCold", scanCold)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("RipgrepCount", ripgrepCount)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("ScanWarm", scanWarm)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("RipgrepFiles", ripgrepFiles)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int count : {10000, 100000}) {
        const QString n = QString::number(count);
        const auto ratio = [&](const char *ours, const char *theirs) {
            return reporter.ratio(QString::fromUtf8(ours) + QLatin1Char('/') + n, QString::fromUtf8(theirs) + QLatin1Char('/') + n);
        };
        std::printf("%s notes: cold scan / rg -c '#' = %.2fx (goal 4x), warm scan / rg --files = %.2fx (goal 2x)\n",
                    qPrintable(n), ratio("ScanCold", "RipgrepCount"), ratio("ScanWarm", "RipgrepFiles"));
    }
    benchmark::Shutdown();
    return 0;
}
