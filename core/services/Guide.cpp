/*
 * Turns the built-in library entries into guide records and cuts their Markdown into the pieces a
 * lesson needs. Every query over the guides starts from `all(language)`, which builds a fresh list
 * from the library's table, so nothing is cached here and results belong to the caller. On a
 * single guide, `blocks()` is the only parser: `steps()` and `tip()` both work on its result, the
 * first skipping the note lines and the second looking for them. `minutes()` reads the raw
 * Markdown instead.
 */
#include "services/Guide.h"

#include "services/GuideLibrary_p.h"
#include "support/Text.h"

namespace zelk::Guide {

QStringList Step::bullets() const
{
    QStringList out;
    for (const Block &block : blocks)
        if (block.kind == Block::bullet)
            out << block.text;
    return out;
}

// Classifies line by line with no state carried over, so two consecutive lines of text become two
// paragraphs and are not joined. A line holding only blanks isn't empty and becomes a paragraph
// too.
QList<Block> Guide::blocks() const
{
    // The marker's own blank is part of it, and nothing is trimmed first: "-word", " - x" and
    // "### x" are paragraphs.
    static const struct
    {
        QLatin1StringView marker;
        Block::Kind kind;
    } markers[] = {
        {QLatin1StringView("## "), Block::heading},
        {QLatin1StringView("- "), Block::bullet},
        {QLatin1StringView("> "), Block::note},
    };
    QList<Block> out;
    for (const QString &line : Text::splitLines(markdown)) {
        if (line.isEmpty())
            continue;
        Block block{Block::paragraph, line};
        // No marker is a prefix of another, so the order of the table does not matter. "- Buy
        // milk" becomes a bullet with the text "Buy milk", while inline marks such as ** stay in
        // the text.
        for (const auto &[marker, kind] : markers) {
            if (line.startsWith(marker)) {
                block = {kind, line.mid(marker.size())};
                break;
            }
        }
        out << block;
    }
    return out;
}

QList<Step> Guide::steps() const
{
    QList<Step> out;
    Step current;
    // Stores the step gathered so far unless it has neither heading nor blocks. That keeps an
    // empty introduction out of the list when a body opens with a heading, yet keeps a heading
    // that has nothing under it.
    auto close = [&] {
        if (current.heading || !current.blocks.isEmpty())
            out << current;
    };
    for (const Block &block : blocks()) {
        switch (block.kind) {
        // A note does not end the step, so text after it would still join the same page.
        case Block::note:
            break;
        case Block::heading:
            // The finished step must be stored before `current` is replaced, or its blocks would
            // be lost.
            close();
            current = Step{block.text, {}};
            break;
        case Block::paragraph:
        case Block::bullet:
            current.blocks << block;
            break;
        }
    }
    // The last section has no heading after it to close it, so it is stored here.
    close();
    return out;
}

std::optional<QString> Guide::tip() const
{
    const QList<Block> all = blocks();
    // Walks backwards, so with several notes the one furthest down wins.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->kind == Block::note)
            return it->text;
    return std::nullopt;
}

int Guide::minutes() const
{
    // A word is a maximal run of non-white-space characters; every white-space character
    // lies in the Basic Multilingual Plane, so code units suffice.
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : markdown) {
        const bool space = Text::isWhiteSpace(c.unicode());
        if (!space && !inWord)
            ++words;
        // Remembering the previous character's class counts a word only at its first character, so
        // runs of blanks or line breaks add nothing.
        inWord = !space;
    }
    constexpr qsizetype wordsPerMinute = 200;
    // Adding 199 before the integer division rounds up: 200 words give 1 minute, 201 give 2. An
    // empty text gives 0 and is raised to 1.
    return int(std::max<qsizetype>(1, (words + wordsPerMinute - 1) / wordsPerMinute));
}

QList<Guide> all(Language language)
{
    QList<Guide> out;
    for (const Library::Entry &entry : Library::entries()) {
        const auto text = entry.texts.constFind(language);
        // A guide without a text in this language is left out, with no fallback to another
        // language.
        if (text != entry.texts.cend())
            out << Guide{entry.id, text->title, text->summary, text->markdown};
    }
    return out;
}

QList<Guide> all(Language language, Organization::Method method)
{
    // The ids are compared as plain text with those in the library, so renaming a method guide
    // there means changing it here, or both method guides would show.
    const QString hidden = method == Organization::Method::para ? QStringLiteral("zelk-method")
                                                                : QStringLiteral("para");
    QList<Guide> out = all(language);
    out.removeIf([&](const Guide &guide) { return guide.id == hidden; });
    return out;
}

std::optional<Guide> named(QStringView id, Language language)
{
    for (const Guide &guide : all(language))
        if (guide.id == id)
            return guide;
    return std::nullopt;
}

std::optional<Guide> after(QStringView id, Language language, Organization::Method method)
{
    const QList<Guide> guides = all(language, method);
    // The bound keeps `guides[i + 1]` valid and also covers an empty list. Under para the order is
    // para, capture, weekly-review, layered-summary: after "capture" comes "weekly-review", while
    // "layered-summary" as the last and "zelk-method" as the hidden one give nothing.
    for (qsizetype i = 0; i + 1 < guides.size(); ++i)
        if (guides[i].id == id)
            return guides[i + 1];
    return std::nullopt;
}

} // namespace zelk::Guide
