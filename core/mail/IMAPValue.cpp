/*
 * Splits one server response into a tree of values in a single pass from left to right. A Reader
 * keeps the position; its values() looks at the next byte, hands over to the method for that kind
 * of value and calls itself for a parenthesis. Each step moves forward by at least one byte, so
 * the pass ends on malformed input too. IMAPValue::values() keeps the structure, while words()
 * flattens it to texts.
 */
#include "mail/IMAPValue.h"

#include <limits>

namespace zelk {

namespace {

// Brackets and "<" are absent, so "BODY[]<0>" stays one atom, while "{" ends an atom so that a
// literal can begin.
bool endsAtom(char c)
{
    return c == ' ' || c == '(' || c == ')' || c == '{' || c == '\r' || c == '\n';
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    // With `closing` set, returns just after that byte; a list cut off by the end of input keeps
    // what was read. At the top level nothing closes, and a stray ")" becomes an atom.
    QList<IMAPValue> values(std::optional<char> closing)
    {
        QList<IMAPValue> out;
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes[m_pos];
            if (c == '\r' || c == '\n' || c == ' ') {
                ++m_pos;
            } else if (closing && c == *closing) {
                ++m_pos;
                return out;
            } else if (c == '"') {
                out.append(IMAPValue::string(quoted()));
            } else if (c == '{') {
                // If this is no literal, the position still stands on the brace and atom() takes
                // it alone: "{abc" gives "{" and "abc".
                if (auto contents = literal())
                    out.append(IMAPValue::string(*contents));
                else
                    out.append(atom());
            } else if (c == '(') {
                ++m_pos;
                out.append(IMAPValue::list(values(')')));
            } else {
                out.append(atom());
            }
        }
        return out;
    }

private:
    QByteArray quoted()
    {
        QByteArray out;
        ++m_pos;
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes[m_pos++];
            // An escaped byte is taken as it is, so \" does not end the string. A backslash as the
            // very last byte is kept.
            if (c == '\\' && m_pos < m_bytes.size())
                out.append(m_bytes[m_pos++]);
            else if (c == '"')
                return out;
            else
                out.append(c);
        }
        return out;
    }

    // Nothing (and the position unchanged) unless the brace starts "{digits}" with a byte after it.
    std::optional<QByteArray> literal()
    {
        qsizetype p = m_pos + 1;
        if (p >= m_bytes.size())
            return std::nullopt;
        qint64 count = 0;
        while (p < m_bytes.size() && m_bytes[p] >= '0' && m_bytes[p] <= '9') {
            const int digit = m_bytes[p] - '0';
            if (count > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::nullopt; // a count this large is no literal
            count = count * 10 + digit;
            ++p;
        }
        if (p >= m_bytes.size() || m_bytes[p] != '}' || p + 1 >= m_bytes.size())
            return std::nullopt;
        ++p;
        if (m_bytes[p] == '\r')
            ++p;
        if (p < m_bytes.size() && m_bytes[p] == '\n')
            ++p;
        // Limited to the bytes that are left, so a count larger than the input yields the rest. In
        // "{3}", CR LF, "abc" the contents start at 5 and reading goes on at 8.
        const qsizetype length = qsizetype(std::min<qint64>(count, m_bytes.size() - p));
        m_pos = p + length;
        return m_bytes.mid(p, length);
    }

    IMAPValue atom()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size() && !endsAtom(m_bytes[m_pos]))
            ++m_pos;
        if (m_pos == start)
            ++m_pos; // a lone delimiter byte is an atom of its own
        const QString text = QString::fromUtf8(m_bytes.constData() + start, m_pos - start);
        // Only a bare NIL means null; a quoted "NIL" never comes here and stays a string.
        if (text.compare(u"NIL", Qt::CaseInsensitive) == 0)
            return IMAPValue::null();
        return IMAPValue::atom(text);
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<QString> IMAPValue::text() const
{
    switch (kind) {
    case Kind::atom:
        return word;
    case Kind::string:
        return QString::fromUtf8(bytes);
    case Kind::list:
    case Kind::null:
        break;
    }
    return std::nullopt;
}

QList<IMAPValue> IMAPValue::values(const QByteArray &response)
{
    return Reader(response).values(std::nullopt);
}

// Positions move up where a list or NIL is left out: * LIST (\Marked) "/" Work gives "*", "LIST",
// "/", "Work". Callers that depend on fixed places use values() instead.
QStringList IMAPValue::words(const QByteArray &response)
{
    QStringList out;
    for (const IMAPValue &value : values(response))
        if (auto text = value.text())
            out.append(*text);
    return out;
}

} // namespace zelk
