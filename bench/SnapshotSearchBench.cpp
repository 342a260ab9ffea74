// The snapshot's search as the application's search box calls it (VaultSnapshot::search on a
// scanned snapshot), on a generated 10,000-note vault on disk whose prose holds accented and
// capitalised words in most notes, beside the earlier code path in the same run (one thread,
// every title, body and tag folded at every call, every match copied and fully sorted). Also
// the cold scan, and what its safe opens cost beside plain opens of the same files.
// Goal: the search within 50 ms.
#include "BenchReport.h"

#include "support/FileSystem.h"
#include "support/Memory.h"
#include "support/Text.h"
#include "vault/NoteSearch.h"
#include "vault/Vault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace zelk;

namespace {

// The summary printed by main spells out 10,000 notes, so a change here has to be made there too.
constexpr int noteCount = 10000;
// Capitalised, while the notes hold the word in lower case: a match depends on case folding.
const QString query = QStringLiteral("Marzipan");

QString vaultFolder()
{
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    const QString root = base.path() + QStringLiteral("/vault");
    // The folder is missing only on the first call, which writes the vault; later calls return
    // here at once. The temporary directory is static, so it outlives every benchmark and is
    // removed at exit.
    if (QDir(root).exists())
        return root;
    const QStringList words = QString::fromUtf8(
        "garden project meeting budget plan review draft launch client design notes idea research summary "
        "follow call email report team quarter goal task schedule website café naïve Zürich Straße déjà "
        "résumé jalapeño — Über École").split(QLatin1Char(' '));
    // A small generator with a fixed start, so the texts are the same on every run. The low bits
    // of such a generator repeat quickly, so the result is taken from the upper 31, which also fit
    // an int.
    quint64 state = 1;
    auto next = [&](int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % quint64(bound));
    };
    const QStringList places{QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                             QStringLiteral("Resources"), QStringLiteral("Archive")};
    for (int i = 0; i < noteCount; ++i) {
        // Since 40 is a multiple of 5, each folder number belongs to one place: note 7 and note 47
        // both go to Areas/Folder 7. That makes 40 folders of 250 notes.
        const QString folder = root + QLatin1Char('/') + places[i % 5] + QStringLiteral("/Folder ") + QString::number(i % 40);
        QDir().mkpath(folder);
        QString text = QStringLiteral("# Note %1\n\n").arg(i);
        // The limit is drawn again at each check, which gives at least three paragraphs and at
        // most seven.
        for (int p = 0; p < 3 + next(5); ++p) {
            QStringList line;
            for (int w = 0; w < 25; ++w)
                line << words[next(words.size())];
            // Every 97th note gets the searched word, from note 0 to note 9991: 104 notes in all.
            // The first paragraph is always written, so none of them is missed.
            if (p == 0 && i % 97 == 0)
                line.insert(5, QStringLiteral("marzipan"));
            text += line.join(QLatin1Char(' ')) + QStringLiteral("\n\n");
        }
        text += QStringLiteral("See [[Note %1]].\n").arg(next(noteCount));
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1 - next(300)), QFileDevice::FileModificationTime);
    }
    return root;
}

// Scanned once and shared. The first call also pays for writing the vault if that has not happened
// yet, so callers fetch the snapshot before their timed loop.
const VaultSnapshot &scanned()
{
    static const VaultSnapshot snapshot = Vault(vaultFolder()).scan();
    return snapshot;
}

// The search as it was: one pass on one thread, folding every text at every call.
QList<Note> earlierSearch(const VaultSnapshot &snapshot, QStringView text)
{
    // The needle is folded once, the texts for every note. An empty needle is contained in any
    // title, so it would return all the notes.
    const QString needle = Text::foldCase(Text::trimBlanks(text));
    struct Match { Note note; bool inTitle; };
    QList<Match> matches;
    for (const Note &note : snapshot.notes) {
        if (Text::foldCase(note.title).contains(needle)) {
            matches << Match{note, true};
            // A title match skips the body and the tags, so a note is listed once and ranks as a
            // title match even if its body matches too.
            continue;
        }
        bool found = Text::foldCase(note.body.text()).contains(needle);
        // Tags are folded only when the body did not match, and only up to the first that does.
        for (qsizetype i = 0; !found && i < note.tags.size(); ++i)
            found = Text::foldCase(note.tags[i]).contains(needle);
        if (found)
            matches << Match{note, false};
    }
    // Title matches come first, then the most recently modified: an old note matching in its title
    // stands before a newer one matching in its body. Being stable, the sort keeps the snapshot's
    // order for equal times.
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        return a.note.modified > b.note.modified;
    });
    QList<Note> out;
    for (Match &match : matches)
        out << std::move(match.note);
    return out;
}

void searchBox(benchmark::State &state)
{
    const VaultSnapshot &snapshot = scanned();
    qsizetype found = 0;
    for (auto _ : state)
        found = snapshot.search(query).size();
    // Both searches report their number of matches, so a difference in what they find shows beside
    // their times.
    state.counters["matches"] = double(found);
}

void earlierPath(benchmark::State &state)
{
    const VaultSnapshot &snapshot = scanned();
    qsizetype found = 0;
    for (auto _ : state)
        found = earlierSearch(snapshot, query).size();
    state.counters["matches"] = double(found);
}

