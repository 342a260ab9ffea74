// Small vaults on disk for the services' tests: notes written as files, their modification
// dates pinned with touch, then read back by the real scan.
#pragma once

#include "TestSupport.h"
#include "vault/VaultSnapshot.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace zelk::test {

class FixtureVault
{
public:
    // Writes a note (creating its folders) and pins its modification date.
    void note(const QString &path, const QString &text, const QDateTime &modified);
    // Copies a fixture vault from data/ and pins every file's date to `modified`.
    void copy(const QString &fixture, const QDateTime &modified);
    void folder(const QString &path) const { m_folder.mkdir(path); }
    // Pins the modification date with touch -d, as a user's tools would leave it.
    void touch(const QString &path, const QDateTime &modified) const;
    void remove(const QString &path) const;
    VaultSnapshot scan() const;
    QString root() const { return m_folder.path(); }

private:
    TempFolder m_folder;
};

// A copy of the snapshot with each note's creation date replaced by `created(note)`: creation
// dates cannot be pinned on disk.
VaultSnapshot withCreated(const VaultSnapshot &snapshot, const std::function<QDateTime(const Note &)> &created);

// Sets TZ (the user's current zone) for the life of the value.
class SystemZone
{
public:
    explicit SystemZone(const char *zone);
    ~SystemZone();

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace zelk::test
