/*
 * Shows the vault's tags in a filterable list at the left and the page of the selected tag at the
 * right. The selection lives in the AppModel: a click only calls setSelectedTag(), and the model's
 * signal then updates both halves through refresh() and buildPage(). refresh() refills the list
 * from the snapshot by way of shown(), while buildPage() clears the right side and builds it anew.
 * Typing in the filter runs refresh() alone, so the open page stays as it is.
 */
#include "views/browse/TagsView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/TagColors.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "support/Text.h"
#include "views/browse/NoteList.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelk {

// --- The list ---

void TagListModel::setTags(const QList<TagCount> &tags, const std::optional<QString> &selected)
{
    // The selection is part of the reset because SelectedRole is answered from it; a changed
    // selection with the same tags still has to repaint rows.
    beginResetModel();
    m_tags = tags;
    m_selected = selected;
    endResetModel();
}

int TagListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tags.size());
}

QVariant TagListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tags.size())
        return {};
    const TagCount &tag = m_tags.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QStringLiteral("#") + tag.name;
    case CountRole: return tag.count;
    // With no tag selected the optional is empty and equals no name, so no row is marked.
    case SelectedRole: return m_selected == tag.name;
    default: return {};
    }
}

void TagRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = index.data(TagListModel::SelectedRole).toBool();
    // One point between rows.
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection outranks hovering, so the pointer does not lighten the selected row.
    const qreal fill = selected ? 0.08 : (option.state & QStyle::State_MouseOver) ? 0.05 : 0;
    if (fill > 0)
        Shapes::fill(*painter, rect, 6, ZColor{Theme::shade.light, Theme::shade.dark, fill});
    const QRectF inner = rect.adjusted(8, 0, -8, 0);
    const QString count = QString::number(index.data(TagListModel::CountRole).toLongLong());
    const QFont countFont = Theme::font(12);
    const int countWidth = Button::textWidth(countFont, count);
    painter->setFont(countFont);
    painter->setPen(Theme::ink3.color());
    painter->drawText(QRectF(inner.right() - countWidth, rect.top(), countWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter, count);
    const QFont font = Theme::font(13, selected ? QFont::Medium : QFont::Normal);
    // The name gets what the count leaves, less a gap of 8: a row 200 wide with a count of 14 has
    // 200 - 16 - 14 - 8 = 162. In a very narrow row it is held at zero.
    const qreal room = std::max<qreal>(0, inner.width() - countWidth - 8);
    painter->setFont(font);
    painter->setPen((selected ? Theme::ink : Theme::ink2).color());
    painter->drawText(QRectF(inner.left(), rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      Button::fitted(font, index.data(Qt::DisplayRole).toString(), room));
    painter->restore();
}

QSize TagRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The extra point is the one paint() leaves free between rows; the fill itself is rowHeight
    // high.
    return {0, rowHeight + 1};
}

// --- The screen ---

TagsView::TagsView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_filter(new ZelkField(QString(), 28, Theme::surface())), m_list(new QListView),
      m_tags(new TagListModel(this)), m_page(new ScrollPage(QMargins(40, 28, 40, 28), 16))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *column = new QWidget(this);
    column->setFixedWidth(listWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(12, 16, 12, 16);
    columnLayout->setSpacing(8);
    // The filter and the list were created without a parent; from here on the column owns them.
    m_filter->setParent(column);
    m_filter->setObjectName(QStringLiteral("tagsFilter"));
    columnLayout->addWidget(m_filter);
    m_list->setParent(column);
    m_list->setModel(m_tags);
    m_list->setItemDelegate(new TagRowDelegate(m_list));
    // Lets the view measure one row for the whole list, which holds as long as sizeHint() returns
    // a constant.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The highlight comes from SelectedRole and so follows the AppModel; a selection kept by the
    // view could drift away from it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->viewport()->setAutoFillBackground(false);
    ScrollPage::styleIndicator(m_list->verticalScrollBar());
    columnLayout->addWidget(m_list, 1);
    layout->addWidget(column);

    auto *divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setObjectName(QStringLiteral("tagsDivider"));
    // A plain QWidget paints its palette's Window colour only with this set; the divider would be
    // invisible without it.
    divider->setAutoFillBackground(true);
    QPalette colours = divider->palette();
    colours.setColor(QPalette::Window, Theme::line.color());
    divider->setPalette(colours);
    layout->addWidget(divider);

    m_page->setParent(this);
    layout->addWidget(m_page, 1);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row counts within the filtered list, so the name is taken from m_tags and not from
        // the snapshot.
        if (index.row() < m_tags->tags().size())
            m_model->setSelectedTag(m_tags->tags().at(index.row()).name);
    });
    connect(m_filter, &ZelkField::textChanged, this, &TagsView::refresh);
    // New notes can change the tags as well as the selected tag's notes, so both sides are
    // rebuilt.
    connect(model, &AppModel::snapshotChanged, this, [this] {
        refresh();
        buildPage();
    });
    connect(model, &AppModel::selectedTagChanged, this, [this] {
        refresh();
        buildPage();
    });
    // The signals report only later changes, so the first state is filled in by hand.
    refresh();
    buildPage();
}

