// Where a scanned vault's memory goes. Generated vaults of 10,000 and 100,000 notes (the notes of
// bench/mcp-latency.mjs, byte for byte: about 2.2 KB of prose each) are scanned as zelk-mcp scans
// them, and the heap each structure holds is printed beside the vault's Markdown bytes: the note
// records, bodies, search forms, titles, link, tag and task lists, ids and paths, each lookup
// index once built, the parse cache. Each size is measured in a child process of its own. With
// --uniform, the vault is that of the application's memory benchmark instead (bench/BenchVault.h's
// notes of 2.2 KB, each with four task lines).
//
//   bench_VaultMemoryBench [--sizes 10000,100000] [--uniform]
#include "BenchReport.h"
#include "BenchVault.h"

#include "support/Memory.h"
#include "vault/NoteSearch.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <optional>
#include <unordered_set>
#include <vector>

using namespace zelk;

namespace {

// The vault of bench/mcp-latency.mjs for `count` notes: the same generator, seed and texts.
qint64 writeVault(const QString &root, int count)
{
    quint32 state = quint32(count);
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return double(state) / 4294967296.0;
    };
    const QStringList vocabulary = QString::fromUtf8(
        "garden project meeting budget plan review draft launch client design notes idea "
        "research summary follow call email report team quarter goal task schedule website copy domain "
        "recipe bread flour water salt running health reading article soil beans coffee café naïve Zürich "
        "Straße déjà résumé jalapeño — Über École").split(QLatin1Char(' '));
    auto pick = [&] { return vocabulary[int(next() * double(vocabulary.size()))]; };
    const QStringList places{QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                             QStringLiteral("Resources"), QStringLiteral("Archive")};
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const QString &place = places[i % 5];
        const QString folder = root + QLatin1Char('/')
            + (place == QLatin1String("Inbox") ? place : place + QStringLiteral("/Folder ") + QString::number(i % 40));
        QDir().mkpath(folder);
        QStringList lines{QStringLiteral("# Note %1").arg(i), QString()};
        const int paragraphs = 10 + int(next() * 5);
        for (int p = 0; p < paragraphs; ++p) {
            QStringList words;
            for (int w = 0; w < 25; ++w)
                words << pick();
            if (p == 0 && i % 97 == 0)
                words.insert(5, QStringLiteral("marzipan"));
            QString line = words.join(QLatin1Char(' '));
            if (next() < 0.3)
                line += QStringLiteral(" #") + pick();
            lines << line << QString();
        }
        if (next() < 0.3) {
            const QString first = pick();
            const QString second = pick();
            lines << QStringLiteral("- [ ] %1 %2 #due/2025-03-%3").arg(first, second).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        }
        if (next() < 0.5)
            lines << QStringLiteral("See [[Note %1]].").arg(int(next() * double(count)));
        QFile file(folder + QStringLiteral("/Note ") + QString::number(i) + QStringLiteral(".md"));
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        file.write(text);
        bytes += text.size();
        file.setFileTime(yesterday, QFileDevice::FileModificationTime);
    }
    return bytes;
}

// Bytes the heap holds for the program: in its arenas and in blocks mapped on their own.
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// Heap blocks, each counted once however many values share it.
class Tally
{
public:
    qint64 block(const void *data)
    {
        if (!data || !m_seen.insert(data).second)
            return 0;
        // The block's usable bytes and the allocator's word before it.
        return qint64(::malloc_usable_size(const_cast<void *>(data))) + qint64(sizeof(size_t));
    }
    qint64 text(const QString &value) { return block(value.data_ptr().d); }
    qint64 text(const std::optional<QString> &value) { return value ? text(*value) : 0; }
    qint64 bytes(const QByteArray &value) { return block(const_cast<QByteArray &>(value).data_ptr().d); }
    qint64 texts(const QStringList &list)
    {
        qint64 total = this->list(list);
        for (const QString &item : list)
            total += text(item);
        return total;
    }
    template<typename T>
    qint64 list(const QList<T> &value)
    {
        // A list is its one data pointer, which it does not show.
        static_assert(sizeof(QList<T>) == sizeof(QArrayDataPointer<T>));
        return block(reinterpret_cast<const QArrayDataPointer<T> &>(value).d);
    }

private:
    std::unordered_set<const void *> m_seen;
};

struct Row
{
    const char *name;
    qint64 bytes = 0;
};

void folderTexts(Tally &tally, const FolderNode &folder, qint64 &records, qint64 &paths)
{
    records += tally.list(folder.notes) + tally.list(folder.folders);
    paths += tally.text(folder.id) + tally.text(folder.name);
    for (const FolderNode &sub : folder.folders)
        folderTexts(tally, sub, records, paths);
}

void print(const QList<Row> &rows, qint64 vaultBytes, qsizetype notes)
{
    for (const Row &row : rows)
        std::printf("  %-34s %9.1f MB %7.0f B/note %6.2fx vault\n", row.name, double(row.bytes) / 1e6,
                    double(row.bytes) / double(notes), double(row.bytes) / double(vaultBytes));
}

