/*
 * Writes JSON values by recursion over their type, and checks JSON text with a recursive-descent
 * reader that moves one cursor over the caller's bytes and builds no tree. The writer appends to a
 * single buffer, and the depth it passes down sets the indent. Strict reading runs the checker
 * before QJsonDocument sees the text, so what that reader would wrongly take is already refused.
 * The lenient checker serves request lines: checkGrammar must pass first, then memberText can cut
 * a member out. That result is a view into the caller's bytes, which must outlive it.
 */
#include "support/Json.h"

#include "support/Text.h"

#include <QJsonDocument>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelk::Json {

namespace {

// Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or more, so none is mistaken
// for a quote, slash or control character.
void appendString(QByteArray &out, const QString &text, bool escapeSlash)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const stop = run + utf8.size();
    for (const char *at = run; at < stop; ++at) {
        unsigned char c = static_cast<unsigned char>(*at);
        // Bytes that stay as they are go in as one run.
        if (c >= 0x20 && c != '"' && c != '\\' && (c != '/' || !escapeSlash))
            continue;
        // `run` marks the first byte not yet written. For a"b the a goes out here, then the
        // escape, and `run` moves to b.
        out.append(run, at - run);
        run = at + 1;
        const char ch = *at;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '/':
            if (escapeSlash)
                out += "\\/";
            else
                out += '/';
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    // The rest after the last escape, or the whole text when nothing needed one.
    out.append(run, stop - run);
    out += '"';
}

void newline(QByteArray &out, int depth)
{
    out += '\n';
    out.append(QByteArray(depth * 2, ' '));
}

void writeValue(QByteArray &out, const QJsonValue &value, const Style &style, int depth);

void writeNumber(QByteArray &out, const QJsonValue &value)
{
    // Integers stored as such keep all 64 bits.
    QVariant v = value.toVariant();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        out += QByteArray::number(v.toLongLong());
        return;
    }
    out += number(value.toDouble());
}

void writeValue(QByteArray &out, const QJsonValue &value, const Style &style, int depth)
{
    switch (value.type()) {
    // Undefined has no JSON form; writing null keeps the output well formed.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        writeNumber(out, value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString(), style.escapeSlash);
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Handled apart so that the pretty style, too, keeps an empty array on one line.
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        bool first = true;
        for (const QJsonValue &element : array) {
            if (!first)
                out += ',';
            first = false;
            // The comma ends the old line and the element opens a new one, so pretty [1,2] takes
            // four lines, with the closing bracket back at this value's own depth.
            if (style.pretty)
                newline(out, depth + 1);
            writeValue(out, element, style, depth + 1);
        }
        if (style.pretty)
            newline(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        std::vector<QString> keys;
        keys.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.push_back(it.key());
        // Code-point order differs from UTF-16 unit order beyond U+FFFF: U+1F600 starts with unit
        // D83D, which is below FFFD, yet must come after U+FFFD.
        std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            return Text::codePointLess(a, b);
        });
        out += '{';
        bool first = true;
        for (const QString &key : keys) {
            if (!first)
                out += ',';
            first = false;
            if (style.pretty)
                newline(out, depth + 1);
            appendString(out, key, style.escapeSlash);
            out += style.pretty ? " : " : ":";
            writeValue(out, object.value(key), style, depth + 1);
        }
        if (style.pretty)
            newline(out, depth);
        out += '}';
        break;
    }
    }
}

// A strict reader of the JSON grammar that only says whether the text is well formed.
class Checker
{
public:
    // `lenient`: lone surrogates and numbers out of range are noted in `unusable`, not refused.
    explicit Checker(QByteArrayView bytes, bool lenient = false)
        : p(bytes.data()), end(p + bytes.size()), lenient(lenient) {}

    bool text()
    {
        // value() stops right after one value, so the test for the end is what refuses "{} x";
        // empty or blank input already fails in value().
        blanks();
        if (!value(0))
            return false;
        blanks();
        return p == end;
    }

    // Set at most once, and only in lenient mode. It is a copy, so it does not depend on the
    // checked bytes staying alive.
    std::optional<QByteArray> unusable;

