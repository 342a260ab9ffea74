// A real RichEditor with its controller in a shown, focused window, for the editor's widget
// tests: keys and clicks through QTest, the text read back from the document.
#pragma once

#include "views/editor/EditorController.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <memory>

namespace zelk::test {

class EditorFixture
{
public:
    explicit EditorFixture(bool editable = true)
        : controller(std::make_unique<EditorController>()), window(std::make_unique<QWidget>()),
          editor(new RichEditor(controller.get(), editable, window.get()))
    {
        window->resize(720, 480);
        editor->setGeometry(0, 0, 720, 480);
        window->show();
        QApplication::setActiveWindow(window.get());
        editor->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Loads `text` and puts the caret at its end (or at `caret`).
    void load(const QString &text, qsizetype caret = -1)
    {
        editor->setText(text);
        moveTo(caret < 0 ? text.size() : caret);
    }
    void moveTo(qsizetype position)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(int(position));
        editor->setTextCursor(cursor);
    }
    // Key by key; characters QTest has no key for arrive as text of an unknown key.
    void type(const QString &text)
    {
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(editor, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor, key, modifiers); }
    QString text() const { return editor->toPlainText(); }
    qsizetype caret() const { return editor->textCursor().position(); }
    // The middle of the character at `index`, in viewport coordinates.
    QPoint pointOf(qsizetype index) const
    {
        QTextCursor before(editor->document()), after(editor->document());
        before.setPosition(int(index));
        after.setPosition(int(index + 1));
        const QRect a = editor->cursorRect(before), b = editor->cursorRect(after);
        return QPoint((a.left() + b.left()) / 2, a.center().y());
    }
    void click(qsizetype index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, modifiers, pointOf(index));
    }
    QStringList names() const
    {
        QStringList all;
        for (const EditorController::Item &item : controller->items())
            all << (item.isNew ? QStringLiteral("+") + item.name : item.name);
        return all;
    }

    std::unique_ptr<EditorController> controller;
    std::unique_ptr<QWidget> window;
    RichEditor *editor;
};

} // namespace zelk::test
