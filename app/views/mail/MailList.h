// The mail list, the left column of the mail screen: the box menu with "New email" and "Check
// for new mail", the three tabs of an inbox, the assist card on "Needs you", the search field,
// the rows (mails or saved drafts, paged by the model) and the shown account's last problem.
// Everything it shows is worked out from the mail model; it keeps only the tab (under
// "mailTab") and the account whose removal waits for an answer. Main thread only: the store is
// read by the model off this thread, and the list follows the model's signals, once per turn
// of the event loop.
#pragma once

#include "model/MailModel.h"
#include "views/mail/MailPieces.h"
#include "views/mail/MailRows.h"

#include <QListView>
#include <QPointer>
#include <QWidget>
#include <optional>

class QMenu;
class QStackedWidget;

namespace zelk {

class AppModel;
class Label;
class MailListModel;
class MailRowDelegate;
class SecondaryButton;
class ZelkField;

// One tab: 12 medium, 24 high, 10 either side; the chosen one on a raised capsule of the panel
// colour. A count of 1 or more follows the label in ink3.
class MailTabButton : public Button
{
    Q_OBJECT

public:
    MailTabButton(const QString &label, QWidget *parent = nullptr);
    void setCount(std::optional<int> count);
    // The count as shown: "" when there is none or it is 0.
    QString countText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_count;
};

// The title of the box menu: the filtered account's mark, the title 20 semibold, the chevron.
class MailBoxButton : public Button
{
    Q_OBJECT

public:
    explicit MailBoxButton(QWidget *parent = nullptr);
    void show(const QString &title, const std::optional<MailAccount> &account);
    const QString &title() const { return m_title; }
    QSize sizeHint() const override;
    // A title longer than the header has room for wraps, as a headline does.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The title's lines in `width`, and the width of the last, where the chevron goes.
    QStringList lines(qreal width) const;
    int markWidth() const { return m_account ? 16 + 6 : 0; }
    int lineHeight() const { return std::max(28, QFontMetrics(font()).height()); }

    QString m_title;
    std::optional<MailAccount> m_account;
};

class MailList : public QWidget
{
    Q_OBJECT

public:
    using Tab = MailListTab::Tab;

    explicit MailList(AppModel *model, QWidget *parent = nullptr);

    // Derived from the model on every refresh.
    QString title() const;
    bool isInbox() const;
    QSet<qint64> waitingIDs() const;
    QList<MailSummary> shown() const;
    int shownCount(Tab tab) const;
    bool canLoadMore() const;
    QString emptyText() const;
    std::optional<QString> shownProblem() const;

    Tab tab() const { return m_tab; }
    // Stores the tab under "mailTab" and closes the open mail.
    void setTab(Tab tab);
    // Empties the search, sets the account filter and the box; a folder is synced at once.
    void pick(const std::optional<QString> &account, const MailModel::Box &box);
    const std::optional<MailAccount> &removing() const { return m_removing; }
    // Asks "Remove this account from Zelk?"; Remove takes the account out of the application.
    void askToRemove(const MailAccount &account);

    // The box menu as it would open now (rebuilt each time; owned by the list).
    QMenu *boxMenu();
    // A message row's context menu (owned by the caller).
    QMenu *rowMenu(const MailSummary &mail, QWidget *parent = nullptr);

    // Shows the model's state now, not at the next turn of the event loop.
    void refresh();

    MailBoxButton *boxButton() const { return m_boxButton; }
    Button *newButton() const { return m_new; }
    Button *syncButton() const { return m_sync; }
    QWidget *tabsBar() const { return m_tabs; }
    MailTabButton *tabButton(Tab tab) const { return m_tabButtons[tab]; }
    QWidget *assistCard() const { return m_assist; }
    SecondaryButton *suggestButton() const { return m_suggest; }
    QWidget *suggestingLine() const { return m_suggesting; }
    Label *assistProblemLabel() const { return m_assistProblem; }
    ZelkField *searchField() const { return m_search; }
    QListView *listView() const { return m_view; }
    MailListModel *rows() const { return m_rows; }
    Label *emptyLabel() const { return m_empty; }
    Label *problemLabel() const { return m_problem; }
    QWidget *problemBar() const { return m_problemBar; }

private:
    QList<MailListItem> items() const;
    void schedule();
    void followSearch();
    Button *iconButton(const QString &icon, const QString &help);
    void openRow(const QModelIndex &index);
    void showRowMenu(const QPoint &position);

    AppModel *m_model;
    MailModel *m_mail;
    Tab m_tab;
    std::optional<MailAccount> m_removing;
    bool m_scheduled = false;

    MailBoxButton *m_boxButton;
    QPointer<QMenu> m_boxMenu;
    Button *m_new;
    Button *m_sync;
    QWidget *m_tabs;
    MailTabButton *m_tabButtons[3];
    QWidget *m_assist;
    QWidget *m_suggesting;
    SecondaryButton *m_suggest;
    Label *m_assistProblem;
    ZelkField *m_search;
    QStackedWidget *m_content;
    QListView *m_view;
    MailListModel *m_rows;
    MailRowDelegate *m_delegate;
    Label *m_empty;
    QWidget *m_problemBar;
    Label *m_problem;
};

} // namespace zelk
