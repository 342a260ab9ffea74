#include "support/Json.h"

#include "support/Text.h"

#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk::Json {

namespace {

void appendString(QByteArray &out, const QString &text, bool escapeSlash)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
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

} // namespace

QByteArray number(double value)
{
    if (!std::isfinite(value))
        return "null";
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

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace zelk::Json
