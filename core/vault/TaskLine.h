// Task lines: a Markdown checkbox line whose properties are hashtags on the same line.
// Parsing and rendering one line, reading every task of a note file, and day texts.
// Changing task lines in files is the vault's business, not this file's.
#pragma once

#include "support/RawValue.h"
#include "support/Regex.h"
#include "vault/Bucket.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>
#include <optional>

namespace zelk {

struct TaskCounts;

struct TaskStatus : RawValueEnum<TaskStatus>
{
    enum Value : quint8 { todo, doing, done };
    static constexpr std::array<QStringView, 3> rawValues{u"todo", u"doing", u"done"};

    constexpr TaskStatus(Value v = todo) : value(v) {}
    constexpr operator Value() const { return value; }

    Value value;
};

struct TaskPriority : RawValueEnum<TaskPriority>
{
    enum Value : quint8 { high, low };
    static constexpr std::array<QStringView, 2> rawValues{u"high", u"low"};

    constexpr TaskPriority(Value v = high) : value(v) {}
    constexpr operator Value() const { return value; }

    Value value;
};

// One task as found in a note. Ids are valid only for the snapshot they were read from.
struct TaskItem
{
    QString noteID;
    QString noteTitle;
    QString folderPath;
    Bucket bucket = Bucket::other;
    // 0-based index of the line in the whole file, front-matter lines included.
    qint64 line = 0;
    QString rawLine;
    TaskStatus status = TaskStatus::todo;
    std::optional<QString> due;
    std::optional<TaskPriority> priority;
    std::optional<QString> reminder;
    std::optional<qint64> duration;
    std::optional<QString> start;
    std::optional<QString> block;
    QString text;
    QString title;
    QStringList tags;
    std::optional<QString> linkedNote;

    // noteID + "#" + line.
    QString id() const;

    bool operator==(const TaskItem &) const = default;
};

size_t qHash(const TaskItem &task, size_t seed = 0);

struct TaskLine
{
    struct Parts
    {
        QString indent;
        TaskStatus status = TaskStatus::todo;
        std::optional<QString> due;
        std::optional<TaskPriority> priority;
        std::optional<QString> reminder;
        std::optional<qint64> duration;
        std::optional<QString> start;
        std::optional<QString> block;
        QString text;

        bool operator==(const Parts &) const = default;
    };

    // The parts of a task line; nothing when the line is no task line.
    static std::optional<Parts> parse(QStringView line);
    // The line in its fixed form: text first, then the meta tags in a fixed order.
    static QString render(const Parts &parts);
    // The text without meta tags, white space collapsed.
    static QString stripMeta(QStringView text);
    // Each wiki link replaced by its alias, or by its target when it has none.
    static QString plainLinks(const QString &text);
    // Every task of a note file (front matter and code fences skipped), in line order.
    static QList<TaskItem> tasks(const QString &fileText, const QString &noteID,
                                 const QString &noteTitle, const QString &folderPath, Bucket bucket);
    // The same, and in the same pass the body's open task texts and done count as
    // MarkdownScanner::tasks reads them, for a file text holding no CR and no "`" (whose body is
    // its own prose). `boxes` is the number of "- [" in the text (each task line holds one),
    // room made for as many tasks.
    static QList<TaskItem> tasks(const QString &fileText, const QString &noteID, const QString &noteTitle,
                                 const QString &folderPath, Bucket bucket, qsizetype boxes, TaskCounts &bodyCounts);

    // ^(\s*)- \[([ xX])\] (.*)$
    static const Regex &box();
    // \[\[([^\]|#]+)(?:\|([^\]]*))?\]\]
    static const Regex &link();
    // The seven meta tags (#status/doing, #due/, #prio/, #remind/, #dur/, #at/, #block/).
    static const Regex &meta();
};

// Day texts "YYYY-MM-DD" and the days they name, in a time zone (the user's by default).
struct TaskDay
{
    // The start of the named day; nothing unless the text holds exactly three numbers.
    // Components out of range roll over (2024-02-30 is 1 March 2024).
    static std::optional<QDateTime> date(QStringView text,
                                         const QTimeZone &timeZone = QTimeZone::systemTimeZone());
    static QString string(const QDateTime &date,
                          const QTimeZone &timeZone = QTimeZone::systemTimeZone());
};

} // namespace zelk
