// Helpers shared by the test programs: temporary vaults and files, reading them back.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <initializer_list>
#include <type_traits>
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

// Test tables are written in UTF-8 literals.
inline QString str(const char *text) { return QString::fromUtf8(text); }
QStringList strings(std::initializer_list<const char *> parts);
// One member of every item, e.g. pluck(notes, &Note::title).
template<typename Items, typename Member>
QStringList pluck(const Items &items, Member member)
{
    QStringList out;
    for (const auto &item : items)
        out << item.*member;
    return out;
}

// Any member of every item, kept as its own type, e.g. members(items, &SortItem::answer).
template<typename Items, typename Member>
auto members(const Items &items, Member member)
{
    QList<std::decay_t<decltype(items.front().*member)>> out;
    for (const auto &item : items)
        out << item.*member;
    return out;
}

// The permission bits of a file or folder (07777), -1 when it does not exist.
int modeOf(const QString &path);

// Copies every file below `from` (hidden ones included) into `to`, making folders as needed.
void copyFolder(const QString &from, const QString &to);

// The bytes of a fixture below the test folder's data/.
QByteArray fixture(const QString &relative);
QString fixturePath(const QString &relative);

// A temporary folder in /dev/shm (tmpfs, a file system without creation dates).
class TmpfsFolder
{
public:
    TmpfsFolder() : m_dir(QStringLiteral("/dev/shm/zelk-vault-XXXXXX")) {}
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// While alive, the calling thread (and threads it starts) obeys file permissions even as root.
class ObeyPermissions
{
public:
    ObeyPermissions();
    ~ObeyPermissions();

private:
    bool m_dropped = false;
};

// Runs a program; returns its standard output. Fails the test when it does not exit with 0.
QString run(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString(),
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Sets an environment variable for the life of the value.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value);
    ~ScopedEnvironment();

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// Defined by a test program built with ZELK_TEST_BEFORE_APPLICATION: run by main() before the
// application object is created.
void beforeApplication();

} // namespace zelk::test
