// Scanning a vault of one large note, of 10,000 and of 100,000 lines, for each shape a Markdown
// line takes (open tasks, done tasks, links, tags, headings, tables, embeds, web addresses,
// plain lines, and a mixed exported document), cold (a fresh Vault), beside `rg -c '#'` over the
// same file in the same run (medians of three runs). A note's scan should cost in proportion to the note: each shape's
// 100,000-line note within 15x its 10,000-line note, and none over a second. Then the first
// search_notes of a fresh zelk-mcp on the mixed note and on generated lifelike vaults, beside
// `rg -c` of the same word.
#include "BenchReport.h"
#include "BenchVault.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace zelk;

namespace {

// Registers a Vault scan and a ripgrep run for each pair of line shape and note size, prints a
// table comparing them and then, unless --no-search is given, times first searches in a separate
// zelk-mcp process. The index into shapes() ties the parts together: it is the first benchmark
// argument, picks the folder of the generated note and is part of the name under which main looks
// up a time. A note is generated on first use and then shared, so both sides read the same bytes.
// The table has to follow the benchmark run, because it reads its times from the reporter.
struct Shape
{
    const char *name;
    // Line `i` of a note of this shape; `i` counts from 0.
    std::function<QString(int)> line;
};

// The query of both sides in the search comparison. The exported document and the lifelike vaults
// have it planted in them, so changing it here changes text and query together.
const QString word = QStringLiteral("marzipan");

// The position in this list is the shape's number everywhere else. ExportedDocument has to stay
// last, because main picks it for the search comparison as shapes().size() - 1.
const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> all = {
        {"OpenTasks", [](int i) { return QStringLiteral("- [ ] Call about item %1 before the review").arg(i); }},
        {"DoneTasks", [](int i) { return QStringLiteral("- [x] Sent the draft of part %1").arg(i); }},
        {"Links", [](int i) { return QStringLiteral("See [[Note %1]] and [[Topic %2|the topic]].").arg(i).arg(i % 97); }},
        {"Tags", [](int i) { return QStringLiteral("About #project/p%1 and #idea, with #topic%2").arg(i).arg(i % 50); }},
        {"Headings", [](int i) { return QStringLiteral("## Section %1").arg(i); }},
        {"Tables",
         [](int i) {
             if (i == 0)
                 return QStringLiteral("| Item | Amount | Note |");
             if (i == 1)
                 return QStringLiteral("| --- | ---: | --- |");
             return QStringLiteral("| item %1 | %2 | kept for later |").arg(i).arg(i * 7 % 1000);
         }},
        {"Embeds", [](int i) { return QStringLiteral("![[Diagram %1.canvas]]").arg(i); }},
        {"Addresses",
         [](int i) { return QStringLiteral("Read https://example.com/articles/%1?ref=notes or write to person%1@example.org").arg(i); }},
        {"PlainLines", [](int i) { return QStringLiteral("Just a line of prose, number %1, with a few words in it.").arg(i); }},
        {"ExportedDocument",
         [](int i) {
             // An exported document: headings, emphasis, links, tags and many open tasks.
             switch (i % 10) {
             case 0:
                 return QStringLiteral("## Chapter %1").arg(i / 10);
             case 1:
                 return QStringLiteral("Some **bold** and *emphasised* words about [[Note %1]] and #topic%2.").arg(i % 500).arg(i % 40);
             case 2:
             case 3:
             case 4:
             case 5:
                 return QStringLiteral("- [ ] Step %1 of the plan #due/2025-03-%2").arg(i).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
             case 6:
                 return QStringLiteral("- [x] Step %1 done").arg(i);
             case 7:
                 return QStringLiteral("See https://example.com/doc/%1 and ![[Figure %2.canvas]].").arg(i).arg(i % 300);
             case 8:
                 return i % 1000 == 8 ? QStringLiteral("The %1 came up again.").arg(word) : QStringLiteral("| row %1 | value |").arg(i);
             default:
                 return QString();
             }
         }},
    };
    return all;
}

// A vault of one note of `lines` lines of the shape, with front matter; made once per run.
QString noteVault(size_t shape, int lines)
{
    // Static, so the notes last across benchmark calls and the folder is removed when the program
    // ends.
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/zelk-bench-XXXXXX"));
    const QString root = base.path() + QLatin1Char('/') + QString::fromUtf8(shapes()[shape].name) + QLatin1Char('-')
        + QString::number(lines);
    // The folder name holds shape and size, such as Tags-10000, so its existence means the note is
    // already written. The library may call a benchmark function several times, and the later
    // calls end here.
    if (QDir(root).exists())
        return root;
    QDir().mkpath(root + QStringLiteral("/Inbox"));
    QFile file(root + QStringLiteral("/Inbox/Large.md"));
    file.open(QIODevice::WriteOnly);
    QString text = QStringLiteral("---\ntitle: Large\ntags: [export]\n---\n# Large\n\n");
    for (int i = 0; i < lines; ++i) {
        text += shapes()[shape].line(i);
        text += QLatin1Char('\n');
        // Writes in pieces of about a million characters instead of holding the whole note in
        // memory. The check follows the line break, so a piece ends on a whole line and no
        // character is split between two toUtf8() calls.
        if (text.size() > (1 << 20)) {
            file.write(text.toUtf8());
            text.clear();
        }
    }
    file.write(text.toUtf8());
    file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
    return root;
}

