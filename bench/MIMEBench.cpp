// Reading mail: a 5 MB HTML newsletter, 10,000 ordinary messages, and markup that never closes
// (1 MB and 4 MB: the time per byte stays the same when no scan restarts from every "<").
// Throughput is reported as bytes per second.
#include "mail/MIME.h"
#include "mail/OutgoingMail.h"

#include <benchmark/benchmark.h>

using namespace zelk;

namespace {

// Times MIME::parse on one large HTML message and on many small ones, and the two HTML text
// functions on markup full of openings that are never closed. The inputs are built in memory
// before the timed loops, so only the parsing is measured. Bytes processed are set from the input
// sizes, which makes the rates comparable between sizes.
QByteArray newsletter(qsizetype size)
{
    QByteArray html = "<html><head><title>News</title><style>td { color: #333 } .x { margin: 0 }</style></head><body>";
    int item = 0;
    // Whole items are added until the size is reached, so the HTML ends up slightly above it.
    while (html.size() < size) {
        ++item;
        html += "<table class=\"x\"><tr><td><h2>Story " + QByteArray::number(item)
            + "</h2></td></tr><tr><td><p>Caf&eacute; &amp; cr&egrave;me &mdash; read <a href=\"https://example.com/s/"
            + QByteArray::number(item) + "\">more&nbsp;here</a>.</p><!-- tracking --><img src=\"x.png\"><br/></td></tr></table>\n";
    }
    html += "</body></html>";
    return "From: news@example.com\r\nTo: you@example.com\r\nSubject: =?UTF-8?Q?Not=C3=ADcias?=\r\n"
           "Date: Tue, 3 Mar 2026 09:05:07 +0000\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html;
}

QList<QByteArray> ordinary(int count)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        OutgoingMail mail(MailAddress{QStringLiteral("Ana Lima"), QStringLiteral("ana@example.com")},
                          {MailAddress{QStringLiteral("Bo"), QStringLiteral("bo@example.org")}}, {}, {},
                          QStringLiteral("Re: reunião número %1").arg(i),
                          QStringLiteral("Olá,\n\nsegue a resposta %1.\n\n> citação anterior\n> mais uma linha\n").arg(i)
                              .repeated(8));
        // One message in ten, so 1,000 of the 10,000, carries a 20,000-byte attachment. Its fill
        // byte is the low byte of i: message 260 is filled with 4.
        if (i % 10 == 0)
            mail.attachments = {OutgoingAttachment{QStringLiteral("nota %1.pdf").arg(i), QStringLiteral("application/pdf"),
                                                   QByteArray(20000, char(i))}};
        out.append(mail.rfc822());
    }
    return out;
}

void newsletterMessage(benchmark::State &state)
{
    const QByteArray message = newsletter(5 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(MIME::parse(message));
    state.SetBytesProcessed(state.iterations() * message.size());
}

void ordinaryMessages(benchmark::State &state)
{
    const QList<QByteArray> messages = ordinary(10000);
    qint64 bytes = 0;
    // Added up beforehand, as the messages differ in length and one iteration parses them all.
    for (const QByteArray &message : messages)
        bytes += message.size();
    for (auto _ : state) {
        for (const QByteArray &message : messages)
            benchmark::DoNotOptimize(MIME::parse(message));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void unclosedMarkup(benchmark::State &state)
{
    // The pattern is 28 characters long, so the division keeps the text just under the requested
    // size: 1,048,576 / 28 gives 37,449 repeats, or 1,048,572 characters.
    const QString text = QString(QStringLiteral("<style <!-- <a [x](http: <b ")).repeated(state.range(0) / 28);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MIME::plainTextFromHTML(text));
        benchmark::DoNotOptimize(MIME::snippet(text, 200));
    }
    // Times 2 because both calls take the whole text. It is plain ASCII, so characters and bytes
    // agree.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

BENCHMARK(newsletterMessage)->Unit(benchmark::kMillisecond);
BENCHMARK(ordinaryMessages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(unclosedMarkup)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
