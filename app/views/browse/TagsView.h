// The screen of the route "tags": every tag of the vault with its count in a column of 260
// (filtered ignoring case), and the selected tag's page: its notes, its colour and "Rename or
// merge". The selection is the model's, so it outlives the screen; the filter is the screen's.
// Main thread only.
#pragma once

#include "vault/Note.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class ScrollPage;
class SelectMenu;
class ZelkField;

class TagListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { CountRole = Qt::UserRole + 1, SelectedRole };
    using QAbstractListModel::QAbstractListModel;
    void setTags(const QList<TagCount> &tags, const std::optional<QString> &selected);
    const QList<TagCount> &tags() const { return m_tags; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TagCount> m_tags;
    std::optional<QString> m_selected;
};

// "#name", the count at the right (12, ink3): 13 medium in ink when selected, else regular in
// ink2; 28 high, 8 inset, the surface fill of a selected or hovered row.
class TagRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TagsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 260;

    explicit TagsView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The tags whose name holds the filter ignoring case, in the snapshot's order.
    static QList<TagCount> shown(const QList<TagCount> &tags, const QString &filter);

    ZelkField *filterField() const { return m_filter; }
    QListView *list() const { return m_list; }
    TagListModel *tags() const { return m_tags; }
    ScrollPage *page() const { return m_page; }
    // The colour menu of the selected tag's page, null without a selection.
    SelectMenu *colorMenu() const { return m_colorMenu; }

private:
    void refresh();
    void buildPage();

    AppModel *m_model;
    ZelkField *m_filter;
    QListView *m_list;
    TagListModel *m_tags;
    ScrollPage *m_page;
    SelectMenu *m_colorMenu = nullptr;
};

} // namespace zelk
