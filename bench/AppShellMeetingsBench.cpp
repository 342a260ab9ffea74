// The Meetings screen over 2,000 recorded meeting notes and 150 calendar events (15 days of 10,
// written by the calendar tests' other program into a calendar service of its own: the program
// runs itself again under scripts/with-eds when there is none): one screen on each span drawing
// its list and its detail again from the model (rows, chips and the detail's inputs worked out;
// what did not change is not laid out again), then the same followed by painting both screens at
// 1280 by 800, against one working out of the snapshot's recorded meetings
// (`MeetingNote::meetings`) in the same run.
#include "BenchReport.h"

#include "ai/MeetingNote.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingsView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

using namespace zelk;

namespace {

// Today at 08:00 local time, the base of the event times: slot 0 of day 0 starts here, slot 9 at
// 17:00, so some of today's events may be over when the bench runs.
const QDateTime at = QDateTime(QDate::currentDate(), QTime(8, 0));

VaultSnapshot &snapshot()
{
    // Built on the first call and kept. main makes that call through setSnapshot, so writing and
    // scanning the files stays out of the timings.
    static VaultSnapshot made = [] {
        // Static because QTemporaryDir deletes its directory when destroyed; this way the files
        // last as long as the snapshot made from them.
        static QTemporaryDir root;
        for (int note = 0; note < 2000; ++note) {
            const bool transcript = note % 2 == 1;
            const QString name = QStringLiteral("Meeting %1 - %2").arg(note / 2).arg(transcript ? u"Transcript" : u"Summary");
            // Notes come in pairs that share a number: notes 4 and 5 become "Meeting 2 - Summary"
            // and "Meeting 2 - Transcript", and the summary ends with a link to its transcript by
            // name.
            QString text = transcript ? QStringLiteral("---\ntags: [meeting, meeting-transcript]\n---\n**[09:05] Me:** Words %1.\n").arg(note)
                                      : QStringLiteral("---\ntags: [meeting]\n---\n# Meeting %1\n\nAgreed on %2.\n\n---\n\n[[%3]]\n")
                                            .arg(note / 2).arg(note).arg(QStringLiteral("Meeting %1 - Transcript").arg(note / 2));
            const QString path = QDir(root.path()).filePath(QStringLiteral("Resources/Meetings/%1.md").arg(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text.toUtf8());
        }
        return Vault(root.path()).scan();
    }();
    return made;
}

bool addEvents()
{
    QString calendar = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n");
    // Picked by slot % 4, each link in a different property; slots 3 and 7 of a day get the empty
    // string, an event with no link.
    const QStringList links{QStringLiteral("LOCATION:https://us02web.zoom.us/j/12345678901\r\n"),
                            QStringLiteral("URL:https://meet.google.com/abc-defg-hij\r\n"),
                            QStringLiteral("DESCRIPTION:https://teams.microsoft.com/l/meetup-join/19%3ameeting\r\n"), QString()};
    for (int day = 0; day < 15; ++day)
        for (int slot = 0; slot < 10; ++slot) {
            const QDateTime start = at.addDays(day).addSecs(slot * 3600);
            // The trailing Z marks the time as UTC, so local times are converted first.
            const auto stamp = [](const QDateTime &time) { return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
            // The last arg call fills %4, %5 and %6 in one pass. The links must go in there: one
            // contains "%3a", which a later arg call would take for the placeholder %3. Day 2,
            // slot 3 gives UID e-2-3 and "Meeting 23", from 11:00 to 11:30.
            calendar += QStringLiteral("BEGIN:VEVENT\r\nUID:e-%1-%2\r\nSUMMARY:Meeting %3\r\nDTSTART:%4\r\nDTEND:%5\r\n"
                                       "ATTENDEE;CN=first.last@x.com:mailto:first.last@x.com\r\nATTENDEE;CN=Bea:mailto:bea@x.com\r\n"
                                       "%6END:VEVENT\r\n")
                            .arg(day).arg(slot).arg(day * 10 + slot).arg(stamp(start), stamp(start.addSecs(1800)), links.at(slot % 4));
        }
    calendar += QStringLiteral("END:VCALENDAR\r\n");
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(ZELK_SOURCE_DIR "/tests/app/model/calendar/peer.py"), QStringLiteral("add"), QStringLiteral("system-calendar")});
    peer.waitForStarted();
    peer.write(calendar.toUtf8());
    // Ends the peer's standard input, so that a read to the end of it can return.
    peer.closeWriteChannel();
    // False if the peer did not start, ran past two minutes or exited with another code than 0.
    return peer.waitForFinished(120000) && peer.exitCode() == 0;
}

// Globals, as a benchmark function receives just its state; main sets them before the run.
AppModel *model = nullptr;
MeetingsView *past = nullptr;
MeetingsView *upcoming = nullptr;

void meetingsAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MeetingNote::meetings(snapshot()).size());
}

