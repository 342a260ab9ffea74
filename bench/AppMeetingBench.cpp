// Meeting transcription and the live file. Both decoders of a capture at once on a 10-minute
// WAV of espeak-ng speech, beside pocketsphinx_continuous -infile on the same file, with the
// real-time factor; saving the live file at 3,000 lines beside a plain QSaveFile write of the
// same bytes.
#include "BenchReport.h"

#include "ai/LiveMeeting.h"
#include "model/meeting/MeetingCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace zelk::bench {
namespace {

// Created on first use and removed when the program exits, so the sound files and the saved
// meetings share one temporary place.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Waits without a time limit. A program that crashes or returns an error is named on stderr
// together with its own message, and the benchmark goes on.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
}

constexpr double minutes = 10;

// 10 minutes of sentences with pauses, at 16 kHz mono (what pocketsphinx_continuous reads).
const QString &talk()
{
    // The static makes the sound file once, on the first call, so the capture and
    // pocketsphinx_continuous read the same recording and generating it falls outside both
    // timings.
    static const QString path = [] {
        const QDir dir(folder().path());
        QStringList parts;
        const char *sentences[] = {"The quarterly report is ready for review",
                                   "We will ship the new release next week",
                                   "Please send the budget to the finance team",
                                   "Let us meet again on Thursday afternoon"};
        int n = 0;
        for (const char *sentence : sentences) {
            // n is raised here, so the pause after s0.wav is p1.wav and the order becomes s0, p1,
            // s1, p2 and so on.
            const QString spoken = dir.filePath(QStringLiteral("s%1.wav").arg(n++));
            run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), spoken, QString::fromLatin1(sentence)});
            parts << spoken;
            const QString pause = dir.filePath(QStringLiteral("p%1.wav").arg(n));
            // sox makes 1.5 seconds of silence. It uses 22,050 Hz, mono and 16 bits like the
            // espeak-ng output, because sox joins files only when their rate and channels agree.
            run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
                                        QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), pause,
                                        QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("1.5")});
            parts << pause;
        }
        const QString piece = dir.filePath(QStringLiteral("piece.wav"));
        // With several inputs and one output, sox writes them one after another.
        run(QStringLiteral("sox"), parts + QStringList{piece});
        const QString out = dir.filePath(QStringLiteral("talk.wav"));
        // Repeated to the length, then cut to exactly 10 minutes.
        run(QStringLiteral("sox"), {piece, QStringLiteral("-r"), QStringLiteral("16000"), out, QStringLiteral("repeat"),
                                    QStringLiteral("200"), QStringLiteral("trim"), QStringLiteral("0"),
                                    QString::number(minutes * 60)});
        return out;
    }();
    return path;
}

// Seconds from the start until each source's last result, for the last run.
double lastResult[2] = {0, 0};
// Indexed, like the times above, by the integer value of the speaker, so that value has to be 0 or
// 1. main prints index 0 as the microphone and index 1 as the call.
int lines[2] = {0, 0};