// The Markdown bytes below `root`.
qint64 bytesOf(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator files(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        bytes += files.nextFileInfo().size();
    return bytes;
}

int measure(int count, bool uniform)
{
    Memory::settleForLongRun();
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-memory-XXXXXX"));
    const QString root = uniform ? bench::vaultOnDisk(count, 1500) : base.path() + QStringLiteral("/vault");
    const qint64 vaultBytes = uniform ? bytesOf(root) : writeVault(root, count);
    if (vaultBytes <= 0)
        return 1;
    Memory::returnFreed();
    const long residentBefore = bench::residentKiB();
    const qint64 heapBefore = heapInUse();

    std::optional<Vault> vault(std::in_place, root);
    std::optional<VaultSnapshot> snapshot(vault->scan());
    Memory::returnFreed();
    const qint64 heapScanned = heapInUse() - heapBefore;
    const long residentScanned = bench::residentKiB() - residentBefore;
    const QList<Note> &notes = snapshot->notes;

    Tally tally;
    Row bodies{"bodies"}, flat{"note records, flat list"}, tree{"note records, folder tree"},
        paths{"ids, paths and folder names"}, titles{"titles"}, tags{"tags"}, links{"links"},
        open{"open task texts"}, tasks{"task records and texts"};
    for (const Note &note : notes)
        bodies.bytes += tally.bytes(note.body.utf8());
    flat.bytes = tally.list(notes);
    folderTexts(tally, snapshot->root, tree.bytes, paths.bytes);
    for (const Note &note : notes) {
        paths.bytes += tally.text(note.id) + tally.text(note.url);
        titles.bytes += tally.text(note.title);
        tags.bytes += tally.texts(note.tags);
        links.bytes += tally.texts(note.links);
        open.bytes += tally.texts(note.openTasks);
    }
    for (const Note &note : notes) {
        tasks.bytes += tally.list(note.tasks);
        for (const TaskItem &task : note.tasks)
            tasks.bytes += tally.text(task.noteID) + tally.text(task.noteTitle) + tally.text(task.folderPath)
                + tally.text(task.rawLine) + tally.text(task.due) + tally.text(task.reminder)
                + tally.text(task.start) + tally.text(task.block) + tally.text(task.text)
                + tally.text(task.title) + tally.texts(task.tags) + tally.text(task.linkedNote);
    }

    // The search forms, made again for every note: what they hold beyond the notes' own texts.
    Row forms{"search forms"};
    {
        const qint64 start = heapInUse();
        const std::shared_ptr<const SearchForms> again = SearchForms::of(notes);
        forms.bytes = heapInUse() - start;
    }

    QList<Row> rows{bodies, flat, tree, forms, paths, titles, tags, links, open, tasks};
    qint64 tallied = 0;
    for (const Row &row : rows)
        tallied += row.bytes;

    // The parse cache: what goes when the last copy of the vault does (the notes stay, held by
    // the snapshot).
    Row cache{"parse cache (the vault's own)"};
    {
        const qint64 start = heapInUse();
        vault.reset();
        cache.bytes = start - heapInUse();
    }
    rows << cache << Row{"other heap", heapScanned - tallied - cache.bytes};
    const qint64 heapHeld = heapScanned;

    // Each lookup index, as the first call that needs it builds it.
    QList<Row> indexes;
    const Note &some = notes[notes.size() / 2];
    auto index = [&](const char *name, const auto &lookup) {
        const qint64 start = heapInUse();
        lookup();
        indexes << Row{name, heapInUse() - start};
    };
    index("index by link (backlinks)", [&] { snapshot->backlinks(some); });
    index("index by tag", [&] { snapshot->notesTagged(u"garden"); });
    index("index by id", [&] { snapshot->noteWithID(some.id); });
    index("index by title", [&] { snapshot->notesTitled(some.title); });
    index("index by task id", [&] { snapshot->taskWithID(u"none#1"); });
    index("tag counts", [&] { snapshot->tags(); });
    {
        const qint64 start = heapInUse();
        snapshot->searchPage(u"marzipan", 0, 20);
        indexes << Row{"a search (held after it)", heapInUse() - start};
    }
    qint64 indexBytes = 0;
    for (const Row &row : indexes)
        indexBytes += row.bytes;
    Memory::returnFreed();
    const long residentIndexed = bench::residentKiB() - residentBefore;

    std::printf("\n%d notes, %.1f MB of Markdown\n", count, double(vaultBytes) / 1e6);
    print(rows, vaultBytes, notes.size());
    std::printf("  %-34s %9.1f MB %7.0f B/note %6.2fx vault\n", "heap after the scan", double(heapHeld) / 1e6,
                double(heapHeld) / double(notes.size()), double(heapHeld) / double(vaultBytes));
    print(indexes, vaultBytes, notes.size());
    std::printf("  %-34s %9.1f MB %7.0f B/note %6.2fx vault\n", "heap with every index",
                double(heapHeld + indexBytes) / 1e6, double(heapHeld + indexBytes) / double(notes.size()),
                double(heapHeld + indexBytes) / double(vaultBytes));
    std::printf("  resident growth: %.1f MB after the scan (%.2fx vault), %.1f MB with every index (%.2fx vault)\n",
                double(residentScanned) / 1e3, double(residentScanned) * 1e3 / double(vaultBytes),
                double(residentIndexed) / 1e3, double(residentIndexed) * 1e3 / double(vaultBytes));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype sizeAt = arguments.indexOf(QStringLiteral("--size"));
    const bool uniform = arguments.contains(QStringLiteral("--uniform"));
    if (sizeAt >= 0 && sizeAt + 1 < arguments.size())
        return measure(arguments[sizeAt + 1].toInt(), uniform);
    const qsizetype sizesAt = arguments.indexOf(QStringLiteral("--sizes"));
    const QStringList sizes = sizesAt >= 0 && sizesAt + 1 < arguments.size()
        ? arguments[sizesAt + 1].split(QLatin1Char(','))
        : QStringList{QStringLiteral("10000"), QStringLiteral("100000")};
    // One child per size, so that nothing measured before counts.
    for (const QString &size : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArguments{QStringLiteral("--size"), size};
        if (uniform)
            childArguments << QStringLiteral("--uniform");
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            return 1;
    }
    return 0;
}