// The time a caller measures around this covers starting the process, its whole run and reading
// its output; -1 waits without a time limit.
void runRipgrep(const QStringList &arguments)
{
    QProcess rg;
    rg.start(QStringLiteral("rg"), arguments);
    rg.waitForFinished(-1);
    benchmark::DoNotOptimize(rg.readAllStandardOutput().size());
}

void scanNote(benchmark::State &state)
{
    const QString root = noteVault(size_t(state.range(0)), int(state.range(1)));
    qsizetype tasks = 0;
    // These two outlive the loop body, so that a finished scan can be held until the next pause
    // instead of being released while the clock runs.
    std::optional<Vault> previous;
    std::optional<VaultSnapshot> kept;
    for (auto _ : state) {
        Vault fresh(root);
        VaultSnapshot snapshot = fresh.scan();
        // Letting go of the last scan's cache and snapshot is no part of the next scan.
        state.PauseTiming();
        // Has to be read before the snapshot is moved into kept.
        tasks = snapshot.notes.value(0).tasks.size();
        previous = fresh;
        kept = std::move(snapshot);
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(tasks);
}

// Searches the same vault folder as scanNote. Even shapes without a "#" of their own give one
// match, the "# Large" title that noteVault writes.
void ripgrepNote(benchmark::State &state)
{
    const QString root = noteVault(size_t(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        runRipgrep({QStringLiteral("-c"), QStringLiteral("#"), root});
}

// A zelk-mcp of our build over `vault`, started and initialised; lines in and out.
class Server
{
public:
    // The access file and the environment must be ready before the process starts. The handshake
    // then goes in order: the initialize request, its reply, and the initialized notification,
    // after which tool calls may follow.
    explicit Server(const QString &vault)
    {
        QJsonObject access{{QStringLiteral("vaultPath"), vault}, {QStringLiteral("canRead"), true},
                           {QStringLiteral("canSearch"), true}};
        QFile file(m_support.path() + QStringLiteral("/ai-access.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(access).toJson());
        // Closing flushes the buffered JSON to disk before the server is started.
        file.close();
        // Starts out empty, so the server gets just the three variables set here and nothing else
        // from the caller's environment. HOME and the support folder both point into the temporary
        // directory.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), m_support.path());
        environment.insert(QStringLiteral("ZELK_SUPPORT_DIR"), m_support.path());
        m_process.setProcessEnvironment(environment);
        // Standard error goes to the bench's own, which leaves only standard output for call() to
        // read replies from.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ZELK_BINARY_DIR "/mcp/zelk-mcp"), {});
        m_process.waitForStarted(-1);
        call(1, QStringLiteral("initialize"),
             QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2024-11-05")},
                         {QStringLiteral("capabilities"), QJsonObject{}},
                         {QStringLiteral("clientInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("bench")},
                                                                     {QStringLiteral("version"), QStringLiteral("1")}}}});
        // A notification carries no id and gets no reply, so it goes through send(); call() would
        // wait for an answer that does not come.
        send(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("method"), QStringLiteral("notifications/initialized")}});
    }
    // Closing standard input signals the end of the session. A server still running after 10
    // seconds is killed, and the last wait sees the process gone before the members are destroyed.
    ~Server()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(-1);
    }

    // The reply's result to a request.
    QJsonObject call(int id, const QString &method, const QJsonObject &params)
    {
        send(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                         {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
        // Reads line by line until the id matches and drops the rest. A message without an id
        // gives toInt() 0, which matches no request because the ids used here start at 1.
        for (;;) {
            // One read can bring several lines, so buffered lines are used up before waiting for
            // more. When the wait fails, as it does once the process has ended, the result is an
            // empty object.
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(-1))
                    return {};
            const QJsonObject reply = QJsonDocument::fromJson(m_process.readLine()).object();
            // An error reply has no "result" member and so also comes back as an empty object,
            // which firstSearch reports as a failure.
            if (reply.value(QStringLiteral("id")).toInt() == id)
                return reply.value(QStringLiteral("result")).toObject();
        }
    }

private:
    // Compact JSON contains no raw line break, so the added one marks the end of the message. No
    // event loop runs here, so the explicit wait is what pushes the bytes out.
    void send(const QJsonObject &message)
    {
        m_process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_process.waitForBytesWritten(-1);
    }

    // Declared before m_process and therefore destroyed after it: the folder is removed once the
    // process object is gone.
    QTemporaryDir m_support;
    QProcess m_process;
};

// Milliseconds of the first search_notes of a fresh server, its start and handshake left out.
double firstSearch(const QString &vault)
{
    Server server(vault);
    QElapsedTimer timer;
    timer.start();
    const QJsonObject result = server.call(
        2, QStringLiteral("tools/call"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("search_notes")},
                    {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("query"), word}, {QStringLiteral("limit"), 20}}}});
    // Taken before the result is checked and before the server is shut down, so neither counts.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (result.value(QStringLiteral("isError")).toBool() || result.isEmpty())
        std::fprintf(stderr, "search_notes failed on %s\n", qPrintable(vault));
    return elapsed;
}