    // The last member `key` of the top-level object; the text must be well formed.
    std::optional<QByteArrayView> member(QStringView key)
    {
        blanks();
        if (p == end || *p != '{')
            return std::nullopt;
        ++p;
        std::optional<QByteArrayView> found;
        for (;;) {
            blanks();
            if (p == end || *p != '"')
                return found;
            const char *keyStart = p;
            if (!string())
                return found;
            const QByteArrayView keyText(keyStart, p - keyStart);
            blanks();
            // Stepped over untested, which is why the text must have passed the check before.
            ++p; // ':'
            blanks();
            const char *valueStart = p;
            // Depth 1 is what value() gives the members of a top-level object, so the nesting
            // limit falls where it did in the full check.
            if (!value(1))
                return found;
            // A later match replaces an earlier one: {"a":1,"a":2} gives 2. The view is cut before
            // blanks() runs, so no trailing blanks get in.
            if (keyMatches(keyText, key))
                found = QByteArrayView(valueStart, p - valueStart);
            blanks();
            if (p == end || *p != ',')
                return found;
            ++p;
        }
    }

private:
    static bool keyMatches(QByteArrayView quoted, QStringView key)
    {
        // string() has consumed both quotes, so there are at least two bytes to cut.
        const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
        if (!inner.contains('\\'))
            return QString::fromUtf8(inner) == key;
        // Escapes decoded as the document reader decodes them.
        const QJsonDocument document = QJsonDocument::fromJson("[" + quoted.toByteArray() + "]");
        return document.array().at(0).toString() == key;
    }

    // Deeper nesting is refused rather than followed: the check must not run out of stack.
    static constexpr int depthLimit = 1024;

    // On success a reading method leaves `p` just past what it took; on failure its place means
    // nothing and callers give up. Bytes are compared with `end` before they are read, so no
    // terminator is needed.
    const char *p;
    const char *end;
    bool lenient;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    void blanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char *word)
    {
        // Does not look past the word: for "truex" this succeeds and the caller refuses the x.
        for (; *word; ++word, ++p)
            if (p == end || *p != *word)
                return false;
        return true;
    }

    bool digits()
    {
        // At least one digit is required, which is what refuses "1.", "1e" and a bare "-".
        if (p == end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
        return true;
    }

    bool number()
    {
        const char *start = p;
        if (!numberGrammar())
            return false;
        // A number whose magnitude no double holds, too large or so small it only rounds to
        // zero, reads as nothing in the document reader.
        if (lenient && !unusable) {
            // strtod needs a terminated string, and the bytes may end right after the number. Once
            // one unusable value is noted, later numbers skip this cost.
            const std::string text(start, p);
            const double value = std::strtod(text.c_str(), nullptr);
            if (std::isinf(value) || (value == 0 && hasNonZeroDigit(start, p)))
                unusable = QByteArray(start, p - start);
        }
        return true;
    }

    // Whether the digits before the exponent are other than zeros.
    static bool hasNonZeroDigit(const char *from, const char *to)
    {
        // Stopping at the exponent keeps 0e5 a true zero, while 1e-400 has a 1 here and so was
        // rounded away.
        for (; from < to && *from != 'e' && *from != 'E'; ++from)
            if (*from >= '1' && *from <= '9')
                return true;
        return false;
    }

    bool numberGrammar()
    {
        if (p < end && *p == '-')
            ++p;
        // A leading zero stands alone: of "01" only the 0 is taken, and the caller then refuses
        // the 1.
        if (p < end && *p == '0')
            ++p;
        else if (!digits())
            return false;
        if (p < end && *p == '.') {
            ++p;
            if (!digits())
                return false;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (!digits())
                return false;
        }
        return true;
    }

    bool hex4(unsigned &unit)
    {
        for (int i = 0; i < 4; ++i, ++p) {
            if (p == end || !isHex(*p))
                return false;
            // `unit` must start at zero. Setting bit 0x20 folds capitals to small letters, so 00E9
            // runs 0, 0, 14, 14 * 16 + 9 = 233.
            unit = unit * 16 + unsigned(isDigit(*p) ? *p - '0' : (*p | 0x20) - 'a' + 10);
        }
        return true;
    }

    bool string()
    {
        // Callers have already seen the quote at `p`.
        ++p; // the opening quote
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (p == end)
                return false;
            const char escape = *p++;
            if (escape == 'u') {
                // A lone surrogate names no character: Qt would turn it into "?" unseen.
                const char *escapeStart = p - 2;
                unsigned unit = 0;
                if (!hex4(unit))
                    return false;
                bool lone = unit >= 0xDC00 && unit <= 0xDFFF;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    const char *after = p;
                    if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                        p += 2;
                        if (!hex4(low))
                            return false;
                    }
                    if (low < 0xDC00 || low > 0xDFFF) {
                        lone = true;
                        p = after; // what follows is read on its own
                    }
                }
                if (lone) {
                    if (!lenient)
                        return false;
                    // Backslash, u and four hex digits: six bytes, already known to be there.
                    if (!unusable)
                        unusable = QByteArray(escapeStart, 6);
                }
            } else if (!std::strchr("\"\\/bfnrt", escape) || escape == 0) {
                // strchr also finds the zero that ends its list, so a zero byte after the
                // backslash needs its own test.
                return false;
            }
        }
        return false;
    }

    bool value(int depth)
    {
        if (p == end)
            return false;
        switch (*p) {
        case '{':
        case '[': {
            // `depth` counts the containers around this one, starting at 0, so 1024 nested
            // brackets pass and one more is refused.
            if (depth >= depthLimit)
                return false;
            const char close = *p == '{' ? '}' : ']';
            const bool isObject = *p == '{';
            ++p;
            blanks();
            // An empty container is accepted only here, before the loop. After a comma a member or
            // element must follow, so [1,] fails.
            if (p < end && *p == close) {
                ++p;
                return true;
            }
            for (;;) {
                if (isObject) {
                    if (p == end || *p != '"' || !string())
                        return false;
                    blanks();
                    if (p == end || *p != ':')
                        return false;
                    ++p;
                    blanks();
                }
                if (!value(depth + 1))
                    return false;
                blanks();
                if (p == end)
                    return false;
                if (*p == close) {
                    ++p;
                    return true;
                }
                if (*p != ',')
                    return false;
                ++p;
                blanks();
            }
        }
        case '"': return string();
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        // Any other byte lands here, and number() refuses it unless it is a minus sign or a digit.
        default: return number();
        }
    }
};

} // namespace

