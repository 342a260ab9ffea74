// A screen's test run once in each language of the interface: the catalog installed and the
// locale its dates and numbers follow set, as the application does when the language changes.
//
//     class SettingsInLanguage : public InLanguage<SettingsScreen> {};
//     TEST_P(SettingsInLanguage, NoTextIsCut) { ... }
//     INSTANTIATE_TEST_SUITE_P(Languages, SettingsInLanguage, ::testing::ValuesIn(languages), languageName);
#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace zelk::test {

struct Language
{
    const char *catalog;
    const char *locale;
};

inline constexpr Language languages[] = {
    {":/i18n/zelk_en", "en_US"},
    {":/i18n/zelk_pt_BR", "pt_BR"},
    {":/i18n/zelk_es", "es_ES"},
};

inline void PrintTo(const Language &language, std::ostream *out)
{
    *out << language.locale;
}

// The catalog's suffix: en, pt_BR, es.
inline std::string languageName(const ::testing::TestParamInfo<Language> &info)
{
    return QString::fromLatin1(info.param.catalog).section(u'_', 1).toStdString();
}

// The locale: en_US, pt_BR, es_ES.
inline std::string localeName(const ::testing::TestParamInfo<Language> &info)
{
    return info.param.locale;
}

template<class Base>
class InLanguage : public Base, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(catalog.load(QString::fromLatin1(GetParam().catalog))) << GetParam().catalog;
        QCoreApplication::installTranslator(&catalog);
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    }
    void TearDown() override
    {
        Base::TearDown();
        QCoreApplication::removeTranslator(&catalog);
        QLocale::setDefault(before);
    }

    QTranslator catalog;
    QLocale before;
};

} // namespace zelk::test
