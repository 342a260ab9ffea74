/*
 * Speaks IMAP to a mail server over one connection and turns the replies into folders, UIDs and
 * messages. Command lines leave through sendLine() under a fresh tag. Incoming bytes collect in
 * m_buffer, response() cuts them into whole responses including their literals, and finish()
 * gathers these up to the tagged completion, throwing a MailError when that is not OK. IMAPValue,
 * or patterns in select(), then pick out the fields. start() has to come first, since it logs in
 * and fills m_capabilities, by which move() and idle() choose their commands. Searching, fetching,
 * flagging and moving work on the mailbox that select() opened.
 */
#include "mail/IMAPClient.h"

#include "mail/IMAPValue.h"
#include "mail/MailError.h"
#include "support/Regex.h"
#include "support/Text.h"

#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace zelk {

namespace {

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Throws `error` before anything is sent when the text would break the command line.
QString quoted(const QString &text, const MailError &error)
{
    if (hasLineBreak(text))
        throw error;
    QString out = text;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would itself be doubled and the quote would end the string. A name a"b\c is sent
    // as "a\"b\\c".
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

// UIDs are 32-bit numbers. A larger one gives nothing instead of wrapping round: 4294967296 would
// otherwise turn into 0.
std::optional<quint32> uidNumber(QStringView text)
{
    const auto number = Text::parseDigits(text);
    if (!number || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*number);
}

QString upperText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUpper();
}

// The tagged NO or BAD as the error the user should see: the response code decides.
MailError completionError(const QString &message)
{
    // Only the code in brackets is compared, because the words after it are free text that differs
    // between servers. Without one of the known codes, the server's message is passed on as a
    // refusal.
    const QString code = IMAPClient::responseCode(message);
    if (code == u"AUTHENTICATIONFAILED" || code == u"AUTHORIZATIONFAILED")
        return MailError::wrongPassword();
    if (code == u"UNAVAILABLE")
        return MailError::cantConnect();
    if (code == u"PRIVACYREQUIRED")
        return MailError::insecureServer();
    return MailError::refused(message);
}

} // namespace

bool IMAPMessage::isRead() const
{
    // Flags keep the spelling the server used, so case is folded here: \SEEN and \Seen both count.
    return std::any_of(flags.begin(), flags.end(), [](const QString &f) { return f.toLower() == u"\\seen"; });
}

bool IMAPMessage::isFlagged() const
{
    return std::any_of(flags.begin(), flags.end(), [](const QString &f) { return f.toLower() == u"\\flagged"; });
}

IMAPClient::IMAPClient(std::unique_ptr<MailConnection> connection, IMAPLimits limits)
    : m_connection(std::move(connection)), m_limits(limits)
{
}

// Only closes the connection. The LOGOUT is sent by close(), so an owner who wants one has to call
// that first.
IMAPClient::~IMAPClient()
{
    if (m_connection)
        m_connection->close();
}

QString IMAPClient::nextTag()
{
    // Counted up before use, so the first tag is Z1. No tag repeats within a session, which lets
    // finish() tell its own completion from another command's.
    return QStringLiteral("Z%1").arg(++m_tagNumber);
}

void IMAPClient::sendLine(const QString &line)
{
    m_connection->send((line + QStringLiteral("\r\n")).toUtf8());
}

QString IMAPClient::responseCode(QStringView text)
{
    if (!text.startsWith(u'['))
        return {};
    // The code ends at "]" or at a space, so arguments are left off: "[UIDVALIDITY 42] Ok" gives
    // "UIDVALIDITY".
    qsizetype end = 1;
    while (end < text.size() && text[end] != u']' && text[end] != u' ')
        ++end;
    return text.mid(1, end - 1).toString().toUpper();
}

// ---- framing ----

