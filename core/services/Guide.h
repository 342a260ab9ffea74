// The five built-in guides to ways of organising notes, in every built-in language: the
// guide record, the queries over the library, and how a guide's restricted Markdown is cut
// into blocks and paged into steps. The texts themselves are data in GuideLibrary.cpp.
#pragma once

#include "services/GuideLessons.h"
#include "vault/Language.h"
#include "vault/Organization.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zelk::Guide {

// One line of a guide's body, without its marker.
struct Block
{
    enum Kind : quint8 { heading, paragraph, bullet, note };

    Kind kind = paragraph;
    QString text;

    bool operator==(const Block &) const = default;
};

// One page of a lesson.
struct Step
{
    // Absent for the introduction before the first heading.
    std::optional<QString> heading;
    // Paragraphs and bullets only.
    QList<Block> blocks;

    QStringList bullets() const;

    bool operator==(const Step &) const = default;
};

struct Guide
{
    // The same in every language.
    QString id;
    QString title;
    QString summary;
    // Lines starting "## " (heading), "- " (bullet), "> " (note), others paragraphs.
    QString markdown;

    // Every non-empty line; markers count only exactly at the line's start.
    QList<Block> blocks() const;
    // The blocks paged at every heading; notes are left out.
    QList<Step> steps() const;
    // The last note line: where the application supports the practice.
    std::optional<QString> tip() const;
    // Reading time: whitespace-separated words (markers included) per 200, rounded up, at least 1.
    int minutes() const;
    // The exercise after the pages, chosen by `id`; nothing for a guide without one.
    std::optional<Practice> practice(Language language) const;

    bool operator==(const Guide &) const = default;
};

// The library's guides that have the language, in library order.
QList<Guide> all(Language language);
// The same without the method guide that does not fit the method: "zelk-method" under para,
// "para" under every other method.
QList<Guide> all(Language language, Organization::Method method);
// Searches the whole library, so it finds a method guide that the method hides.
std::optional<Guide> named(QStringView id, Language language);
// The guide after the one with the id in `all(language, method)`; nothing when that one is the
// last or not in the list.
std::optional<Guide> after(QStringView id, Language language, Organization::Method method);

} // namespace zelk::Guide