// Unlike firstSearch, this time includes starting the process.
double ripgrepCount(const QString &vault)
{
    QElapsedTimer timer;
    timer.start();
    runRipgrep({QStringLiteral("-c"), word, vault});
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy because sorting reorders it. The list must not be empty; for three values the
// result is index 1, and an even count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of three first searches and of three `rg -c` beside them.
void compareFirstSearch(const char *label, const QString &vault)
{
    ripgrepCount(vault); // the page cache holds the vault for both
    std::vector<double> ours, theirs;
    // The two sides take turns, so a change in the machine's load during the runs tends to touch
    // both.
    for (int run = 0; run < 3; ++run) {
        ours.push_back(firstSearch(vault));
        theirs.push_back(ripgrepCount(vault));
    }
    const double a = median(ours), b = median(theirs);
    std::printf("%-34s first search_notes %9.1f ms, rg -c %7.1f ms = %.2fx (goal 2x)\n", label, a, b, a / b);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sizes[] = {10000, 100000};
    for (size_t shape = 0; shape < shapes().size(); ++shape) {
        for (int lines : sizes) {
            const std::string name = shapes()[shape].name;
            using Function = void (*)(benchmark::State &);
            // Both runs over one note are registered next to each other. The name is prefix plus
            // shape, and the library appends the arguments, as in ScanTags/3/10000.
            for (auto [prefix, function] : {std::pair<std::string, Function>{"Scan", scanNote}, {"Ripgrep", ripgrepNote}})
                benchmark::RegisterBenchmark((prefix + name).c_str(), function)
                    ->Args({qint64(shape), lines})->Unit(benchmark::kMillisecond)->UseRealTime()
                    ->Repetitions(3)->ReportAggregatesOnly(true);
        }
    }
    // Looked for before Initialize(), which takes the library's own flags out of argv.
    bool searches = true;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--no-search") == 0)
            searches = false;
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-18s %10s %10s %8s   %s\n", "shape", "10k ms", "100k ms", "ratio", "scan / rg -c '#' at 10k, 100k");
    for (size_t shape = 0; shape < shapes().size(); ++shape) {
        const QString name = QString::fromUtf8(shapes()[shape].name);
        // Rebuilds the registered name with its arguments; it must change along with the
        // registration above, or the lookups find nothing.
        const auto key = [&](const char *what, int lines) {
            return QString::fromUtf8(what) + name + QStringLiteral("/%1/%2").arg(shape).arg(lines);
        };
        const double small = reporter.times.value(key("Scan", 10000));
        const double large = reporter.times.value(key("Scan", 100000));
        // A missing time reads as 0, for example when a benchmark filter left the shape out, and
        // its row is skipped.
        if (small <= 0 || large <= 0)
            continue;
        // Ten times the lines cost about 10x when the scan is linear: 4 ms and 44 ms would print
        // 11.0x, within the goal of 15x.
        std::printf("%-18s %10.2f %10.2f %7.1fx   %.2fx, %.2fx (goal: within 15x, 100k under 1000 ms)\n", qPrintable(name),
                    small, large, large / small, reporter.ratio(key("Scan", 10000), key("Ripgrep", 10000)),
                    reporter.ratio(key("Scan", 100000), key("Ripgrep", 100000)));
    }

    if (searches) {
        std::printf("\n");
        // Reuses the note the benchmarks wrote, or writes it now if they were filtered out.
        compareFirstSearch("one exported document, 100k lines", noteVault(shapes().size() - 1, 100000));
        for (int count : {10000, 100000})
            compareFirstSearch(qPrintable(QStringLiteral("lifelike vault, %1 notes").arg(count)),
                               bench::vaultOnDisk(count, 0, word, bench::NoteShapes::lifelike));
        compareFirstSearch("uniform vault, 10000 notes", bench::vaultOnDisk(10000));
    }
    benchmark::Shutdown();
    return 0;
}
