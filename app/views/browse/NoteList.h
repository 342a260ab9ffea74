// The list of note rows the search results, the tags and the archive screens show: title,
// folder (or "Vault root") and the day of the last change, a page of 50 at a time; choosing a
// row clears the search and opens the note. Main thread only.
#pragma once

#include "vault/Note.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

namespace zelk {

class AppModel;
class Paged;

class NoteListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TitleRole = Qt::UserRole + 1, FolderRole, ModifiedRole, IDRole };
    using QAbstractListModel::QAbstractListModel;
    void setNotes(const QList<Note> &notes);
    const QList<Note> &notes() const { return m_notes; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Note> m_notes;
};

// Title 14 semibold in ink over the folder line 12 in ink2, the date 12 in ink2 at the right;
// at least 58 high; the faint fill under the pointer.
class NoteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 58;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The folder line of a note.
    static QString folderLine(const Note &note);
};

class NoteList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;
    NoteList(AppModel *model, QWidget *parent = nullptr);
    void setNotes(const QList<Note> &notes);
    NoteListModel *notes() const { return m_notes; }
    Paged *paged() const { return m_paged; }
    // What a click on the row does.
    void choose(int row);

private:
    AppModel *m_model;
    NoteListModel *m_notes;
    NoteRowDelegate *m_delegate;
    Paged *m_paged;
};

} // namespace zelk
