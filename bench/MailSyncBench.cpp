// The sync engine against a Dovecot on loopback over TLS, beside mbsync (isync) on the same
// mailbox in the same run: the first sync of 2,000 messages into an empty store (an empty
// Maildir for mbsync), then a sync with nothing new over 10,000 stored messages (search and
// flags for the engine; mbsync's own incremental run over its sync state). Reports the ratios.
#include "../tests/mail/DovecotServer.h"
#include "BenchReport.h"
#include "MbsyncPeer.h"

#include "mail/MailStream.h"
#include "mailsync/MailEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Compares the mail engine with mbsync in two rounds against one Dovecot server. Round one times
// syncs into an empty store; then main delivers more messages, brings both sides up to date and
// times syncs that find nothing new. The benchmark functions take no arguments of their own, so
// main hands them the server, the filled store and the prepared peer through file-level pointers,
// which must be set before the run that uses them. One reporter collects both rounds for the
// closing ratios.
constexpr int firstCount = 2000;
constexpr int storedCount = 10000;

test::DovecotServer *dovecot = nullptr;

// An ordinary message of about 6 KB.
QByteArray messageOf(int number)
{
    QByteArray text;
    while (text.size() < 6000)
        text += "Thanks for the notes from Tuesday; the figures for the second quarter follow below.\r\n";
    return QStringLiteral("From: Ana Lima <ana@example.org>\r\nTo: test@example.com\r\nSubject: Weekly report %1\r\n"
                          "Message-ID: <sync-bench-%1@example.org>\r\nDate: Fri, 25 Dec 2026 10:00:00 +0000\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\n")
               .arg(number)
               .toUtf8() +
        text;
}

// Both ends are included, so 1 to 2,000 followed by 2,001 to 10,000 leaves no gap and repeats no
// Message-ID.
bool deliver(int from, int to)
{
    QList<QByteArray> messages;
    for (int i = from; i <= to; ++i)
        messages.append(messageOf(i));
    return dovecot->deliverFiles(messages);
}

// Made once and kept: the id is random, and the store's messages are looked up by it, so a new
// account per call would find none of them. The first call needs the dovecot pointer to be set.
MailAccount account()
{
    static const MailAccount made = MailAccount::make(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("Bench"), dovecot->user(), std::nullopt,
        std::nullopt, dovecot->server(MailSecurity::tls), MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls}, false);
    return made;
}

MailEngine::Options options()
{
    MailEngine::Options options;
    options.connector = MailStream::connector(dovecot->authority());
    const QString password = dovecot->password();
    // Captures the password by value, because the function outlives this scope.
    options.password = [password](const QString &) { return std::optional<QString>(password); };
    return options;
}

qsizetype storedInbox(const MailStore &store)
{
    return store.storedUIDs(account().id, QStringLiteral("INBOX")).size();
}

void zelkFirstSync(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointers so that the store and its folder can be released at a chosen moment,
        // while the clock is stopped.
        auto folder = std::make_unique<QTemporaryDir>();
        auto store = std::make_unique<MailStore>(folder->path());
        MailEngine engine(*store, options());
        state.ResumeTiming();
        engine.sync(account());
        state.PauseTiming();
        // One sync has to bring in the whole mailbox, so firstCount must not exceed what the
        // engine takes per sync.
        if (storedInbox(*store) != firstCount) {
            state.SkipWithError("the sync did not store the whole mailbox");
            return;
        }
        // The store goes before the folder that holds its files, and both before the clock
        // resumes.
        store.reset();
        folder.reset();
        state.ResumeTiming();
    }
}

void mbsyncFirstSync(benchmark::State &state)
{
    bench::MbsyncPeer mbsync(*dovecot);
    mbsync.time(state, true, firstCount);
}

// Set up once the Inbox holds 10,000 messages: the engine's store filled (2,000 per sync).
MailStore *incrementalStore = nullptr;

// The same engine and store serve all iterations, so only the repeated sync is timed. The count is
// checked once at the end: a store that was not full would have made the syncs do other work than
// intended.
void zelkNothingNew(benchmark::State &state)
{
    MailEngine engine(*incrementalStore, options());
    for (auto _ : state)
        engine.sync(account());
    if (storedInbox(*incrementalStore) != storedCount)
        state.SkipWithError("the store does not hold the whole mailbox");
}

bench::MbsyncPeer *incrementalPeer = nullptr;

void mbsyncNothingNew(benchmark::State &state)
{
    incrementalPeer->time(state, false, storedCount);
}

} // namespace

BENCHMARK(zelkFirstSync)->Name("MailSyncFirst/zelk")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mbsyncFirstSync)->Name("MailSyncFirst/mbsync")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::DovecotServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "Dovecot did not start: %s\n", qPrintable(server.startError()));
        return 1;
    }
    // Comes before deliver(), account() and options(), which all use the pointer.
    dovecot = &server;
    if (!deliver(1, firstCount)) {
        std::fprintf(stderr, "could not seed the mailbox\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    {
        // Dovecot indexes the new mailbox once, before either side is timed.
        QTemporaryDir warm;
        // A throwaway store in its own folder, so this sync leaves nothing behind for the timed
        // ones except the server's index.
        MailStore store(warm.path());
        MailEngine(store, options()).sync(account());
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without this the second run would repeat the first pair, now against a mailbox of 10,000
    // messages.
    benchmark::ClearRegisteredBenchmarks();

    // The second part: 10,000 messages, all stored on both sides before anything is timed.
    if (!deliver(firstCount + 1, storedCount)) {
        std::fprintf(stderr, "could not seed the mailbox\n");
        return 1;
    }
    QTemporaryDir folder;
    MailStore store(folder.path());
    {
        MailEngine engine(store, options());
        // A sync takes at most maxMessages, so filling the store needs several: 10,000 / 2,000 =
        // 5. The division drops a remainder, so storedCount should stay a multiple.
        for (int i = 0; i < storedCount / MailEngine::maxMessages; ++i)
            engine.sync(account());
    }
    bench::MbsyncPeer peer(server);
    // Starts from a cleared state and pulls everything once, so that the timed runs find nothing
    // new. A non-empty string from run() is the error message.
    peer.clear();
    if (const QString failure = peer.run(); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    // Both point to locals of main, which stay alive until the run below has ended.
    incrementalStore = &store;
    incrementalPeer = &peer;
    // Registered here and not with the BENCHMARK macro, since the first run would otherwise
    // include these two while their pointers are still null.
    benchmark::RegisterBenchmark("MailSyncNothingNew/zelk", zelkNothingNew)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("MailSyncNothingNew/mbsync", mbsyncNothingNew)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The names carry the fixed iteration counts, 3 and 10, and must match the registrations.
    const double first = reporter.ratio(QStringLiteral("MailSyncFirst/zelk/iterations:3"), QStringLiteral("MailSyncFirst/mbsync/iterations:3"));
    const double nothingNew = reporter.ratio(QStringLiteral("MailSyncNothingNew/zelk/iterations:10"),
                                             QStringLiteral("MailSyncNothingNew/mbsync/iterations:10"));
    std::printf("\nfirst sync of %d messages: time ratio zelk/mbsync %.2f\n"
                "sync with nothing new over %d stored messages: time ratio zelk/mbsync %.2f\n",
                firstCount, first, storedCount, nothingNew);
    return 0;
}
