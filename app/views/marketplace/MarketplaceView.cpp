/*
 * Draws the marketplace screen: a sidebar of filters beside a scrolling page that holds a header,
 * a search field, an editor slot and the items as cards or rows. The list is the gallery merged
 * with what the vault holds, narrowed by one filter. Changes of filter, layout, preview or theme
 * lead to redraw, which builds sidebar, header and items anew but leaves the search field and the
 * open editor alone. Vault changes go through reload first, so installed items are read again
 * before drawing. In card layout the grid makes cards only as they come near the visible part of
 * the page.
 */
#include "views/marketplace/MarketplaceView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/InterfaceLanguage.h"
#include "services/Gallery.h"
#include "services/ThemePalette.h"
#include "views/marketplace/MarketplaceEditor.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The constructor reads this key, with cards as the default, and setShowsCards writes it.
const QString cardsKey = u"marketplaceCards"_s;

QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

// Keeps the low 24 bits and forces full opacity, so 0x3366CC becomes 0xFF3366CC whatever the top
// byte held.
QColor rgb(quint32 colour) { return QColor::fromRgb(QRgb(0xFF000000u | (colour & 0xFFFFFFu))); }

std::optional<ThemePalette> paletteOf(const VaultItem &item)
{
    // Empty means either that the item is no theme or that its body gave no palette. Callers treat
    // both alike, so a theme is not certain to have colours.
    return item.kind() == VaultItem::Kind::theme ? ThemePalette::parse(item.body) : std::nullopt;
}