// One iteration covers both screens, so its time is the sum of the two.
void redraw(benchmark::State &state, bool paint)
{
    QImage image(upcoming->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (MeetingsView *view : {past, upcoming}) {
            view->refresh();
            // Delivers the posted layout requests now, inside the timed part; no event loop runs
            // here to do it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (paint)
                view->render(&image);
        }
        benchmark::DoNotOptimize(image.constBits());
        // Frees what was handed to deleteLater, with the clock stopped. Otherwise such objects
        // would pile up from one iteration to the next.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The script must set ZELK_EDS_BUS, or the program would start itself again without end. It
    // gets this program's path and arguments as its own, closed by the null pointer execv
    // requires.
    if (qEnvironmentVariableIsEmpty("ZELK_EDS_BUS")) {
        std::vector<char *> command{const_cast<char *>(ZELK_SOURCE_DIR "/scripts/with-eds")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        execv(command.front(), command.data());
        // Reached just when execv failed, since on success it does not return.
        std::perror("scripts/with-eds");
        return 1;
    }
    // Must come before QApplication, which picks its platform as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The events are in the calendar before the agenda connects below.
    if (!addEvents()) {
        std::fprintf(stderr, "the calendar's other program could not add the events\n");
        return 1;
    }
    model = new AppModel;
    // Answers yes on whatever machine this runs, so the screens do not depend on it.
    model->meetings()->captureAvailable = [] { return true; };
    model->setSnapshot(snapshot());
    model->agenda()->connect();
    // Runs the event loop while waiting, for up to two minutes; a revision above 0 counts as the
    // first answer.
    if (!QTest::qWaitFor([] { return model->agenda()->revision() > 0; }, 120000)) {
        std::fprintf(stderr, "the calendar never answered\n");
        return 1;
    }
    past = new MeetingsView(model);
    past->setSpan(MeetingsSpan::past);
    upcoming = new MeetingsView(model);
    upcoming->setSpan(MeetingsSpan::upcoming);
    for (MeetingsView *view : {past, upcoming}) {
        view->resize(1280, 800);
        view->show();
    }
    // Handles the events left from showing the screens, so that the first iteration does not pay
    // for them.
    QCoreApplication::processEvents();
    std::printf("%lld recorded meetings, %lld events\n", qlonglong(upcoming->meetings().size()),
                qlonglong(model->agenda()->events().size()));

    // The count becomes part of the benchmark names, so a change here needs the same change in the
    // "iterations:50" names below.
    const int iterations = 50;
    benchmark::RegisterBenchmark("Meetings/SnapshotMeetings", meetingsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::RegisterBenchmark("Meetings/Redraw", [](benchmark::State &state) { redraw(state, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::RegisterBenchmark("Meetings/RedrawAndPaint", [](benchmark::State &state) { redraw(state, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QString alone = QStringLiteral("Meetings/SnapshotMeetings/iterations:50");
    // A Redraw of 2.00 means that refreshing both screens takes as long as working out the
    // recorded meetings twice.
    std::printf("\nOver one VaultSnapshot meetings: Redraw %.2f RedrawAndPaint %.2f\n",
                reporter.ratio(QStringLiteral("Meetings/Redraw/iterations:50"), alone),
                reporter.ratio(QStringLiteral("Meetings/RedrawAndPaint/iterations:50"), alone));
    // The screens go before the model they were built on, and before the QApplication, which
    // widgets must not outlive.
    delete past;
    delete upcoming;
    delete model;
    return 0;
}