std::optional<qint64> IMAPClient::literalLength(QByteArrayView line)
{
    // Reads backwards from the line end. For "{12}" with CR LF, `end` becomes 4, just past the
    // brace, and `p` walks from 2 over both digits to the "{" at 0. If `p` has not moved, the
    // braces held no digits and the line announces nothing.
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n'))
        --end;
    if (end == 0 || line[end - 1] != '}')
        return std::nullopt;
    qsizetype p = end - 2;
    while (p >= 0 && line[p] >= '0' && line[p] <= '9')
        --p;
    if (p < 0 || line[p] != '{' || p == end - 2)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = p + 1; i < end - 1; ++i) {
        const int digit = line[i] - '0';
        // Tests whether value * 10 + digit would pass the 64-bit maximum before computing it, as
        // signed overflow is undefined.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Returns one whole response: a line and, for as long as a line ends in a literal announcement,
// the literal's bytes and the line after them. "* 1 FETCH (BODY[] {5}", the five bytes and the
// closing ")" thus come back as one array. Gives nothing only if the wait ends before a complete
// line was taken; a partly received line stays in m_buffer for the next call, which idle() relies
// on when it waits in short slices.
std::optional<QByteArray> IMAPClient::response(double timeout)
{
    QByteArray out;
    for (;;) {
        std::optional<QByteArray> line = m_buffer.takeLine();
        if (!line) {
            // Checked only while no line end has been found, so a line that never ends is given up
            // once more than 64 MiB are waiting.
            if (m_buffer.size() > lineLimit)
                throw MailError::cantConnect();
            std::optional<QByteArray> chunk = m_connection->receive(timeout);
            if (!chunk) {
                if (out.isEmpty())
                    return std::nullopt;
                // Part of the response has already left the buffer, so reporting "nothing yet"
                // would lose it and put the next call in the middle of a response.
                throw MailError::timedOut();
            }
            m_buffer.append(*chunk);
            continue;
        }
        out.append(*line);
        // Looks at the latest line, not at `out`: literal contents that happen to end in "{5}"
        // must not announce anything.
        const std::optional<qint64> length = literalLength(*line);
        if (!length)
            return out;
        // The announced length is checked before any of those bytes are awaited; the second test
        // bounds a response made of many lines and literals.
        if (*length > m_literalLimit || out.size() > lineLimit + m_literalLimit)
            throw MailError::cantConnect();
        out.append(bytes(*length));
    }
}

// Takes exactly `count` bytes, whatever line breaks they contain. The reply limit applies to each
// wait, not to the whole literal, so a large body may take longer as long as data keeps arriving.
QByteArray IMAPClient::bytes(qint64 count)
{
    for (;;) {
        if (std::optional<QByteArray> run = m_buffer.take(qsizetype(count)))
            return *run;
        std::optional<QByteArray> chunk = m_connection->receive(m_limits.reply);
        if (!chunk)
            throw MailError::timedOut();
        m_buffer.append(*chunk);
    }
}

QList<QByteArray> IMAPClient::finish(const QString &tag)
{
    QList<QByteArray> untagged;
    // The space belongs to the prefix: without it, "Z1" would also match the completion of "Z12".
    const QString prefix = tag + u' ';
    for (;;) {
        std::optional<QByteArray> reply = response(m_limits.reply);
        if (!reply)
            throw MailError::timedOut();
        // The tag, status and code stand at the front, so a reply carrying a body of many
        // megabytes is not converted to text just to look for them.
        const QString head = QString::fromUtf8(reply->left(512));
        if (!head.startsWith(prefix)) {
            untagged.append(*reply);
            continue;
        }
        const QString rest = Text::trimWhiteSpace(QStringView(head).mid(prefix.size()));
        const qsizetype space = rest.indexOf(u' ');
        const QString status = space < 0 ? rest : rest.left(space);
        if (status.toUpper() == u"OK")
            return untagged;
        // For "NO [UNAVAILABLE] Try later" the text passed on is "[UNAVAILABLE] Try later",
        // beginning with the bracket that responseCode() expects. A status without text gives an
        // empty message.
        throw completionError(space < 0 ? QString() : Text::trimSpacesAndTabs(QStringView(rest).mid(space + 1)));
    }
}

QList<QByteArray> IMAPClient::command(const QString &text)
{
    // A line break would end the command early and let the rest pass as a command of its own.
    if (hasLineBreak(text))
        throw MailError::refused(text.section(u' ', 0, 0));
    const QString tag = nextTag();
    sendLine(tag + u' ' + text);
    return finish(tag);
}

// ---- session ----

void IMAPClient::start(const QString &username, const QString &password, MailSecurity security)
{
    const std::optional<QByteArray> greeting = response(m_limits.greeting);
    if (!greeting || !upperText(*greeting).contains(u"OK"))
        throw MailError::cantConnect();
    if (security == MailSecurity::startTLS) {
        command(QStringLiteral("STARTTLS"));
        // Anything after the go-ahead came in the clear; it must not count as sent over TLS.
        if (!m_buffer.isEmpty())
            throw MailError::cantConnect();
        // Must come before LOGIN is sent, so that name and password travel encrypted.
        m_connection->startTLS();
    }
    const QString login = QStringLiteral("LOGIN ") + quoted(username, MailError::wrongPassword()) + u' '
        + quoted(password, MailError::wrongPassword());
    try {
        command(login);
    } catch (const MailError &error) {
        // A refusal without a known code is taken as a wrong password here, since LOGIN was the
        // command refused. Timeouts, an unavailable server and a demand for encryption keep their
        // own meaning.
        if (error.kind() == MailError::Kind::refused)
            throw MailError::wrongPassword();
        throw;
    }
    // Set before CAPABILITY is asked, so that close() still sends LOGOUT if that command fails.
    m_isLoggedIn = true;
    // Asked after the login because servers may offer other capabilities then than before it.
    // Names are stored in upper case, the form in which move() and idle() look them up.
    for (const QByteArray &reply : command(QStringLiteral("CAPABILITY"))) {
        const QStringList words = IMAPValue::words(reply);
        if (words.size() < 2 || words[1].toUpper() != u"CAPABILITY")
            continue;
        m_capabilities.clear();
        for (const QString &word : words)
            m_capabilities.insert(word.toUpper());
    }
}

void IMAPClient::close() noexcept
{
    if (!m_connection)
        return;
    if (m_isLoggedIn) {
        // The connection may already be broken. A failed farewell is ignored, because this method
        // may not throw and the connection still has to be closed below.
        try {
            sendLine(nextTag() + QStringLiteral(" LOGOUT"));
        } catch (...) {
        }
    }
    m_connection->close();
}

// ---- mailboxes ----

QString IMAPClient::decodedName(const QString &name)
{
    if (!name.contains(u'&'))
        return name;
    // Modified UTF-7 puts other characters between "&" and "-" as base64 of UTF-16BE, with "," for
    // "/" and without padding; "&-" is a plain "&". In "Entw&APw-rfe" the run "APw" is padded to
    // "APw=", decodes to the bytes 00 FC and gives "Entwürfe".
    static const Regex shifted(QStringLiteral("&([^-]*)-"));
    return shifted.replaceAll(name, [](const RegexMatch &match) {
        const QString run = match.captured(1);
        if (run.isEmpty())
            return QStringLiteral("&");
        QByteArray base64 = run.toLatin1().replace(',', '/');
        while (base64.size() % 4 != 0)
            base64.append('=');
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        // UTF-16 needs two bytes per unit, so an odd count is damaged. A run that cannot be
        // decoded stays as written, and the rest of the name is still converted.
        if (!decoded || decoded.decoded.size() % 2 != 0)
            return match.captured(0);
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        const QString text = utf16(decoded.decoded);
        if (utf16.hasError())
            return match.captured(0);
        return text;
    });
}

QList<IMAPFolder> IMAPClient::folders()
{
    QList<IMAPFolder> out;
    for (const QByteArray &reply : command(QStringLiteral("LIST \"\" \"*\""))) {
        const QList<IMAPValue> values = IMAPValue::values(reply);
        // A usable reply looks like * LIST (\HasChildren) "/" "Work/Bills": value 2 holds the
        // flags, 3 the delimiter and 4 the path. Replies of another shape are passed over.
        if (values.size() < 5 || values[1].text().value_or(QString()).toUpper() != u"LIST"
            || values[2].kind != IMAPValue::Kind::list)
            continue;
        const std::optional<QString> path = values[4].text();
        if (!path)
            continue;
        QStringList flags;
        for (const IMAPValue &item : values[2].items)
            if (auto text = item.text())
                flags.append(text->toLower());
        // Such names cannot be selected, so they are not offered as folders.
        if (flags.contains(u"\\noselect") || flags.contains(u"\\nonexistent"))
            continue;
        // NIL as delimiter has no text and falls back to "/". An empty string is kept apart below,
        // where the whole name is used without splitting.
        const QString delimiter = values[3].text().value_or(QStringLiteral("/"));
        const QString decoded = decodedName(*path);
        const QString name = delimiter.isEmpty() ? decoded : decoded.split(delimiter).last();
        // The path stays in the server's own encoding, because that is the name commands must send
        // back; only the shown name and the role use the decoded form.
        out.append(IMAPFolder{*path, name, MailFolderRole::from(flags, decoded)});
    }
    return out;
}

IMAPSelection IMAPClient::select(const QString &path, bool readOnly)
{
    // EXAMINE opens the mailbox like SELECT but read-only.
    const QString verb = readOnly ? QStringLiteral("EXAMINE") : QStringLiteral("SELECT");
    const QList<QByteArray> replies = command(verb + u' ' + quoted(path, MailError::refused(verb)));
    static const Regex validity(QStringLiteral("\\[UIDVALIDITY ([0-9]+)\\]"), Regex::CaseInsensitive);
    static const Regex next(QStringLiteral("\\[UIDNEXT ([0-9]+)\\]"), Regex::CaseInsensitive);
    static const Regex exists(QStringLiteral("^\\* ([0-9]+) EXISTS"), Regex::CaseInsensitive);
    // A field the server does not report, or whose number is out of range, is 0.
    IMAPSelection selection;
    for (const QByteArray &reply : replies) {
        const QString text = QString::fromUtf8(reply);
        if (auto match = validity.firstMatch(text))
            selection.uidValidity = uidNumber(match->capturedView(1)).value_or(0);
        if (auto match = next.firstMatch(text))
            selection.uidNext = uidNumber(match->capturedView(1)).value_or(0);
        // The count must open the reply, as in "* 172 EXISTS", so the same words inside some other
        // text are not taken for it.
        if (auto match = exists.firstMatch(text); match && match->start() == 0) {
            const auto count = Text::parseDigits(match->capturedView(1));
            selection.exists = count && *count <= std::numeric_limits<int>::max() ? int(*count) : 0;
        }
    }
    return selection;
}

// ---- messages ----

QList<quint32> IMAPClient::search(const QString &criteria)
{
    QList<quint32> out;
    // A server may spread the result over several SEARCH replies and in any order, so all of them
    // are collected and sorted at the end. Words that are no UID are skipped.
    for (const QByteArray &reply : command(QStringLiteral("UID SEARCH ") + criteria)) {
        const QStringList words = IMAPValue::words(reply);
        if (words.size() < 2 || words[1].toUpper() != u"SEARCH")
            continue;
        for (qsizetype i = 2; i < words.size(); ++i)
            if (auto uid = uidNumber(words[i]))
                out.append(*uid);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<quint32> IMAPClient::uids(const QDateTime &since)
{
    const QDate day = since.toUTC().date();
    // IMAP wants English month names such as "Mar", so the C locale is used whatever the user's
    // language.
    return search(QStringLiteral("SINCE ") + QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy")));
}

QList<quint32> IMAPClient::uids(const QString &messageID)
{
    return search(QStringLiteral("HEADER Message-ID ") + quoted(messageID, MailError::refused(QStringLiteral("SEARCH"))));
}

// Sorts, then joins neighbours into runs. For 3, 4, 5, 7 the inner loop takes `j` from 0 to 2 and
// writes "3:5", then `i` goes on at 3 and writes "7". A repeated UID starts a run of its own. An
// empty list gives an empty text, which is no valid set, so the callers leave out empty lists
// beforehand.
QString IMAPClient::set(QList<quint32> uids)
{
    std::sort(uids.begin(), uids.end());
    QStringList runs;
    for (qsizetype i = 0; i < uids.size();) {
        qsizetype j = i;
        // Compared in 64 bits, so that adding 1 to the highest UID does not wrap to 0.
        while (j + 1 < uids.size() && quint64(uids[j + 1]) == quint64(uids[j]) + 1)
            ++j;
        runs.append(j == i ? QString::number(uids[i]) : QStringLiteral("%1:%2").arg(uids[i]).arg(uids[j]));
        i = j + 1;
    }
    return runs.join(u',');
}

QList<IMAPMessage> IMAPClient::messages(const QList<QByteArray> &responses)
{
    QList<IMAPMessage> out;
    for (const QByteArray &reply : responses) {
        const QList<IMAPValue> values = IMAPValue::values(reply);
        if (values.size() < 4 || values[2].text().value_or(QString()).toUpper() != u"FETCH"
            || values[3].kind != IMAPValue::Kind::list)
            continue;
        const QList<IMAPValue> &items = values[3].items;
        if (items.size() < 2)
            continue;
        IMAPMessage message;
        // The list alternates names and values, as in (UID 7 FLAGS (\Seen) BODY[] {5}...), in
        // whatever order the server chose. A last name without a value is ignored.
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            const QString name = items[i].text().value_or(QString()).toUpper();
            const IMAPValue &value = items[i + 1];
            if (name == u"UID") {
                message.uid = uidNumber(value.text().value_or(QString())).value_or(0);
            } else if (name == u"FLAGS" && value.kind == IMAPValue::Kind::list) {
                message.flags.clear();
                for (const IMAPValue &flag : value.items)
                    if (auto text = flag.text())
                        message.flags.append(*text);
            } else if (name.startsWith(u"BODY[") && value.kind == IMAPValue::Kind::string) {
                message.body = value.bytes;
            }
        }
        // Servers may send FETCH replies of their own accord, without a UID. These cannot be
        // matched to a message and are dropped.
        if (message.uid != 0)
            out.append(std::move(message));
    }
    return out;
}

QList<IMAPMessage> IMAPClient::flags(const QList<quint32> &uids)
{
    QList<IMAPMessage> out;
    // One group means at most one call of the lambda, so assigning loses nothing. For an empty
    // list no command is sent and the result stays empty.
    flags({uids}, [&](QList<IMAPMessage> &&messages) { out = std::move(messages); });
    return out;
}

QList<IMAPMessage> IMAPClient::bodies(const QList<quint32> &uids, std::optional<qint64> limit)
{
    QList<IMAPMessage> out;
    bodies({uids}, limit, [&](QList<IMAPMessage> &&messages) { out = std::move(messages); });
    return out;
}

void IMAPClient::flags(const QList<QList<quint32>> &groups, const EachGroup &each)
{
    QStringList commands;
    // An empty group sends no command and gets no call of `each`, so a caller cannot count calls
    // to find the group.
    for (const QList<quint32> &uids : groups)
        if (!uids.isEmpty())
            commands.append(QStringLiteral("UID FETCH ") + set(uids) + QStringLiteral(" (UID FLAGS)"));
    pipelined(commands, each);
}

void IMAPClient::bodies(const QList<QList<quint32>> &groups, std::optional<qint64> limit, const EachGroup &each)
{
    // PEEK keeps the server from marking the messages as read. "<0.N>" asks for N bytes from the
    // first one on.
    const QString item = limit ? QStringLiteral("BODY.PEEK[]<0.%1>").arg(*limit) : QStringLiteral("BODY.PEEK[]");
    // Whole bodies exceed the usual 1 MiB for a literal, so response() is given more room for this
    // fetch: a limit of 100000 allows 165536 bytes, no limit 256 MiB.
    m_literalLimit = limit ? std::max<qint64>(*limit, 0) + bodyRoom : wholeBodyLimit;
    // Puts the normal limit back however the method is left, also when pipelined() or `each`
    // throws.
    struct Restore
    {
        qint64 &limit;
        ~Restore() { limit = literalLimit; }
    } restore{m_literalLimit};
    QStringList commands;
    for (const QList<quint32> &uids : groups)
        if (!uids.isEmpty())
            commands.append(QStringLiteral("UID FETCH ") + set(uids) + QStringLiteral(" (UID FLAGS ") + item + u')');
    pipelined(commands, each);
}

// Keeps at most two commands under way. With three, Z1 is sent, then Z2 before Z1 is read and
// handled, then Z3 before Z2 is read; the last turn sends nothing ahead.
void IMAPClient::pipelined(const QStringList &commands, const EachGroup &each)
{
    // Commands are fixed texts with UID sets: none can hold a line break.
    QString ahead;
    if (!commands.isEmpty()) {
        ahead = nextTag();
        sendLine(ahead + u' ' + commands.first());
    }
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const QString tag = ahead;
        ahead.clear();
        if (i + 1 < commands.size()) {
            ahead = nextTag();
            sendLine(ahead + u' ' + commands[i + 1]);
        }
        // FETCH replies name their UIDs, so untagged replies are taken in whichever command's
        // turn they arrive.
        QList<IMAPMessage> messages;
        try {
            // The class name is needed because the local list hides the method of the same name.
            messages = IMAPClient::messages(finish(tag));
            each(std::move(messages));
        } catch (...) {
            // The command sent ahead is answered before the error leaves: the conversation
            // stays in step for whatever the caller does next.
            if (!ahead.isEmpty()) {
                // Its replies are discarded. If this wait fails too, as on a dead connection, that
                // error is dropped and the first one goes on to the caller.
                try {
                    finish(ahead);
                } catch (const MailError &) {
                }
            }
            throw;
        }
    }
}

void IMAPClient::setFlag(const QString &flag, bool on, const QList<quint32> &uids)
{
    if (uids.isEmpty())
        return;
    // "+" adds the flag and "-" removes it, leaving the message's other flags alone. SILENT asks
    // the server not to report the new flags back.
    command(QStringLiteral("UID STORE ") + set(uids) + (on ? QStringLiteral(" +") : QStringLiteral(" -"))
            + QStringLiteral("FLAGS.SILENT (") + flag + u')');
}

void IMAPClient::move(const QList<quint32> &uids, const QString &path)
{
    if (uids.isEmpty())
        return;
    const QString uidSet = set(uids);
    // Quoted before the first command, so a path with a line break is refused while nothing has
    // been changed yet.
    const QString target = quoted(path, MailError::refused(QStringLiteral("MOVE")));
    if (m_capabilities.contains(QStringLiteral("MOVE"))) {
        command(QStringLiteral("UID MOVE ") + uidSet + u' ' + target);
        return;
    }
    // Without MOVE, the copy has to succeed before anything is marked: command() throws on a
    // refusal, and the originals stay untouched.
    command(QStringLiteral("UID COPY ") + uidSet + u' ' + target);
    command(QStringLiteral("UID STORE ") + uidSet + QStringLiteral(" +FLAGS.SILENT (\\Deleted)"));
    if (m_capabilities.contains(QStringLiteral("UIDPLUS"))) {
        // UID EXPUNGE removes only marked messages within the given set, so others marked deleted
        // are kept.
        command(QStringLiteral("UID EXPUNGE ") + uidSet);
        return;
    }
    // A plain EXPUNGE removes every message marked deleted, also ones the user or another
    // client marked and kept: only when ours are the only ones; else they stay marked.
    const QSet<quint32> ours(uids.begin(), uids.end());
    const QList<quint32> marked = search(QStringLiteral("DELETED"));
    // After moving 4 and 5, a search that finds 4 and 5 allows the EXPUNGE; one that also finds 9
    // does not.
    if (std::all_of(marked.begin(), marked.end(), [&](quint32 uid) { return ours.contains(uid); }))
        command(QStringLiteral("EXPUNGE"));
}

void IMAPClient::append(const QByteArray &message, const QString &path, const QString &flags)
{
    const QString target = quoted(path, MailError::refused(QStringLiteral("APPEND")));
    // This line goes out through sendLine() and not command(), so the check for line breaks is
    // made here.
    if (hasLineBreak(flags))
        throw MailError::refused(QStringLiteral("APPEND"));
    const QString tag = nextTag();
    sendLine(tag + QStringLiteral(" APPEND ") + target + QStringLiteral(" (") + flags + QStringLiteral(") {")
             + QString::number(message.size()) + u'}');
    // The message may follow only after the server's "+". A mailbox that does not exist is thus
    // refused before the body is sent.
    const std::optional<QByteArray> go = response(m_limits.reply);
    if (!go || !go->startsWith('+'))
        throw MailError::refused(QStringLiteral("APPEND"));
    // The CR LF ends the command line and is not part of the message, so it is not in the
    // announced size.
    m_connection->send(message + "\r\n");
    finish(tag);
}

bool IMAPClient::idle(double seconds, std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that changes to the system time neither cut the wait short nor stretch
    // it.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
    if (!m_capabilities.contains(QStringLiteral("IDLE"))) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        const auto pause = std::chrono::duration<double>(std::clamp(seconds, 0.0, m_limits.idleFallback));
        // Nobody notifies `wake`, and the condition is never true: only the stop token or the end
        // of the pause ends this wait. Asked for 600 seconds with the default limits, it pauses
        // for 120.
        wake.wait_for(lock, stop, pause, [] { return false; });
        if (stop.stop_requested())
            throw MailCancelled();
        command(QStringLiteral("NOOP"));
        // Without IDLE it is not known whether anything changed, so the caller is told to look.
        return true;
    }
    const QString tag = nextTag();
    sendLine(tag + QStringLiteral(" IDLE"));
    const std::optional<QByteArray> go = response(m_limits.reply);
    if (!go || !go->startsWith('+'))
        throw MailError::refused(QStringLiteral("IDLE"));
    bool changed = false;
    while (!stop.stop_requested()) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        // Waiting in slices lets the loop notice a stop request without a message from the server.
        // A slice that ends without a response is no error.
        const std::optional<QByteArray> update = response(std::min(left, m_limits.idleSlice));
        if (!update)
            continue;
        const QString text = upperText(*update);
        if (text.contains(u"EXISTS") || text.contains(u"EXPUNGE") || text.contains(u"FETCH")) {
            changed = true;
            break;
        }
    }
    // Reached after a change, the deadline or a stop request alike. DONE carries no tag; the
    // completion belongs to the IDLE command and must be read, or the next command would find it
    // among its replies.
    sendLine(QStringLiteral("DONE"));
    finish(tag);
    return changed;
}

} // namespace zelk
