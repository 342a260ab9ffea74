// The floating meeting panel's transcript after 3,000 final lines: one change of the partial
// words (the tail replaced in place, the view scrolled to the end and painted), 500 times, beside
// appending the same words as a line to a plain QPlainTextEdit of 3,000 lines and painting it, in
// the same run. The goal is well under a frame (16 ms) per change.
#include "BenchReport.h"

#include "views/meetings/MeetingTranscript.h"

#include <QApplication>
#include <QDateTime>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

constexpr int finals = 3000;
constexpr int updates = 500;

QString words(int line) { return QStringLiteral("Line %1: we went over the launch plan and who owns which part of it.").arg(line); }

MeetingTranscriptView *transcript = nullptr;
QPlainTextEdit *plain = nullptr;
QList<TranscriptLine> lines;

void partialUpdate(benchmark::State &state)
{
    int step = 0;
    for (auto _ : state) {
        QHash<MeetingSpeaker, QString> partial;
        partial.insert(MeetingSpeaker::me, words(step).left(10 + step % 50));
        if (step % 3 == 0)
            partial.insert(MeetingSpeaker::others, words(step + 1).left(20));
        transcript->showTranscript(lines, partial);
        transcript->viewport()->repaint();
        ++step;
    }
}

void plainAppend(benchmark::State &state)
{
    int step = 0;
    for (auto _ : state) {
        plain->appendPlainText(words(step).left(10 + step % 50));
        plain->viewport()->repaint();
        ++step;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    transcript = new MeetingTranscriptView;
    plain = new QPlainTextEdit;
    plain->setReadOnly(true);
    const QDateTime now = QDateTime::currentDateTime();
    for (QPlainTextEdit *view : {static_cast<QPlainTextEdit *>(transcript), plain}) {
        view->resize(368, 360);
        view->show();
    }
    for (int line = 0; line < finals; ++line) {
        lines.append(TranscriptLine::make(line % 2 ? MeetingSpeaker::me : MeetingSpeaker::others, words(line), now));
        transcript->showTranscript(lines, {});
        plain->appendPlainText(words(line));
    }
    QCoreApplication::processEvents();

    benchmark::RegisterBenchmark("Transcript/PartialUpdate", partialUpdate)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(updates);
    benchmark::RegisterBenchmark("Transcript/PlainAppend", plainAppend)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(updates);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.times.value(QStringLiteral("Transcript/PartialUpdate/iterations:500"));
    const double theirs = reporter.times.value(QStringLiteral("Transcript/PlainAppend/iterations:500"));
    std::printf("\nPer partial update after %d finals: %.3f ms; appending to a plain QPlainTextEdit: %.3f ms; ratio %.2f\n",
                finals, ours / 1000.0, theirs / 1000.0, theirs > 0 ? ours / theirs : 0.0);
    delete transcript;
    delete plain;
    return 0;
}
