/*
 * Checks how folders get their roles and how a vault's settings are stored. Bucket derives a role
 * from a folder name alone, while Organization looks at its own list of places first and falls
 * back on names only for the para method. Language codes pick the folder names that the templates
 * use. The last tests cover the two JSON files, organization and appearance: decode reports bad
 * input as an absent value, and read replaces it with a default.
 */
#include "NoteModelPrinting.h"
#include "TestSupport.h"
#include "vault/Appearance.h"
#include "vault/Bucket.h"
#include "vault/Language.h"
#include "vault/Organization.h"

#include <gtest/gtest.h>

using namespace zelk;
using Place = Organization::Place;
using Method = Organization::Method;

namespace {
// Takes UTF-16 so that combining marks and unusual digits can be spelled as escapes, independent
// of the source file's encoding.
QString s(const char16_t *text) { return QString::fromUtf16(text); }
} // namespace

TEST(Bucket, RawValues)
{
    // Listed in the order of allCases, because the loop below pairs the two by index.
    const QStringList raw = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Areas"),
                             QStringLiteral("Resources"), QStringLiteral("Sources"), QStringLiteral("Archive"),
                             QStringLiteral("Other")};
    // Asserted because the loop indexes up to 6.
    ASSERT_EQ(Bucket::allCases().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Bucket::allCases()[i].rawValue(), raw[i]);
        EXPECT_EQ(Bucket::fromRawValue(raw[i]), Bucket::allCases()[i]);
    }
    // Raw values are matched exactly, unlike the folder names in the next test.
    EXPECT_FALSE(Bucket::fromRawValue(u"inbox").has_value());
    // Sources and other are not part of the structure, and inbox comes last here although it is
    // first in allCases.
    EXPECT_EQ(Bucket::structure(), (QList<Bucket>{Bucket::projects, Bucket::areas, Bucket::resources,
                                                  Bucket::archive, Bucket::inbox}));
}

