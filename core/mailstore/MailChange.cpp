/*
 * Makes, stores, compares and undoes the record of one change to a mail. A change starts from a
 * stored summary, can go to JSON and back while it waits, and reverses() turns a list of applied
 * changes into the list that restores the earlier state. Everything works on values: no function
 * here touches the store or the server, so applying or queuing the result is left to the caller.
 */
#include "mailstore/MailChange.h"

#include "support/Json.h"

namespace zelk {

// targetPath stays empty, so a move made here names its destination by role alone.
MailChange MailChange::of(const MailSummary &summary, Kind kind, bool isOn, std::optional<MailFolderRole> target)
{
    MailChange change;
    change.accountID = summary.accountID;
    change.folder = summary.folder;
    change.uid = summary.uid;
    change.messageID = summary.messageID;
    change.kind = kind;
    change.isOn = isOn;
    change.target = target;
    return change;
}

QJsonObject MailChange::toJson() const
{
    QJsonObject object{{QStringLiteral("accountID"), accountID},
                       {QStringLiteral("folder"), folder},
                       {QStringLiteral("messageID"), messageID},
                       {QStringLiteral("kind"), kind.rawValue()},
                       {QStringLiteral("isOn"), isOn}};
    // The cast picks a type QJsonValue can be built from without ambiguity, and qint64 holds every
    // quint32 value.
    if (uid)
        object.insert(QStringLiteral("uid"), qint64(*uid));
    if (target)
        object.insert(QStringLiteral("target"), target->rawValue());
    if (targetPath)
        object.insert(QStringLiteral("targetPath"), *targetPath);
    return object;
}

std::optional<MailChange> MailChange::fromJson(const QJsonObject &object)
{
    const auto accountID = Json::member<QString>(object, QStringLiteral("accountID"));
    const auto folder = Json::member<QString>(object, QStringLiteral("folder"));
    const auto messageID = Json::member<QString>(object, QStringLiteral("messageID"));
    const auto kindText = Json::member<QString>(object, QStringLiteral("kind"));
    const auto isOn = Json::member<bool>(object, QStringLiteral("isOn"));
    const auto uid = Json::optionalMember<double>(object, QStringLiteral("uid"));
    const auto targetText = Json::optionalMember<QString>(object, QStringLiteral("target"));
    const auto targetPath = Json::optionalMember<QString>(object, QStringLiteral("targetPath"));
    // For the last three an empty outer optional means a member that cannot be read, not a missing
    // one, which is allowed; the inner optionals are looked at further down.
    if (!accountID || !folder || !messageID || !kindText || !isOn || !uid || !targetText || !targetPath)
        return std::nullopt;
    const auto kind = Kind::fromRawValue(*kindText);
    if (!kind)
        return std::nullopt;
    MailChange change;
    change.accountID = *accountID;
    change.folder = *folder;
    change.messageID = *messageID;
    change.kind = *kind;
    change.isOn = *isOn;
    if (*targetPath)
        change.targetPath = **targetPath;
    if (*uid) {
        const double value = **uid;
        // Only a whole number that fits quint32 gets through: 4294967295 is the largest, and 12.5
        // fails because it comes back from qint64 as 12.0. The range is tested before the casts,
        // so that they work on a number they can hold.
        if (value < 0 || value > 4294967295.0 || value != double(qint64(value)))
            return std::nullopt;
        change.uid = quint32(value);
    }
    if (*targetText) {
        const auto role = MailFolderRole::fromRawValue(**targetText);
        // An unknown role fails the whole record instead of leaving a move without its
        // destination.
        if (!role)
            return std::nullopt;
        change.target = *role;
    }
    return change;
}

QList<MailChange> MailChange::reverses(const QList<MailChange> &applied, const MailSummary &before,
                                       const QString &destinationPath)
{
    QList<MailChange> moves;
    QList<MailChange> flags;
    for (const MailChange &change : applied) {
        if (change.kind == Kind::move) {
            // Source and destination trade places: a move from INBOX that ended in Archive gives
            // folder Archive and targetPath INBOX. The UID is left out because IMAP gives a
            // message a new one in the folder it moves to.
            moves << MailChange{change.accountID, destinationPath, std::nullopt, change.messageID, Kind::move,
                                false, std::nullopt, change.folder};
        } else {
            // The old state comes from `before`, not from negating isOn: marking read a mail that
            // was already read is undone to read.
            const bool was = change.kind == Kind::read ? before.isRead : before.isFlagged;
            flags << MailChange{change.accountID, change.folder, std::nullopt, change.messageID, change.kind,
                                was, std::nullopt, std::nullopt};
        }
    }
    // Moves go first because the flag changes name the original folder, and the message must be
    // back there before they can find it.
    return moves + flags;
}

bool MailChange::operator==(const MailChange &other) const
{
    // Once both sides are known to agree on having a target, reading other.target is allowed
    // whenever target is set.
    const bool sameTarget = target.has_value() == other.target.has_value() &&
                            (!target || target->value == other.target->value);
    return accountID == other.accountID && folder == other.folder && uid == other.uid &&
           messageID == other.messageID && kind.value == other.kind.value && isOn == other.isOn && sameTarget &&
           targetPath == other.targetPath;
}

} // namespace zelk
