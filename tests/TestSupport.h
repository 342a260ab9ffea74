// Helpers shared by the test programs: temporary vaults and files, reading them back.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace zelk::test {

// A fresh temporary folder, removed at the end of the test.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes `bytes` (creating parent folders) and returns the absolute path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    QString writeText(const QString &relative, const QString &text) const { return write(relative, text.toUtf8()); }
    QByteArray read(const QString &relative) const;
    QString mkdir(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// The bytes of a fixture below the test folder's data/.
QByteArray fixture(const QString &relative);
QString fixturePath(const QString &relative);

} // namespace zelk::test
