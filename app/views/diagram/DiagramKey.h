// A key press as the diagram editor's shortcuts read it: one of four named keys by code, else
// the key's character, and whether Command (Ctrl here) and Shift are held. Made from a Qt key
// event, where the character comes from the key itself: under Ctrl the event's text is a
// control character.
#pragma once

#include <QString>

class QKeyEvent;

namespace zelk {

struct DiagramKey
{
    static constexpr quint16 returnKey = 36;
    static constexpr quint16 deleteKey = 51;
    static constexpr quint16 forwardDeleteKey = 117;
    static constexpr quint16 escapeKey = 53;
    // Any key but those four: its character decides.
    static constexpr quint16 otherKey = 0xFFFF;

    QString characters;
    quint16 code = otherKey;
    bool command = false;
    bool shift = false;

    // Return and Enter, Backspace, Delete and Escape by code; other keys by the character of
    // the key pressed, lower-case (none for keys without one, such as the arrows).
    static DiagramKey from(const QKeyEvent &event);

    friend bool operator==(const DiagramKey &, const DiagramKey &) = default;
};

} // namespace zelk
