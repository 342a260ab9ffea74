// The strip above the detail area: Back while there is a history (Ctrl+[ only then), the
// screen's title on one line, the vault search field and New note. The field writes the
// model's search text at every keystroke. Main thread only.
#pragma once

#include "design/PointerButton.h"

#include <QWidget>

class QLineEdit;
class QShortcut;

namespace zelk {

class AppModel;
class ElidedLabel;

// A 32 by 32 circle of the shade at 5 % with a 16 icon in ink2.
class CircleButton : public Button
{
    Q_OBJECT

public:
    CircleButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }
    bool hitButton(const QPoint &pos) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

class HeaderBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 52;
    explicit HeaderBar(AppModel *model, QWidget *parent = nullptr);
    Button *backButton() const { return m_back; }
    Button *newNoteButton() const { return m_newNote; }
    QShortcut *backShortcut() const { return m_shortcut; }
    ElidedLabel *title() const { return m_title; }
    QLineEdit *searchField() const { return m_field; }
    QWidget *searchCapsule() const { return m_capsule; }

private:
    void follow();

    AppModel *m_model;
    CircleButton *m_back;
    QShortcut *m_shortcut;
    ElidedLabel *m_title;
    QWidget *m_capsule;
    QLineEdit *m_field;
    CircleButton *m_newNote;
};

} // namespace zelk