TEST(Bucket, RolesFromFolderNames)
{
    struct Case { QString name; std::optional<Bucket> role; };
    // Numbering, punctuation and spaces are dropped from the front only, then the whole rest must
    // equal a role's name, ignoring case. "01_projects" loses "01_" and leaves "projects", which
    // matches; "Projects 2024" keeps its ending and does not. Sources and Other are raw values of
    // buckets, yet as folder names they give no role, and neither do translated names.
    const Case cases[] = {
        {QStringLiteral("1. Projects"), Bucket::projects},
        {QStringLiteral("01_projects"), Bucket::projects},
        {QStringLiteral("2 - Areas"), Bucket::areas},
        {QStringLiteral("  Archive"), Bucket::archive},
        {QStringLiteral(".archive"), Bucket::archive},
        {QStringLiteral("RESOURCES"), Bucket::resources},
        {s(u"\u2163 Inbox"), Bucket::inbox},            // a Roman numeral is numbering too
        {s(u"\u00bd-inbox"), Bucket::inbox},            // so is a fraction
        {s(u"\u0663_Areas"), Bucket::areas},            // and an Arabic-Indic digit
        {s(u"1\ufe0f\u20e3 Projects"), Bucket::projects}, // a keycap digit is one numeral
        {s(u" \u0301Projects"), std::nullopt},           // a space with an accent is no space
        {s(u".\u0301archive"), std::nullopt},
        {QStringLiteral("Archives"), std::nullopt},
        {QStringLiteral("Project"), std::nullopt},
        {QStringLiteral("Projects 2024"), std::nullopt},
        {QStringLiteral("Sources"), std::nullopt},
        {QStringLiteral("Other"), std::nullopt},
        {QStringLiteral("Ideas"), std::nullopt},
        {QStringLiteral("Projetos"), std::nullopt},
        {QStringLiteral("Proyectos"), std::nullopt},
        {QStringLiteral("123"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("Inbox "), std::nullopt},        // trailing characters count
    };
    for (const Case &c : cases) {
        // Names the folder in a failure message, since the roles alone would not tell which case
        // broke.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Bucket::matching(c.name), c.role);
    }
}

TEST(Language, CodesAndRawValues)
{
    using Guide::Language;
    // The first two characters decide, ignoring case, and whatever follows them is not looked at:
    // "pt_PT" and "PT" both give Portuguese. Anything else, including an empty or one-letter code,
    // falls back to English. A character here includes its combining marks, so a t with a
    // diaeresis is not a t.
    struct Case { const char16_t *code; Language language; };
    const Case cases[] = {{u"pt-BR", Language::portuguese}, {u"PT", Language::portuguese}, {u"pt_PT", Language::portuguese},
                          {u"Portuguese", Language::english} /* "po" is no code */, {u"es-419", Language::spanish}, {u"ES", Language::spanish},
                          {u"en-GB", Language::english}, {u"fr", Language::english}, {u"de", Language::english},
                          {u"", Language::english}, {u"e", Language::english}, {u"p", Language::english},
                          {u"es\u0301", Language::english} /* the second character is an accented s */,
                          {u"pt\u0308-BR", Language::english}, {u"EN\u200d", Language::english}};
    for (const Case &c : cases)
        EXPECT_EQ(Language::fromCode(QString::fromUtf16(c.code)), c.language) << QString::fromUtf16(c.code).toStdString();
    // Raw values get no such tolerance: a region suffix or capitals make them unknown instead of
    // English.
    EXPECT_FALSE(Language::fromRawValue(u"pt-BR").has_value());
    EXPECT_FALSE(Language::fromRawValue(u"EN").has_value());
    EXPECT_EQ(Language::allCases(), (QList<Language>{Language::english, Language::portuguese, Language::spanish}));
    // A stored raw value must also work as a code, so both ways of reading it lead back to the
    // same language.
    for (Language language : Language::allCases()) {
        EXPECT_EQ(Language::fromRawValue(language.rawValue()), language);
        EXPECT_EQ(Language::fromCode(language.rawValue()), language);
    }
}

TEST(Organization, RoleOfFolderFollowsPlacesThenMethod)
{
    // No place of para is called "01 Projects", so that role comes from the name fallback.
    const Organization para = Organization::para();
    EXPECT_EQ(para.role(u"inbox"), Bucket::inbox);
    EXPECT_EQ(para.role(u"01 Projects"), Bucket::projects);
    EXPECT_EQ(para.role(u"Notes"), std::nullopt);
    // Under another method the same folder has no role; only its listed places count, compared
    // without regard to case.
    const Organization zelk = Organization::templateFor(Method::zelk, Guide::Language::english);
    EXPECT_EQ(zelk.role(u"01 Projects"), std::nullopt);
    EXPECT_EQ(zelk.role(u"in PROGRESS"), Bucket::projects);
    // Canonically equivalent names are one folder: "Concluído" spelled with a combining accent.
    const Organization pt = Organization::templateFor(Method::zelk, Guide::Language::portuguese);
    EXPECT_EQ(pt.role(s(u"conclui\u0301do")), Bucket::archive);
    EXPECT_EQ(pt.role(u"Concluido"), std::nullopt); // accents stay significant
    // "Fuentes" shows that a place can give the sources role, which a folder name by itself does
    // not.
    const Organization es = Organization::templateFor(Method::ideas, Guide::Language::spanish);
    EXPECT_EQ(es.role(u"archivo"), Bucket::archive);
    EXPECT_EQ(es.role(u"Fuentes"), Bucket::sources);
    EXPECT_EQ(es.role(u"Archive"), std::nullopt); // not para: names alone give no role

    // The two folders differ only in case, so a lookup by name cannot tell them apart and list
    // order decides. Looking up by role still reaches the second place.
    Organization twice{Method::custom, {{Bucket::areas, QStringLiteral("Work")}, {Bucket::projects, QStringLiteral("work")}}};
    EXPECT_EQ(twice.role(u"WORK"), Bucket::areas); // the first place wins
    EXPECT_EQ(twice.place(Bucket::projects), (Place{Bucket::projects, QStringLiteral("work")}));
    EXPECT_FALSE(twice.place(Bucket::inbox).has_value());

    // Places are equal when role and folder are exactly equal: composition does not count, case does.
    EXPECT_EQ((Place{Bucket::archive, s(u"Conclu\u00eddo")}), (Place{Bucket::archive, s(u"Conclui\u0301do")}));
    EXPECT_NE((Place{Bucket::archive, QStringLiteral("Done")}), (Place{Bucket::archive, QStringLiteral("done")}));
    EXPECT_NE((Place{Bucket::archive, QStringLiteral("Done")}), (Place{Bucket::projects, QStringLiteral("Done")}));
}

TEST(Organization, TemplatesOfTheFourMethods)
{
    using Guide::Language;
    // Flattens a template to "Role=Folder" strings in list order, so the comparisons below also
    // pin the order of the places and a failure prints readable text.
    auto layout = [](Method method, Language language) {
        QStringList out;
        for (const Place &place : Organization::templateFor(method, language).places)
            out << place.role.rawValue() + QLatin1Char('=') + place.folder;
        return out;
    };
    // Roles keep their English raw values in every language; only the folder names are translated.
    // This method has no place for areas, and its projects role belongs to "In progress".
    EXPECT_EQ(layout(Method::zelk, Language::english),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Sources"), QStringLiteral("Resources=Knowledge"),
                           QStringLiteral("Projects=In progress"), QStringLiteral("Archive=Done")}));
    // The inbox folder is called "Inbox" in all three languages.
    EXPECT_EQ(layout(Method::zelk, Language::portuguese),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Fontes"), QStringLiteral("Resources=Conhecimento"),
                           QStringLiteral("Projects=Em andamento"), s(u"Archive=Conclu\u00eddo")}));
    EXPECT_EQ(layout(Method::zelk, Language::spanish),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Fuentes"), QStringLiteral("Resources=Conocimiento"),
                           QStringLiteral("Projects=En curso"), QStringLiteral("Archive=Terminado")}));
    // Four places only: neither projects nor areas has a folder in this method.
    EXPECT_EQ(layout(Method::ideas, Language::english),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Sources"), QStringLiteral("Resources=Ideas"),
                           QStringLiteral("Archive=Archive")}));
    EXPECT_EQ(layout(Method::ideas, Language::portuguese),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Fontes"), QStringLiteral("Resources=Ideias"),
                           QStringLiteral("Archive=Arquivo")}));
    EXPECT_EQ(layout(Method::ideas, Language::spanish),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Sources=Fuentes"), QStringLiteral("Resources=Ideas"),
                           QStringLiteral("Archive=Archivo")}));
    // Language makes no difference to para or custom, and custom starts out with nothing but an
    // inbox.
    for (Language language : Language::allCases()) {
        EXPECT_EQ(Organization::templateFor(Method::para, language), Organization::para());
        EXPECT_EQ(Organization::templateFor(Method::custom, language),
                  (Organization{Method::custom, {{Bucket::inbox, QStringLiteral("Inbox")}}}));
        EXPECT_EQ(Organization::templateFor(Method::zelk, language).method, Method::zelk);
    }
    EXPECT_EQ(layout(Method::para, Language::english),
              (QStringList{QStringLiteral("Inbox=Inbox"), QStringLiteral("Projects=Projects"), QStringLiteral("Areas=Areas"),
                           QStringLiteral("Resources=Resources"), QStringLiteral("Archive=Archive")}));
}

