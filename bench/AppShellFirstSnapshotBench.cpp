// The main window over vaults of 1,000, 10,000 and 100,000 notes (about 2.2 KB each, with tags,
// links and task lines), from the end of the model's first scan until the window is idle again:
// the main thread's own CPU time and its longest stall (the largest gap of a 1 ms heartbeat, in a
// pass of its own so that the heartbeat's ticks are not counted as work), and how long letters
// typed into the search field the moment the scan ends take to show there, each beside the first
// scan's own time. Then the same after a rescan that finds one note changed. Goals at 100,000
// notes: no stall over 100 ms, the main thread's work under 1 s, the letters at once.
//
// With --lifelike the vaults hold notes as users' vaults do (front matter, tags, tasks due
// before, on and after today, notes from one line to hundreds of paragraphs), and the figures
// come for every screen a user can start on. With --search, a word most notes hold is typed
// into the settled window over the lifelike vault: the time until its results are shown, less
// the search's wait, beside `rg -i -F -l` finding the files that hold it; and how late a letter
// typed the moment the results for the text before it arrive shows in the field.
//
//   bench_AppShellFirstSnapshotBench [--sizes 1000,10000,100000] [--route today] [--lifelike]
//       [--routes today,allNotes,tasks:list,tasks:week,map] [--passes 3] [--first-only] [--search]
// (--route names the screen the window opens on, as the "startRoute" setting does; a route
// "tasks:MODE" opens the tasks screen in that mode, as "plannerMode" does.)
#include "BenchVault.h"
#include "MainThread.h"
#include "StyledNote.h"

#include "model/AppModel.h"
#include "views/browse/NoteList.h"
#include "views/search/SearchResultsView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <vector>

using namespace zelk;
using namespace Qt::StringLiterals;

namespace {

pthread_t g_mainThread;
QString g_route = u"today"_s;
int g_passes = 3;

// The main thread's CPU time in milliseconds, read from any thread.
double mainThreadCpuMs()
{
    clockid_t clock;
    if (pthread_getcpuclockid(g_mainThread, &clock) != 0)
        return 0;
    timespec time{};
    clock_gettime(clock, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

// Runs the event loop for this long, sleeping between events.
void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds, asking every 10 ms and sleeping between: a
// wait that spins would count as the main thread's work.
void waitUntil(const std::function<bool()> &condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    if (!condition())
        loop.exec();
}

enum class Measure { work, stall, typing };

// Letters typed while the main thread takes the scan in: one every 20 ms for 1.5 s from the scan's
// end, posted as a user's keys are. Each key's event is made on the main thread beforehand.
class Typist
{
public:
    static constexpr int letters = 75;

    Typist()
    {
        for (int i = 0; i < letters; ++i)
            m_keys.push_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
        m_posted.resize(letters);
    }
    ~Typist()
    {
        finish();
        for (int i = m_sent; i < letters; ++i)
            delete m_keys[i];
    }
    // From the scanning thread, the moment the scan ends.
    void begin(QObject *field)
    {
        m_thread = std::thread([this, field] {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < letters; ++i) {
                while (clock.elapsed() < i * 20)
                    QThread::msleep(1);
                m_posted[i].start();
                ++m_sent;
                QCoreApplication::postEvent(field, m_keys[i]);
            }
        });
    }
    // Before the field goes.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // On the main thread, as the field shows `count` letters.
    void shown(qsizetype count)
    {
        if (count >= 1 && count <= letters)
            m_longest = std::max(m_longest, m_posted[count - 1].nsecsElapsed() / 1e6);
    }
    double longest() const { return m_longest; }

private:
    std::vector<QKeyEvent *> m_keys;
    std::vector<QElapsedTimer> m_posted;
    std::atomic<int> m_sent = 0;
    std::thread m_thread;
    double m_longest = 0;
};

struct Figures
{
    double scanMs = 0;
    double value = 0;
};

// One start of the application on `root`: the window settles before the first scan is let go.
// With `rescan`, what is measured is the rescan after one note changed, once the first has settled.
Figures onePass(const QString &root, qsizetype notes, Measure measure, bool rescan)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"vaultPath"_s, root);
    const QStringList route = g_route.split(u':');
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"startRoute"_s, route.first());
    if (route.size() > 1)
        QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"plannerMode"_s, route.at(1));
    AppModel model;
    Typist typist;
    std::atomic<QObject *> typeInto = nullptr;
    QSemaphore gate;
    std::atomic<double> scanMs = 0;
    std::atomic<double> cpuAtScanEnd = 0;
    model.scanner = [&](const Vault &vault) {
        gate.acquire();
        QElapsedTimer clock;
        clock.start();
        VaultSnapshot snapshot = vault.scan();
        scanMs = clock.nsecsElapsed() / 1e6;
        cpuAtScanEnd = mainThreadCpuMs();
        if (QObject *field = typeInto.exchange(nullptr))
            typist.begin(field);
        return snapshot;
    };
    model.start();
    AppEntry entry(&model, false);
    entry.window()->show();
    idle(1000);
    QLineEdit *field = entry.window()->mainView()->header()->searchField();
    QObject::connect(field, &QLineEdit::textChanged, field, [&](const QString &text) { typist.shown(text.size()); });

    const QString changedID = u"Inbox/Topic 0/Note 0.md"_s;
    const auto changed = [&] {
        const std::optional<Note> note = model.note(changedID);
        return note && note->body.utf8().endsWith("One more line.\n");
    };
    const auto firstApplied = [&] { return model.snapshot().notes.size() == notes; };
    const auto settle = [&](const std::function<bool()> &applied) {
        waitUntil(applied);
        // Whatever the snapshot set off, workers' answers included, has ended by then.
        idle(3000);
    };
    if (rescan) {
        gate.release();
        settle(firstApplied);
    }
    if (measure == Measure::typing)
        typeInto = field;
    bench::Heartbeat heartbeat;
    if (measure == Measure::stall)
        heartbeat.start();
    const double cpuBefore = mainThreadCpuMs();
    // Every later scan passes at once.
    gate.release(1000);
    if (rescan) {
        // The watcher sees the change and the model scans again.
        QFile file(root + u"/"_s + changedID);
        file.open(QIODevice::Append);
        file.write("One more line.\n");
        file.close();
    }
    settle(rescan ? std::function<bool()>(changed) : std::function<bool()>(firstApplied));
    typist.finish();
    Figures figures{scanMs, 0};
    switch (measure) {
    case Measure::work: figures.value = mainThreadCpuMs() - std::max(cpuBefore, cpuAtScanEnd.load()); break;
    case Measure::stall: figures.value = heartbeat.stop(); break;
    case Measure::typing: figures.value = typist.longest(); break;
    }
    if (rescan) {
        QFile file(root + u"/"_s + changedID);
        file.open(QIODevice::ReadWrite);
        file.resize(file.size() - qsizetype(sizeof("One more line.\n") - 1));
    }
    return figures;
}

