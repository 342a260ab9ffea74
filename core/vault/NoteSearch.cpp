#include "vault/NoteSearch.h"

#include "support/Text.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Whether `text` with its ASCII letters lower-cased contains `needle` (itself folded, so with no
// upper-case ASCII letter). The first unit is looked for eight at a time.
bool containsAsciiLowered(QStringView text, QStringView needle)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return true;
    const qsizetype n = text.size();
    if (n < m)
        return false;
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *w = reinterpret_cast<const char16_t *>(needle.utf16());
    const char16_t first = w[0];
    // For a letter, setting bit 5 maps exactly its two cases (and nothing else) onto it.
    const bool letter = first >= u'a' && first <= u'z';
    const char16_t mask = letter ? 0x20 : 0;
    const qsizetype last = n - m;
    auto rest = [&](qsizetype at) {
        for (qsizetype j = 1; j < m; ++j)
            if (asciiLower(h[at + j]) != w[j])
                return false;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(first));
    const __m128i bits = _mm_set1_epi16(short(mask));
    for (; i + 8 <= last + 1; i += 8) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i)), bits);
        unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
        while (hits) {
            const int bit = __builtin_ctz(hits);
            if (rest(i + bit / 2))
                return true;
            hits &= ~(3u << bit);
        }
    }
#endif
    for (; i <= last; ++i)
        if (char16_t(h[i] | mask) == first && rest(i))
            return true;
    return false;
}

} // namespace

SearchNeedle::SearchNeedle(QStringView query)
    : folded(Text::foldCase(query)), isAscii(zelk::isAscii(folded)), hasUtf8(!hasLoneSurrogate(folded))
{
    if (hasUtf8)
        utf8 = folded.toUtf8();
}

FoldedText::FoldedText(const QString &text) : m_source(text)
{
    if (zelk::isAscii(text))
        return;
    const QString folded = Text::foldCase(text);
    bool simple = folded.size() == text.size();
    for (qsizetype i = 0; simple && i < text.size(); ++i)
        simple = folded[i].unicode() == asciiLower(text[i].unicode());
    if (simple)
        return;
    m_simple = false;
    m_folded = folded.toUtf8();
}

bool FoldedText::contains(const SearchNeedle &needle) const
{
    if (m_simple)
        return containsAsciiLowered(m_source, needle.folded);
    if (needle.utf8.isEmpty())
        return true;
    return ::memmem(m_folded.constData(), size_t(m_folded.size()), needle.utf8.constData(),
                    size_t(needle.utf8.size())) != nullptr;
}

std::shared_ptr<const NoteSearchForm> NoteSearchForm::of(const Note &note)
{
    auto form = std::make_shared<NoteSearchForm>();
    form->title = FoldedText(note.title);
    form->body = FoldedText(note.body);
    form->tagSource = note.tags;
    form->tags.reserve(note.tags.size());
    for (const QString &tag : note.tags)
        form->tags.emplace_back(tag);
    return form;
}

namespace NoteSearch {

bool containsFolding(const QString &text, const SearchNeedle &needle)
{
    // Pure ASCII folds to its ASCII lower case: Qt's case-insensitive search answers the same.
    if (isAscii(text))
        return needle.isAscii && text.contains(needle.folded, Qt::CaseInsensitive);
    return Text::foldCase(text).contains(needle.folded);
}

Match match(const Note &note, const SearchNeedle &needle)
{
    const NoteSearchForm *form = needle.hasUtf8 ? note.searchForm.form.get() : nullptr;
    auto contains = [&](const FoldedText *folded, const QString &text) {
        return folded && folded->isFormOf(text) ? folded->contains(needle) : containsFolding(text, needle);
    };
    if (contains(form ? &form->title : nullptr, note.title))
        return Match::inTitle;
    if (contains(form ? &form->body : nullptr, note.body))
        return Match::elsewhere;
    const bool tagsKept = form && form->tagSource.constData() == note.tags.constData()
        && form->tagSource.size() == note.tags.size();
    for (qsizetype i = 0; i < note.tags.size(); ++i)
        if (contains(tagsKept ? &form->tags[size_t(i)] : nullptr, note.tags[i]))
            return Match::elsewhere;
    return Match::none;
}

} // namespace NoteSearch

} // namespace zelk
