// The interface language the user pins in Settings: one of the three catalogs, or following
// the system. The choice is the "AppleLanguages" list of the user defaults, read once at start
// (InterfaceLanguage), so applying another choice stores it and starts the application again.
// Main thread only.
#pragma once

#include "support/RawValue.h"

#include <QStringList>
#include <QVariant>
#include <functional>

namespace zelk {

struct AppLanguage : RawValueEnum<AppLanguage>
{
    enum Value : quint8 { system, portuguese, english, spanish };
    // What "AppleLanguages" holds; the system's case removes the key instead.
    static constexpr std::array<QStringView, 4> rawValues{u"", u"pt-BR", u"en", u"es"};

    constexpr AppLanguage(Value v = system) : value(v) {}
    constexpr operator Value() const { return value; }

    // "Follows macOS" (translated), else the language's own name as written.
    QString label() const;

    // The stored choice: the first entry of a non-empty list matched exactly, where a single
    // text counts as a list of one (the settings file writes a list of one as a text); any
    // other value, a missing key or an entry outside the table read as system.
    static AppLanguage current();
    static AppLanguage read(const QVariant &stored);

    // Nothing for the current language. Otherwise stores the choice (system removes the key),
    // starts the application again through `relaunch` and asks this one to quit. Returns whether
    // it did.
    bool apply() const;

    // Starts the new instance: `/bin/sh -c 'sleep 0.6; exec "$0"' PROGRAM`, detached, the
    // program path passed as its own argument so no character of it reaches the shell's parser.
    // A start that fails is not reported: the choice is stored and holds at the next start.
    static std::function<void(const QString &program, const QStringList &arguments)> relaunch;
    // Ends this instance; QCoreApplication::quit unless a test holds it.
    static std::function<void()> quit;
    // The program and arguments of the relaunch for this executable.
    static QStringList relaunchArguments(const QString &applicationPath);

    Value value;
};

} // namespace zelk