// The median of three passes for the work and the stall, one pass for the typing.
void report(const QString &root, qsizetype notes, bool rescan)
{
    std::vector<double> scans, work, stall;
    for (int i = 0; i < g_passes; ++i) {
        const Figures one = onePass(root, notes, Measure::work, rescan);
        scans.push_back(one.scanMs);
        work.push_back(one.value);
        const Figures other = onePass(root, notes, Measure::stall, rescan);
        scans.push_back(other.scanMs);
        stall.push_back(other.value);
    }
    const double typing = onePass(root, notes, Measure::typing, rescan).value;
    const double scan = bench::median(scans);
    std::printf("%6lld notes, %s, %s: scan %.0f ms; main thread's work %.0f ms (%.2fx the scan), longest stall %.0f ms "
                "(%.2fx), a typed letter shown at the latest after %.0f ms (%.2fx, %s)\n",
                qlonglong(notes), qPrintable(g_route), rescan ? "a rescan with one note changed" : "the first snapshot", scan,
                bench::median(work), bench::median(work) / scan, bench::median(stall), bench::median(stall) / scan,
                typing, typing / scan, typing <= 100 ? "at once" : "late");
    std::fflush(stdout);
}

// The window over the vault, settled on Today: `word` typed into the search field; the time
// from its last letter until the results view lists every note the model found, less the
// search's wait, beside `rg -i -F -l` over the same files (the better of three runs each).
void reportSearch(const QString &root, qsizetype notes, const QString &word)
{
    std::vector<double> shown, found;
    qsizetype results = 0, files = 0;
    for (int i = 0; i < 3; ++i) {
        QSettings(u"Zelk"_s, u"Zelk"_s).clear();
        QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"vaultPath"_s, root);
        QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"startRoute"_s, u"today"_s);
        AppModel model;
        model.start();
        AppEntry entry(&model, false);
        entry.window()->show();
        waitUntil([&] { return model.snapshot().notes.size() == notes; });
        idle(3000);
        QLineEdit *field = entry.window()->mainView()->header()->searchField();
        field->setFocus();
        for (qsizetype letter = 0; letter + 1 < word.size(); ++letter) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, word.mid(letter, 1));
            QCoreApplication::sendEvent(field, &key);
        }
        QKeyEvent last(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, word.right(1));
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(field, &last);
        const auto listed = [&] {
            const SearchResultsView *view = entry.window()->mainView()->detailArea()->results();
            return model.searchText() == word && !model.searchResults().isEmpty() && view
                   && view->list()->notes()->rowCount() == model.searchResults().size();
        };
        waitUntil(listed);
        // Drawn: the event loop is back with the results on screen.
        QCoreApplication::processEvents();
        shown.push_back(clock.nsecsElapsed() / 1e6 - double(model.searchWait.count()));
        results = model.searchResults().size();

        QElapsedTimer rg;
        rg.start();
        QProcess peer;
        peer.start(u"rg"_s, {u"-i"_s, u"-F"_s, u"-l"_s, word, root});
        peer.waitForFinished(-1);
        found.push_back(rg.nsecsElapsed() / 1e6);
        files = peer.readAllStandardOutput().count('\n');
    }
    const double ours = *std::min_element(shown.begin(), shown.end());
    const double peer = *std::min_element(found.begin(), found.end());
    std::printf("%6lld notes, a search for \"%s\" (%lld results; rg lists %lld files): shown %.0f ms after its wait, "
                "rg -i -F -l %.0f ms (%.2fx; goal at most 2x)\n",
                qlonglong(notes), qPrintable(word), qlonglong(results), qlonglong(files), ours, peer, ours / peer);
    std::fflush(stdout);
}

