// The texts that ask the user's assistant for each waiting mail's next step and for reply
// drafts, and the readers of its answers. Pure functions: nothing stored, nothing thrown. The
// prompts tell the assistant that mail text is other people's and only information.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace zelk::MailPrompts {

struct Item
{
    qint64 id = 0; // the stored message's row id
    QString from;
    QString subject;
    QString snippet;
};

QString nextSteps(const QList<Item> &items);
// Row id to step, from the JSON object in the answer (text around it allowed); steps cut to 40
// characters, entries that are not a whole-number key with a non-empty text left out.
QHash<qint64, QString> parseSteps(const QString &answer);
QString reply(const QString &from, const QString &subject, const QString &text, const QString &myName,
              const QString &ask);
QString revise(const QString &current, const QString &ask, const QString &from, const QString &subject,
               const QString &text, const QString &myName);
// Without a code fence around it and without a leading subject line.
QString cleanReply(const QString &reply);

} // namespace zelk::MailPrompts
