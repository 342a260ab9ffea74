// Projects and areas as folder cards: the list/folders choice, its two-option picker, and the
// grid of cards whose papers are each collection's newest notes. Pointing at a card of the
// active window opens its folder with a spring (none under reduced motion); a paper opens its
// note, a click elsewhere on the card the collection. Main thread only.
#pragma once

#include "design/Theme.h"
#include "services/Insights.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace zelk {

class AppModel;
class FolderArt;
class Label;
class StatusDot;
class SurfaceButton;

enum class CollectionLayout { list, folders };

// "list" and "folders"; any other text gives nothing.
QString rawValue(CollectionLayout layout);
std::optional<CollectionLayout> collectionLayoutFromRawValue(QStringView text);

class CollectionLayoutPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CollectionLayoutPicker(CollectionLayout layout, QWidget *parent = nullptr);

    CollectionLayout layout() const { return m_layout; }
    SurfaceButton *option(CollectionLayout layout) const;

Q_SIGNALS:
    // Also when the option already chosen is clicked again.
    void chosen(zelk::CollectionLayout layout);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CollectionLayout m_layout;
    SurfaceButton *m_list;
    SurfaceButton *m_folders;
};

class FolderCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 238;
    // The spring's response; critically damped, so it never overshoots.
    static constexpr int springMs = 380;

    FolderCard(AppModel *model, const CollectionSummary &item, const QString &detail, const std::optional<ZColor> &dot,
               QWidget *parent = nullptr);

    const CollectionSummary &item() const { return m_item; }
    FolderArt *art() const { return m_art; }
    bool isHovering() const { return m_hovering; }
    // Hovered in the active window.
    bool isOpen() const;
    QVariantAnimation *animation() { return &m_animation; }
    // The collection menu for this card, built now; the caller owns it.
    QMenu *menu() const;

    // The folder's notes, newest first (equal dates in their folder order).
    static QList<Note> newestNotes(const FolderNode &folder);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setHovering(bool hovering);
    void follow();

    AppModel *m_model;
    CollectionSummary m_item;
    FolderArt *m_art;
    QVariantAnimation m_animation;
    bool m_hovering = false;
    bool m_pressed = false;
};

// Adaptive columns of at least 276, 16 apart, rows 28 apart; a card is made only once its row
// comes into sight in the scrolling page around the grid.
class FolderGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumColumn = 276;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 28;

    FolderGrid(AppModel *model, const QList<CollectionSummary> &items,
               const std::function<QString(const CollectionSummary &)> &detail,
               const std::function<std::optional<ZColor>(const CollectionSummary &)> &dot, QWidget *parent = nullptr);

    const QList<CollectionSummary> &items() const { return m_items; }
    int columns() const;
    // The cards made so far, by item.
    QList<FolderCard *> cards() const;
    FolderCard *card(const QString &id) const;
    // Makes the cards of the rows in sight (all of them without a scrolling page around).
    void fill();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRect cellRect(int index) const;
    void place();

    AppModel *m_model;
    QList<CollectionSummary> m_items;
    std::function<QString(const CollectionSummary &)> m_detail;
    std::function<std::optional<ZColor>(const CollectionSummary &)> m_dot;
    QList<QPointer<FolderCard>> m_cards;
    bool m_watching = false;
};

} // namespace zelk