void TagsView::registerRoute()
{
    DetailRegistry::shared().add(Route::tags, {[](AppModel *model, const Route &) { return new TagsView(model); }, {}, {}});
}

QList<TagCount> TagsView::shown(const QList<TagCount> &tags, const QString &filter)
{
    if (filter.isEmpty())
        return tags;
    // The filter and the names are folded the same way and matched anywhere in the name: "art"
    // keeps "art" and "party" and drops "music". The order of the tags is kept.
    const QString wanted = Text::foldCase(filter);
    QList<TagCount> out;
    for (const TagCount &tag : tags)
        if (Text::foldCase(tag.name).contains(wanted))
            out << tag;
    return out;
}

void TagsView::refresh()
{
    const QList<TagCount> all = m_model->snapshot().tags();
    // The placeholder counts the vault's tags, not just those the filter lets through.
    m_filter->lineEdit()->setPlaceholderText(Catalog::tr("Filter %n tags", nullptr, int(all.size())));
    m_tags->setTags(shown(all, m_filter->text()), m_model->selectedTag());
}

void TagsView::buildPage()
{
    m_page->clear();
    // The menu belonged to the page just cleared. The pointer stays null while no tag is selected,
    // so users of it must check.
    m_colorMenu = nullptr;
    QWidget *page = m_page->page();
    const std::optional<QString> &selected = m_model->selectedTag();
    if (!selected) {
        const qsizetype count = m_model->snapshot().tags().size();
        auto *title = count > 0 ? new PageTitle(Catalog::tr("%n tags", nullptr, int(count)),
                                                Catalog::tr("Pick a tag to see its notes."), page)
                                : new PageTitle(Catalog::tr("No tags yet"), Catalog::tr("Type # in a note to add one."), page);
        title->setObjectName(QStringLiteral("tagsTitle"));
        m_page->column()->addWidget(title);
        // Both ways through this method call finish() once the column is filled.
        m_page->finish();
        return;
    }
    // A copy, because `selected` refers into the model and changes with it, while the handlers
    // below run much later and must act on the tag this page was built for.
    const QString tag = *selected;
    const QList<Note> notes = m_model->snapshot().notesTagged(tag);
    auto *header = new QWidget(page);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new PageTitle(QStringLiteral("#") + tag,
                                Catalog::tr("%n notes", nullptr, int(notes.size())), header);
    title->setObjectName(QStringLiteral("tagsTitle"));
    row->addWidget(title, 0, Qt::AlignBottom);
    row->addStretch(1);
    m_colorMenu = new SelectMenu(Catalog::tr("Color"), 30, false, header);
    m_colorMenu->setObjectName(QStringLiteral("tagColor"));
    AppModel *model = m_model;
    for (const TagColor &colour : TagColors::all())
        connect(m_colorMenu->entries()->addAction(Catalog::lookup(colour.name)), &QAction::triggered, model,
                [model, tag, hex = colour.hex] { model->setTagColor(tag, hex); });
    m_colorMenu->entries()->addSeparator();
    // An empty optional stands for no colour, unlike the entries above, which pass a value.
    connect(m_colorMenu->entries()->addAction(Catalog::tr("No color")), &QAction::triggered, model,
            [model, tag] { model->setTagColor(tag, std::nullopt); });
    row->addWidget(m_colorMenu, 0, Qt::AlignBottom);
    auto *rename = new SecondaryButton(Catalog::tr("Rename or merge"), false, header);
    rename->setObjectName(QStringLiteral("renameTag"));
    connect(rename, &QAbstractButton::clicked, model, [model, tag] { model->askToRename(tag); });
    row->addWidget(rename, 0, Qt::AlignBottom);
    m_page->column()->addWidget(header);
    // The list is made anew with each page and belongs to it, so it never has to follow a change
    // of tag.
    auto *list = new NoteList(m_model, page);
    list->setNotes(notes);
    m_page->column()->addWidget(list);
    m_page->finish();
}

} // namespace zelk