void BM_CaptureBothDecoders(benchmark::State &state)
{
    const QString wav = talk();
    for (auto _ : state) {
        std::mutex lock;
        std::condition_variable ended;
        int done = 0;
        QElapsedTimer clock;
        MeetingCapture::Callbacks callbacks;
        // The mutex protects these arrays and the counter below, since two decoders may report at
        // the same moment.
        callbacks.onLine = [&](MeetingSpeaker speaker, const QString &) {
            std::lock_guard<std::mutex> guard(lock);
            lastResult[int(speaker)] = double(clock.nsecsElapsed()) / 1e9;
            ++lines[int(speaker)];
        };
        // Handed to both inputs as their end notice. The wait below looks for exactly 2, so it
        // counts on one call from each.
        const auto finished = [&] {
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            ended.notify_all();
        };
        MeetingCapture::Inputs inputs;
        // Both sides read the same file, so the two decoders carry the same load at the same time.
        inputs.me = [&] { return AudioInput::wavFile(wav, 4096, finished); };
        inputs.others = [&] { return AudioInput::wavFile(wav, 4096, finished); };
        lines[0] = lines[1] = 0;
        // Starts before the capture is created, so setting it up counts, just as the peer's time
        // includes the start of its process.
        clock.start();
        auto capture = MeetingCapture::create(callbacks, inputs);
        capture->start(QLocale(QStringLiteral("en_US")));
        {
            std::unique_lock<std::mutex> guard(lock);
            // The predicate is tested before sleeping, so nothing is lost if both files end before
            // this line is reached.
            ended.wait(guard, [&] { return done == 2; });
        }
        // Called after the guard's scope has closed. A last line delivered during the stop needs
        // the same mutex and would block if it were still held here.
        capture->stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_CaptureBothDecoders)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_PocketsphinxContinuous(benchmark::State &state)
{
    const QString wav = talk();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The log goes to /dev/null, so writing it does not weigh on the time; starting the
        // process and loading its model do.
        run(QStringLiteral("pocketsphinx_continuous"),
            {QStringLiteral("-infile"), wav, QStringLiteral("-logfn"), QStringLiteral("/dev/null")});
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_PocketsphinxContinuous)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

LiveMeeting longMeeting()
{
    LiveMeeting meeting;
    meeting.title = QStringLiteral("Quarterly planning");
    meeting.started = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3000; ++i)
        meeting.lines.append(TranscriptLine::make(i % 2 ? MeetingSpeaker::others : MeetingSpeaker::me,
                                                  QStringLiteral("we should look at the numbers for line %1 again").arg(i),
                                                  meeting.started.addSecs(i)));
    return meeting;
}

void BM_PersistAt3000Lines(benchmark::State &state)
{
    // Built before the loop, so the time covers save() alone.
    const LiveMeeting meeting = longMeeting();
    const QString dir = folder().filePath(QStringLiteral("support"));
    for (auto _ : state)
        meeting.save(dir);
}
BENCHMARK(BM_PersistAt3000Lines)->Unit(benchmark::kMillisecond);

void BM_PlainSaveFileOfTheSameBytes(benchmark::State &state)
{
    // The JSON is made once ahead of the loop, so this side measures the file write without any
    // serialization.
    const QByteArray bytes = longMeeting().toJson();
    const QString path = folder().filePath(QStringLiteral("plain.json"));
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // QSaveFile writes to a temporary file and puts it in place on commit; without this call
        // the target would not be written.
        file.commit();
    }
}
BENCHMARK(BM_PlainSaveFileOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelk::bench

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zelk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using zelk::bench::lastResult;
    // The names carry the iterations and manual_time suffixes from the registrations, so both must
    // change together.
    const double both = reporter.times.value(QStringLiteral("BM_CaptureBothDecoders/iterations:1/manual_time"));
    const double peer = reporter.times.value(QStringLiteral("BM_PocketsphinxContinuous/iterations:1/manual_time"));
    if (both > 0 && peer > 0) {
        std::printf("10-minute WAV, both decoders at once: %.1f s (%d and %d lines)\n", both, zelk::bench::lines[0],
                    zelk::bench::lines[1]);
        // The real-time factor divides by the 600 seconds of sound: a last line at 150 s gives
        // 0.25, and anything under 1 is faster than the speech itself.
        std::printf("  microphone decoder: last line at %.1f s = %.2fx pocketsphinx_continuous (%.1f s), real-time factor %.3f\n",
                    lastResult[0], lastResult[0] / peer, peer, lastResult[0] / (zelk::bench::minutes * 60));
        std::printf("  call decoder:       last line at %.1f s = %.2fx pocketsphinx_continuous, real-time factor %.3f\n",
                    lastResult[1], lastResult[1] / peer, lastResult[1] / (zelk::bench::minutes * 60));
        std::printf("  whole capture: %.2fx pocketsphinx_continuous, real-time factor %.3f\n", both / peer,
                    both / (zelk::bench::minutes * 60));
    }
    // Printed when the ratio is above 0, so a run filtered to other benchmarks leaves this line
    // out.
    const double persist = reporter.ratio(QStringLiteral("BM_PersistAt3000Lines"), QStringLiteral("BM_PlainSaveFileOfTheSameBytes"));
    if (persist > 0)
        std::printf("live file at 3,000 lines: persist / plain QSaveFile = %.2fx\n", persist);
    return 0;
}