void coldScan(benchmark::State &state)
{
    const QString root = vaultFolder();
    for (auto _ : state) {
        // Cold means without parsed notes: nothing here empties the system's file cache, so the
        // reads may be served from memory.
        const VaultSnapshot snapshot = Vault(root).scan(); // a new parse cache: every note read
        benchmark::DoNotOptimize(snapshot.notes.size());
    }
}

QStringList noteIDs()
{
    QStringList ids;
    for (const Note &note : scanned().notes)
        ids << note.id;
    return ids;
}

// Every note opened and read through the vault's safe open, then through plain opens.
void safeOpens(benchmark::State &state)
{
    const QStringList ids = noteIDs();
    const FileSystem::Tree tree(vaultFolder());
    // One buffer serves all the reads, and plainOpens reads through the same function with the
    // same limit, which leaves the way of opening as the main difference between the two.
    QByteArray buffer;
    for (auto _ : state)
        for (const QString &id : ids) {
            const UniqueFd fd = tree.openFile(id);
            FileSystem::readAllInto(fd.get(), FileSystem::noteLimit, id, buffer);
        }
}

void plainOpens(benchmark::State &state)
{
    const QStringList ids = noteIDs();
    QList<QByteArray> names;
    // The names are encoded ahead of the loop, so the plain opens are timed without that
    // conversion.
    for (const QString &id : ids)
        names << QFile::encodeName(id);
    const UniqueFd root(::open(QFile::encodeName(vaultFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QByteArray buffer;
    for (auto _ : state)
        for (const QByteArray &name : names) {
            // The name is resolved from the open vault folder, which relies on note ids being
            // paths relative to it.
            const UniqueFd fd(::openat(root.get(), name.constData(), O_RDONLY | O_CLOEXEC));
            FileSystem::readAllInto(fd.get(), FileSystem::noteLimit, QString(), buffer);
        }
}

} // namespace

// Real time is the wait the user sees, and it also covers work done on other threads. The summary
// in main looks the results up by these function names, so a renamed function has to be renamed
// there as well.
BENCHMARK(searchBox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(earlierPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(coldScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(safeOpens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a scanned snapshot's memory goes: the process's growth beside the notes' own texts.
void memoryReport()
{
    // Called before the first memory reading, so that writing the vault does not count as growth
    // of the scan.
    const QString root = vaultFolder();
    qint64 fileBytes = 0;
    const long before = bench::residentKiB();
    qint64 bodies = 0;
    qint64 folded = 0;
    qint64 tasks = 0;
    {
        QElapsedTimer timer;
        timer.start();
        const VaultSnapshot snapshot = Vault(root).scan();
        const double scanMs = double(timer.nsecsElapsed()) / 1e6;
        // Read before the freed heap is handed back. The later reading is taken with the snapshot
        // still alive, so the difference between the two is what the scan had freed but the
        // process still held.
        const long grown = bench::residentKiB();
        timer.restart();
        Memory::returnFreed();
        std::printf("cold scan %.1f ms; handing back the freed heap %.1f ms\n", scanMs, double(timer.nsecsElapsed()) / 1e6);
        const long after = bench::residentKiB();
        std::printf("after the scan %.1f MB, after handing back the freed heap %.1f MB\n", double(grown - before) / 1e3, double(after - before) / 1e3);
        for (qsizetype i = 0; i < snapshot.notes.size(); ++i) {
            const Note &note = snapshot.notes[i];
            fileBytes += QFileInfo(note.url).size();
            // Capacity rather than size, since the memory allocated is what counts here.
            bodies += note.body.utf8().capacity();
            // The folded forms are looked up by the note's position, hence the loop over indexes.
            // A snapshot without them counts as zero.
            folded += snapshot.searchForms() ? snapshot.searchForms()->keptBytes(i) : 0;
            tasks += note.tasks.size();
        }
        std::printf("scanned %lld notes of %.1f MB: the process grew %.1f MB (%.2fx the files); bodies %.1f MB, "
                    "folded forms kept %.1f MB, %lld tasks\n",
                    qlonglong(snapshot.notes.size()), double(fileBytes) / 1e6, double(after - before) / 1e3,
                    double(after - before) * 1e3 / double(fileBytes), double(bodies) / 1e6, double(folded) / 1e6,
                    qlonglong(tasks));
    }
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Runs ahead of the benchmarks because they keep a scanned snapshot of their own for the rest
    // of the program, and their allocations would blur the growth measured here.
    memoryReport();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios come from times the reporter gathered during the run above, so they compare
    // results of the same run on the same vault.
    std::printf("\nsearch on 10,000 notes: %.1f ms (goal: within 50 ms), %.2fx the earlier code path\n",
                reporter.times.value(QStringLiteral("searchBox")), reporter.ratio(QStringLiteral("searchBox"), QStringLiteral("earlierPath")));
    std::printf("safe opens of every note: %.2fx plain opens of the same files (%.1f ms beside %.1f ms); "
                "cold scan %.1f ms\n",
                reporter.ratio(QStringLiteral("safeOpens"), QStringLiteral("plainOpens")),
                reporter.times.value(QStringLiteral("safeOpens")), reporter.times.value(QStringLiteral("plainOpens")),
                reporter.times.value(QStringLiteral("coldScan")));
    benchmark::Shutdown();
    return 0;
}
