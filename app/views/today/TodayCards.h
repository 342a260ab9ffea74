// The pieces every card of the Today screen is built from: the card itself (the panel colour,
// radius 14, a hairline, 20 inside), its title row with an optional count and a trailing header
// link, the empty-state line and the "Show N more" / "Show less" toggle. Painted widgets;
// colours resolved when painted. Main thread only.
#pragma once

#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "model/Route.h"

#include <QVBoxLayout>
#include <optional>

namespace zelk {

class AppModel;
class QuietButton;

// A design-system card on the panel colour with its hairline; its content goes into
// `content()`: leading-aligned, 8 apart, 20 from every edge.
class TodayCard : public Card
{
    Q_OBJECT

public:
    explicit TodayCard(QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_content; }
    // Empties the content: its widgets are discarded, its spacings removed.
    void clearContent();
    static void clearLayout(QLayout *layout);

private:
    QVBoxLayout *m_content;
};

// The title (14 semibold, ink), the count when it is 1 or more (12, ink3, plain digits), then
// the trailing view at the far edge; 2 below.
class CardHeader : public QWidget
{
    Q_OBJECT

public:
    CardHeader(const QString &title, std::optional<int> count, QWidget *trailing, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    // What is painted for the count: empty for none.
    const QString &countText() const { return m_count; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth() const;

    QString m_title;
    QString m_count;
    QWidget *m_trailing;
};

// A header link: a quiet 12-point button in ink2 that shows the screen of `route`.
QuietButton *headerLink(AppModel *model, const QString &text, const Route &route, QWidget *parent = nullptr);

// An empty card's line: 13 in ink3, 4 above and below.
class Empty : public Label
{
    Q_OBJECT

public:
    explicit Empty(const QString &text, QWidget *parent = nullptr);
};

// "Show N more" with the chevron down, or, while open, "Show less" with it pointing up;
// 12 medium in ink2, 2 above. A click flips `isOpen` (the button is checkable) and the owner
// shows or hides its entries.
class MoreButton : public Button
{
    Q_OBJECT

public:
    MoreButton(int hidden, bool isOpen, QWidget *parent = nullptr);

    bool isOpen() const { return isChecked(); }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_hidden;
};

} // namespace zelk
