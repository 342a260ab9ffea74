// Which top-level folder plays which role, and the method the user follows; the format of
// ".zelk/organization.json" and the built-in layouts of the four methods in three languages.
// Reading and saving the file for a vault, and moving folders, are the vault's business.
#pragma once

#include "support/FileSystem.h"
#include "support/RawValue.h"
#include "vault/Bucket.h"
#include "vault/Language.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk {

struct Organization
{
    struct Method : RawValueEnum<Method>
    {
        enum Value : quint8 { zelk, para, ideas, custom };
        static constexpr std::array<QStringView, 4> rawValues{u"zelk", u"para", u"ideas", u"custom"};

        constexpr Method(Value v = para) : value(v) {}
        constexpr operator Value() const { return value; }

        Value value;
    };

    struct Place
    {
        Bucket role = Bucket::other;
        // The name of a top-level folder of the vault.
        QString folder;

        const QString &id() const { return folder; }
        // Same role, and folders exactly equal (canonically equivalent spellings are one name).
        bool operator==(const Place &other) const;
    };

    Method method = Method::para;
    // The first place that matches wins.
    QList<Place> places;

    // ".zelk/organization.json", relative to the vault root.
    static QString fileName();
    // Method para with the five default places; also what an unreadable file reads as.
    static Organization para();

    // The role of a top-level folder: the first place whose folder is case-insensitive equal,
    // else (under para only) the role the name spells out.
    std::optional<Bucket> role(QStringView folderName) const;
    // The first place with the role.
    std::optional<Place> place(Bucket role) const;

    // The built-in layout of a method, with folder names in the language.
    static Organization templateFor(Method method, Guide::Language language);
    // A custom organisation over the vault's top-level folders (hidden ones dropped).
    static Organization custom(const QStringList &folders);

    // The file's content: pretty JSON, keys sorted, "/" not escaped.
    QByteArray encode() const;
    // Nothing when the bytes are not a complete organisation in the file's format.
    static std::optional<Organization> decode(const QByteArray &json);
    // The organisation a file holds; para when it is missing or unreadable in any way.
    static Organization read(const QString &path);
    // The vault's own file (fileName() inside `vault`), read through the vault's safe open.
    static Organization read(const FileSystem::Tree &vault);

    bool operator==(const Organization &) const = default;
};

} // namespace zelk
