/*
 * Builds vault folders on disk and reads them back with the real Vault scan, so services are
 * tested on the same snapshots they get in use. Writes are followed by touch, since a fresh file
 * would otherwise carry the current time. What the disk cannot hold, creation dates, withCreated
 * replaces in memory after the scan.
 */
#include "ServicesFixture.h"

#include "vault/Vault.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <ctime>

namespace zelk::test {

void FixtureVault::note(const QString &path, const QString &text, const QDateTime &modified)
{
    m_folder.writeText(path, text);
    touch(path, modified);
}

void FixtureVault::copy(const QString &fixture, const QDateTime &modified)
{
    const QString from = fixturePath(fixture);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        QFile source(file);
        // ASSERT_TRUE leaves only this method; the calling test goes on with a partly copied
        // vault.
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        m_folder.write(relative, source.readAll());
        touch(relative, modified);
    }
}

void FixtureVault::touch(const QString &path, const QDateTime &modified) const
{
    QProcess touch;
    // "@" marks epoch seconds, so no time zone enters; fractions are lost, and dates within one
    // second become equal.
    touch.start(QStringLiteral("touch"), {QStringLiteral("-m"), QStringLiteral("-d"),
                                          QStringLiteral("@%1").arg(modified.toSecsSinceEpoch()),
                                          m_folder.file(path)});
    ASSERT_TRUE(touch.waitForFinished()) << "touch did not finish";
    ASSERT_EQ(touch.exitCode(), 0) << touch.readAllStandardError().toStdString();
}

void FixtureVault::remove(const QString &path) const
{
    ASSERT_TRUE(QFile::remove(m_folder.file(path))) << path.toStdString();
}

VaultSnapshot FixtureVault::scan() const
{
    return Vault(m_folder.path()).scan();
}

VaultSnapshot withCreated(const VaultSnapshot &snapshot, const std::function<QDateTime(const Note &)> &created)
{
    QList<Note> notes = snapshot.notes;
    for (Note &note : notes)
        note.created = created(note);
    return VaultSnapshot(notes, snapshot.root, snapshot.organization, snapshot.appearance);
}

// qgetenv gives an empty value for both an unset and an empty TZ, so m_had keeps them apart.
SystemZone::SystemZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

SystemZone::~SystemZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace zelk::test
