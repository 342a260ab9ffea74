// The string catalog: every text the user reads is looked up here under its English key, in
// the one context "Catalog" of the translation files. Which language is loaded is decided once
// at start-up (model/InterfaceLanguage).
#pragma once

#include <QCoreApplication>
#include <QString>

namespace zelk {

struct Catalog
{
    Q_DECLARE_TR_FUNCTIONS(Catalog)

public:
    // A key that is only known at run time (a folder name shown translated when there is a
    // translation, unchanged otherwise).
    static QString lookup(const QString &key) { return tr(key.toUtf8().constData()); }
    // A key whose English is untrue on this system ("this Mac"): its translation, else the
    // English given here.
    static QString local(const char *key, const char *english)
    {
        const QString text = tr(key);
        return text == QString::fromUtf8(key) ? QString::fromUtf8(english) : text;
    }
};

} // namespace zelk
