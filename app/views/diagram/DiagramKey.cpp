#include "views/diagram/DiagramKey.h"

#include <QKeyEvent>

namespace zelk {

namespace {

quint16 codeOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return DiagramKey::returnKey;
    case Qt::Key_Backspace: return DiagramKey::deleteKey;
    case Qt::Key_Delete: return DiagramKey::forwardDeleteKey;
    case Qt::Key_Escape: return DiagramKey::escapeKey;
    default: return DiagramKey::otherKey;
    }
}

// Qt's codes for keys with a character are that character (letters upper-case); the special
// keys lie from 0x01000000 on.
QString characterOf(int key)
{
    if (key <= 0x20 || key >= 0x01000000 || key == Qt::Key_unknown)
        return {};
    const char32_t character = char32_t(key);
    return QString::fromUcs4(&character, 1).toLower();
}

} // namespace

DiagramKey DiagramKey::from(const QKeyEvent &event)
{
    DiagramKey key;
    key.code = codeOf(event.key());
    if (key.code == otherKey)
        key.characters = characterOf(event.key());
    key.command = event.modifiers().testFlag(Qt::ControlModifier);
    key.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    return key;
}

} // namespace zelk
