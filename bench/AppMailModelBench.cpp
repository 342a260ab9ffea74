// The mail model over 100,000 stored mails: a reload (every list, applied on the main thread),
// a prefix search and loadMore at 1,000 rows, each timed from the call to the applied lists,
// beside the sqlite3 program running the same statements on the same file (its start-up,
// measured on a one-row table, taken off). Then a mail delivered to a real Dovecot during IDLE:
// the time until its row shows in the model, beside the IMAP client seeing the EXISTS.
#include "../tests/mail/DovecotServer.h"
#include "BenchReport.h"
#include "SqlitePeer.h"
#include "mail/MailStream.h"
#include "mailstore/MailStore.h"
#include "model/MailModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <thread>

using namespace zelk;
using zelk::bench::median;
using zelk::bench::sqliteRun;

namespace {

constexpr int messageCount = 100000;
const QString accountID = QStringLiteral("ACCOUNT");

// Runs the event loop until `done` holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0 ms.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // Returns as soon as no event is pending, so this loop polls instead of sleeping. That
        // keeps the delay between an event and the next test of the condition short, at the price
        // of a busy core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}
// The condition is never true, so the event loop keeps running for the whole time. A plain sleep
// would stop the model's queued work on this thread.
void pauseFor(int ms) { waitUntil([] { return false; }, ms); }



// Stores the account, then its folders, then the mails, all under the same account id, which is
// what the folder subqueries in the peer statements match on.
void fill(MailStore &store)
{
    store.save(MailAccount::make(accountID, QStringLiteral("Ana"), QStringLiteral("ana@example.com"), std::nullopt,
                                 std::nullopt, MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls},
                                 MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls}, false));
    store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox},
                       IMAPFolder{QStringLiteral("Sent"), QStringLiteral("Sent"), MailFolderRole::sent}},
                      accountID);
    const QStringList words{QStringLiteral("meeting"), QStringLiteral("invoice"), QStringLiteral("report"),
                            QStringLiteral("travel"), QStringLiteral("contract"), QStringLiteral("agenda")};
    // Mails go in by thousands, so messageCount has to stay a multiple of 1,000; otherwise the
    // last batch would run past it.
    for (int start = 0; start < messageCount; start += 1000) {
        QList<MailRecord> batch;
        for (int i = start; i < start + 1000; ++i) {
            MailRecord r;
            r.uid = quint32(i + 1);
            // Every third mail is unread, 33,334 in all, so the waiting list in reloadStatements
            // fills its limit of 2,000 rows.
            r.isRead = i % 3 != 0;
            r.isFlagged = i % 97 == 0;
            // For i = 20 the subject is "report travel number 20" and the text below names
            // "contract" and "meeting". The word "report" is in the subject or the text of more
            // than half the mails, so the prefix search for "repo" has a large set to sort.
            r.mail.subject = QStringLiteral("%1 %2 number %3").arg(words[i % 6], words[(i / 6) % 6]).arg(i);
            r.mail.from = MailAddress{QStringLiteral("Sender %1").arg(i % 300), QStringLiteral("s%1@example.org").arg(i % 300)};
            r.mail.text = QStringLiteral("About the %1 and the %2, number %3.").arg(words[(i + 2) % 6], words[(i + 4) % 6]).arg(i);
            r.mail.messageID = QStringLiteral("m%1@example.org").arg(i);
            // Dates rise by one minute per mail, so the order by date has no ties and the newest
            // mail is the last one inserted.
            r.mail.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(i) * 60);
            batch << r;
        }
        store.insert(batch, accountID, QStringLiteral("INBOX"));
    }
}

