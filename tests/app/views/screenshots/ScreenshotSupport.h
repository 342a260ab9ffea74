// What the screenshot programs share: English as the interface language, letting the event loop
// and the pool finish, writing a picture into the output folder (a failure ends the program with
// 1), copying a fixture, choosing the appearance and running beside a calendar service of its own.
#pragma once

#include "design/Appearance.h"
#include "model/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QLibraryInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace zelk::screenshots {

inline QString outputDir;
inline bool failed = false;
// Appended to every picture's name while a longer language is spoken ("-pt_BR", "-es").
inline QString languageSuffix;

// The pictures show what an English user reads, whatever this computer speaks: as the application
// object is made, English is chosen as the interface language and its catalog loaded (the words
// true on this system, the plural forms). The choice is made with English pinned in the
// program's own settings, which then follow the system again, as a user's who never chose.
inline void speakEnglish()
{
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    const QVariant chosen = settings.value(QStringLiteral("AppleLanguages"));
    settings.setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("en")});
    InterfaceLanguage::start();
    if (chosen.isValid())
        settings.setValue(QStringLiteral("AppleLanguages"), chosen);
    else
        settings.remove(QStringLiteral("AppleLanguages"));
}
inline const bool englishAtStart = (qAddPreRoutine(speakEnglish), true);

// For as long as it lives, the screens speak another of the interface's languages ("pt_BR",
// "es"): its catalog and Qt's own over the English ones, and its dates and numbers. The
// pictures' names end with the language; English pictures keep their plain names.
class Speaking
{
public:
    explicit Speaking(const QString &language) : m_language(language), m_locale(QLocale())
    {
        if (language.isEmpty())
            return;
        languageSuffix = QLatin1Char('-') + language;
        QLocale::setDefault(QLocale(language == QLatin1String("es") ? QStringLiteral("es_ES") : language));
        if (m_catalog.load(QStringLiteral(":/i18n/zelk_") + language))
            QCoreApplication::installTranslator(&m_catalog);
        else
            std::fprintf(stderr, "no catalog for %s\n", qPrintable(language));
        if (m_qt.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qt);
    }
    ~Speaking()
    {
        if (m_language.isEmpty())
            return;
        QCoreApplication::removeTranslator(&m_catalog);
        QCoreApplication::removeTranslator(&m_qt);
        QLocale::setDefault(m_locale);
        languageSuffix.clear();
    }
    Speaking(const Speaking &) = delete;
    Speaking &operator=(const Speaking &) = delete;

private:
    QString m_language;
    QLocale m_locale;
    QTranslator m_catalog;
    QTranslator m_qt;
};

// English, then the two longer languages.
inline QStringList languages() { return {QString(), QStringLiteral("pt_BR"), QStringLiteral("es")}; }

// A calendar service of its own: runs the program again under `withEds` (scripts/with-eds) when
// it has none; returns only beside one, or false when the script could not be run.
inline bool besideCalendarService(int argc, char **argv, const char *withEds)
{
    if (!qEnvironmentVariableIsEmpty("ZELK_EDS_BUS"))
        return true;
    std::vector<char *> command{const_cast<char *>(withEds)};
    for (int i = 0; i < argc; ++i)
        command.push_back(argv[i]);
    command.push_back(nullptr);
    execv(withEds, command.data());
    std::perror("scripts/with-eds");
    return false;
}

// HOME and the XDG folders inside `home`.
inline void useHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
}

// A home folder of the program's own (settings and data in it), and the offscreen platform
// when there is no display. Made before the application object.
class OwnHome
{
public:
    OwnHome()
    {
        useHome(m_dir);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    QTemporaryDir m_dir;
};

// The folder named on the command line, else "screenshots" here; made when missing.
inline void useOutput(int argc, char **argv)
{
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(outputDir);
}

inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline void save(const QImage &image, const QString &name)
{
    const QString path = QDir(outputDir).filePath(name + languageSuffix + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        failed = true;
    }
}

inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// The stored appearance, read again at once (as the settings screen's choice is).
inline void useAppearance(bool dark)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk"))
        .setValue(QStringLiteral("appearance"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
    Appearance::shared().refresh();
}

} // namespace zelk::screenshots
