// A short notice at the bottom of the detail area, optionally offering to move a filed note
// back. Every toast is new: two toasts are equal only when they are the same one.
#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace zelk {

struct Toast
{
    struct Undo
    {
        QString noteID;
        QString folder;
    };

    QUuid id = QUuid::createUuid();
    QString message;
    std::optional<Undo> undo;

    explicit Toast(QString message, std::optional<Undo> undo = std::nullopt)
        : message(std::move(message)), undo(std::move(undo)) {}

    friend bool operator==(const Toast &a, const Toast &b) { return a.id == b.id; }
};

} // namespace zelk
