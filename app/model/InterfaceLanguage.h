// The interface language, chosen once at start-up: the language pinned under
// "AppleLanguages", else the first of the system's interface languages that the application
// speaks (English, Brazilian Portuguese, Spanish), else English. Also the language of the
// built-in content (guides, templates, folder names), which follows it.
#pragma once

#include "vault/Language.h"

#include <QString>
#include <QStringList>

namespace zelk::InterfaceLanguage {

// "en", "pt-BR" or "es".
QStringList supported();
// The first supported language of `pinned`, else of `system`, else "en".
QString choose(const QStringList &pinned, const QStringList &system);
// Reads the pinned list and the system's languages, chooses, loads that catalog into the
// application and makes the default locale speak that language in the user's region. Call once,
// after the application object exists; later calls keep the choice.
QString start();
// Installs Qt's own catalog (its dialogs' and context menus' texts) for a language ("pt-BR",
// "es"); false when the system has none for it.
bool loadQtCatalog(const QString &language);
// The chosen language ("en" before start).
QString current();

} // namespace zelk::InterfaceLanguage

namespace zelk::ContentLanguage {

// The language of the built-in content for the interface language, read afresh each time.
Guide::Language app();

} // namespace zelk::ContentLanguage