TEST(Organization, CustomFromTopLevelFolders)
{
    // The name starting with a dot is left out. The inbox moves to the front although it came
    // last, and the others keep their order. "2. Areas" gets its role by name but keeps its
    // spelling as the folder, while "Work" matches nothing and becomes resources.
    EXPECT_EQ(Organization::custom({QStringLiteral(".git"), QStringLiteral("Work"), QStringLiteral("2. Areas"), QStringLiteral("inbox")}),
              (Organization{Method::custom, {{Bucket::inbox, QStringLiteral("inbox")}, {Bucket::resources, QStringLiteral("Work")},
                                             {Bucket::areas, QStringLiteral("2. Areas")}}}));
    // Without an inbox among the folders, a place named "Inbox" is added. "Sources" becomes
    // resources because its name alone gives no role, so two places may share one role.
    EXPECT_EQ(Organization::custom({QStringLiteral("Notes"), QStringLiteral("Sources")}),
              (Organization{Method::custom, {{Bucket::inbox, QStringLiteral("Inbox")}, {Bucket::resources, QStringLiteral("Notes")},
                                             {Bucket::resources, QStringLiteral("Sources")}}}));
}

TEST(Organization, FileRoundTripInItsFixedLayout)
{
    const Organization pt = Organization::templateFor(Method::zelk, Guide::Language::portuguese);
    // Compares the encoded text itself, not its parsed meaning, so a change in spacing or key
    // order fails here even when the JSON says the same.
    EXPECT_EQ(pt.encode(), test::fixture(QStringLiteral("config/organization-zelk-pt.json")));
    EXPECT_EQ(Organization::read(test::fixturePath(QStringLiteral("config/organization-zelk-pt.json"))), pt);

    // "/" is written as is, and other keys in the file are ignored on reading.
    const Organization extra = Organization::read(test::fixturePath(QStringLiteral("config/organization-extra-keys.json")));
    EXPECT_EQ(extra, (Organization{Method::custom, {{Bucket::resources, QStringLiteral("Work/Notes")}}}));
    // The appearance file differs on this point: it writes a slash as \/, as its own test expects.
    EXPECT_TRUE(extra.encode().contains("\"Work/Notes\""));
    EXPECT_EQ(Organization::decode(extra.encode()), extra);
}

