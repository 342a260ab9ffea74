// Fetching 1,000 messages of 50 KB over TLS from a Dovecot on loopback: the IMAP client's one
// partial UID FETCH of the whole mailbox, beside mbsync (isync) pulling the same mailbox into
// an empty Maildir in the same run. Reports both throughputs in MB/s and their ratio.
#include "../tests/mail/DovecotServer.h"
#include "BenchReport.h"
#include "MbsyncPeer.h"

#include "mail/IMAPClient.h"
#include "mail/MailStream.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Starts a Dovecot server, fills its Inbox and times two clients that fetch the whole of it. main
// sets the shared server pointer first, then seed() delivers the messages and adds up
// mailboxBytes, which later serves both as the expected result of a fetch and as the basis of the
// rates. An untimed fetch follows before the benchmarks run, and main finally reads both times
// from the reporter by name.
constexpr int messageCount = 1000;
constexpr int messageSize = 50 * 1024;

test::DovecotServer *dovecot = nullptr;
qint64 mailboxBytes = 0;

// The result is exactly messageSize bytes, whatever the number of digits in the message number:
// whole lines first, then a filler line for the rest.
QByteArray messageOf(int number)
{
    QByteArray head = QStringLiteral("From: Ana <ana@example.com>\r\nTo: test@example.com\r\nSubject: Report %1\r\n"
                                     "Message-ID: <bench-%1@example.com>\r\nDate: Fri, 26 Dec 2025 10:00:00 +0000\r\n\r\n")
                          .arg(number)
                          .toUtf8();
    QByteArray line = QByteArray("The quarterly numbers are attached below; nothing needs a reply today. ").repeated(1) + "\r\n";
    QByteArray body;
    while (head.size() + body.size() + line.size() <= messageSize)
        body += line;
    // The 2 leaves room for the closing line break. Message 1 has a 146-byte header and takes 699
    // lines of 73 bytes, which leaves 27 bytes: 25 times "x" and the line break.
    body += QByteArray(messageSize - head.size() - body.size() - 2, 'x') + "\r\n";
    return head + body;
}

// Delivered as files straight into the Inbox's Maildir, which Dovecot indexes on first use.
bool seed()
{
    QList<QByteArray> messages;
    for (int i = 1; i <= messageCount; ++i) {
        messages.append(messageOf(i));
        mailboxBytes += messages.last().size();
    }
    return dovecot->deliverFiles(messages);
}

// Opens a new connection on each call, so a timed fetch includes connecting, logging in, selecting
// the mailbox and listing the UIDs.
qint64 fetchAll()
{
    IMAPClient client(MailStream::open(dovecot->server(MailSecurity::tls), dovecot->authority()));
    client.start(dovecot->user(), dovecot->password(), MailSecurity::tls);
    client.select(QStringLiteral("INBOX"), true);
    const QList<quint32> uids = client.uids(QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc()));
    qint64 bytes = 0;
    // A message without a body adds 0, so it shows up as a sum below mailboxBytes.
    for (const IMAPMessage &message : client.bodies(uids, 5242880))
        bytes += message.body ? message.body->size() : 0;
    client.close();
    return bytes;
}

void zelkFetch(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 bytes = fetchAll();
        if (bytes != mailboxBytes) {
            state.SkipWithError("the fetch did not return the whole mailbox");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * mailboxBytes);
}

void mbsyncPull(benchmark::State &state)
{
    bench::MbsyncPeer mbsync(*dovecot);
    // The peer runs the benchmark loop itself, which is why there is none here.
    mbsync.time(state, true, messageCount);
    state.SetBytesProcessed(state.iterations() * mailboxBytes);
}

} // namespace

// The fixed iteration count becomes part of the benchmark's name; main looks for "iterations:5",
// so the two must change together.
BENCHMARK(zelkFetch)->Name("MailFetch/zelk")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mbsyncPull)->Name("MailFetch/mbsync")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::DovecotServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "Dovecot did not start: %s\n", qPrintable(server.startError()));
        return 1;
    }
    // Must be set before seed() and fetchAll(), which reach the server through this pointer.
    dovecot = &server;
    if (!seed()) {
        std::fprintf(stderr, "could not seed the mailbox\n");
        return 1;
    }
    // Dovecot indexes the new mailbox once, before either side is timed.
    if (fetchAll() != mailboxBytes) {
        std::fprintf(stderr, "the first fetch did not return the whole mailbox\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QString ours = QStringLiteral("MailFetch/zelk/iterations:5");
    const QString theirs = QStringLiteral("MailFetch/mbsync/iterations:5");
    const double megabytes = double(mailboxBytes) / 1e6;
    const auto rate = [&](const QString &name) {
        // A benchmark that did not run has no time and gives a rate of 0 instead of a division by
        // zero. Megabytes are millions of bytes: the mailbox is 51.2 MB, so 500 ms would give
        // 102.4 MB/s.
        const double ms = reporter.times.value(name);
        return ms > 0 ? megabytes / (ms / 1000.0) : 0.0;
    };
    std::printf("\n%d messages, %.1f MB over TLS: zelk %.1f MB/s, mbsync %.1f MB/s; time ratio zelk/mbsync %.2f\n",
                messageCount, megabytes, rate(ours), rate(theirs), reporter.ratio(ours, theirs));
    return 0;
}
