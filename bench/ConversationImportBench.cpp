// Importing a generated ChatGPT-shaped export of about 100 MB into a fresh vault: reading the
// export and writing one note per conversation, then importing it again (everything skipped).
// Reports notes per second and the process's peak memory; python3's json.load of the same file
// is timed beside it as a reference for the reading alone, and reading from a zip beside that.
#include "services/ConversationImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

using namespace zelk;

namespace {

// The generator stops after the first conversation that reaches this size, so the export
// overshoots it by less than one conversation, plus the two brackets.
constexpr qint64 targetBytes = 100'000'000;

// Created on first use and removed with its contents when the program exits. The export, the zip
// and the vaults all live in it, so one benchmark can use what another left there.
QTemporaryDir &base()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    return dir;
}

// Linux gives ru_maxrss in KiB, hence the division. It is a high-water mark that never falls, so a
// benchmark that runs later also reports the peak of those before it; RUSAGE_SELF leaves out the
// python3 and zip children.
double peakMegabytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Leaves the JSON escaping to Qt: the text goes into an array of one, and the array's own brackets
// are cut off. For a"b the array prints as ["a\"b"], which leaves "a\"b" with its quotes.
QByteArray quoted(const QString &text) { return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).sliced(1).chopped(1); }

// One conversation as the service writes it: a root node, then alternating user and assistant
// messages with their metadata, an edited-away branch every few conversations.
QByteArray conversation(int index)
{
    static const QString words = QStringLiteral(
        "The garden plan needs a second look at the soil, the light through the day and which bulbs "
        "go in first; notes on watering, compost and the order of the beds follow. ");
    // Index 7 gives 6a1f0c2e-0007-4000-8000-000000000007. The second group starts over after 9999,
    // but the last holds the full index and keeps the ids distinct.
    const QString id = QStringLiteral("6a1f0c2e-%1-4000-8000-%2").arg(index % 10000, 4, 10, QLatin1Char('0')).arg(index, 12, 10, QLatin1Char('0'));
    const QString title = index % 3 == 0 ? QStringLiteral("New chat") : QStringLiteral("Garden plan %1").arg(index);
    // Starts lie an hour and a quarter of a second apart, so the times carry a fraction:
    // conversation 1 starts at 1650003600.250.
    const double created = 1'650'000'000.0 + index * 3600.25;
    // Gives 6 to 10 messages: conversation 7 gets 6 + 7 % 5 = 8, and its current_node is then n8,
    // the end of the chain.
    const int messages = 6 + index % 5;
    QByteArray out = "{\"title\":" + quoted(title) + ",\"create_time\":" + QByteArray::number(created, 'f', 3)
        + ",\"update_time\":" + QByteArray::number(created + 600, 'f', 3) + ",\"conversation_id\":\"" + id.toUtf8()
        + "\",\"id\":\"" + id.toUtf8() + "\",\"current_node\":\"n" + QByteArray::number(messages) + "\",\"mapping\":{";
    out += "\"n0\":{\"id\":\"n0\",\"message\":null,\"parent\":null,\"children\":[\"n1\"]}";
    for (int m = 1; m <= messages; ++m) {
        const bool isUser = m % 2 == 1;
        // A user message holds the passage once, an answer four to seven times: for index 1 and
        // message 2 it is 4 + 3 % 4 = 7. The number at the end keeps the texts within a
        // conversation different.
        const QString text = words.repeated(isUser ? 1 : 4 + (index + m) % 4) + QString::number(m);
        // Message m names m - 1 as its parent and m + 1 as its child; the last has an empty child
        // list. Following parents from current_node therefore passes through all the messages back
        // to n0.
        out += ",\"n" + QByteArray::number(m) + "\":{\"id\":\"n" + QByteArray::number(m) + "\",\"parent\":\"n"
            + QByteArray::number(m - 1) + "\",\"children\":[" + (m < messages ? "\"n" + QByteArray::number(m + 1) + "\"" : QByteArray())
            + "],\"message\":{\"id\":\"n" + QByteArray::number(m) + "\",\"author\":{\"role\":\"" + (isUser ? "user" : "assistant")
            + "\",\"name\":null,\"metadata\":{}},\"create_time\":" + QByteArray::number(created + m, 'f', 3)
            + ",\"content\":{\"content_type\":\"text\",\"parts\":[" + quoted(text)
            + "]},\"status\":\"finished_successfully\",\"end_turn\":true,\"weight\":1.0,\"metadata\":{\"model_slug\":\"gpt-4o\"},\"recipient\":\"all\"}}";
    }
    // A second answer to n1, beside n2. It is no ancestor of current_node, so a walk up from there
    // does not meet it.
    if (index % 4 == 0)
        out += ",\"old\":{\"id\":\"old\",\"parent\":\"n1\",\"children\":[],\"message\":{\"author\":{\"role\":\"assistant\"},"
               "\"content\":{\"content_type\":\"text\",\"parts\":[\"An answer regenerated away.\"]}}}";
    out += "}}";
    return out;
}