QHBoxLayout *bareRow(QWidget *widget, int spacing)
{
    // Passing the widget installs the layout on it, so the widget must not have a layout already.
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *bareColumn(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A card or list row of an item: the surface with corner radius 12, its column inset as asked.
std::pair<Card *, QVBoxLayout *> itemBox(const VaultItem &item, QWidget *parent, int inset, int spacing)
{
    auto *box = new Card(Theme::surface(), 12, parent);
    // itemWidget() finds a list row by this object name together with the accessible name, which
    // holds the item's id; change them only together with that lookup.
    box->setObjectName(u"item"_s);
    box->setAccessibleName(item.id());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);
    return {box, column};
}

// Hides the widget at once but leaves its deletion to the event loop. Many redraws start from a
// click on a button inside the very widget being dropped, and deleting it on the spot would
// destroy the sender while its signal is still running. Null is accepted.
void drop(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

// The 40 by 40 tile with the item's icon, and the installed badge over its bottom right corner.
class Tile : public QWidget
{
public:
    // The badge starts at 40 - 16 + 5 = 29 and ends at 45, so it sticks out 5 beyond the tile on
    // the right and at the bottom.
    static constexpr int side = 40;
    static constexpr int badge = 16;
    static constexpr int badgeShift = 5;

    Tile(const QString &icon, bool theme, std::optional<QColor> tint, bool installed, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_theme(theme), m_tint(tint), m_installed(installed)
    {
        setObjectName(u"tile"_s);
        // Larger than the tile by the badge's overhang, 45 by 45, since a widget's painting is
        // clipped to its own bounds.
        setFixedSize(side + badgeShift, side + badgeShift);
        if (installed) {
            // This child paints nothing; paintEvent draws the badge in the same rectangle. It only
            // gives the badge a name and a place of its own, and lets mouse events through.
            auto *mark = new QWidget(this);
            mark->setObjectName(u"badge"_s);
            mark->setAccessibleName(Catalog::tr("Installed"));
            mark->setGeometry(side - badge + badgeShift, side - badge + badgeShift, badge, badge);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    // Without a tint, as for skills, templates and themes with no readable palette, the colour
    // comes from the theme's shade and is worked out at each call instead of being stored.
    QColor tint() const
    {
        if (m_tint)
            return *m_tint;
        return ZColor{Theme::shade.light, Theme::shade.dark, 0.06}.color();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, side, side);
        Shapes::fill(painter, square, 10, tint());
        // A glyph of 20 centred in the 40 tile: (40 - 20) / 2 leaves 10 on each side.
        const QRectF glyph(10, 10, 20, 20);
        Icon::paint(painter, m_icon, glyph, m_theme ? QColor(Qt::white) : Theme::ink2.color());
        if (!m_installed)
            return;
        const QRectF mark(side - badge + badgeShift, side - badge + badgeShift, badge, badge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(mark);
        painter.setBrush(Theme::green.color());
        // The white disc is 16 wide and the green one is inset by 1.5 on each side, so 13 of green
        // sits in a white ring.
        painter.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
        Icon::paint(painter, u"check"_s, QRectF(mark.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), Qt::white);
    }

private:
    QString m_icon;
    bool m_theme;
    std::optional<QColor> m_tint;
    bool m_installed;
};

// A colour swatch: an 18 by 18 circle with a hairline inside it.
class Swatch : public QWidget
{
public:
    Swatch(quint32 colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        setObjectName(u"swatch"_s);
        setFixedSize(18, 18);
        // Padding keeps leading zeros that the number would lose: 0x00FF7F prints as ff7f, is
        // filled to 00ff7f and ends as 00FF7F.
        setAccessibleName(QString::number(colour & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(m_colour));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(QPen(Theme::line.color(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inset keeps the 1 wide pen inside the widget; drawn on the bare edge,
        // half of the line would be clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    quint32 m_colour;
};

// "List" or "Cards": the icon and the text 6 apart, 26 high, the panel behind it when on.
class LayoutButton : public Button
{
public:
    LayoutButton(const QString &text, const QString &icon, bool on, QWidget *parent)
        : Button(text, parent), m_icon(icon), m_on(on)
    {
        setFont(Theme::font(12, QFont::Medium));
        setFixedHeight(26);
        setAccessibleName(text);
        setCheckable(true);
        setChecked(on);
    }

    // The sum is left margin, icon, gap, text and right margin. paintEvent starts the text at 30,
    // which is 10 + 14 + 6, so the two must be changed together.
    QSize sizeHint() const override { return {10 + 14 + 6 + textWidth(font(), text()) + 10, 26}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_on)
            Shapes::fill(painter, rect(), 6, Theme::panel.color());
        const QColor colour = (m_on ? Theme::ink : Theme::ink2).color();
        Icon::paint(painter, m_icon, QRectF(10, (height() - 14) / 2.0, 14, 14), colour);
        painter.setFont(font());
        painter.setPen(colour);
        painter.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_icon;
    // Fixed for the button's life and used for painting; a changed layout shows because redraw
    // makes new buttons.
    bool m_on;
};

// The preview block: the body as written, fixed-width, on the panel.
class PreviewBlock : public QWidget
{
public:
    PreviewBlock(const QString &body, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"preview"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        auto *text = new Label(body, Theme::monospaced(12), Theme::ink2, this);
        text->setObjectName(u"previewText"_s);
        // Wrapping makes the height depend on the width, which is why the grid measures a card by
        // heightForWidth where the card offers it.
        text->setWordWrap(true);
        // Plain text keeps markup in the body visible as characters instead of having it rendered.
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), 8, Theme::panel.color());
    }
};

} // namespace

// --- MarketplaceGrid ---

MarketplaceGrid::MarketplaceGrid(std::vector<VaultItem> items, Maker make, const QString &always, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_make(std::move(make)), m_always(always),
      m_cards(qsizetype(m_items.size()))
{
    setObjectName(u"grid"_s);
    // The fixed vertical policy with height for width lets the page's column ask heightForWidth()
    // how tall the grid must be at the width it gets.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MarketplaceGrid::columns(int width)
{
    // n columns take n minimum widths and n - 1 gaps, so adding one gap to the width makes plain
    // division work. With a minimum of 300 and a gap of 10, a width of 610 gives 620 / 310 = 2
    // columns and 609 gives 1. At least 1 is returned because callers divide by the result.
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

QList<QWidget *> MarketplaceGrid::cards() const
{
    QList<QWidget *> made;
    // Slots are empty for items whose card has not been made yet, so the result can be shorter
    // than the item list.
    for (const QPointer<QWidget> &card : m_cards)
        if (card)
            made.append(card);
    return made;
}

// Null means either that the id is not listed or that its card has not been made yet; callers
// can't tell the two apart.
QWidget *MarketplaceGrid::card(const QString &id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id() == id)
            return m_cards.at(qsizetype(i));
    return nullptr;
}

// A card not yet made counts as the minimum height, so the grid's total height is an estimate that
// grows as taller cards appear.
int MarketplaceGrid::cardHeight(qsizetype index, int cellWidth) const
{
    const QWidget *card = m_cards.at(index);
    if (!card)
        return minimumCard;
    const int natural = card->hasHeightForWidth() ? card->heightForWidth(cellWidth) : card->sizeHint().height();
    return std::max(minimumCard, natural);
}

// Gives one height per row, that of its tallest card. With 3 per row and 5 items, indexes 0 and 3
// open rows and the list has two entries. Index 0 opens the first row, so last() has something to
// refer to.
QList<int> MarketplaceGrid::rowHeights(int width) const
{
    const int perRow = columns(width);
    const int cell = std::max(1, (width - (perRow - 1) * spacing) / perRow);
    QList<int> rows;
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        if (i % perRow == 0)
            rows.append(minimumCard);
        rows.last() = std::max(rows.last(), cardHeight(i, cell));
    }
    return rows;
}

int MarketplaceGrid::heightForWidth(int width) const
{
    const QList<int> rows = rowHeights(width);
    int height = 0;
    for (int row : rows)
        height += row;
    // Gaps lie only between rows, so three rows add two of them. With no rows the formula would
    // give a negative height, hence the separate case.
    return rows.isEmpty() ? 0 : height + int(rows.size() - 1) * spacing;
}

QSize MarketplaceGrid::sizeHint() const
{
    // Before the first layout the widget may be narrower than a column, so the height is measured
    // for at least one full column.
    return {minimumColumn, heightForWidth(std::max(width(), minimumColumn))};
}

// The row heights must come from rowHeights() at the current width, as both callers see to. A list
// made for a wider grid has fewer rows, and the lookup by row could run past its end.
QRect MarketplaceGrid::cellRect(qsizetype index, const QList<int> &rows) const
{
    const int perRow = columns();
    // Whole pixels only: a width of 1000 with 3 columns and gaps of 10 gives 980 / 3 = 326. The
    // cells and gaps then fill 998, and the 2 left over put the first column at 1.
    const int cell = std::max(1, (width() - (perRow - 1) * spacing) / perRow);
    // Centred: what the whole cells leave of the width goes half to either side.
    const int left = (width() - (perRow * cell + (perRow - 1) * spacing)) / 2;
    // With 2 per row, index 3 lands in row 1, column 1: the division gives the row and the
    // remainder the column.
    const qsizetype row = index / perRow;
    int top = 0;
    for (qsizetype r = 0; r < row; ++r)
        top += rows.at(r) + spacing;
    return {left + int(index % perRow) * (cell + spacing), top, cell, rows.at(row)};
}

// Makes the missing cards that are in sight and leaves existing ones alone, so it can run on every
// show, resize and scroll step without making a card twice.
void MarketplaceGrid::fill()
{
    QScrollArea *scroll = ScrollPage::around(this);
    // A row beyond either edge, so a scroll shows cards already made.
    const QRect sight = ScrollPage::sight(this, scroll, minimumCard);
    if (scroll && !m_watching) {
        // The flag keeps this to one connection; otherwise each call would add another and a
        // single scroll step would run fill() several times over.
        m_watching = true;
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarketplaceGrid::fill);
    }
    // Measured once for the whole pass. Cards made below may turn out taller than assumed, so the
    // geometry they get here is provisional until place() runs.
    const QList<int> rows = rowHeights(width());
    bool made = false;
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        // The item with the open preview is made even when out of sight, so its greater height
        // counts in its row from the first pass.
        const bool wanted = !m_always.isEmpty() && m_items[std::size_t(i)].id() == m_always;
        if (m_cards.at(i) || (!wanted && !cellRect(i, rows).intersects(sight)))
            continue;
        QWidget *card = m_make(m_items[std::size_t(i)], this);
        card->setGeometry(cellRect(i, rows));
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        m_cards[i] = card;
        made = true;
    }
    if (made)
        place();
}

// Measures all rows again and moves the existing cards to match, since one taller card pushes down
// the rows below it.
void MarketplaceGrid::place()
{
    const QList<int> rows = rowHeights(width());
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        if (m_cards.at(i))
            m_cards.at(i)->setGeometry(cellRect(i, rows));
    const int height = heightForWidth(width());
    // Set only when it differs: a new minimum makes the page lay out again, and the resize that
    // may follow comes back through place().
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

void MarketplaceGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column count may have changed, so existing cards move first; then fill() makes those the
    // new width brings into sight.
    place();
    fill();
}

void MarketplaceGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}

// --- MarketplaceView ---

const std::array<MarketplaceView::CategoryRow, 5> MarketplaceView::categories{{
    {MarketplaceCategory::organize, QT_TRANSLATE_NOOP("Catalog", "Organize"), "inbox"},
    {MarketplaceCategory::meetings, QT_TRANSLATE_NOOP("Catalog", "Meetings"), "review"},
    {MarketplaceCategory::projects, QT_TRANSLATE_NOOP("Catalog", "Projects"), "folder"},
    {MarketplaceCategory::writing, QT_TRANSLATE_NOOP("Catalog", "Writing"), "pen"},
    {MarketplaceCategory::research, QT_TRANSLATE_NOOP("Catalog", "Research"), "search"},
}};

QString MarketplaceView::icon(const VaultItem &item)
{
    // Themes are settled before the lookup, so their ids play no part in it.
    if (item.kind() == VaultItem::Kind::theme)
        return u"pen"_s;
    // Built once, on the first call that gets here, and keyed by item id. An id not listed, such
    // as that of a skill written by the user, gets the fallback below.
    static const QHash<QString, QString> icons{
        {u"week-summary"_s, u"home"_s},        {u"prepare-meeting"_s, u"review"_s},  {u"find-decisions"_s, u"search"_s},
        {u"note-to-plan"_s, u"tasks"_s},       {u"explain-simply"_s, u"guides"_s},   {u"inbox-triage"_s, u"inbox"_s},
        {u"unblock-projects"_s, u"arrow"_s},   {u"clean-context"_s, u"check"_s},     {u"meeting-actions"_s, u"tasks"_s},
        {u"draft-message"_s, u"chat"_s},       {u"compare-options"_s, u"duplicate"_s}, {u"decision"_s, u"hash"_s},
        {u"one-on-one"_s, u"chat"_s},          {u"weekly-status"_s, u"sync"_s},      {u"brief"_s, u"file"_s},
        {u"retrospective"_s, u"undo"_s},       {u"post-mortem"_s, u"search"_s},      {u"person"_s, u"ai"_s},
        {u"client"_s, u"crown"_s},             {u"research"_s, u"resources"_s},      {u"launch"_s, u"arrow-up"_s},
    };
    return icons.value(item.id(), u"ai"_s);
}

void MarketplaceView::registerRoute()
{
    // Registers a way to make the view, not a view: nothing is built until the registry's lambda
    // runs.
    DetailRegistry::shared().add(Route::marketplace,
                                 {[](AppModel *model, const Route &) { return new MarketplaceView(model); }, {}, {}});
}

// Sets up only the parts that outlive a redraw. The sidebar's content, the header and the items
// are first made when showEvent calls reload().
MarketplaceView::MarketplaceView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_showsCards(defaults().value(cardsKey, true).toBool()),
      m_side(new QScrollArea(this)), m_page(new ScrollPage(QMargins(28, 28, 28, 28), 16, this))
{
    setObjectName(u"MarketplaceView"_s);
    auto *split = bareRow(this, 0);
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setFixedWidth(232);
    m_side->setWidgetResizable(true);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->viewport()->setAutoFillBackground(false);
    split->addWidget(m_side);
    split->addWidget(m_page, 1);

    QVBoxLayout *column = m_page->column();
    // A lasting holder for the header, so redraw can swap the content without working out where in
    // the column it belongs.
    m_headerSlot = new QWidget(m_page->page());
    bareColumn(m_headerSlot, 0);
    column->addWidget(m_headerSlot);

    m_search = new ZelkField(Catalog::tr("Search"), 34, Theme::panel, m_page->page());
    m_search->setObjectName(u"search"_s);
    m_search->setCornerRadius(8);
    m_search->setTextSize(13);
    // The icon goes into the field's own layout; if that were not a horizontal box, the field
    // would simply stay without icon and margins.
    if (auto *searchRow = qobject_cast<QHBoxLayout *>(m_search->layout())) {
        searchRow->setContentsMargins(12, 0, 12, 0);
        searchRow->setSpacing(8);
        searchRow->insertWidget(0, new Icon(u"search"_s, 15, Theme::ink3, m_search));
    }
    connect(m_search, &ZelkField::textChanged, this, [this](const QString &text) {
        // Works on a copy because setFilter() compares the new filter with the current one;
        // changing m_filter in place would make them equal and skip the redraw.
        MarketplaceFilter next = m_filter;
        next.query = text;
        setFilter(next);
    });
    column->addWidget(m_search);

    // redraw uses this box as its landmark and inserts the items right after it, so it has to stay
    // in the column even when no editor is open.
    auto *editorBox = new QWidget(m_page->page());
    m_editorSlot = bareColumn(editorBox, 0);
    column->addWidget(editorBox);
    column->addStretch(1);

    // A theme change only alters which item is marked as in use, so drawing is enough; a vault
    // change needs the items read again.
    connect(m_model, &AppModel::themeIDChanged, this, &MarketplaceView::redraw);
    connect(m_model, &AppModel::vaultChanged, this, &MarketplaceView::reload);
}

void MarketplaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and don't trigger a fresh read of the vault.
    if (!event->spontaneous())
        reload();
}

QScrollArea *MarketplaceView::content() const { return m_page; }

void MarketplaceView::reload()
{
    // Cleared before the vault is checked, so without an open vault everything counts as not
    // installed.
    m_installedItems.clear();
    if (const std::optional<Vault> &vault = m_model->vault())
        for (VaultItem::Kind kind : VaultItem::allKinds)
            for (VaultItem &item : VaultItems::list(*vault, kind))
                m_installedItems.push_back(std::move(item));
    redraw();
}

// Installed status rests on ids alone and is derived from m_installedItems at each call, so it
// can't fall behind the last reload().
QSet<QString> MarketplaceView::installed() const
{
    QSet<QString> ids;
    for (const VaultItem &item : m_installedItems)
        ids.insert(item.id());
    return ids;
}

std::vector<VaultItem> MarketplaceView::allItems() const
{
    return MarketplaceFilter::merged(Gallery::items(ContentLanguage::app()), m_installedItems);
}

std::vector<VaultItem> MarketplaceView::shownItems() const
{
    return m_filter.apply(allItems(), installed());
}

void MarketplaceView::setFilter(const MarketplaceFilter &filter)
{
    // An unchanged filter ends here, which spares a rebuild when, for example, the type already
    // chosen is clicked again.
    if (filter == m_filter)
        return;
    m_filter = filter;
    redraw();
}

void MarketplaceView::setShowsCards(bool cards)
{
    // Stored before the comparison, so choosing the layout already shown still writes it, even if
    // it was so far only the default.
    defaults().setValue(cardsKey, cards);
    if (cards == m_showsCards)
        return;
    m_showsCards = cards;
    redraw();
}

// False means that writing failed and the model has the message. True does not promise a file:
// without an open vault nothing is written and the result is still true.
bool MarketplaceView::save(const VaultItem &item, VaultItems::File file)
{
    const std::optional<Vault> &vault = m_model->vault();
    if (!vault)
        return true;
    try {
        VaultItems::save(*vault, item, file);
    } catch (const std::exception &error) {
        m_model->setErrorMessage(Background::describe(error));
        return false;
    }
    m_model->reload(true);
    return true;
}

void MarketplaceView::install(const VaultItem &item)
{
    // The result can be ignored here: a failure has already set the error message, and reload()
    // lists what the vault really holds, so the item keeps its Install button.
    save(item, VaultItems::File::named);
    reload();
}

void MarketplaceView::remove(const VaultItem &item)
{
    // A theme in use is given up before its file is moved, so the app doesn't go on using a theme
    // that is no longer in the vault.
    if (m_model->themeID() == item.id())
        m_model->apply(std::nullopt);
    if (const std::optional<Vault> &vault = m_model->vault()) {
        try {
            VaultItems::moveToTrash(*vault, item);
            m_model->reload(true);
        } catch (const std::exception &error) {
            m_model->setErrorMessage(Background::describe(error));
        }
    }
    // Runs after a failure too, so the list shows what is in the vault and not what was asked for.
    reload();
}

void MarketplaceView::edit(const VaultItem &item)
{
    // Only one editor is open at a time, so text typed in an earlier one is discarded. This has to
    // come before the next line because closeEditor() resets m_editingListed.
    closeEditor();
    // Recorded when the form opens; on saving it decides between the listed and the named kind of
    // file.
    m_editingListed = installed().contains(item.id());
    m_editor = new MarketplaceEditor(item, m_page->page());
    m_editorSlot->addWidget(m_editor);
    connect(m_editor, &MarketplaceEditor::saved, this, [this](const VaultItem &edited) {
        // A failed write keeps the form open with what was typed; the notice tells why.
        if (!save(edited, m_editingListed ? VaultItems::File::listed : VaultItems::File::named))
            return;
        // This closes the editor that is sending the signal, which works because drop() defers the
        // deletion.
        closeEditor();
        reload();
    });
    connect(m_editor, &MarketplaceEditor::cancelled, this, [this] {
        closeEditor();
        // Cancelling leaves the vault as it was, so nothing needs to be read again.
        redraw();
    });
    m_editor->nameField()->setFocus();
}

void MarketplaceView::newSkill()
{
    // A fresh UUID matches no installed item, so edit() treats the skill as not listed. Nothing is
    // written to the vault until the form is saved.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    edit(VaultItem(VaultItem::Kind::skill, id, {}, {}, {}));
}

void MarketplaceView::closeEditor()
{
    drop(m_editor);
    // Cleared right away, since the dropped widget itself lives on until the event loop deletes
    // it.
    m_editor = nullptr;
    m_editingListed = false;
}

// A single id is kept, so opening one preview closes any other, and asking for the open one again
// closes it.
void MarketplaceView::togglePreview(const QString &id)
{
    if (m_previewing == id)
        m_previewing.reset();
    else
        m_previewing = id;
    redraw();
}

QWidget *MarketplaceView::itemWidget(const QString &id) const
{
    // Nothing has been drawn before the first redraw, so there is no widget to look in.
    if (!m_items)
        return nullptr;
    if (m_grid)
        return m_grid->card(id);
    // Direct children only: the rows themselves carry this name, and their inner widgets need not
    // be searched.
    for (QWidget *child : m_items->findChildren<QWidget *>(u"item"_s, Qt::FindDirectChildrenOnly))
        if (child->accessibleName() == id)
            return child;
    return nullptr;
}

void MarketplaceView::redraw()
{
    // Remembered because swapping the items changes the page's height and could move the scroll
    // position.
    const int scrolled = m_page->verticalScrollBar()->value();

    // The sidebar.
    if (QWidget *old = m_side->takeWidget())
        drop(old);
    // The old sidebar is taken out first because setWidget would delete it immediately, and the
    // click being handled may have come from one of its rows.
    m_side->setWidget(sidebar());
    // setWidget fills the sidebar; the screen's background shows through instead.
    m_side->widget()->setAutoFillBackground(false);

    // The header.
    QLayout *headerLayout = m_headerSlot->layout();
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem *item = headerLayout->takeAt(0)) {
        drop(item->widget());
        delete item;
    }
    const std::vector<VaultItem> shown = shownItems();
    headerLayout->addWidget(header());

    // The items, under the editor.
    drop(m_items);
    drop(m_empty);
    // Stays null in list layout; items() sets it again only for cards, and itemWidget() relies on
    // that to tell the layouts apart.
    m_grid = nullptr;
    QVBoxLayout *column = m_page->column();
    // Dropped widgets remain in the column, hidden, until they are deleted. They sit after the
    // editor box, so they don't shift this index.
    const int at = column->indexOf(m_editorSlot->parentWidget()) + 1;
    m_items = items(shown);
    column->insertWidget(at, m_items);
    if (shown.empty()) {
        m_empty = new QWidget(m_page->page());
        auto *box = bareColumn(m_empty, 0);
        box->addSpacing(40);
        auto *none = new Label(Catalog::tr("Nothing matches these filters"), Theme::font(14), Theme::ink2, m_empty);
        none->setObjectName(u"nothingMatches"_s);
        none->setAlignment(Qt::AlignHCenter);
        box->addWidget(none);
        column->insertWidget(at + 1, m_empty);
    }
    // Lays the page out now instead of at the next event, because a scroll bar limits values to
    // its current range and the old position could be cut short.
    m_page->page()->layout()->activate();
    m_page->verticalScrollBar()->setValue(scrolled);
    if (m_grid)
        m_grid->fill();
}

QWidget *MarketplaceView::sidebar()
{
    // Made without a parent; the scroll area takes ownership in setWidget.
    auto *side = new QWidget;
    side->setObjectName(u"filters"_s);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(28, 28, 14, 28);
    column->setSpacing(18);

    // Counts are taken from the unfiltered list, so the numbers in the sidebar stay the same while
    // filters change.
    const std::vector<VaultItem> all = allItems();
    const QSet<QString> ids = installed();
    const auto count = [&all](const std::function<bool(const VaultItem &)> &test) {
        return int(std::count_if(all.begin(), all.end(), test));
    };
    // Runs the given function at once, before returning, so the functions passed in may capture
    // local variables by reference.
    const auto group = [&](const QString &title, const std::function<void(QWidget *, QVBoxLayout *)> &rows) {
        auto *box = new QWidget(side);
        auto *stack = bareColumn(box, 2);
        auto *label = new Label(title, Theme::font(11, QFont::Medium), Theme::ink3, box);
        label->setContentsMargins(10, 0, 10, 4);
        stack->addWidget(label);
        rows(box, stack);
        column->addWidget(box);
    };

    group(Catalog::tr("Type"), [&](QWidget *box, QVBoxLayout *stack) {
        struct Kind
        {
            const char *label;
            const char *icon;
            std::optional<VaultItem::Kind> kind;
        };
        const Kind kinds[] = {{QT_TRANSLATE_NOOP("Catalog", "All"), "home", std::nullopt},
                              {QT_TRANSLATE_NOOP("Catalog", "Skills"), "ai", VaultItem::Kind::skill},
                              {QT_TRANSLATE_NOOP("Catalog", "Note templates"), "file", VaultItem::Kind::template_},
                              {QT_TRANSLATE_NOOP("Catalog", "Themes"), "pen", VaultItem::Kind::theme}};
        for (const Kind &kind : kinds) {
            // An empty kind stands for all items. Two empty optionals compare equal, so the All
            // row is lit exactly when the filter has no kind.
            const int n = kind.kind ? count([&](const VaultItem &item) { return item.kind() == *kind.kind; }) : int(all.size());
            stack->addWidget(filterRow(box, Catalog::tr(kind.label), QLatin1String(kind.icon), n, m_filter.kind == kind.kind,
                                       [this, value = kind.kind] {
                                           // The filter is read at the time of the click, while
                                           // the row's own value is copied into the lambda because
                                           // the loop variable is gone by then.
                                           MarketplaceFilter next = m_filter;
                                           next.kind = value;
                                           setFilter(next);
                                       }));
        }
    });
    group(Catalog::tr("Categories"), [&](QWidget *box, QVBoxLayout *stack) {
        for (const CategoryRow &row : categories) {
            const int n = count([&](const VaultItem &item) { return MarketplaceCategory::of(item) == row.category; });
            stack->addWidget(filterRow(box, Catalog::tr(row.label), QLatin1String(row.icon), n, m_filter.category == row.category,
                                       [this, value = row.category] {
                                           MarketplaceFilter next = m_filter;
                                           // Categories have no row for all, so a click on the
                                           // chosen one clears it.
                                           if (next.category == value)
                                               next.category.reset();
                                           else
                                               next.category = value;
                                           setFilter(next);
                                       }));
        }
    });
    group(Catalog::tr("Status"), [&](QWidget *box, QVBoxLayout *stack) {
        using Install = MarketplaceFilter::Install;
        const int in = count([&](const VaultItem &item) { return ids.contains(item.id()); });
        // A second click on the active status returns to all, while a click on the other one
        // switches over. The click handlers copy this lambda because it is local to the group
        // being built.
        const auto toggle = [this](Install value) {
            MarketplaceFilter next = m_filter;
            next.install = next.install == value ? Install::all : value;
            setFilter(next);
        };
        stack->addWidget(filterRow(box, Catalog::tr("Installed"), u"check"_s, in, m_filter.install == Install::installed,
                                   [toggle] { toggle(Install::installed); }));
        // The rest of the list: with 30 items and 12 installed, this row shows 18.
        stack->addWidget(filterRow(box, Catalog::tr("Not installed"), u"plus"_s, int(all.size()) - in,
                                   m_filter.install == Install::notInstalled, [toggle] { toggle(Install::notInstalled); }));
    });
    column->addStretch(1);
    return side;
}

QWidget *MarketplaceView::filterRow(QWidget *parent, const QString &label, const QString &icon, int count, bool on,
                                    std::function<void()> action)
{
    auto *button = new SurfaceButton(on, 8, parent);
    button->setObjectName(u"filterRow"_s);
    button->setAccessibleName(label);
    button->setFixedHeight(32);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto *iconBox = new QWidget(button);
    // Wider than the icon of 16, and the same in each row, so the labels line up.
    iconBox->setFixedWidth(20);
    auto *iconRow = bareRow(iconBox, 0);
    iconRow->addWidget(new Icon(icon, 16, on ? Theme::accentText() : Theme::ink2, iconBox), 0, Qt::AlignCenter);
    row->addWidget(iconBox);
    row->addWidget(new Label(label, Theme::font(13, on ? QFont::Medium : QFont::Normal), on ? Theme::ink : Theme::ink2, button));
    auto *number = new Label(QString::number(count), Theme::font(12), Theme::ink3, button);
    number->setObjectName(u"count"_s);
    row->addWidget(number);
    row->addStretch(1);
    // Lets clicks on the icon and labels reach the button underneath. It must stay after the last
    // child is created, as later ones would not be covered.
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

QWidget *MarketplaceView::header()
{
    auto *box = new QWidget(m_headerSlot);
    auto *row = bareRow(box, 10);
    // The count fills %n and also picks the plural form in translations that have several.
    const QString subtitle = Catalog::tr("%n results", nullptr, int(shownItems().size()));
    auto *title = new PageTitle(Catalog::tr("Marketplace"), subtitle, box);
    title->setObjectName(u"title"_s);
    row->addWidget(title, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(layoutPicker(box), 0, Qt::AlignBottom);
    auto *add = new PrimaryButton(Catalog::tr("New skill"), false, box);
    add->setObjectName(u"newSkill"_s);
    connect(add, &QAbstractButton::clicked, this, &MarketplaceView::newSkill);
    row->addWidget(add, 0, Qt::AlignBottom);
    return box;
}

QWidget *MarketplaceView::layoutPicker(QWidget *parent)
{
    auto *frame = new Card(Theme::surface(), 8, parent);
    frame->setObjectName(u"layoutPicker"_s);
    auto *row = bareRow(frame, 2);
    row->setContentsMargins(2, 2, 2, 2);
    // Both buttons get their state from m_showsCards, one negated, so exactly one is drawn as on.
    auto *list = new LayoutButton(Catalog::tr("List"), u"tasks"_s, !m_showsCards, frame);
    auto *cards = new LayoutButton(Catalog::tr("Cards"), u"areas"_s, m_showsCards, frame);
    connect(list, &QAbstractButton::clicked, this, [this] { setShowsCards(false); });
    connect(cards, &QAbstractButton::clicked, this, [this] { setShowsCards(true); });
    row->addWidget(list);
    row->addWidget(cards);
    return frame;
}

QWidget *MarketplaceView::items(const std::vector<VaultItem> &shown)
{
    if (m_showsCards) {
        // The grid keeps this lambda and runs it later, while scrolling, so a card is built from
        // the view's state at that moment. Without an open preview the id passed is empty, which
        // fill() takes as no item to force.
        m_grid = new MarketplaceGrid(
            shown, [this](const VaultItem &item, QWidget *parent) { return card(item, parent); }, m_previewing.value_or(QString()),
            m_page->page());
        return m_grid;
    }
    auto *list = new QWidget(m_page->page());
    list->setObjectName(u"list"_s);
    auto *column = bareColumn(list, 8);
    // Unlike the grid, the list makes a widget for each item right away.
    for (const VaultItem &item : shown)
        column->addWidget(row(item, list));
    return list;
}

QWidget *MarketplaceView::card(const VaultItem &item, QWidget *parent)
{
    auto [card, column] = itemBox(item, parent, 14, 10);
    card->setMinimumHeight(MarketplaceGrid::minimumCard);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(tile(item, card), 0, Qt::AlignTop);
    head->addWidget(texts(item, card), 1, Qt::AlignTop);
    column->addLayout(head);
    // The stretch pushes the actions down, so buttons line up across a row when a card is
    // stretched to the height of its tallest neighbour.
    column->addStretch(1);
    column->addWidget(actions(item, card));
    // The preview goes below the actions and makes the card taller, which the grid picks up when
    // it measures its rows again.
    if (m_previewing == item.id())
        column->addWidget(preview(item, card));
    return card;
}

QWidget *MarketplaceView::row(const VaultItem &item, QWidget *parent)
{
    auto [box, column] = itemBox(item, parent, 12, 8);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(tile(item, box), 0, Qt::AlignVCenter);
    // The texts take the spare width, which keeps the actions at the right edge of each row.
    line->addWidget(texts(item, box), 1, Qt::AlignVCenter);
    line->addWidget(actions(item, box), 0, Qt::AlignVCenter);
    column->addLayout(line);
    if (m_previewing == item.id())
        column->addWidget(preview(item, box));
    return box;
}

QWidget *MarketplaceView::tile(const VaultItem &item, QWidget *parent)
{
    // The palette's accent colours the tile; with no palette the tile falls back to its own
    // neutral colour.
    const std::optional<ThemePalette> palette = paletteOf(item);
    return new Tile(icon(item), item.kind() == VaultItem::Kind::theme,
                    palette ? std::optional<QColor>(rgb(palette->accent)) : std::nullopt, installed().contains(item.id()),
                    parent);
}

QWidget *MarketplaceView::texts(const VaultItem &item, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = bareColumn(box, 3);
    auto *title = new ElidedLabel(item.title, Theme::font(14, QFont::Medium), Theme::ink, box);
    title->setObjectName(u"itemTitle"_s);
    auto *summary = new ElidedLabel(item.summary, Theme::font(13), Theme::ink2, box);
    summary->setObjectName(u"itemSummary"_s);
    // Limits long summaries so they don't stretch the card or row without end.
    summary->setMaximumLines(2);
    column->addWidget(title);
    column->addWidget(summary);
    return box;
}

QWidget *MarketplaceView::actions(const VaultItem &item, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"actions"_s);
    // As high as a small button, so "In use" sits where the buttons do.
    box->setMinimumHeight(26);
    auto *row = bareRow(box, 8);
    const bool isInstalled = installed().contains(item.id());
    // The box is the connection's context, so the handler is disconnected when the box is
    // destroyed. The same holds for the quiet buttons below.
    const auto small = [box, row](const QString &text, auto action) {
        auto *button = new SecondaryButton(text, true, box);
        QObject::connect(button, &QAbstractButton::clicked, box, action);
        row->addWidget(button, 0, Qt::AlignVCenter);
    };
    const auto quiet = [box, row](const QString &text, auto action) {
        auto *button = new QuietButton(text, 12, Theme::ink2, box);
        QObject::connect(button, &QAbstractButton::clicked, box, action);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    // Each action works on the item as listed now; the widgets may go with the redraw it asks for.
    if (!isInstalled) {
        small(Catalog::tr("Install"), [this, item] { install(item); });
    } else if (item.kind() == VaultItem::Kind::theme) {
        // The theme in use shows a label instead of Apply, but can still be removed.
        if (m_model->themeID() == item.id()) {
            auto *inUse = new Label(Catalog::tr("In use"), Theme::font(12, QFont::Medium), Theme::green, box);
            inUse->setObjectName(u"inUse"_s);
            row->addWidget(inUse, 0, Qt::AlignVCenter);
        } else {
            small(Catalog::tr("Apply"), [this, item] { m_model->apply(item); });
        }
        quiet(Catalog::tr("Remove"), [this, item] { remove(item); });
    } else {
        // Only skills can be run; installed note templates get just Edit and Remove here.
        if (item.kind() == VaultItem::Kind::skill)
            small(Catalog::tr("Run"), [this, item] { m_model->run(item); });
        small(Catalog::tr("Edit"), [this, item] { edit(item); });
        quiet(Catalog::tr("Remove"), [this, item] { remove(item); });
    }
    // Depends on the palette and not on the kind: a theme whose body gives no palette gets the
    // preview button in place of swatches. Installed or not makes no difference.
    if (const std::optional<ThemePalette> palette = paletteOf(item)) {
        auto *swatches = new QWidget(box);
        swatches->setObjectName(u"swatches"_s);
        auto *line = bareRow(swatches, 4);
        for (quint32 colour : {palette->accent, palette->accentSoft, palette->surface})
            line->addWidget(new Swatch(colour, swatches));
        row->addWidget(swatches, 0, Qt::AlignVCenter);
    } else {
        // The wording is chosen when the button is built; togglePreview() ends in a redraw, and
        // the new button carries the other text.
        quiet(m_previewing == item.id() ? Catalog::tr("Hide") : Catalog::tr("See what it says"),
              [this, id = item.id()] { togglePreview(id); })
            ->setObjectName(u"seeText"_s);
    }
    row->addStretch(1);
    return box;
}

QWidget *MarketplaceView::preview(const VaultItem &item, QWidget *parent)
{
    return new PreviewBlock(item.body, parent);
}

} // namespace zelk
