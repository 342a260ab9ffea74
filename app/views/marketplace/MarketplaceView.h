// The marketplace: the built-in skills, note templates and themes merged with the vault's own
// items, narrowed by kind, category, install state and search words, each with the actions of
// its state (install, apply, run, edit, show its text, remove), the layout chosen between cards
// and a list, and the inline editor for a new or installed skill or template. Items are read
// and written as the vault's item files; a removed item goes to the Trash. Main thread only.
#pragma once

#include "services/Marketplace.h"
#include "views/marketplace/MarketplaceEditor.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

class AppModel;
class ScrollPage;
class ZelkField;

// Cards in adaptive columns at least 250 wide, 12 apart both ways; a card is made once its row
// comes near the scrolling page's view. Rows are as high as their tallest card made (134 at least).
class MarketplaceGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumColumn = 250;
    static constexpr int spacing = 12;
    static constexpr int minimumCard = 134;

    using Maker = std::function<QWidget *(const VaultItem &item, QWidget *parent)>;
    // `always` names an item whose card is made whatever is in sight (the one showing its text).
    MarketplaceGrid(std::vector<VaultItem> items, Maker make, const QString &always, QWidget *parent = nullptr);

    // ⌊(width + 12) / 262⌋, at least 1.
    static int columns(int width);
    int columns() const { return columns(width()); }
    // The cards made so far.
    QList<QWidget *> cards() const;
    QWidget *card(const QString &id) const;
    // Makes the cards near the view (all without a scrolling page around).
    void fill();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int cardHeight(qsizetype index, int cellWidth) const;
    QList<int> rowHeights(int width) const;
    QRect cellRect(qsizetype index, const QList<int> &rows) const;
    void place();

    std::vector<VaultItem> m_items;
    Maker m_make;
    QString m_always;
    QList<QPointer<QWidget>> m_cards;
    bool m_watching = false;
};

class MarketplaceView : public QWidget
{
    Q_OBJECT

public:
    explicit MarketplaceView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    struct CategoryRow
    {
        MarketplaceCategory category;
        const char *label;
        const char *icon;
    };
    static const std::array<CategoryRow, 5> categories;
    // A skill's or template's tile icon by id ("ai" for any other), "pen" for every theme.
    static QString icon(const VaultItem &item);

    // Reads the vault's items again and draws; each time the screen is shown, and after every
    // install, save and removal made here.
    void reload();
    // Writes the item; true when it was written or there is no vault to write to. A failure
    // goes to the error notice. `file` is listed for an item read from the vault.
    bool save(const VaultItem &item, VaultItems::File file);
    void install(const VaultItem &item);
    // Moves the installed item's file to the Trash (the theme in use gives way to the standard one).
    void remove(const VaultItem &item);
    void edit(const VaultItem &item);
    void newSkill();
    void togglePreview(const QString &id);

    const std::vector<VaultItem> &installedItems() const { return m_installedItems; }
    QSet<QString> installed() const;
    std::vector<VaultItem> allItems() const;
    std::vector<VaultItem> shownItems() const;
    const MarketplaceFilter &filter() const { return m_filter; }
    void setFilter(const MarketplaceFilter &filter);
    const std::optional<QString> &previewing() const { return m_previewing; }
    MarketplaceEditor *editor() const { return m_editor; }
    bool showsCards() const { return m_showsCards; }
    void setShowsCards(bool cards);

    ZelkField *searchField() const { return m_search; }
    QScrollArea *content() const;
    MarketplaceGrid *grid() const { return m_grid; }
    // The card or row of the item, when made.
    QWidget *itemWidget(const QString &id) const;

    // Builds the sidebar, the header and the items anew from the state; the search field and an
    // open editor stay. A clicked widget goes once its click has returned.
    void redraw();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *sidebar();
    QWidget *filterRow(QWidget *parent, const QString &label, const QString &icon, int count, bool on,
                       std::function<void()> action);
    QWidget *header();
    QWidget *layoutPicker(QWidget *parent);
    QWidget *items(const std::vector<VaultItem> &shown);
    QWidget *card(const VaultItem &item, QWidget *parent);
    QWidget *row(const VaultItem &item, QWidget *parent);
    QWidget *tile(const VaultItem &item, QWidget *parent);
    QWidget *texts(const VaultItem &item, QWidget *parent);
    QWidget *actions(const VaultItem &item, QWidget *parent);
    QWidget *preview(const VaultItem &item, QWidget *parent);
    void closeEditor();

    AppModel *m_model;
    std::vector<VaultItem> m_installedItems;
    MarketplaceFilter m_filter;
    std::optional<QString> m_previewing;
    bool m_showsCards = true;
    // The editor's item was read from the vault (Edit), not new.
    bool m_editingListed = false;

    QScrollArea *m_side;
    ScrollPage *m_page;
    QWidget *m_headerSlot;
    ZelkField *m_search;
    QVBoxLayout *m_editorSlot;
    QPointer<MarketplaceEditor> m_editor;
    QPointer<QWidget> m_items;
    QPointer<MarketplaceGrid> m_grid;
    QPointer<QWidget> m_empty;
};

} // namespace zelk