struct Export
{
    QString path;
    qint64 bytes = 0;
    int conversations = 0;
};

// Written once, on the first call, and shared from then on. The benchmarks call this before their
// timing loop, which keeps the generating out of the measured time. The file closes when the
// lambda returns, so its buffered end is written out before anyone reads it.
const Export &generated()
{
    static const Export made = [] {
        Export e;
        e.path = base().path() + QStringLiteral("/conversations.json");
        QFile file(e.path);
        file.open(QIODevice::WriteOnly);
        file.write("[");
        while (e.bytes < targetBytes) {
            // The count so far is also the index of the next conversation. The comma goes before
            // all but the first and is counted in the size.
            const QByteArray one = (e.conversations ? "," : "") + conversation(e.conversations);
            file.write(one);
            e.bytes += one.size();
            ++e.conversations;
        }
        file.write("]");
        e.bytes += 2;
        return e;
    }();
    return made;
}

// Numbers the vault folders across all calls of importFresh: the library may call a benchmark
// function more than once, and each pass needs a folder that no earlier pass has filled.
int runs = 0;

void importFresh(benchmark::State &state)
{
    const Export &file = generated();
    ConversationImport::Counts counts;
    for (auto _ : state) {
        state.PauseTiming();
        const QString root = base().path() + QStringLiteral("/vault-") + QString::number(++runs);
        QDir().mkpath(root);
        state.ResumeTiming();
        const QList<ImportedConversation> conversations = ConversationImport::read(file.path);
        counts = ConversationImport::importConversations(Vault(root), conversations, QStringLiteral("Sources/Conversations"),
                                                         QStringLiteral("You"));
    }
    state.counters["notes"] = double(counts.added);
    // A rate counter is divided by the elapsed time, so the notes of one pass are multiplied by
    // the number of passes. The counts come from the last pass, which stands for the others since
    // each imports the same export into a new folder.
    state.counters["notes/s"] = benchmark::Counter(double(counts.added) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(double(file.bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["export MB"] = double(file.bytes) / 1e6;
    state.counters["peak MB"] = peakMegabytes();
}

// The import before the loop fills the vault, and the timed passes then import the same export
// into that same vault. Each pass reads the export anew, so parsing is in the time, as in
// importFresh; notes/s counts skipped conversations here.
void importAgain(benchmark::State &state)
{
    const Export &file = generated();
    const QString root = base().path() + QStringLiteral("/vault-again");
    QDir().mkpath(root);
    const Vault vault(root);
    ConversationImport::importConversations(vault, ConversationImport::read(file.path), QStringLiteral("Sources/Conversations"),
                                            QStringLiteral("You"));
    ConversationImport::Counts counts;
    for (auto _ : state)
        counts = ConversationImport::importConversations(vault, ConversationImport::read(file.path),
                                                         QStringLiteral("Sources/Conversations"), QStringLiteral("You"));
    state.counters["skipped"] = double(counts.skipped);
    state.counters["notes/s"] = benchmark::Counter(double(counts.skipped) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = peakMegabytes();
}

// The same export as the service sends it: conversations.json inside a zip made with `zip`.
void readZip(benchmark::State &state)
{
    const Export &file = generated();
    const QString archive = base().path() + QStringLiteral("/export.zip");
    // The archive is kept for later calls of this function.
    if (!QFile::exists(archive)) {
        QProcess zip;
        zip.setWorkingDirectory(base().path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("conversations.json")});
        // -1 lifts QProcess's default limit of 30 seconds, so the archive is not read while zip is
        // still at work.
        zip.waitForFinished(-1);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationImport::read(archive).size());
    // Based on the size of the unpacked JSON, not of the zip, so the figure compares directly with
    // that of readOnly.
    state.counters["MB/s"] = benchmark::Counter(double(file.bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each pass starts a new interpreter, so its start-up is timed along with the parsing.
void pythonJsonLoad(benchmark::State &state)
{
    const Export &file = generated();
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import json,sys; print(len(json.load(open(sys.argv[1]))))"), file.path});
        python.waitForFinished(-1);
        benchmark::DoNotOptimize(python.readAllStandardOutput());
    }
}

void readOnly(benchmark::State &state)
{
    const Export &file = generated();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationImport::read(file.path).size());
    state.counters["MB/s"] = benchmark::Counter(double(file.bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Peak memory is the process's: the fresh import runs first, before anything else grew it.
    benchmark::RegisterBenchmark("ImportFresh", importFresh)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Benchmarks run in the order they are registered. Iterations(3) fixes the number of passes,
    // which the library would otherwise choose itself.
    benchmark::RegisterBenchmark("ImportAgain", importAgain)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ReadOnly", readOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ReadZip", readZip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("PythonJsonLoad", pythonJsonLoad)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Takes the library's own flags, such as --benchmark_filter, out of the arguments, so it has
    // to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
