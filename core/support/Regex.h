// ICU regular expressions over a QString's own UTF-16 buffer: match positions are QString
// indices, \w \d \s are Unicode-aware. A Regex is compiled once and may be shared between
// threads (each match makes its own matcher); keep hot patterns in function-local statics.
#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>
U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace zelk {

class RegexMatch
{
public:
    RegexMatch(QStringView subject, std::vector<std::pair<qsizetype, qsizetype>> ranges)
        : m_subject(subject), m_ranges(std::move(ranges)) {}

    // Start and end of a group (0 = whole match); -1 when the group did not take part.
    qsizetype start(int group = 0) const { return m_ranges[group].first; }
    qsizetype end(int group = 0) const { return m_ranges[group].second; }
    qsizetype length(int group = 0) const { return end(group) - start(group); }
    bool matched(int group) const { return group < int(m_ranges.size()) && m_ranges[group].first >= 0; }
    QString captured(int group = 0) const;
    QStringView capturedView(int group = 0) const;
    int groupCount() const { return int(m_ranges.size()) - 1; }

private:
    QStringView m_subject;
    std::vector<std::pair<qsizetype, qsizetype>> m_ranges;
};

class Regex
{
public:
    enum Option { None = 0, CaseInsensitive = 1, Multiline = 2, DotAll = 4 };

    // Throws std::invalid_argument for a pattern ICU refuses.
    explicit Regex(const QString &pattern, int options = None);
    ~Regex();
    Regex(Regex &&) noexcept;
    Regex &operator=(Regex &&) noexcept;

    // Escapes every character with a meaning in patterns.
    static QString escape(QStringView text);

    // True when the whole subject matches.
    bool matchesWhole(QStringView subject) const;
    // True when the pattern is found anywhere.
    bool contains(QStringView subject) const;
    std::optional<RegexMatch> firstMatch(QStringView subject, qsizetype from = 0) const;
    // Calls `visit` for every non-overlapping match in order; returning false stops.
    void forEachMatch(QStringView subject, const std::function<bool(const RegexMatch &)> &visit) const;
    std::vector<RegexMatch> allMatches(QStringView subject) const;
    // Replaces every match with the result of `replacement`.
    QString replaceAll(QStringView subject, const std::function<QString(const RegexMatch &)> &replacement) const;

    const QString &pattern() const { return m_pattern; }

private:
    QString m_pattern;
    std::unique_ptr<icu::RegexPattern> m_compiled;
};

} // namespace zelk
