// The mail store on disk: 100,000 messages inserted as the sync engine inserts them (batches of
// 25, one transaction each, in a real SQLite file with its full-text rows), reported as messages
// per second; then searched, the median time of each query beside the sqlite3 program running
// the same statement on the same file (its start-up and schema read, measured on a one-row table, taken off).
#include "mail/MIME.h"
#include "mail/OutgoingMail.h"
#include "mailstore/MailStore.h"
#include "SqlitePeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace zelk;
using zelk::bench::median;
using zelk::bench::sqliteRun;

namespace {

// Fills a fresh mail store with generated messages and times the filling, then fills another and
// times searches in it against the sqlite3 program on the same database file. Both benchmarks fill
// through insertBatches, which draws on one cached set of parsed samples. The search benchmark
// measures the start-up cost of sqlite3 first, because that baseline is taken off each of the
// peer's times afterwards.
constexpr int messageCount = 100000;
constexpr int batchSize = 25;

// A hundred distinct real messages (parsed from their bytes), reused under new UIDs.
const QList<ParsedMail> &samples()
{
    // Built on the first call and kept, so generating and parsing the samples happens once for
    // both benchmarks.
    static const QList<ParsedMail> mails = [] {
        QList<ParsedMail> out;
        const QStringList words{QStringLiteral("reunião"), QStringLiteral("orçamento"), QStringLiteral("projeto"),
                                QStringLiteral("invoice"), QStringLiteral("meeting"), QStringLiteral("contrato"),
                                QStringLiteral("viagem"), QStringLiteral("relatório"), QStringLiteral("agenda")};
        for (int i = 0; i < 100; ++i) {
            // Two word indexes and the number vary the subject: for i = 42 they are 42 % 9 = 6 and
            // 42 / 9 % 9 = 4, giving "viagem meeting número 42". The number keeps subjects apart
            // once the word pairs repeat, from i = 81 on.
            OutgoingMail mail(MailAddress{QStringLiteral("Sender %1").arg(i), QStringLiteral("sender%1@example.org").arg(i)},
                              {MailAddress{QStringLiteral("Ana"), QStringLiteral("ana@example.com")}}, {}, {},
                              QStringLiteral("%1 %2 número %3").arg(words[i % 9], words[(i / 9) % 9]).arg(i),
                              QStringLiteral("Olá,\n\nsobre %1 e %2: segue o texto %3.\n\n> citação anterior\n")
                                  .arg(words[(i + 3) % 9], words[(i + 5) % 9])
                                  .arg(i)
                                  .repeated(6));
            out.append(MIME::parse(mail.rfc822()));
        }
        return out;
    }();
    return mails;
}

// Each message gets its position plus one as UID, so UIDs start at 1 and have no gaps. With 100
// samples over 100,000 messages, each sample is stored 1,000 times.
void insertBatches(MailStore &store, int count)
{
    const QList<ParsedMail> &mails = samples();
    for (int start = 0; start < count; start += batchSize) {
        QList<MailRecord> batch;
        // The upper bound is capped at count, so a count that is no multiple of batchSize ends in
        // a shorter batch.
        for (int i = start; i < std::min(count, start + batchSize); ++i)
            batch.append(MailRecord{quint32(i + 1), i % 3 == 0, i % 17 == 0, mails[i % mails.size()]});
        store.insert(batch, QStringLiteral("ACCOUNT"), QStringLiteral("INBOX"));
        // Follows the insert, so the recorded UID is that of the last message already stored: 25,
        // then 50, and so on.
        store.setLastUID(quint32(std::min(count, start + batchSize)), QStringLiteral("ACCOUNT"), QStringLiteral("INBOX"));
    }
}

void BM_InsertInBatches(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        MailStore store(folder.path());
        store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}},
                          QStringLiteral("ACCOUNT"));
        // Called for its side effect: the samples are built while the clock is stopped, not inside
        // the first timed insert.
        samples();
        state.ResumeTiming();
        insertBatches(store, messageCount);
    }
    // kIsRate divides the total by the elapsed time, which turns the message count into messages
    // per second.
    state.counters["messages_per_second"] =
        benchmark::Counter(double(messageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertInBatches)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();



void BM_Search(benchmark::State &state)
{
    QTemporaryDir folder;
    MailStore store(folder.path());
    store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}},
                      QStringLiteral("ACCOUNT"));
    insertBatches(store, messageCount);
    // The first two searches leave out the accents the stored texts have, the address belongs to
    // one sample sender, "relat" is only the beginning of "relatório", and "e-mail" is written
    // with a hyphen and stands in no sample.
    const QStringList searches{QStringLiteral("reuniao"), QStringLiteral("orcamento projeto"), QStringLiteral("sender42@example.org"),
                               QStringLiteral("relat"), QStringLiteral("e-mail")};
    constexpr int runs = 15;
    // A trivial query timed as often as the real ones. Its median stands for what sqlite3 spends
    // before it gets to the statement.
    QList<double> startUp;
    for (int i = 0; i < runs; ++i)
        startUp << sqliteRun(store.url(), QStringLiteral("SELECT count(*) FROM folders"));
    const double baseline = median(startUp);
    double ourTotal = 0;
    double theirTotal = 0;
    for (auto _ : state) {
        for (const QString &words : searches) {
            MailQuery query;
            query.words = words;
            QList<double> ours;
            qsizetype found = 0;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                // Only the store call lies between the timer's start and its reading; building the
                // query object is left out.
                found = store.messages(query).size();
                ours << double(timer.nsecsElapsed()) / 1e6;
            }
            // The same statement; only the peer gets the expression as a literal.
            QString literal = MailStore::searchExpression(words);
            // A single quote is doubled inside an SQL string literal; otherwise it would end the
            // literal early.
            literal.replace(u'\'', QStringLiteral("''"));
            // Has to stay in step with the query the store runs, including columns, order and
            // limit, or the ratio compares different work.
            const QString sql = QStringLiteral("SELECT m.id, m.account, m.folder, m.uid, m.message_id, m.subject, m.from_name, "
                                               "m.from_address, m.date, m.snippet, m.is_read, m.is_flagged, m.has_attachments "
                                               "FROM messages m JOIN message_search ON message_search.rowid = m.id "
                                               "WHERE message_search MATCH '%1' ORDER BY m.date DESC LIMIT 100 OFFSET 0")
                                    .arg(literal);
            QList<double> theirs;
            // A run can come out faster than the median start-up, and the difference is then held
            // at 0 instead of going negative.
            for (int i = 0; i < runs; ++i)
                theirs << std::max(0.0, sqliteRun(store.url(), sql) - baseline);
            const double a = median(ours);
            const double b = median(theirs);
            ourTotal += a;
            theirTotal += b;
            std::printf("search %-24s %4lld rows  store %8.3f ms  sqlite3 %8.3f ms (start-up %.3f ms taken off)  ratio %.2f\n",
                        words.toUtf8().constData(), qint64(found), a, b, baseline, b > 0 ? a / b : 0.0);
        }
    }
    // The average over the searches of their median times, not a median over all runs.
    state.counters["store_median_ms"] = ourTotal / double(searches.size());
    state.counters["sqlite3_median_ms"] = theirTotal / double(searches.size());
    state.counters["ratio"] = theirTotal > 0 ? ourTotal / theirTotal : 0.0;
}
// The totals grow across iterations but are divided only by the number of searches, so the
// counters are right for exactly one iteration.
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