QByteArray number(double value)
{
    // JSON has no infinity or NaN.
    if (!std::isfinite(value))
        return "null";
    // The bound is 2 to the 53rd: below it whole doubles are exact and fit a qint64, so the cast
    // loses no digits. Larger ones take the shortest form, which may use an exponent.
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15)
        return QByteArray::number(qint64(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray write(const QJsonValue &value, Style style)
{
    QByteArray out;
    writeValue(out, value, style, 0);
    return out;
}

QString writeText(const QJsonValue &value, Style style)
{
    return QString::fromUtf8(write(value, style));
}

QByteArray quoted(const QString &text, bool escapeSlash)
{
    QByteArray out;
    appendString(out, text, escapeSlash);
    return out;
}

std::optional<QJsonDocument> parseStrict(const QByteArray &bytes, bool skipByteOrderMark)
{
    // When the mark is not skipped it stays in the text and is refused, since no JSON value starts
    // with 0xEF.
    const QByteArray text = skipByteOrderMark && bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    // Checked without decoding: a request line may be tens of megabytes.
    if (!QByteArrayView(text).isValidUtf8() || !isWellFormed(text))
        return std::nullopt;
    QJsonParseError error;
    // Passing the grammar is not enough: the document reader can still report an error of its own.
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    // Malformed text and a well-formed array both give nothing; the caller cannot tell them apart.
    const auto doc = parseStrict(bytes);
    if (!doc || !doc->isObject())
        return std::nullopt;
    return doc->object();
}

bool isWellFormed(const QByteArray &bytes)
{
    // Bytes from 0x80 up inside strings are not examined, so parseStrict tests the UTF-8
    // separately.
    return Checker(bytes).text();
}

Grammar checkGrammar(QByteArrayView bytes)
{
    Checker checker(bytes, /*lenient=*/true);
    Grammar grammar;
    grammar.wellFormed = checker.text();
    // The checker may note a value before it meets an error: "[1e309" is reported as malformed,
    // with no unusable value.
    if (grammar.wellFormed)
        grammar.unusable = std::move(checker.unusable);
    return grammar;
}

std::optional<QByteArrayView> memberText(QByteArrayView bytes, QStringView key)
{
    return Checker(bytes, /*lenient=*/true).member(key);
}

} // namespace zelk::Json
