// The string catalog: every text the user reads is looked up here under its English key, in
// the one context "Catalog" of the application's translation files, from the core as from the
// screens. Which language is loaded is decided once, by the program: the application loads its
// catalog at start-up, zelk-mcp loads none, so AI clients read the core's texts in English.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace zelk {

struct Catalog
{
    Q_DECLARE_TR_FUNCTIONS(Catalog)

public:
    // A key that is only known at run time (a folder name shown translated when there is a
    // translation, unchanged otherwise).
    static QString lookup(const QString &key) { return tr(key.toUtf8().constData()); }
    // A translated text with its placeholders ("%@" a text, "%lld" a number) filled in order
    // of appearance; a value is never searched for placeholders itself.
    static QString fill(const QString &text, const QStringList &values);
};

} // namespace zelk
