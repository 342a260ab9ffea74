#include "model/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace zelk::InterfaceLanguage {

namespace {

QString &chosen()
{
    static QString language = QStringLiteral("en");
    return language;
}

bool started = false;

// The supported language a code asks for ("pt_PT" and "pt" are served Brazilian Portuguese).
QString match(const QString &code)
{
    const QString lower = code.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    for (const QString &language : supported()) {
        const QString base = language.section(QLatin1Char('-'), 0, 0).toLower();
        if (lower == base || lower.startsWith(base + QLatin1Char('-')))
            return language;
    }
    return {};
}

QString firstMatch(const QStringList &codes)
{
    for (const QString &code : codes)
        if (const QString language = match(code); !language.isEmpty())
            return language;
    return {};
}

} // namespace

bool loadQtCatalog(const QString &language)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_") + QString(language).replace(QLatin1Char('-'), QLatin1Char('_'));
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

QStringList supported()
{
    return {QStringLiteral("en"), QStringLiteral("pt-BR"), QStringLiteral("es")};
}

QString choose(const QStringList &pinned, const QStringList &system)
{
    if (const QString language = firstMatch(pinned); !language.isEmpty())
        return language;
    if (const QString language = firstMatch(system); !language.isEmpty())
        return language;
    return QStringLiteral("en");
}

QString start()
{
    if (started)
        return chosen();
    started = true;
    const QVariant stored = QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QStringLiteral("AppleLanguages"));
    const QStringList pinned = stored.typeId() == QMetaType::QString ? QStringList{stored.toString()} : stored.toStringList();
    const QLocale system = QLocale::system();
    chosen() = choose(pinned, system.uiLanguages());
    // Dates and numbers speak the chosen language in the user's own region, as the interface does.
    const QLocale language(QString(chosen()).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (language.language() != system.language()) {
        const bool hasRegion = system.language() != QLocale::C && system.territory() != QLocale::AnyTerritory;
        QLocale::setDefault(QLocale(language.language(), hasRegion ? system.territory() : language.territory()));
    }
    // English has a catalog too: the keys that name another system's parts get words true here.
    {
        auto *translator = new QTranslator(QCoreApplication::instance());
        const QString file = QStringLiteral(":/i18n/zelk_") + QString(chosen()).replace(QLatin1Char('-'), QLatin1Char('_'));
        if (translator->load(file))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    // Qt's own texts (file dialogs, a text field's context menu) in the same language.
    if (chosen() != QLatin1String("en"))
        loadQtCatalog(chosen());
    return chosen();
}

QString current()
{
    return chosen();
}

} // namespace zelk::InterfaceLanguage

namespace zelk::ContentLanguage {

Guide::Language app()
{
    return Guide::Language::fromCode(InterfaceLanguage::current());
}

} // namespace zelk::ContentLanguage
