// The resident memory of the application (its model and main window, opened on Today) once its
// first scan is applied and it has settled, over a vault of one note and over one of 10,000
// notes (about 2.2 KB each), each in a child process of its own. Prints the growth from the one
// note to the 10,000 beside the vault's bytes on disk, and how much of it a process holding only
// the core's snapshot grows by. Goal: the growth at most 3 times the vault.
//
//   bench_AppShellMemoryBench [--notes 10000]
#include "BenchReport.h"
#include "BenchVault.h"
#include "StyledNote.h"

#include "model/AppModel.h"
#include "vault/Vault.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace zelk;
using namespace Qt::StringLiterals;

namespace {

void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// In the child: the core's snapshot of `root` alone, held, for what the application adds to it.
int measureSnapshot(const QString &root)
{
    const VaultSnapshot snapshot = Vault(root).scan();
    idle(500);
    std::printf("%ld\n", snapshot.notes.isEmpty() ? 0 : bench::residentKiB());
    return 0;
}

// In the child: the application over `root` until its snapshot holds `notes` notes, then at rest.
int measure(const QString &root, qsizetype notes)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"vaultPath"_s, root);
    AppModel model;
    model.start();
    AppEntry entry(&model, false);
    entry.window()->show();
    QElapsedTimer clock;
    clock.start();
    while (model.snapshot().notes.size() != notes && clock.elapsed() < 120000)
        idle(20);
    // Whatever the snapshot set off, workers included, has ended by then.
    idle(3000);
    std::printf("%ld\n", bench::residentKiB());
    return 0;
}

long childKiB(const QString &root, qsizetype notes, const QString &what = u"--measure"_s)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {what, root, QString::number(notes)});
    child.waitForFinished(180000);
    return child.readAllStandardOutput().trimmed().toLong();
}

qint64 bytesOf(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator files(root, {u"*.md"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        bytes += files.nextFileInfo().size();
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useOwnHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Zelk"_s);
    QApplication::setOrganizationName(u"Zelk"_s);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--measure"_s) {
        AppEntry::registerScreens();
        return measure(arguments[2], arguments[3].toLongLong());
    }
    if (arguments.size() == 4 && arguments[1] == u"--snapshot"_s)
        return measureSnapshot(arguments[2]);

    int notes = 10000;
    if (const qsizetype at = arguments.indexOf(u"--notes"_s); at >= 0 && at + 1 < arguments.size())
        notes = arguments[at + 1].toInt();
    const QString one = bench::vaultOnDisk(1, 1500);
    const QString many = bench::vaultOnDisk(notes, 1500);
    // Notes just written are read again by every scan: let them settle first.
    QThread::msleep(2100);
    const long oneKiB = childKiB(one, 1);
    const long manyKiB = childKiB(many, notes);
    const long oneSnapshotKiB = childKiB(one, 1, u"--snapshot"_s);
    const long manySnapshotKiB = childKiB(many, notes, u"--snapshot"_s);
    const double vaultMiB = bytesOf(many) / 1048576.0;
    const double growthMiB = (manyKiB - oneKiB) / 1024.0;
    const double snapshotMiB = (manySnapshotKiB - oneSnapshotKiB) / 1024.0;
    std::printf("resident memory: one note %.0f MiB, %d notes %.0f MiB; growth %.0f MiB over a vault of %.0f MiB: "
                "%.2fx the vault's bytes (goal at most 3x); of it the core's snapshot alone %.0f MiB (%.2fx), "
                "the rest %.0f MiB (%.2fx)\n",
                oneKiB / 1024.0, notes, manyKiB / 1024.0, growthMiB, vaultMiB, growthMiB / vaultMiB, snapshotMiB,
                snapshotMiB / vaultMiB, growthMiB - snapshotMiB, (growthMiB - snapshotMiB) / vaultMiB);
    return 0;
}
