// A change to one stored mail (read, flagged, moved): applied to the store at once and queued
// for the server, which the sync engine replays in queue order. Also the changes that undo one.
#pragma once

#include "mail/MailFolder.h"
#include "mailstore/MailRecords.h"
#include "support/RawValue.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace zelk {

struct MailChange
{
    struct Kind : RawValueEnum<Kind>
    {
        // read: the \Seen flag; flagged: \Flagged; move: to another folder.
        enum Value : quint8 { read, flagged, move };
        static constexpr std::array<QStringView, 3> rawValues{u"read", u"flagged", u"move"};
        constexpr Kind(Value v = read) : value(v) {}
        constexpr operator Value() const { return value; }
        Value value;
    };

    QString accountID;
    QString folder; // the folder that holds the message when the change is replayed
    std::optional<quint32> uid; // absent: found in `folder` by its Message-ID
    QString messageID;
    Kind kind;
    bool isOn = false; // set or clear, for read and flagged
    std::optional<MailFolderRole> target; // for move: the destination by role...
    std::optional<QString> targetPath; // ...or by path, which wins

    // A change to the stored mail `summary` names: its account, folder, UID and Message-ID.
    static MailChange of(const MailSummary &summary, Kind kind, bool isOn,
                         std::optional<MailFolderRole> target = std::nullopt);

    // "uid", "target" and "targetPath" only when present; every other key required.
    QJsonObject toJson() const;
    static std::optional<MailChange> fromJson(const QJsonObject &object);

    // The changes that undo `applied` (made to the message `before` described): a move back
    // from `destinationPath` first, found by Message-ID, then each flag as it was.
    static QList<MailChange> reverses(const QList<MailChange> &applied, const MailSummary &before,
                                      const QString &destinationPath);

    bool operator==(const MailChange &other) const;
};

} // namespace zelk
