// The mail store on disk: 100,000 messages inserted as the sync engine inserts them (batches of
// 25, one transaction each, in a real SQLite file with its full-text rows), reported as messages
// per second.
#include "mail/MIME.h"
#include "mail/OutgoingMail.h"
#include "mailstore/MailStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zelk;

namespace {

constexpr int messageCount = 100000;
constexpr int batchSize = 25;

// A hundred distinct real messages (parsed from their bytes), reused under new UIDs.
const QList<ParsedMail> &samples()
{
    static const QList<ParsedMail> mails = [] {
        QList<ParsedMail> out;
        const QStringList words{QStringLiteral("reunião"), QStringLiteral("orçamento"), QStringLiteral("projeto"),
                                QStringLiteral("invoice"), QStringLiteral("meeting"), QStringLiteral("contrato"),
                                QStringLiteral("viagem"), QStringLiteral("relatório"), QStringLiteral("agenda")};
        for (int i = 0; i < 100; ++i) {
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

void insertBatches(MailStore &store, int count)
{
    const QList<ParsedMail> &mails = samples();
    for (int start = 0; start < count; start += batchSize) {
        QList<MailRecord> batch;
        for (int i = start; i < std::min(count, start + batchSize); ++i)
            batch.append(MailRecord{quint32(i + 1), i % 3 == 0, i % 17 == 0, mails[i % mails.size()]});
        store.insert(batch, QStringLiteral("ACCOUNT"), QStringLiteral("INBOX"));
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
        samples();
        state.ResumeTiming();
        insertBatches(store, messageCount);
    }
    state.counters["messages_per_second"] =
        benchmark::Counter(double(messageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertInBatches)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
