/*
 * Implements the helpers for test programs and the main() that runs them. main() first points the
 * home and XDG variables at a temporary folder, then creates the kind of Qt application the build
 * asks for, and only then runs the tests. ObeyPermissions and ScopedEnvironment change thread or
 * process state in their constructors and undo it in their destructors, so they belong in a scope.
 * Several helpers record a test failure and carry on rather than stop the test.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#if defined(ZELK_TEST_WIDGETS)
#include <QApplication>
#include <QTranslator>
#elif defined(ZELK_TEST_GUI)
#include <QGuiApplication>
#endif
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelk::test {

namespace {

// Calls the kernel directly. Process id 0 in the header means the calling thread, and version 3 of
// the interface passes the sets as two 32-bit halves, hence the array of two.
bool capabilities(bool get, __user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(get ? SYS_capget : SYS_capset, &header, data) == 0;
}

// Bits 1 and 2, so the mask is 6; both lie in the first half, data[0].
constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

ObeyPermissions::ObeyPermissions()
{
    __user_cap_data_struct data[2] = {};
    // An ordinary user has neither capability in effect: m_dropped stays false and the destructor
    // leaves everything alone.
    if (!capabilities(true, data) || !(data[0].effective & overrides))
        return;
    // Only the effective set is cut. The permitted set keeps the bits, which is what lets the
    // destructor raise them again, on the same thread.
    data[0].effective &= ~overrides;
    m_dropped = capabilities(false, data);
}

ObeyPermissions::~ObeyPermissions()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] = {};
    if (capabilities(true, data)) {
        // Limited to the permitted set, since the kernel refuses an effective capability outside
        // it.
        data[0].effective |= overrides & data[0].permitted;
        capabilities(false, data);
    }
}

QString run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
            const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Without a folder the program runs in the test's own working directory.
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.waitForFinished(120000);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // output is returned even after a failure.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An unset variable and an empty one both read as empty bytes, so m_had tells them apart for the
// destructor. The name is kept as a pointer and must outlive this object, as a literal does.
ScopedEnvironment::ScopedEnvironment(const char *name, const QString &value)
    : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

TempFolder::TempFolder()
{
    m_dir.setAutoRemove(true);
}

QString TempFolder::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // The file is closed and flushed when `f` goes out of scope, before the caller can use the
    // path.
    f.write(bytes);
    return path;
}

QByteArray TempFolder::read(const QString &relative) const
{
    QFile f(file(relative));
    // A file that cannot be opened reads as empty and fails no test, unlike in fixture().
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString TempFolder::mkdir(const QString &relative) const
{
    QDir().mkpath(file(relative));
    return file(relative);
}

QStringList strings(std::initializer_list<const char *> parts)
{
    QStringList out;
    for (const char *p : parts)
        out << QString::fromUtf8(p);
    return out;
}

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type: 0100644 becomes 0644. A link gives the mode of its target.
    return int(info.st_mode & 07777);
}

void copyFolder(const QString &from, const QString &to)
{
    // Only files are listed, so empty folders are not copied. From /a to /b, /a/x/n.md becomes
    // /b/x/n.md.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(ZELK_TEST_DATA "/") + relative;
}

QByteArray fixture(const QString &relative)
{
    QFile f(fixturePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relative.toStdString();
    return f.readAll();
}

} // namespace zelk::test

int main(int argc, char **argv)
{
    // Keep user folders out of reach: every test sees its own home, data and config folders.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // HOME alone would not do, because XDG variables already set in the environment take
    // precedence over it.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
#if defined(ZELK_TEST_GUI) || defined(ZELK_TEST_WIDGETS)
    // Test programs that read rich text or drive widgets need a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if defined(ZELK_TEST_BEFORE_APPLICATION)
    // What a program must set up before its application exists (the web engine's scheme).
    zelk::test::beforeApplication();
#endif
#if defined(ZELK_TEST_WIDGETS)
    QApplication app(argc, argv);
    // Screens read as an English user reads them: the English catalog's words true on this system
    // and its plural forms ("1 note"). A test that speaks another language installs its own.
    QTranslator english;
    // If the catalog is not built in, the tests run with the untranslated source texts.
    if (english.load(QStringLiteral(":/i18n/zelk_en.qm")))
        QCoreApplication::installTranslator(&english);
#elif defined(ZELK_TEST_GUI)
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
