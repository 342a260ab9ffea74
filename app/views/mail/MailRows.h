// The rows of the mail list: what a message, draft or paging row shows, where each part of it
// lies (a pure function of the row and the width, so the delegate paints and measures the same
// thing), the list model that updates its rows by id (a reload that changed nothing touches no
// row, so the scroll holds) and whose fetchMore is the paging row, and the delegate painting
// the rows in sight. Mail text is painted as plain text. Main thread only.
#pragma once

#include "mailstore/MailAccount.h"
#include "mailstore/MailDraft.h"
#include "mailstore/MailRecords.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace zelk {

// One row of the list, with everything it shows.
struct MailListItem
{
    enum class Kind : quint8 { message, draft, paging };
    Kind kind = Kind::message;
    MailSummary mail; // message rows
    MailDraft draft; // draft rows
    bool selected = false;
    std::optional<QString> step; // shown only for a mail that waits on the user
    bool showsAccount = false;
    std::optional<MailAccount> account; // the mail's account, when known
    QString date; // the row's date text

    // "m" and the row id, "d" and the draft id, or "more".
    QString key() const;
    bool operator==(const MailListItem &) const = default;
};

namespace MailRows {

// The last non-empty piece of an address between "@" signs; "" when none is left.
QString domain(const QString &address);
// The time ("jmm") when `date` falls on the day of `now`, else the abbreviated month and day
// ("MMMd"); never the year.
QString dateText(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                 const QLocale &locale = QLocale());
// The sender shown: the name, else the address.
QString senderText(const MailAddress &from);

// Where the parts of a message row lie, from the row's top left; empty rectangles are parts
// the row does not show.
struct MessageLayout
{
    int height = 0;
    QRectF background; // the selection's rounded rectangle and the hit area
    QRectF dot;
    QRectF avatar;
    QRectF sender;
    QString senderShown; // cut to fit
    QRectF domain;
    QString domainShown;
    QRectF flag;
    QRectF date;
    QRectF subject;
    QString subjectShown;
    QRectF snippet;
    QStringList snippetLines; // one or two, the last cut to fit
    QRectF chip;
    QRectF accountMark;
    QRectF account;
    QString accountShown;
};

struct DraftLayout
{
    int height = 0;
    QRectF to;
    QString toShown;
    QRectF byAI;
    QRectF subject;
    QString subjectShown;
};

MessageLayout messageLayout(const MailListItem &item, int width);
DraftLayout draftLayout(const MailDraft &draft, int width);
// The paging row: a small progress indicator across, 12 around it.
int pagingHeight();
// The rows' spacing: 2 between rows, 8 at each side.
inline constexpr int rowGap = 2;
inline constexpr int sideInset = 8;

} // namespace MailRows

class MailListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ItemRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Rows keep their place by key: rows that stay and did not change get no signal, changed
    // ones a dataChanged, others are moved, inserted or removed one by one. No reset.
    void setItems(const QList<MailListItem> &items);
    const QList<MailListItem> &items() const { return m_items; }
    const MailListItem &item(int row) const { return m_items.at(row); }
    // The row's height at `width`, worked out once per item and width.
    int height(int row, int width) const;
    // How many rows were inserted, removed or moved, and how many reported changed (tests).
    int structuralChanges() const { return m_structural; }
    int dataChanges() const { return m_changed; }

    // Asked when the paging row at the end is in view.
    std::function<void()> loadMore;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<MailListItem> m_items;
    mutable QList<std::pair<int, int>> m_heights; // width, height per row
    int m_structural = 0;
    int m_changed = 0;
};

class MailRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MailRowDelegate(MailListModel *model, QObject *parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints one row into `rect` (its full width, gaps included).
    static void paintItem(QPainter &painter, const QRectF &rect, const MailListItem &item);

private:
    MailListModel *m_model;
};

} // namespace zelk
