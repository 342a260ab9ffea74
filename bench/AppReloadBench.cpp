// The application model keeping its snapshot current, against the core's warm rescan of the same
// vault in the same run: a note written by another process reaching the snapshot through the
// watcher (1,000 and 10,000 notes); a git checkout rewriting 1,000 notes of the larger vault
// (reloads applied, and the longest gap of a 1 ms heartbeat on the main thread); and the
// proposal poll over 500 proposals of 20 KB. Goals: latency under 0.3 s plus twice the rescan,
// no stall over 50 ms, an unchanged pass reads nothing.
#include "BenchVault.h"
#include "MainThread.h"
#include "ai/AIAccess.h"
#include "model/AppModel.h"
#include "services/Proposal.h"
#include "support/Json.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

using namespace zelk;

namespace {

using namespace Qt::Literals::StringLiterals;

// WriteOnly truncates, so an existing note is replaced whole. The text has reached the file system
// when this returns, because the QFile closes as it goes out of scope. The folder of the note must
// already exist.
void writeNote(const QString &path, const QString &text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

// Adds seven new notes one at a time and times each from just before the write until the model can
// look it up by its id.
void latency(int notes)
{
    const QString root = bench::vaultOnDisk(notes);
    // Measured before the model opens the vault, so the model's own scan and watcher do not
    // compete with it.
    const double rescan = bench::warmScanMs(root);
    AppModel model;
    model.open(root);
    // The first load has to be complete here, or its time would be counted in the latency of the
    // first note.
    bench::waitFor([&] { return model.snapshot().notes.size() >= notes; }, 60000);
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const QString id = u"Inbox/Written %1.md"_s.arg(i);
        QElapsedTimer clock;
        clock.start();
        writeNote(root + u"/"_s + id, u"# Written\n"_s);
        if (!bench::waitFor([&] { return model.note(id).has_value(); }, 30000))
            std::printf("note %d never arrived\n", i);
        times.push_back(clock.nsecsElapsed() / 1e6);
        // The condition never holds, so this is a pause of 400 ms that keeps the work of one write
        // apart from the timing of the next.
        bench::waitFor([] { return false; }, 400);
    }
    const double late = bench::median(times);
    // The goal grows with the vault: a warm rescan of 100 ms gives 300 + 2 * 100 = 500 ms.
    std::printf("%5d notes: write to snapshot %.0f ms (median of 7), warm rescan %.1f ms: %.2fx the rescan; "
                "goal under %.0f ms\n",
                notes, late, rescan, late / rescan, 300 + 2 * rescan);
    // Closed before the notes are removed, so the model does not follow the removals. A note left
    // behind would satisfy the lookup at once if the same folder were timed again.
    model.closeVault();
    for (int i = 0; i < 7; ++i)
        QFile::remove(root + u"/Inbox/Written %1.md"_s.arg(i));
}

// Blocks until git ends, for at most ten minutes, and is true only for exit code 0. The identity
// is given on the command line because main points HOME at an empty folder, where git finds no
// user settings to commit with. The -c options must stand before the subcommand.
bool git(const QString &root, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(u"git"_s, QStringList{u"-c"_s, u"user.name=Bench"_s, u"-c"_s, u"user.email=bench@localhost"_s} + arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

void checkout()
{
    constexpr int notes = 10000;
    constexpr int rewritten = 1000;
    const QString root = bench::vaultOnDisk(notes);
    const double rescan = bench::warmScanMs(root);
    // The generated notes are committed on main, then the branch "other" is created and checked
    // out, so the rewriting commit below lands there alone.
    if (!git(root, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s}) || !git(root, {u"add"_s, u"-A"_s})
        || !git(root, {u"commit"_s, u"-qm"_s, u"notes"_s}) || !git(root, {u"checkout"_s, u"-qb"_s, u"other"_s})) {
        std::printf("git set-up failed\n");
        return;
    }
    QStringList changed;
    // Takes notes exactly two folders down, as in Inbox/Topic/Note.md. The loops run on after the
    // thousandth note, but the size test stops the list from growing.
    for (const QString &folder : {u"Inbox"_s, u"Projects"_s, u"Areas"_s, u"Resources"_s, u"Archive"_s})
        for (const QFileInfo &topic : QDir(root + u"/"_s + folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo &note : QDir(topic.filePath()).entryInfoList({u"*.md"_s}, QDir::Files))
                if (changed.size() < rewritten)
                    changed << note.filePath();
    for (const QString &path : changed)
        writeNote(path, u"# Rewritten on the other branch\n"_s);
    git(root, {u"commit"_s, u"-qam"_s, u"rewrite"_s});
    // Going back to main restores the old texts, so the model loads those and the timed checkout
    // has all the rewritten files to change.
    git(root, {u"checkout"_s, u"-q"_s, u"main"_s});

    AppModel model;
    model.open(root);
    bench::waitFor([&] { return model.snapshot().notes.size() >= notes; }, 60000);
    // A quiet second after the load, so that late reloads from opening the vault are not counted
    // as the checkout's.
    bench::waitFor([] { return false; }, 1000);
    int applied = 0;
    QObject::connect(&model, &AppModel::snapshotChanged, [&] { ++applied; });
    // One rewritten note stands for the checkout reaching the snapshot. Git need not write files
    // in the order of this list, so seeing this title does not prove that the others have arrived;
    // the pause after the wait is for them.
    const QString probe = QDir(root).relativeFilePath(changed.last());
    bench::Heartbeat heartbeat;
    heartbeat.start();
    // Started without the git() helper, whose waitForFinished would block the main thread and show
    // up as a stall of its own.
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(u"git"_s, {u"checkout"_s, u"-q"_s, u"other"_s});
    bench::waitFor([&] { return process.state() == QProcess::NotRunning; }, 120000);
    bench::waitFor([&] { return model.note(probe) && model.note(probe)->title == u"Rewritten on the other branch"_s; }, 30000);
    // Let the last batches of the checkout end.
    bench::waitFor([] { return false; }, 1500);
    const double stall = heartbeat.stop();
    std::printf("git checkout rewriting %d of %d notes: %d reloads applied, longest main-thread stall %.1f ms "
                "(%.2fx the warm rescan of %.1f ms); goal no stall over 50 ms\n",
                rewritten, notes, applied, stall, stall / rescan, rescan);
    model.closeVault();
    git(root, {u"checkout"_s, u"-q"_s, u"main"_s});
}

void poll()
{
    const QString directory = AIAccess::defaultDirectory();
    QDir().mkpath(directory);
    // 20 * 1024 = 20,480 characters of one byte each, so 500 proposals make a queue of a little
    // over 10 MB.
    const QString filler = QString(20 * 1024, u'x');
    QJsonArray queue;
    for (int i = 0; i < 500; ++i) {
        Proposal proposal;
        proposal.tool = u"update_note"_s;
        proposal.arguments = u"{}"_s;
        proposal.title = u"Proposal %1"_s.arg(i);
        proposal.notePath = u"Inbox/Note %1.md"_s.arg(i);
        proposal.after = filler;
        proposal.date = QDateTime::fromSecsSinceEpoch(proposal.date.toSecsSinceEpoch(), QTimeZone::utc());
        queue.append(proposal.toJson());
    }
    const QString path = ProposalStore(directory).url();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Json::write(queue));
    file.close();
    // Old enough to count as settled.
    {
        // Done after the writing handle is closed, since a later write would renew the time.
        // ReadWrite keeps the contents, where WriteOnly would empty the file.
        QFile stamp(path);
        stamp.open(QIODevice::ReadWrite);
        stamp.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    const double megabytes = QFileInfo(path).size() / 1e6;

    QElapsedTimer clock;
    clock.start();
    const auto all = ProposalStore(directory).all();
    const double readMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    struct stat status {};
    for (int i = 0; i < 1000; ++i)
        ::stat(QFile::encodeName(path).constData(), &status);
    // Nanoseconds to milliseconds, then divided by the 1,000 calls: 2,000,000 ns in total is 0.002
    // ms a call. Encoding the path is part of each call.
    const double statMs = clock.nsecsElapsed() / 1e6 / 1000;

    AppModel model;
    bench::Heartbeat heartbeat;
    // Running before the model starts, so that the first read of the queue falls inside the
    // measured stretch.
    heartbeat.start();
    model.start();
    bench::waitFor([&] { return model.proposals().size() == 500; }, 30000);
    const double firstStall = heartbeat.stop();
    // Counted only once all 500 proposals are in, so the first load adds nothing and a quiet poll
    // leaves this at 0.
    int changes = 0;
    QObject::connect(&model, &AppModel::proposalsChanged, [&] { ++changes; });
    heartbeat.start();
    bench::waitFor([] { return false; }, 4500);
    const double quietStall = heartbeat.stop();
    std::printf("poll over 500 proposals of 20 KB (%.1f MB): a read and decode %.1f ms off the main thread "
                "(%zu proposals); an unchanged pass is one stat of %.4f ms (%.5fx the read) and read nothing "
                "(%d changes over two passes); longest main-thread stall %.1f ms at the first read, %.1f ms "
                "while unchanged\n",
                megabytes, readMs, all.size(), statMs, statMs / readMs, changes, firstStall, quietStall);
}

} // namespace

int main(int argc, char **argv)
{
    // The model writes the user defaults and the support folder: keep them away from the user's.
    QTemporaryDir home;
    // Set before the application object and the models exist, so that paths worked out from them
    // lead to the temporary home. Child processes such as git inherit them too.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toUtf8());
    QCoreApplication app(argc, argv);
    latency(1000);
    latency(10000);
    checkout();
    poll();
    return 0;
}
