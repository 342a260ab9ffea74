// One question or notice for the user: a text prompt, a date prompt, a confirmation or a
// notice, with the action that receives the answer. The requester posts it through the
// application model; the modal host shows it and calls the action at most once.
#pragma once

#include "design/Mascot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>

namespace zelk {

struct ModalRequest
{
    // Placeholder and button texts are catalog keys, translated when the card is drawn.
    struct Prompt
    {
        QString placeholder;
        QString confirm;
        QString initial;
        std::function<void(const QString &)> action;
    };
    struct DatePrompt
    {
        QDateTime initial;
        std::function<void(const QDateTime &)> action;
    };
    struct Confirm
    {
        QString confirm;
        std::function<void()> action;
        // What it confirms cannot be taken back: the button says so in red.
        bool destructive = false;
    };
    struct Notice
    {
    };
    using Kind = std::variant<Prompt, DatePrompt, Confirm, Notice>;

    // A new one for every request: the card's identity.
    QUuid id = QUuid::createUuid();
    // Shown unchanged: the requester has translated them.
    QString title;
    std::optional<QString> message;
    Mascot::Pose pose = Mascot::Pose::hello;
    Kind kind = Notice{};

    static ModalRequest notice(const QString &title, const std::optional<QString> &message, Mascot::Pose pose);

    // A prompt's answer: the text trimmed of white space and line breaks, given to the action
    // only when it is not empty. False when nothing was called.
    static bool answer(const Prompt &prompt, const QString &entered);

    friend bool operator==(const ModalRequest &a, const ModalRequest &b) { return a.id == b.id; }
};

} // namespace zelk
