// The practice exercise that closes a guide's lesson: the values the lesson screen and the
// server's guide tool read. The built-in exercise tables and the rule that picks a guide's
// exercise live in GuideLessons.cpp; running an exercise is the screens' business.
#pragma once

#include "vault/Bucket.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace zelk::Guide {

// One example to put into its place.
struct SortItem
{
    QString text;
    Bucket answer;
    // Shown after the answer.
    QString why;

    bool operator==(const SortItem &) const = default;
};

// One part of a review, with its time budget.
struct ReviewItem
{
    QString title;
    int minutes = 0;

    bool operator==(const ReviewItem &) const = default;
};

struct Sentence
{
    QString text;
    // One of the sentences to mark.
    bool isKey = false;

    bool operator==(const Sentence &) const = default;
};

struct Practice
{
    // Put each example into its place.
    struct Sorting
    {
        QList<SortItem> items;
        bool operator==(const Sorting &) const = default;
    };
    // Capture a series of thoughts as they pass.
    struct Catching
    {
        QStringList thoughts;
        bool operator==(const Catching &) const = default;
    };
    // Tick off the parts of a review.
    struct Checklist
    {
        QList<ReviewItem> items;
        bool operator==(const Checklist &) const = default;
    };
    // Mark the key sentences, then read the note summarised.
    struct Layers
    {
        QList<Sentence> sentences;
        QString summary;
        bool operator==(const Layers &) const = default;
    };

    std::variant<Sorting, Catching, Checklist, Layers> exercise;

    bool operator==(const Practice &) const = default;
};

} // namespace zelk::Guide
