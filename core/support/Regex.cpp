/*
 * Wraps ICU's regular expressions for UTF-16 text held by Qt. The constructor compiles the pattern
 * once; each search then builds its own matcher over an alias of the subject and turns ICU's
 * positions into a RegexMatch. Matches hold a view, not a copy, so the subject's buffer must
 * outlive them. Replacing and collecting both go through forEachMatch.
 */
#include "support/Regex.h"

#include <stdexcept>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace zelk {

QString RegexMatch::captured(int group) const
{
    return capturedView(group).toString();
}

QStringView RegexMatch::capturedView(int group) const
{
    // Covers a group number past the last one as well as a group that took no part.
    if (!matched(group))
        return {};
    return m_subject.mid(start(group), length(group));
}

Regex::Regex(const QString &pattern, int options) : m_pattern(pattern)
{
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Multiline)
        flags |= UREGEX_MULTILINE;
    if (options & DotAll)
        flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    icu::UnicodeString text(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    m_compiled.reset(icu::RegexPattern::compile(text, flags, parseError, status));
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid regular expression: " + pattern.toStdString());
}

// Defined here, where ICU's header makes RegexPattern a complete type: the unique_ptr needs that
// to delete it, and the class's header only declares it.
Regex::~Regex() = default;
Regex::Regex(Regex &&) noexcept = default;
Regex &Regex::operator=(Regex &&) noexcept = default;

QString Regex::escape(QStringView text)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-/#&~!\"'<>=:,@%`;");
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        // Letters and digits stay bare, since a backslash would give some of them a meaning ("d"
        // would become "\d"). "a.b" becomes "a\.b".
        if (special.contains(c) || c.isSpace())
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

namespace {

// A read-only alias of the subject's UTF-16 buffer: ICU matches in place, no copy.
icu::UnicodeString alias(QStringView subject)
{
    // False says that no NUL ends the buffer: a view may stop in the middle of a longer string.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(subject.utf16()),
                              int32_t(subject.size()));
}

// Keeps the aliased text beside the matcher, which refers to it without copying. The text is
// declared first, so it is built before the matcher and destroyed after it. An empty `matcher`
// means ICU could not make one; callers test for that.
struct Matcher
{
    Matcher(const icu::RegexPattern &pattern, QStringView subject) : text(alias(subject))
    {
        UErrorCode status = U_ZERO_ERROR;
        matcher.reset(pattern.matcher(text, status));
        if (U_FAILURE(status))
            matcher.reset();
    }
    icu::UnicodeString text;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

RegexMatch makeMatch(icu::RegexMatcher &m, QStringView subject)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    int groups = m.groupCount();
    ranges.reserve(groups + 1);
    // Group 0 is the whole match, hence one range more than there are groups. For "(a)|(b)" on "b"
    // the ranges are (0, 1), (-1, -1), (0, 1).
    for (int g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t s = m.start(g, status);
        int32_t e = m.end(g, status);
        if (U_FAILURE(status) || s < 0)
            ranges.emplace_back(-1, -1);
        else
            ranges.emplace_back(s, e);
    }
    return RegexMatch(subject, std::move(ranges));
}

} // namespace

bool Regex::matchesWhole(QStringView subject) const
{
    Matcher m(*m_compiled, subject);
    if (!m.matcher)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    bool result = m.matcher->matches(status);
    return U_SUCCESS(status) && result;
}

bool Regex::contains(QStringView subject) const
{
    Matcher m(*m_compiled, subject);
    return m.matcher && m.matcher->find();
}

std::optional<RegexMatch> Regex::firstMatch(QStringView subject, qsizetype from) const
{
    Matcher m(*m_compiled, subject);
    if (!m.matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The search starts at `from` in the whole subject, so positions stay relative to its
    // beginning and look-behind still sees the text before. A `from` outside the subject sets an
    // error status and gives nothing.
    if (!m.matcher->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    return makeMatch(*m.matcher, subject);
}

void Regex::forEachMatch(QStringView subject, const std::function<bool(const RegexMatch &)> &visit) const
{
    Matcher m(*m_compiled, subject);
    if (!m.matcher)
        return;
    // Each find() goes on from the previous match and steps forward after an empty one, so the
    // loop ends.
    while (m.matcher->find()) {
        if (!visit(makeMatch(*m.matcher, subject)))
            return;
    }
}

std::vector<RegexMatch> Regex::allMatches(QStringView subject) const
{
    std::vector<RegexMatch> out;
    forEachMatch(subject, [&](const RegexMatch &m) { out.push_back(m); return true; });
    return out;
}

QString Regex::replaceAll(QStringView subject, const std::function<QString(const RegexMatch &)> &replacement) const
{
    QString out;
    qsizetype last = 0;
    forEachMatch(subject, [&](const RegexMatch &m) {
        out += subject.mid(last, m.start() - last);
        out += replacement(m);
        last = m.end();
        return true;
    });
    // Nothing was cut or added, so the subject is returned as it is.
    if (last == 0 && out.isEmpty())
        return subject.toString();
    // The tail after the last match. Replacing digits by "#" in "a1b2" collects "a#", then "b#",
    // and leaves an empty tail.
    out += subject.mid(last);
    return out;
}

} // namespace zelk