// Milliseconds from `start` until the model applied a reload.
double timed(MailModel &model, const std::function<void()> &start)
{
    bool applied = false;
    // Declared after the flag and so destroyed before it, which cuts the connection; a reload that
    // arrives later cannot write to a variable that is gone.
    QObject context;
    QObject::connect(&model, &MailModel::reloaded, &context, [&] { applied = true; });
    QElapsedTimer timer;
    timer.start();
    start();
    // The wait has a limit of two minutes, so a value near 120,000 means that no reload was
    // announced.
    waitUntil([&] { return applied; }, 120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Names its columns through the alias m, so any FROM clause put after it has to call the messages
// table m.
const QString columns = QStringLiteral(
    "SELECT m.id, m.account, m.folder, m.uid, m.message_id, m.subject, m.from_name, m.from_address, m.date, "
    "m.snippet, m.is_read, m.is_flagged, m.has_attachments");
// A correlated subquery: it refers to m.account of the surrounding statement and finds the inbox
// by role instead of by a fixed path.
const QString ofInbox = QStringLiteral("m.folder IN (SELECT f.path FROM folders f WHERE f.account = m.account AND f.role = 'inbox')");

// The statements of one reload: accounts, folders with unread counts, drafts, the list, the waiting mail.
QString reloadStatements(const QString &list)
{
    // The caller passes the list statement without its closing semicolon, which is added here. The
    // last statement picks inbox mails that are flagged or unread.
    return QStringLiteral("SELECT id, json FROM accounts;"
                          "SELECT f.account, f.path, f.name, f.role, (SELECT count(*) FROM messages m WHERE m.account = "
                          "f.account AND m.folder = f.path AND m.is_read = 0) FROM folders f;"
                          "SELECT json FROM drafts ORDER BY updated DESC;") +
           list + u';' + columns + QStringLiteral(" FROM messages m WHERE ") + ofInbox +
           QStringLiteral(" AND (m.is_flagged != 0 OR m.is_read = 0) ORDER BY m.date DESC LIMIT 2000;");
}

void BM_ModelLists(benchmark::State &state)
{
    QTemporaryDir folder;
    {
        // The inner scope closes this store before the model opens the same folder.
        MailStore store(folder.path());
        fill(store);
    }
    MailModel model(MailModel::Options{folder.path(), {}, [](const QString &) { return std::optional<QString>(); },
                                       [](const QString &, const QString &) {}, [](const QString &) {}, nullptr, {}, {}});
    // The first load must be over before measuring starts, or its signal could end the first timed
    // reload too early.
    waitUntil([&] { return model.hasStore() && !model.messages().isEmpty(); }, 120000);
    const QString file = model.store()->url();
    constexpr int runs = 9;
    QList<double> startUp;
    // A trivial statement costs little beyond starting the program and opening the file; the
    // median of these runs is what peer() subtracts.
    for (int i = 0; i < runs; ++i)
        startUp << sqliteRun(file, QStringLiteral("SELECT 1"));
    const double baseline = median(startUp);
    const auto peer = [&](const QString &sql) {
        QList<double> theirs;
        // Noise can make a run shorter than the baseline, so the difference is held at 0 or above.
        for (int i = 0; i < runs; ++i)
            theirs << std::max(0.0, sqliteRun(file, sql) - baseline);
        return median(theirs);
    };
    // Calls `before` ahead of each of the nine runs to restore the starting state, and times
    // `start` alone.
    const auto ours = [&](const std::function<void()> &before, const std::function<void()> &start) {
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            before();
            times << timed(model, start);
        }
        return median(times);
    };
    const QString inboxList = columns + QStringLiteral(" FROM messages m WHERE ") + ofInbox +
                              QStringLiteral(" ORDER BY m.date DESC LIMIT %1 OFFSET 0");
    for (auto _ : state) {
        const double reload = ours([] {}, [&] { model.reload(); });
        const double reloadPeer = peer(reloadStatements(inboxList.arg(50)));
        // Clearing the text is itself waited for with timed(). Otherwise the reload it causes
        // could be counted as the answer to the search that follows.
        const double search = ours([&] { timed(model, [&] { model.setSearchText(QString()); }); },
                                   [&] { model.setSearchText(QStringLiteral("repo")); });
        // The quoted word followed by a star is the full-text syntax for a prefix, so "repo"
        // matches "report".
        const double searchPeer = peer(reloadStatements(
            columns + QStringLiteral(" FROM messages m JOIN message_search ON message_search.rowid = m.id WHERE "
                                     "message_search MATCH '\"repo\"*' ORDER BY m.date DESC LIMIT 50 OFFSET 0")));
        // Each run clears the search, then grows the list until shownLimit reaches 950, and times
        // one further loadMore. If clearing the text did not lower shownLimit again, the inner
        // loop would be skipped and later runs would time ever longer lists.
        const double more = ours(
            [&] {
                timed(model, [&] { model.setSearchText(QString()); });
                while (model.shownLimit() < 950)
                    timed(model, [&] { model.loadMore(); });
            },
            [&] { model.loadMore(); });
        // A grown list is read again from its start, so the peer statement asks for 1,000 rows at
        // offset 0 and not for the last page alone.
        const double morePeer = peer(reloadStatements(inboxList.arg(1000)));
        std::printf("reload          model %8.2f ms  sqlite3 %8.2f ms  ratio %.2f\n", reload, reloadPeer, reload / reloadPeer);
        std::printf("prefix search   model %8.2f ms  sqlite3 %8.2f ms  ratio %.2f\n", search, searchPeer, search / searchPeer);
        // The row count is printed so that a reader can check that the model held as many rows as
        // the peer was asked for.
        std::printf("loadMore (1000) model %8.2f ms  sqlite3 %8.2f ms  ratio %.2f  (%lld rows)\n", more, morePeer,
                    more / morePeer, qint64(model.messages().size()));
        state.counters["reload_ratio"] = reload / reloadPeer;
        state.counters["search_ratio"] = search / searchPeer;
        state.counters["loadMore_ratio"] = more / morePeer;
    }
}
// One iteration is enough because the function repeats each measurement itself; the useful results
// are the counters and printed lines, not the benchmark's own time.
BENCHMARK(BM_ModelLists)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Builds a complete message with CRLF line ends. The random part of the Message-ID keeps two
// deliveries apart even when they have the same number, and the subject is what BM_DeliveryToRow
// looks for.
QByteArray delivery(int i)
{
    return "From: Ana <ana@example.org>\r\nTo: test@example.com\r\nSubject: Delivery " + QByteArray::number(i) +
           "\r\nMessage-ID: <d" + QByteArray::number(i) + "." + QUuid::createUuid().toByteArray(QUuid::Id128) +
           "@example.org>\r\nDate: Fri, 25 Dec 2026 10:00:00 +0000\r\n\r\nHello.\r\n";
}

void BM_DeliveryToRow(benchmark::State &state)
{
    test::DovecotServer dovecot;
    if (!dovecot.isRunning()) {
        state.SkipWithError("dovecot did not start");
        return;
    }
    QTemporaryDir folder;
    const QString password = dovecot.password();
    // Built from the test server's own authority and used by both the model and the bare client,
    // so the two connect in the same way.
    const MailConnector connector = MailStream::connector(dovecot.authority());
    MailModel model(MailModel::Options{folder.path(), connector, [password](const QString &) { return std::optional<QString>(password); },
                                       [](const QString &, const QString &) {}, [](const QString &) {}, nullptr, {}, {}});
    waitUntil([&] { return model.hasStore(); }, 60000);
    const MailAccount account = MailAccount::make(QStringLiteral("BENCH"), QStringLiteral("Bench"), dovecot.user(), std::nullopt,
                                                  std::nullopt, dovecot.server(MailSecurity::tls),
                                                  MailServer{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls}, false);
    bool connected = false;
    // The callback sets the flag whatever it is told, so the wait below also requires that the
    // account shows up in the model.
    model.connect(account, password, [&](const std::optional<QString> &) { connected = true; });
    waitUntil([&] { return connected && !model.accounts().isEmpty(); }, 60000);
    QList<double> rows;
    QList<double> exists;
    int n = 0;
    for (auto _ : state) {
        // n goes on counting across iterations. A repeated subject would match a row from an
        // earlier round at once and give a time near zero.
        for (int i = 0; i < 9; ++i, ++n) {
            // The client idles beside the model's watcher, which idles after its sync settles.
            pauseFor(500);
            // The client lives on its own thread, as the engine's do.
            std::atomic<bool> idling = false;
            // Stays 0 unless the client reports news after timing has begun.
            std::atomic<double> seen = 0;
            QElapsedTimer timer;
            std::atomic<bool> timing = false;
            std::thread idler([&] {
                try {
                    IMAPClient client(connector(account.imap));
                    client.start(account.username, password, account.imap.security);
                    client.select(QStringLiteral("INBOX"), true);
                    // Set before the IDLE command is sent, since idle() blocks. The main thread
                    // therefore pauses another 200 ms after seeing it, to let the command reach
                    // the server.
                    idling = true;
                    // The check of `timing` keeps this thread from reading the timer before the
                    // main thread has started it.
                    if (client.idle(60) && timing)
                        seen = double(timer.nsecsElapsed()) / 1e6;
                    client.close();
                } catch (const std::exception &) {
                    // Lets the main thread go on at once after a failure instead of waiting out
                    // its 60 seconds; this round then adds 0 to the client times.
                    idling = true;
                }
            });
            waitUntil([&] { return idling.load(); }, 60000);
            pauseFor(200);
            const QString subject = QStringLiteral("Delivery %1").arg(n);
            // The timer must start before `timing` is set: the atomic store is what makes the
            // started timer visible to the idling thread.
            timer.start();
            timing = true;
            dovecot.save(delivery(n));
            // Keeps the event loop running while it looks, because the model applies its lists on
            // this thread.
            waitUntil([&] {
                return std::any_of(model.messages().begin(), model.messages().end(),
                                   [&](const MailSummary &s) { return s.subject == subject; });
            }, 60000);
            rows << double(timer.nsecsElapsed()) / 1e6;
            // The thread refers to locals of this round, so it has to end before they go out of
            // scope and before its result is read.
            idler.join();
            exists << seen.load();
        }
    }
    const double row = median(rows);
    const double client = median(exists);
    std::printf("delivery to row %8.2f ms  client sees EXISTS %8.2f ms  ratio %.2f\n", row, client, row / client);
    state.counters["row_ms"] = row;
    state.counters["exists_ms"] = client;
    state.counters["ratio"] = row / client;
}
BENCHMARK(BM_DeliveryToRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs with the library's default reporter; the ratios need no pass afterwards because both
    // benchmarks print their own.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
