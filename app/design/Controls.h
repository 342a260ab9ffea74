// The small controls every screen composes: the secondary and quiet buttons, the text field,
// the drop-down menu that looks like a field, bundle icons and logos, and the folder path as
// clickable breadcrumbs. Colours come from the theme and are resolved when painted.
// Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "design/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QMenu;

namespace zelk {


// Medium text 12 (13), ink, on the panel colour with a hairline, height 26 (30), horizontal
// padding 12 (14), radius 6 (7), 0.7 opaque while pressed; the accent ring flush with its edge.
class SecondaryButton : public FilledButton
{
    Q_OBJECT

public:
    explicit SecondaryButton(const QString &text, bool small = false, QWidget *parent = nullptr);

    bool isSmall() const { return m_small; }

private:
    bool m_small;
};

// A text-like button: medium text at `size` in `color`, 0.6 opaque while pressed; nothing else.
class QuietButton : public Button
{
    Q_OBJECT

public:
    QuietButton(const QString &text, qreal size, const ZColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A single-line field without the platform's frame: text 13 in ink, horizontal padding 10,
// height exactly `height`, `fill` in a rounded rectangle of radius 7 with a hairline (or the
// accent ring while focused, where asked). Return emits `submitted`.
class ZelkField : public QWidget
{
    Q_OBJECT

public:
    ZelkField(const QString &prompt, int height = 28, const ZColor &fill = Theme::panel,
              QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    // The rounded rectangle's radius (7 by default), the text's size (13) and the border drawn
    // 1.5 wide in the accent while the field has the focus (off by default).
    void setCornerRadius(qreal radius);
    void setTextSize(qreal points);
    void setShowsFocus(bool shows);
    bool showsFocusNow() const { return m_showsFocus && m_edit->hasFocus(); }
    // Once the field holds text its prompt stays before it, 12 in ink3, so a filled form still
    // says which field is which (off by default; an empty field shows only its prompt).
    void setKeepsPrompt(bool keeps);
    // The kept prompt while it shows, else none.
    QLabel *keptPrompt() const { return m_prompt && m_prompt->isVisibleTo(this) ? m_prompt : nullptr; }

Q_SIGNALS:
    void textChanged(const QString &text);
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColours();
    void showPrompt();

    QLineEdit *m_edit;
    QLabel *m_prompt = nullptr;
    ZColor m_fill;
    qreal m_radius = 7;
    bool m_showsFocus = false;
};

// A drop-down menu drawn like a field: the title (13 regular when taller than 30, else 12
// medium) and the "chevron-down" icon, padding 10, radius 7 with a hairline on the panel
// colour. Stretches to the available width when `fullWidth`, else keeps its natural width.
class SelectMenu : public QToolButton
{
    Q_OBJECT

public:
    SelectMenu(const QString &title, int height = 28, bool fullWidth = false, QWidget *parent = nullptr);

    // The entries; the menu belongs to the button.
    QMenu *entries() const;
    // Entries made only once the menu is about to show or they are asked for: a list of many
    // rows, each with its menu, makes no entries for menus never opened.
    void fillLater(std::function<void(QMenu *menu)> fill);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    QFont titleFont() const;
    bool isFullWidth() const { return m_fullWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    int m_height;
    bool m_fullWidth;
    QMenu *m_menu;
    mutable std::function<void(QMenu *)> m_fill;
};

// The small progress indicator: three quarters of a ring in ink2, 14 square, turning while shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

// A picture of the bundle's "Icons" folder tinted with `color`, `size` square. A missing
// picture draws nothing and takes no space.
class Icon : public QWidget
{
    Q_OBJECT

public:
    Icon(const QString &name, int size, const ZColor &color = Theme::ink, QWidget *parent = nullptr);

    bool hasPicture() const { return m_has; }
    void setColor(const ZColor &color);
    QSize sizeHint() const override;

    // Draws the icon `name` tinted with `color` into `rect` (nothing when it is missing).
    static void paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    ZColor m_color;
    bool m_has;
};

// A picture of the bundle's "Logos" folder in its own colours, `size` square; "github" is
// inverted in the dark appearance. A missing picture draws nothing.
class Logo : public QWidget
{
    Q_OBJECT

public:
    Logo(const QString &name, int size, QWidget *parent = nullptr);

    bool hasPicture() const { return m_has; }
    QSize sizeHint() const override;

    // Draws the logo `name` centred in `rect` (nothing when it is missing).
    static void paint(QPainter &painter, const QString &name, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    bool m_has;
};

// A vault-relative folder path as clickable pieces separated by "/", text 12: the first piece
// translated. A click hands `open` the path up to that piece.
class Breadcrumbs : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QString &folderPath)>;
    Breadcrumbs(const QString &path, Opener open, QWidget *parent = nullptr);

    // The piece buttons, in order.
    QList<Button *> pieces() const { return m_pieces; }

private:
    Opener m_open;
    QStringList m_parts;
    QList<Button *> m_pieces;
};

} // namespace zelk
