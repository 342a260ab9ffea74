/*
 * Takes the first acceptable digit run, from the subject if it announces a code, else from the
 * text line by line. A keyword in the subject vouches for the whole mail; without one, a run needs
 * a keyword in its own line or the two before it.
 */
#include "mail/MailCode.h"

#include "support/Regex.h"

#include <QStringList>

namespace zelk::MailCode {

namespace {

bool hasKeyword(const QString &text)
{
    const QString lower = text.toLower();
    for (const QStringView word : words)
        if (lower.contains(word))
            return true;
    return false;
}

std::optional<QString> number(const QString &line)
{
    // The look-arounds reject pieces of longer values: the colon rules out 3456 in "12:3456", and
    // the comma with digits after it rules out 1234 in "1234,56". A full stop ending a sentence is
    // allowed.
    static const Regex digits(QStringLiteral("(?<![\\d.,/:-])\\d{4,8}(?![\\d.,/:]*\\d)"));
    std::optional<QString> found;
    digits.forEachMatch(line, [&](const RegexMatch &match) {
        const QString run = match.captured();
        if (run.size() == 4) {
            bool ok = false;
            const int value = run.toInt(&ok);
            // Returning true moves on to the next run, so "2024: 7391" yields 7391.
            if (ok && value >= 1900 && value <= 2100)
                return true; // a year
        }
        found = run;
        return false;
    });
    return found;
}

} // namespace

std::optional<QString> find(const QString &subject, const QString &text)
{
    const bool subjectAnnounces = hasKeyword(subject);
    if (subjectAnnounces) {
        if (auto code = number(subject))
            return code;
    }
    // A CR LF ends a line like a bare LF.
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.append(line.toString());
        if (lines.size() == 30)
            break;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> code = number(lines[i]);
        if (!code)
            continue;
        if (subjectAnnounces)
            return code;
        const qsizetype first = std::max<qsizetype>(0, i - 2);
        if (hasKeyword(lines.mid(first, i - first + 1).join(u' ')))
            return code;
    }
    return std::nullopt;
}

} // namespace zelk::MailCode
