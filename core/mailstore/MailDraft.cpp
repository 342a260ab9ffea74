/*
 * Creates mail drafts, either from given texts or as a reply to a received message, and converts
 * them to JSON and back. A reply works out recipients, subject, threading headers and quoted body,
 * then passes through make(), which adds a fresh id and the clock's time in UTC. In JSON that time
 * is a number of seconds counted from the start of 2001, and the two date functions are each
 * other's inverse to the millisecond.
 */
#include "mailstore/MailDraft.h"

#include "support/Json.h"
#include "support/RecordText.h"
#include "support/Text.h"

#include <QUuid>
#include <cmath>

namespace zelk {

namespace {

// 11323 days (31 years, 8 of them leap years) of 86400000 ms each.
constexpr qint64 msecsFrom1970To2001 = 978307200000;

QString bareAddresses(const QList<MailAddress> &addresses)
{
    QStringList out;
    for (const MailAddress &address : addresses)
        out << address.address;
    return out.join(QStringLiteral(", "));
}

} // namespace

double secondsSince2001(const QDateTime &date)
{
    // The subtraction is done in whole milliseconds and only the result divided, so 978307201500
    // gives 1500 and then 1.5. Dates before 2001 come out negative.
    return double(date.toMSecsSinceEpoch() - msecsFrom1970To2001) / 1000.0;
}

QDateTime dateFromSecondsSince2001(double seconds)
{
    // Rounding matters: 1.005 * 1000.0 is slightly below 1005 in a double, and cutting it off
    // would lose a millisecond.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + msecsFrom1970To2001, Qt::UTC);
}

MailDraft MailDraft::make(const QString &accountID, const QString &to, const QString &cc, const QString &bcc,
                          const QString &subject, const QString &body, const QString &inReplyTo,
                          const QString &references, bool byAI, const Clock &clock)
{
    return MailDraft{RecordText::uuidText(QUuid::createUuid()), accountID, to, cc, bcc, subject, body, inReplyTo,
                     references, byAI, clock.now().toUTC()};
}

MailDraft MailDraft::reply(const MailDetail &message, const QString &accountAddress, bool all, const Clock &clock)
{
    const MailSummary &s = message.summary;
    // Reply-To, when the message has one, replaces the sender entirely.
    const QList<MailAddress> recipients = message.replyTo.isEmpty() ? QList<MailAddress>{s.from} : message.replyTo;

    QList<MailAddress> copies;
    if (all) {
        // Copies leave out the account's own address and anyone already in To, both compared
        // without regard to case.
        for (const MailAddress &address : message.to + message.cc) {
            if (Text::caseInsensitiveEqual(address.address, accountAddress))
                continue;
            const bool isRecipient = std::any_of(recipients.begin(), recipients.end(), [&](const MailAddress &r) {
                return Text::caseInsensitiveEqual(r.address, address.address);
            });
            if (!isRecipient)
                copies << address;
        }
    }

    // A subject that already opens with "re:" in any case is kept as it is, so replies to replies
    // do not pile up prefixes.
    const QString subject = s.subject.toLower().startsWith(u"re:") ? s.subject : QStringLiteral("Re: ") + s.subject;
    // The store names a message that came without a Message-ID by a substitute of its own,
    // which must not reach other people's mail as a reference.
    const bool hasMessageID = !s.messageID.isEmpty() && s.messageID != substituteMessageID(s.accountID, s.folder, s.uid);
    const QString inReplyTo = hasMessageID ? u'<' + s.messageID + u'>' : QString();
    QStringList references;
    // The parent's id goes last, after the chain it already carried: "<a@x>" and id "b@x" give
    // "<a@x> <b@x>". Empty parts are skipped so that no stray space is left.
    for (const QString &part : {message.references, inReplyTo})
        if (!part.isEmpty())
            references << part;

    QStringList quoted;
    // Empty lines are quoted too, and an empty text still yields one "> " line.
    for (const QString &line : message.text.split(u'\n'))
        quoted << QStringLiteral("> ") + line;
    const QString header = (s.from.name.isEmpty() ? s.from.address : s.from.name) + u':';

    return make(s.accountID, bareAddresses(recipients), bareAddresses(copies), QString(), subject,
                header + u'\n' + quoted.join(u'\n'), inReplyTo, references.join(u' '), false, clock);
}

QJsonObject MailDraft::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("accountID"), accountID},
                       {QStringLiteral("to"), to},
                       {QStringLiteral("cc"), cc},
                       {QStringLiteral("bcc"), bcc},
                       {QStringLiteral("subject"), subject},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("inReplyTo"), inReplyTo},
                       {QStringLiteral("references"), references},
                       {QStringLiteral("byAI"), byAI},
                       {QStringLiteral("updated"), secondsSince2001(updated)}};
}

std::optional<MailDraft> MailDraft::fromJson(const QJsonObject &object)
{
    MailDraft draft;
    QString *texts[] = {&draft.id, &draft.accountID, &draft.to, &draft.cc, &draft.bcc,
                        &draft.subject, &draft.body, &draft.inReplyTo, &draft.references};
    const char *keys[] = {"id", "accountID", "to", "cc", "bcc", "subject", "body", "inReplyTo", "references"};
    // The two arrays are paired by position, so index 2 reads "to" into draft.to. A new text field
    // needs an entry at the same place in both, and a higher bound here.
    for (int i = 0; i < 9; ++i) {
        const auto text = Json::member<QString>(object, QString::fromLatin1(keys[i]));
        if (!text)
            return std::nullopt;
        *texts[i] = *text;
    }
    const auto byAI = Json::member<bool>(object, QStringLiteral("byAI"));
    const auto updated = Json::member<double>(object, QStringLiteral("updated"));
    if (!byAI || !updated)
        return std::nullopt;
    draft.byAI = *byAI;
    draft.updated = dateFromSecondsSince2001(*updated);
    return draft;
}

} // namespace zelk
