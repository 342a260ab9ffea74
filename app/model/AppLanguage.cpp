/*
 * Keeps the pinned interface language in the settings and restarts the application when it
 * changes. apply() compares its value with what current() reads back, writes or removes the key,
 * launches a delayed copy of the program and then asks this one to quit. The launching and
 * quitting go through two replaceable functions.
 */
#include "model/AppLanguage.h"

#include "design/Catalog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>

namespace zelk {

namespace {

const QString key = QStringLiteral("AppleLanguages");

QSettings defaults()
{
    return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
}

} // namespace

std::function<void(const QString &, const QStringList &)> AppLanguage::relaunch =
    [](const QString &program, const QStringList &arguments) { QProcess::startDetached(program, arguments); };

std::function<void()> AppLanguage::quit = [] { QCoreApplication::quit(); };

QString AppLanguage::label() const
{
    switch (value) {
    case system: return Catalog::tr("Follows macOS");
    case portuguese: return QStringLiteral("Português");
    case english: return QStringLiteral("English");
    case spanish: return QStringLiteral("Español");
    }
    return {};
}

AppLanguage AppLanguage::read(const QVariant &stored)
{
    QStringList list;
    if (stored.typeId() == QMetaType::QString)
        list = QStringList{stored.toString()};
    else if (stored.typeId() == QMetaType::QStringList)
        list = stored.toStringList();
    else if (stored.typeId() == QMetaType::QVariantList) {
        // One entry that is not text turns the whole list into system, even behind a valid first
        // one: ("en", 5) reads as system, ("en", "fr") as English.
        for (const QVariant &entry : stored.toList()) {
            if (entry.typeId() != QMetaType::QString)
                return system;
            list.append(entry.toString());
        }
    }
    if (list.isEmpty())
        return system;
    return fromRawValue(list.first()).value_or(system);
}

AppLanguage AppLanguage::current()
{
    return read(defaults().value(key));
}

QStringList AppLanguage::relaunchArguments(const QString &applicationPath)
{
    return {QStringLiteral("-c"), QStringLiteral("sleep 0.6; exec \"$0\""), applicationPath};
}

bool AppLanguage::apply() const
{
    if (value == current().value)
        return false;
    QSettings settings = defaults();
    if (value == system)
        settings.remove(key);
    else
        settings.setValue(key, QStringList{rawValue()});
    // Written out before the relaunch, because the new process reads the choice from the stored
    // settings when it starts.
    settings.sync();
    relaunch(QStringLiteral("/bin/sh"), relaunchArguments(QCoreApplication::applicationFilePath()));
    quit();
    return true;
}

} // namespace zelk