TEST(Organization, UnreadableFilesReadAsPara)
{
    // Read gives no sign of failure: a caller gets para for each of these, the appearance file
    // included, and cannot tell that from a stored para. Decode returns an absent value and keeps
    // the two apart.
    for (const char *name : {"organization-wrong-case-method.json", "organization-wrong-case-role.json",
                             "organization-missing-role.json", "organization-empty.json", "appearance.json", "missing.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Organization::read(test::fixturePath(QStringLiteral("config/") + QLatin1String(name))), Organization::para());
    }
    // The top level must be an object, both keys must be present, places must be an array and each
    // folder a string. An empty array is accepted and gives an organization without places.
    EXPECT_FALSE(Organization::decode("[]").has_value());
    EXPECT_FALSE(Organization::decode(R"({"method":"para"})").has_value());
    EXPECT_FALSE(Organization::decode(R"({"method":"para","places":{}})").has_value());
    EXPECT_FALSE(Organization::decode(R"({"method":"para","places":[{"role":"Inbox","folder":3}]})").has_value());
    EXPECT_EQ(Organization::decode(R"({"method":"ideas","places":[]})"), (Organization{Method::ideas, {}}));
    // Only standard JSON counts: a raw tab in a string or an unknown escape is not JSON.
    EXPECT_FALSE(Organization::decode("{\"method\":\"para\",\"places\":[{\"role\":\"Inbox\",\"folder\":\"a\tb\"}]}").has_value());
    EXPECT_FALSE(Organization::decode(R"({"method":"para","places":[{"role":"Inbox","folder":"a\qb"}]})").has_value());
    // The byte 0xFF cannot occur in UTF-8, so the whole text is rejected rather than read with a
    // replacement character.
    EXPECT_FALSE(Organization::decode("{\"method\":\"para\",\"places\":[{\"role\":\"Inbox\",\"folder\":\"a\xff\"}]}").has_value());
    // A UTF-8 byte order mark before the object is skipped.
    EXPECT_EQ(Organization::decode("\xEF\xBB\xBF{\"method\":\"ideas\",\"places\":[]}"), (Organization{Method::ideas, {}}));
    EXPECT_EQ(Organization::fileName(), QStringLiteral(".zelk/organization.json"));
}

TEST(VaultAppearance, FileRoundTripAndLenientReading)
{
    const VaultAppearance appearance = VaultAppearance::read(test::fixturePath(QStringLiteral("config/appearance.json")));
    // Icons are keyed by the folder's path and colors by the tag's name without a #.
    EXPECT_EQ(appearance.folderIcons, (QMap<QString, QString>{{QStringLiteral("Projects/Website"), QStringLiteral("globe")}}));
    EXPECT_EQ(appearance.tagColors, (QMap<QString, QString>{{QStringLiteral("work"), QStringLiteral("blue")}}));
    EXPECT_EQ(VaultAppearance::decode(appearance.encode()), appearance);
    // Pins the compact form with no spaces, folderIcons first, and each slash escaped. Reading has
    // to undo that escape, which the round trip above covers with the key "Projects/Website".
    EXPECT_EQ(appearance.encode(), QByteArray(R"({"folderIcons":{"Projects\/Website":"globe"},"tagColors":{"work":"blue"}})"));

    // Empty maps are still written, so both keys are present in every encoded appearance checked
    // here.
    EXPECT_EQ(VaultAppearance().encode(), QByteArray(R"({"folderIcons":{},"tagColors":{}})"));
    // The result is the complete default each time; nothing read from such a file is kept in part.
    for (const char *name : {"appearance-only-icons.json", "appearance-number.json", "appearance-invalid.json",
                             "organization-zelk-pt.json", "missing.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VaultAppearance::read(test::fixturePath(QStringLiteral("config/") + QLatin1String(name))), VaultAppearance());
    }
    // The same strictness as for the organization file: a raw tab or an unknown escape in a string
    // makes the whole text unreadable, while a byte order mark in front does no harm.
    EXPECT_FALSE(VaultAppearance::decode("{\"folderIcons\":{\"Projects\":\"a\tb\"},\"tagColors\":{}}").has_value());
    EXPECT_FALSE(VaultAppearance::decode(R"({"folderIcons":{},"tagColors":{"work":"\q"}})").has_value());
    EXPECT_EQ(VaultAppearance::decode("\xEF\xBB\xBF{\"folderIcons\":{},\"tagColors\":{}}"), VaultAppearance());
    EXPECT_EQ(VaultAppearance::fileName(), QStringLiteral(".zelk/appearance.json"));
}
