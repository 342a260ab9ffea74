/*
 * Shows notes as painted rows, a page at a time, and opens the one that is clicked. NoteList hands
 * its notes to a NoteListModel, Paged puts its own proxy model between that and the list view, and
 * NoteRowDelegate paints a row purely from the model's roles. A click goes back the same way: the
 * view's index is mapped to the source row, and choose() turns that row into a search reset and a
 * route on the AppModel.
 */
#include "views/browse/NoteList.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"

#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

void NoteListModel::setNotes(const QList<Note> &notes)
{
    // A full reset makes attached views and proxies drop their old indexes and read the rows
    // again, so no row of the former list can be asked for.
    beginResetModel();
    m_notes = notes;
    endResetModel();
}

int NoteListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_notes.size())
        return {};
    const Note &note = m_notes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return note.title;
    case FolderRole:
        return NoteRowDelegate::folderLine(note);
    case ModifiedRole:
        return note.modified;
    case IDRole:
        return note.id;
    default:
        return {};
    }
}

QString NoteRowDelegate::folderLine(const Note &note)
{
    const QString folder = note.folderPath();
    return folder.isEmpty() ? Catalog::tr("Vault root") : DisplayText::breadcrumb(folder);
}

void NoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString title = index.data(NoteListModel::TitleRole).toString();
    const QString folder = index.data(NoteListModel::FolderRole).toString();
    const QString date = DisplayText::relativeLabel(index.data(NoteListModel::ModifiedRole).toDateTime());
    // The view uses one painter for its rows, so font, pen and render hint must be restored at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = option.rect;
    if (option.state & QStyle::State_MouseOver)
        Shapes::fill(*painter, rect, 8, ZColor{Theme::shade.light, Theme::shade.dark, 0.04});
    const QRectF inner = rect.adjusted(12, 0, -12, 0);
    const QFont dateFont = Theme::font(12);
    const int dateWidth = Button::textWidth(dateFont, date);
    // The date gets its full width first and 16 points of gap; the texts share what remains. A row
    // 600 wide with a date of 60 leaves 576 - 60 - 16 = 500.
    const qreal textWidth = inner.width() - dateWidth - 16;
    const QFont titleFont = Theme::font(14, QFont::DemiBold);
    const QFont folderFont = Theme::font(12);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal folderHeight = QFontMetricsF(folderFont).height();
    // Centres the two lines and the 2 points between them as one block: heights of 17 and 15 in a
    // row of 58 start (58 - 17 - 2 - 15) / 2 = 12 below its top.
    const qreal top = rect.top() + (rect.height() - titleHeight - 2 - folderHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(Theme::ink.color());
    painter->drawText(QRectF(inner.left(), top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      Button::fitted(titleFont, title, textWidth));
    painter->setFont(folderFont);
    painter->setPen(Theme::ink2.color());
    painter->drawText(QRectF(inner.left(), top + titleHeight + 2, textWidth, folderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      Button::fitted(folderFont, folder, textWidth));
    // The pen is still ink2 from the folder line.
    painter->setFont(dateFont);
    painter->drawText(QRectF(inner.right() - dateWidth, rect.top(), dateWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter, date);
    painter->restore();
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {0, rowHeight};
}

NoteList::NoteList(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_notes(new NoteListModel(this)), m_delegate(new NoteRowDelegate(this)),
      m_paged(new Paged(m_notes, pageSize, 0, m_delegate, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_paged);
    QListView *view = m_paged->view();
    view->setMouseTracking(true);
    // paint() fills a row on State_MouseOver, which the view derives from hover events on its
    // viewport.
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    connect(view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The clicked index belongs to the paging proxy, while choose() expects a row of m_notes.
        choose(m_paged->model()->mapToSource(index).row());
    });
}

void NoteList::setNotes(const QList<Note> &notes)
{
    m_notes->setNotes(notes);
}

void NoteList::choose(int row)
{
    if (row < 0 || row >= m_notes->notes().size())
        return;
    // The id is held as a copy, so it stays valid even if the calls below lead to the list being
    // replaced.
    const QString id = m_notes->notes().at(row).id;
    m_model->setSearchText(QString());
    m_model->setRoute(Route::noteWith(id));
}

} // namespace zelk