// The word typed into the settled window a letter at a time, each next letter posted the moment
// the results for the text before it arrive, before any screen has taken them in: how long the
// latest of those letters takes to show in the field.
double typingAsResultsArrive(const QString &root, qsizetype notes, const QString &word)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"vaultPath"_s, root);
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"startRoute"_s, u"today"_s);
    AppModel model;
    QLineEdit *field = nullptr;
    qsizetype typed = 0;
    QElapsedTimer posted;
    double longest = 0;
    const auto type = [&] {
        posted.start();
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, word.mid(typed++, 1)));
    };
    // Connected before any screen is made, so the letter is posted before a screen's slot runs.
    QObject::connect(&model, &AppModel::searchResultsChanged, &model, [&] {
        if (field && typed < word.size() && !model.searchResults().isEmpty() && model.searchText() == word.left(typed))
            type();
    });
    model.start();
    AppEntry entry(&model, false);
    entry.window()->show();
    waitUntil([&] { return model.snapshot().notes.size() == notes; });
    idle(3000);
    field = entry.window()->mainView()->header()->searchField();
    field->setFocus();
    QObject::connect(field, &QLineEdit::textChanged, field, [&](const QString &text) {
        if (text.size() == typed)
            longest = std::max(longest, posted.nsecsElapsed() / 1e6);
    });
    type();
    waitUntil([&] { return field->text() == word && model.searchText() == word && !model.searchResults().isEmpty(); });
    idle(1000);
    return longest;
}

// What the vault holds that the screens list: its tasks, those open and due by today.
void describeVault(const QString &root, qsizetype notes)
{
    AppModel model;
    model.setVault(Vault(root));
    model.rescan();
    waitUntil([&] { return model.snapshot().notes.size() == notes; });
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    qsizetype open = 0, due = 0;
    for (const TaskItem &task : model.tasks()) {
        if (task.status == TaskStatus::done)
            continue;
        ++open;
        if (task.due && *task.due <= today)
            ++due;
    }
    std::printf("%6lld notes: %lld tasks, %lld open, %lld of them due by today\n", qlonglong(notes),
                qlonglong(model.tasks().size()), qlonglong(open), qlonglong(due));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    g_mainThread = pthread_self();
    QTemporaryDir home;
    bench::useOwnHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Zelk"_s);
    QApplication::setOrganizationName(u"Zelk"_s);
    AppEntry::registerScreens();

    QList<qsizetype> sizes{1000, 10000, 100000};
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(u"--sizes"_s); at >= 0 && at + 1 < arguments.size()) {
        sizes.clear();
        for (const QString &size : arguments[at + 1].split(u','))
            sizes << size.toLongLong();
    }
    if (const qsizetype at = arguments.indexOf(u"--route"_s); at >= 0 && at + 1 < arguments.size())
        g_route = arguments[at + 1];
    QStringList routes{g_route};
    if (const qsizetype at = arguments.indexOf(u"--routes"_s); at >= 0 && at + 1 < arguments.size())
        routes = arguments[at + 1].split(u',');
    if (const qsizetype at = arguments.indexOf(u"--passes"_s); at >= 0 && at + 1 < arguments.size())
        g_passes = std::max(1, arguments[at + 1].toInt());
    const bool lifelike = arguments.contains(u"--lifelike"_s);
    const bool firstOnly = arguments.contains(u"--first-only"_s);
    if (arguments.contains(u"--search"_s)) {
        for (const qsizetype notes : sizes) {
            const QString root = bench::vaultOnDisk(int(notes), 0, {}, bench::NoteShapes::lifelike);
            QThread::msleep(2100);
            reportSearch(root, notes, u"note"_s);
            const double typing = typingAsResultsArrive(root, notes, u"note"_s);
            std::printf("%6lld notes, \"note\" typed a letter as the results before it arrive: a letter shown at the latest "
                        "after %.0f ms (%s)\n",
                        qlonglong(notes), typing, typing <= 100 ? "at once" : "late");
            std::fflush(stdout);
        }
        return 0;
    }
    for (const qsizetype notes : sizes) {
        const QString root = lifelike ? bench::vaultOnDisk(int(notes), 0, {}, bench::NoteShapes::lifelike)
                                      : bench::vaultOnDisk(int(notes), 1500);
        // Notes just written are read again by every scan: let them settle first.
        QThread::msleep(2100);
        if (lifelike)
            describeVault(root, notes);
        for (const QString &route : std::as_const(routes)) {
            g_route = route;
            report(root, notes, false);
            if (!firstOnly)
                report(root, notes, true);
        }
    }
    std::printf("goals at 100,000 notes: no stall over 100 ms, the main thread's work under 1000 ms, the letters at once\n");
    return 0;
}
