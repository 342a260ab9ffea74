// One IMAP server response read as a flat sequence of values: atoms, strings (quoted strings and
// literal contents, as bytes), parenthesised lists and NIL. The reader never fails: malformed
// input still becomes some value.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk {

struct IMAPValue
{
    enum class Kind { atom, string, list, null };

    static IMAPValue atom(const QString &word) { return IMAPValue{Kind::atom, word, {}, {}}; }
    static IMAPValue string(const QByteArray &bytes) { return IMAPValue{Kind::string, {}, bytes, {}}; }
    static IMAPValue list(const QList<IMAPValue> &items) { return IMAPValue{Kind::list, {}, {}, items}; }
    static IMAPValue null() { return IMAPValue{Kind::null, {}, {}, {}}; }

    // An atom's word; a string's bytes as UTF-8 (invalid sequences repaired); nothing for lists and NIL.
    std::optional<QString> text() const;

    bool operator==(const IMAPValue &) const = default;

    // Every value of a whole response (its CR LF line ends and literal contents included).
    static QList<IMAPValue> values(const QByteArray &response);
    // The texts of those values, lists and NIL left out.
    static QStringList words(const QByteArray &response);

    Kind kind = Kind::null;
    QString word;
    QByteArray bytes;
    QList<IMAPValue> items;
};

} // namespace zelk
