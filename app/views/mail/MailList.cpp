/*
 * Shows the mail column: the box title with its menu, the tabs, the suggestion area, the search
 * field, the rows and a line for account problems. Nearly all state lives in MailModel; the list
 * itself keeps just the chosen tab, stored in the settings, and the account whose removal is being
 * asked about. User actions write to the model, whose change signals reach schedule(), and that
 * gathers a burst of them into one refresh() on the next turn of the event loop. refresh() works
 * everything out afresh: shown() picks the mails for the box and tab, items() turns them into
 * rows, and MailListModel hands those to the view. The tab is no model state, so setTab()
 * refreshes directly.
 */
#include "views/mail/MailList.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DesignResources.h"
#include "design/DisplayText.h"
#include "design/ModalRequest.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "views/mail/MailRows.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Both names are given explicitly, so the store does not depend on what the application object is
// set to.
QSettings userDefaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

MailListTab::Tab storedTab()
{
    // A stored text that fromRaw does not know falls back to the default tab.
    return MailListTab::fromRaw(userDefaults().value(QLatin1String(MailListTab::settingsKey)).toString())
        .value_or(MailListTab::defaultTab);
}

// The tabs' capsule of the shade at 6 %, 2 inside.
class TabsBar : public QWidget
{
public:
    explicit TabsBar(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shade = Theme::shade.color();
        shade.setAlphaF(0.06f);
        painter.fillPath(Shapes::capsule(QRectF(rect())), shade);
    }
};

// The list view: the pointing hand over rows, no focus ring, no platform selection.
class RowsView : public QListView
{
public:
    explicit RowsView(QWidget *parent) : QListView(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The view keeps no selection of its own: items() marks the chosen row from the model's
        // selectedID.
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(false);
        // Move events arrive without a pressed button too, which hovering over rows needs.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        // Makes a right click emit customContextMenuRequested, which MailList answers in
        // showRowMenu().
        setContextMenuPolicy(Qt::CustomContextMenu);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setCursor(Qt::PointingHandCursor);
        // 8 below the last row, clear of the pane's rounded corners.
        setViewportMargins(0, 0, 0, 8);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        // Heights depend on the width: lay the rows out again.
        scheduleDelayedItemsLayout();
    }
};

} // namespace

// --- MailTabButton ---

MailTabButton::MailTabButton(const QString &label, QWidget *parent) : Button(label, parent)
{
    setCheckable(true);
    // Exclusivity is kept by MailList::refresh(), which sets the checked state of all three tabs.
    // A click on the current tab toggles it off, and the refresh that setTab() runs checks it
    // again.
    setAutoExclusive(false);
    setFont(Theme::font(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MailTabButton::setCount(std::optional<int> count)
{
    // refresh() passes the count each time, so an unchanged one must cost no new layout.
    if (m_count == count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

QString MailTabButton::countText() const
{
    // No count, zero and negative counts all give an empty text, and both sizeHint() and
    // paintEvent() take that as no number at all.
    return m_count && *m_count >= 1 ? QString::number(*m_count) : QString();
}

QSize MailTabButton::sizeHint() const
{
    const QString count = countText();
    // The 20 is 10 at each end and the 4 is the gap before the number. A label 60 wide with a
    // count 14 wide gives 60 + 4 + 14 + 20 = 98. paintEvent() has to place its texts by the same
    // figures.
    const int width = textWidth(font(), text()) + (count.isEmpty() ? 0 : 4 + textWidth(font(), count));
    return {width + 20, 24};
}

void MailTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom pixel row is left out, so the capsule and both texts share a box 23 high in a
    // button 24 high, and the texts are centred on the capsule and not on the button.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
    if (isChecked())
        Shapes::raisedCapsule(painter, box, Theme::panel.color());
    painter.setFont(font());
    const QString count = countText();
    const qreal labelWidth = textWidth(font(), text());
    // With the widths from sizeHint()'s example the label spans 10 to 70 and the number 74 to 88,
    // which leaves 10 at the right end of 98.
    const QRectF label(10, 0, labelWidth, box.height());
    painter.setPen((isChecked() ? Theme::ink : Theme::ink2).color());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (!count.isEmpty()) {
        painter.setPen(Theme::ink3.color());
        painter.drawText(QRectF(label.right() + 4, 0, textWidth(font(), count), box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count);
    }
}

// --- MailBoxButton ---

MailBoxButton::MailBoxButton(QWidget *parent) : Button(QString(), parent)
{
    setFont(Theme::font(20, QFont::DemiBold));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The title may wrap in a narrow column, so the layout has to ask heightForWidth() for the
    // height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MailBoxButton::show(const QString &title, const std::optional<MailAccount> &account)
{
    // Called on each refresh of the list; without this check every one would lay out and paint the
    // title again.
    if (m_title == title && m_account == account)
        return;
    m_title = title;
    m_account = account;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize MailBoxButton::sizeHint() const
{
    // The width for the whole title on one line: the account mark, the text, a gap of 6 and the
    // chevron's 12. lines() and paintEvent() take off the same 6 and 12.
    return {markWidth() + textWidth(font(), m_title) + 6 + 12, lineHeight()};
}

QSize MailBoxButton::minimumSizeHint() const
{
    // Lines break only at spaces, so the widest single word sets the smallest useful width: for
    // "All inboxes" that is one word's width and not the whole title's.
    int widest = 0;
    for (const QString &word : m_title.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, textWidth(font(), word));
    return {markWidth() + widest + 6 + 12, lineHeight()};
}

QStringList MailBoxButton::lines(qreal width) const
{
    // Never less than 1, even when the button is narrower than the mark and the chevron together.
    const qreal room = std::max<qreal>(1, width - markWidth() - 6 - 12);
    QStringList out;
    QString line;
    for (const QString &word : m_title.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // Fills each line with as many words as fit. With room for 100, words of 40, 50 and 30 and
        // spaces of 5, the first two make 95 and stay together; the third would make 130 and
        // starts a new line. A word too wide by itself still gets its own line, because an empty
        // line takes any word.
        if (!line.isEmpty() && textWidth(font(), longer) > room) {
            out << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // An empty title gives one empty line, so callers can rely on at least one entry.
    if (!line.isEmpty() || out.isEmpty())
        out << line;
    return out;
}

int MailBoxButton::heightForWidth(int width) const
{
    const int count = int(lines(width).size());
    // Several lines get 4 more than their spacing adds up to: two lines at a spacing of 24 make
    // 52. paintEvent() splits that spare height evenly above and below.
    return count <= 1 ? lineHeight() : count * QFontMetrics(font()).lineSpacing() + 4;
}

void MailBoxButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int x = markWidth();
    const QStringList shown = lines(width());
    const QFontMetrics metrics(font());
    // A single line is centred in the full height. Several lines use the font's line spacing and
    // start at the spare half: for a height of 52 and two lines of 24, top is (52 - 48) / 2 = 2.
    const int step = shown.size() <= 1 ? height() : metrics.lineSpacing();
    const int top = shown.size() <= 1 ? 0 : (height() - int(shown.size()) * step) / 2;
    if (m_account)
        MailAccountMark::paint(painter, QRectF(0, top + step / 2.0 - 8, 16, 16), m_account);
    const qreal room = std::max<qreal>(0, width() - x - 6 - 12);
    painter.setFont(font());
    painter.setPen(Theme::ink.color());
    qreal lastWidth = 0;
    for (int each = 0; each < shown.size(); ++each) {
        const QString line = fitted(font(), shown[each], room);
        // Kept after the loop, since the chevron follows the end of the last line, however long
        // the lines above it are.
        lastWidth = std::min<qreal>(textWidth(font(), line), room);
        painter.drawText(QRectF(x, top + each * step, lastWidth, step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
    }
    // The middle of the last line: 2 + 24 + 12 = 38 in the same example, so the chevron runs from
    // 32 to 44.
    const qreal middle = top + (shown.size() - 1) * step + step / 2.0;
    Icon::paint(painter, u"chevron-down"_s, QRectF(x + lastWidth + 6, middle - 6, 12, 12), Theme::ink3.color());
}

// --- MailList ---

MailList::MailList(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_mail(model->mail()), m_tab(storedTab())
{
    setObjectName(u"MailList"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_boxButton = new MailBoxButton(header);
    connect(m_boxButton, &QAbstractButton::clicked, this, [this] {
        QMenu *menu = boxMenu();
        // popup() returns at once and exec() is not used, so no nested event loop runs while the
        // menu is open.
        menu->popup(m_boxButton->mapToGlobal(QPoint(0, m_boxButton->height())));
    });
    titleRow->addWidget(m_boxButton, 0);
    titleRow->addStretch(1);
    m_new = iconButton(u"pen"_s, Catalog::tr("New email"));
    connect(m_new, &QAbstractButton::clicked, m_mail, &MailModel::startNew);
    m_sync = iconButton(u"sync"_s, Catalog::tr("Check for new mail"));
    connect(m_sync, &QAbstractButton::clicked, m_mail, &MailModel::refresh);
    titleRow->addWidget(m_new);
    titleRow->addWidget(m_sync);
    stack->addLayout(titleRow);

    m_tabs = new TabsBar(header);
    auto *tabRow = new QHBoxLayout(m_tabs);
    tabRow->setContentsMargins(2, 2, 2, 2);
    tabRow->setSpacing(2);
    const std::pair<Tab, QString> tabs[] = {{MailListTab::needsYou, Catalog::tr("Needs you")},
                                            {MailListTab::others, Catalog::tr("Others")},
                                            {MailListTab::all, Catalog::tr("All")}};
    for (const auto &[tab, label] : tabs) {
        auto *button = new MailTabButton(label, m_tabs);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { setTab(tab); });
        // The tab's enum value is the index here, and refresh() counts on the values being 0, 1
        // and 2.
        m_tabButtons[tab] = button;
        tabRow->addWidget(button);
    }
    stack->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_assist = new QWidget(header);
    auto *assist = new QVBoxLayout(m_assist);
    assist->setContentsMargins(0, 0, 0, 0);
    assist->setSpacing(12);
    m_suggesting = new QWidget(m_assist);
    auto *suggesting = new QHBoxLayout(m_suggesting);
    suggesting->setContentsMargins(0, 0, 0, 0);
    suggesting->setSpacing(8);
    suggesting->addWidget(new Spinner(m_suggesting));
    suggesting->addWidget(new Label(Catalog::tr("Reading what each email asks of you…"), Theme::font(12), Theme::ink2, m_suggesting), 1);
    assist->addWidget(m_suggesting);
    // Its label: the "ai" icon in the accent text colour, then the text.
    m_suggest = new SecondaryButton(QString(), true, m_assist);
    {
        const QString text = Catalog::tr("Suggest next steps");
        m_suggest->setAccessibleName(text);
        auto *inside = new QHBoxLayout(m_suggest);
        inside->setContentsMargins(12, 0, 12, 0);
        inside->setSpacing(6);
        auto *icon = new Icon(u"ai"_s, 14, Theme::accentText(), m_suggest);
        auto *label = new Label(text, Theme::font(12, QFont::Medium), Theme::ink, m_suggest);
        for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(label)}) {
            // Without this the icon and the label would take the mouse events themselves and a
            // click on them would not reach the button.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(part);
        }
        // The button has no text to measure, so its width comes from the layout that holds the
        // icon and the label.
        m_suggest->setFixedWidth(inside->sizeHint().width());
    }
    connect(m_suggest, &QAbstractButton::clicked, this, [this] { m_model->suggestMailSteps(); });
    assist->addWidget(m_suggest, 0, Qt::AlignLeft);
    m_assistProblem = new Label(QString(), Theme::font(12), Theme::amber, m_assist);
    // The message is shown letter for letter: with automatic detection, text that looks like
    // markup would be rendered as rich text.
    m_assistProblem->setTextFormat(Qt::PlainText);
    m_assistProblem->setWordWrap(true);
    assist->addWidget(m_assistProblem);
    stack->addWidget(m_assist);

    m_search = new ZelkField(Catalog::tr("Search email"), 28, ZColor{Theme::surface().light, 0x19191C}, header);
    connect(m_search, &ZelkField::textChanged, this, [this](const QString &text) {
        // Text the model already has is not sent back to it, which keeps field and model from
        // answering each other in turn.
        if (text != m_mail->searchText())
            m_mail->setSearchText(text);
    });
    stack->addWidget(m_search);
    // The field shows the model's words at once (picking a box empties them).
    connect(m_mail, &MailModel::searchTextChanged, this, &MailList::followSearch);
    column->addWidget(header);

    m_content = new QStackedWidget(this);
    m_rows = new MailListModel(this);
    m_rows->loadMore = [this] { m_mail->loadMore(); };
    m_view = new RowsView(m_content);
    ScrollPage::styleIndicator(m_view->verticalScrollBar());
    m_delegate = new MailRowDelegate(m_rows, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_rows);
    connect(m_view, &QAbstractItemView::clicked, this, &MailList::openRow);
    connect(m_view, &QWidget::customContextMenuRequested, this, &MailList::showRowMenu);
    // The order in which pages are added fixes their indexes: refresh() switches to 0 for the rows
    // and to 1 for the empty text.
    m_content->addWidget(m_view);
    auto *emptyPage = new QWidget(m_content);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    m_empty = new Label(QString(), Theme::font(13), Theme::ink3, emptyPage);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    emptyLayout->addWidget(m_empty, 1);
    m_content->addWidget(emptyPage);
    column->addWidget(m_content, 1);

    m_problemBar = new QWidget(this);
    auto *problem = new QVBoxLayout(m_problemBar);
    problem->setContentsMargins(0, 0, 0, 0);
    problem->setSpacing(0);
    problem->addWidget(new DividerLine(Qt::Horizontal, m_problemBar));
    m_problem = new Label(QString(), Theme::font(12), Theme::amber, m_problemBar);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    auto *inset = new QVBoxLayout;
    inset->setContentsMargins(16, 16, 16, 16);
    inset->addWidget(m_problem);
    problem->addLayout(inset);
    column->addWidget(m_problemBar);

    // The list's element type is deduced, so the signals must all have the same signature; one
    // with different parameters needs a connect of its own. They all lead to schedule() and not to
    // refresh(), so several changes made together cause one rebuild.
    for (auto signal : {&MailModel::accountsChanged, &MailModel::foldersChanged, &MailModel::messagesChanged,
                        &MailModel::hasMoreChanged, &MailModel::waitingChanged, &MailModel::stepsChanged,
                        &MailModel::isSuggestingChanged, &MailModel::writingForChanged, &MailModel::assistProblemChanged,
                        &MailModel::draftsChanged, &MailModel::isSyncingChanged, &MailModel::problemsChanged,
                        &MailModel::boxChanged, &MailModel::accountFilterChanged, &MailModel::searchTextChanged,
                        &MailModel::selectedIDChanged})
        connect(m_mail, signal, this, &MailList::schedule);
    connect(m_model, &AppModel::modalChanged, this, [this] {
        // However the question ended, the account no longer waits for it.
        if (m_removing && !m_model->modal())
            m_removing.reset();
    });
    // Called directly and not scheduled, so the column has its content before it is first shown.
    refresh();
}

Button *MailList::iconButton(const QString &icon, const QString &help)
{
    auto *button = new Button(QString(), this);
    button->setToolTip(help);
    // The button has only a picture, so the help text also serves as its name for assistive tools.
    button->setAccessibleName(help);
    button->setFixedSize(28, 28);
    auto *layout = new QHBoxLayout(button);
    // 6 on each side of 28 leaves exactly the 16 of the icon.
    layout->setContentsMargins(6, 6, 6, 6);
    auto *picture = new Icon(icon, 16, Theme::ink2, button);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(picture);
    return button;
}

QString MailList::title() const
{
    // A search takes precedence over the box, here as in isInbox() and emptyText().
    if (!m_mail->searchText().isEmpty())
        return Catalog::tr("Search");
    const MailModel::Box &box = m_mail->box();
    switch (box.kind) {
    case MailModel::Box::allInboxes:
        return Catalog::tr("All inboxes");
    case MailModel::Box::drafts:
        return Catalog::tr("Drafts");
    case MailModel::Box::folder:
        break;
    }
    // A path alone does not identify a folder, since two accounts can both have an "INBOX"; the
    // account must match too. A folder that is not in the model's list gives an empty title.
    for (const MailFolder &folder : m_mail->folders())
        if (folder.accountID == box.accountID && folder.path == box.path)
            return mailFolderTitle(folder);
    return {};
}

bool MailList::isInbox() const
{
    // Search results never count as an inbox, even when the box behind them is one. That hides the
    // tabs and the suggestion area and makes shown() return the results unfiltered.
    if (!m_mail->searchText().isEmpty())
        return false;
    const MailModel::Box &box = m_mail->box();
    switch (box.kind) {
    case MailModel::Box::allInboxes:
        return true;
    case MailModel::Box::drafts:
        return false;
    case MailModel::Box::folder:
        break;
    }
    for (const MailFolder &folder : m_mail->folders())
        if (folder.accountID == box.accountID && folder.path == box.path)
            return folder.role == MailFolderRole::inbox;
    return false;
}

QSet<qint64> MailList::waitingIDs() const
{
    // Gathered into a set so that the callers can test each mail without walking the waiting list
    // again.
    QSet<qint64> ids;
    for (const MailSummary &mail : m_mail->waiting())
        ids.insert(mail.id);
    return ids;
}

QList<MailSummary> MailList::shown() const
{
    // Tabs exist only for inboxes; elsewhere the stored tab is ignored and the messages are shown
    // as the model has them.
    if (!isInbox())
        return m_mail->messages();
    switch (m_tab) {
    case MailListTab::needsYou: {
        // The waiting mails may come from several accounts, so they are narrowed here when one
        // account is chosen.
        const std::optional<QString> &filter = m_mail->accountFilter();
        if (!filter)
            return m_mail->waiting();
        QList<MailSummary> mine;
        for (const MailSummary &mail : m_mail->waiting())
            if (mail.accountID == *filter)
                mine << mail;
        return mine;
    }
    case MailListTab::others: {
        // Others is what remains of the loaded messages: with messages 1, 2, 3 and 4 and 2 and 9
        // waiting, it shows 1, 3 and 4. Without an account filter, the first tab shows 2 and 9,
        // though 9 is not among the loaded messages.
        const QSet<qint64> waiting = waitingIDs();
        QList<MailSummary> others;
        for (const MailSummary &mail : m_mail->messages())
            if (!waiting.contains(mail.id))
                others << mail;
        return others;
    }
    case MailListTab::all:
        break;
    }
    return m_mail->messages();
}

int MailList::shownCount(Tab tab) const
{
    // Only the first tab carries a number; the 0 for the others is one that MailTabButton does not
    // draw.
    if (tab != MailListTab::needsYou)
        return 0;
    return MailListTab::shownCount(*m_mail);
}

bool MailList::canLoadMore() const
{
    // The first tab is filled from waiting() and not from messages(), so a row for loading further
    // messages has no place there.
    return m_mail->hasMore() && !(isInbox() && m_tab == MailListTab::needsYou);
}

QString MailList::emptyText() const
{
    if (!m_mail->searchText().isEmpty())
        return Catalog::tr("Nothing found");
    if (isInbox() && m_tab == MailListTab::needsYou)
        return Catalog::tr("No one is waiting on you. Flag an email to keep it here.");
    return Catalog::tr("No emails here");
}

std::optional<QString> MailList::shownProblem() const
{
    const QHash<QString, QString> &problems = m_mail->problems();
    // With an account chosen, only its own problem is shown, and trouble with another account
    // stays hidden.
    if (const std::optional<QString> &filter = m_mail->accountFilter()) {
        const auto found = problems.find(*filter);
        return found == problems.end() ? std::nullopt : std::optional<QString>(*found);
    }
    // Goes by the order of the accounts because a hash has no dependable order: with two accounts
    // in trouble, the same one is shown each time.
    for (const MailAccount &account : m_mail->accounts()) {
        const auto found = problems.find(account.id);
        if (found != problems.end())
            return *found;
    }
    return std::nullopt;
}

void MailList::setTab(Tab tab)
{
    QSettings settings = userDefaults();
    settings.setValue(QLatin1String(MailListTab::settingsKey), MailListTab::rawValue(tab));
    m_tab = tab;
    // The open mail may not be in the new tab, so the selection is dropped. If that schedules a
    // refresh, the direct one below clears m_scheduled and the timer then does nothing.
    m_mail->setSelectedID(std::nullopt);
    refresh();
}

void MailList::pick(const std::optional<QString> &account, const MailModel::Box &box)
{
    // While there is a search text, title() and isInbox() pay no heed to the box, so picking a box
    // has to end the search. The changes made here reach this list as one scheduled refresh.
    m_mail->setSearchText(QString());
    m_mail->setAccountFilter(account);
    m_mail->setBox(box);
    // The chosen folder is synced at once.
    if (box.kind == MailModel::Box::folder)
        m_mail->refresh();
}

void MailList::askToRemove(const MailAccount &account)
{
    m_removing = account;
    ModalRequest request;
    request.title = Catalog::tr("Remove this account from Zelk?");
    request.message = Catalog::tr("Its mail and password leave this Mac. Nothing changes at your provider.");
    request.pose = Mascot::Pose::hello;
    // The question is held by the app model and may be answered after this list has gone. The
    // handler therefore guards the list, and takes the account by value; the removal itself does
    // not need the list.
    QPointer<MailList> self(this);
    MailModel *mail = m_mail;
    request.kind = ModalRequest::Confirm{u"Remove"_s, [self, mail, account] {
                                             if (self)
                                                 self->m_removing.reset();
                                             mail->remove(account);
                                         },
                                         true};
    m_model->setModal(request);
}

QMenu *MailList::boxMenu()
{
    // A menu left from an earlier call is given up first; deleteLater() lets any event it is still
    // handling finish.
    if (m_boxMenu)
        m_boxMenu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_boxMenu = menu;
    // Names from the server are text: an "&" would mark a shortcut.
    const auto counted = [](const QString &name, int count) {
        const QString label = DisplayText::menuLabel(name);
        // A positive count follows after two spaces, as in "Inbox  3"; at zero the name stands
        // alone.
        return count > 0 ? label + u"  "_s + QString::number(count) : label;
    };
    QAction *all = menu->addAction(counted(Catalog::tr("All inboxes"), m_mail->unreadCount()));
    connect(all, &QAction::triggered, this, [this] { pick(std::nullopt, MailModel::Box{}); });
    if (!m_mail->drafts().isEmpty()) {
        QAction *drafts = menu->addAction(Catalog::tr("Drafts") + u"  "_s + QString::number(m_mail->drafts().size()));
        connect(drafts, &QAction::triggered, this, [this] { pick(std::nullopt, MailModel::Box{MailModel::Box::drafts, {}, {}}); });
    }
    for (const MailAccount &account : m_mail->accounts()) {
        menu->addSection(DisplayText::menuLabel(account.address));
        for (const MailFolder &folder : m_mail->folders()) {
            if (folder.accountID != account.id)
                continue;
            // Sent mail and the trash show no unread number, whatever the folder reports.
            const bool counts = folder.role != MailFolderRole::sent && folder.role != MailFolderRole::trash;
            QAction *item = menu->addAction(counted(mailFolderTitle(folder), counts ? folder.unread : 0));
            // Copied because the action fires long after the loop, when the model may have
            // replaced its folders and a reference would dangle.
            const QString id = account.id;
            const QString path = folder.path;
            connect(item, &QAction::triggered, this, [this, id, path] { pick(id, MailModel::Box::inFolder(id, path)); });
        }
        QAction *remove = menu->addAction(Catalog::tr("Remove this account…"));
        connect(remove, &QAction::triggered, this, [this, account] { askToRemove(account); });
    }
    menu->addSeparator();
    QAction *connectOne = menu->addAction(Catalog::tr("Connect an account…"));
    connect(connectOne, &QAction::triggered, m_mail, [mail = m_mail] { mail->setAddingAccount(true); });
    return menu;
}

QMenu *MailList::rowMenu(const MailSummary &mail, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    AppModel *model = m_model;
    // The actions capture the app model and a copy of the mail, not this list, and the menu is
    // their context. The menu therefore works under whatever parent the caller gives it, and a new
    // list of rows does not change which mail it acts on.
    connect(menu->addAction(Catalog::tr("Turn into a note")), &QAction::triggered, menu,
            [model, mail] { model->saveToInbox(mail); });
    connect(menu->addAction(Catalog::tr("Turn into a task")), &QAction::triggered, menu,
            [model, mail] { model->turnIntoTask(mail); });
    // Remove, with its separator, is offered only when the model can move this mail to the trash.
    if (m_mail->canMove(mail, MailFolderRole::trash)) {
        menu->addSeparator();
        connect(menu->addAction(Catalog::tr("Remove")), &QAction::triggered, menu,
                [model, mail] { model->askToRemove(mail); });
    }
    return menu;
}

void MailList::openRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A paging row matches neither kind, so a click on it does nothing. This list's own refresh
    // comes later through the timer, so its rows are not replaced while the click is being
    // handled.
    const MailListItem &item = m_rows->item(index.row());
    if (item.kind == MailListItem::Kind::message)
        m_mail->setSelectedID(item.mail.id);
    else if (item.kind == MailListItem::Kind::draft)
        m_mail->setComposing(item.draft);
}

void MailList::showRowMenu(const QPoint &position)
{
    // For a scroll area the signal gives the position in viewport coordinates, which suits
    // indexAt() and is why the viewport, not the view, maps it to the screen below.
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid() || m_rows->item(index.row()).kind != MailListItem::Kind::message)
        return;
    QMenu *menu = rowMenu(m_rows->item(index.row()).mail, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

QList<MailListItem> MailList::items() const
{
    QList<MailListItem> items;
    // Drafts are listed only without a search; with one, this box shows the found messages like
    // any other.
    if (m_mail->box().kind == MailModel::Box::drafts && m_mail->searchText().isEmpty()) {
        for (const MailDraft &draft : m_mail->drafts()) {
            MailListItem item;
            item.kind = MailListItem::Kind::draft;
            item.draft = draft;
            items << item;
        }
        return items;
    }
    const QList<MailSummary> mails = shown();
    const QSet<qint64> waiting = waitingIDs();
    const QHash<qint64, QString> &steps = m_mail->steps();
    // The account is worth showing only when rows can come from different ones: at least two
    // accounts and no filter.
    const bool showsAccount = m_mail->accounts().size() >= 2 && !m_mail->accountFilter();
    const std::optional<qint64> &selected = m_mail->selectedID();
    // Taken once, so that all rows of a pass get their dates relative to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // Looks each account up once per pass, not once per mail. An account that is not found is
    // remembered as empty and not looked up again.
    QHash<QString, std::optional<MailAccount>> accounts;
    items.reserve(mails.size() + 1);
    for (const MailSummary &mail : mails) {
        MailListItem item;
        item.kind = MailListItem::Kind::message;
        item.mail = mail;
        item.selected = selected == mail.id;
        const auto step = steps.find(mail.id);
        // A step can still be stored for a mail that no longer waits; it is not shown then.
        if (step != steps.end() && waiting.contains(mail.id))
            item.step = *step;
        item.showsAccount = showsAccount;
        if (showsAccount) {
            auto found = accounts.find(mail.accountID);
            if (found == accounts.end())
                found = accounts.insert(mail.accountID, m_mail->account(mail.accountID));
            item.account = *found;
        }
        item.date = MailRows::dateText(mail.date, now, locale);
        items << item;
    }
    // Comes last and counts as a row. If all the loaded messages are waiting, Others has no mail,
    // yet with more to load it still has this row, so refresh() keeps the list and does not show
    // the empty text.
    if (canLoadMore()) {
        MailListItem more;
        more.kind = MailListItem::Kind::paging;
        items << more;
    }
    return items;
}

void MailList::followSearch()
{
    // After typing, the model's signal brings back the text the field already has; leaving it
    // alone keeps the typing undisturbed.
    if (m_search->text() == m_mail->searchText())
        return;
    // Setting the text would emit textChanged and send the words back to the model.
    const QSignalBlocker quiet(m_search);
    m_search->setText(m_mail->searchText());
}

void MailList::schedule()
{
    // One timer serves any number of signals: if three setters each emit before the event loop
    // turns, the rows are built once.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime has cleared the flag and done the work already.
        if (m_scheduled)
            refresh();
    });
}

void MailList::refresh()
{
    // Cleared before anything else, so a change signalled while this runs schedules another pass
    // and is not lost.
    m_scheduled = false;
    std::optional<MailAccount> account;
    if (m_mail->accountFilter())
        account = m_mail->account(*m_mail->accountFilter());
    m_boxButton->show(title(), account);

    const bool syncing = m_mail->isSyncing();
    m_sync->setEnabled(!syncing);
    m_sync->setDrawnOpacity(syncing ? 0.4 : 1.0);

    const bool inbox = isInbox();
    m_tabs->setVisible(inbox);
    // Sets every tab, which also restores the one that a click has just toggled off.
    for (int tab = 0; tab < 3; ++tab)
        m_tabButtons[tab]->setChecked(m_tab == tab);
    m_tabButtons[MailListTab::needsYou]->setCount(shownCount(MailListTab::needsYou));

    const bool assist = inbox && m_tab == MailListTab::needsYou;
    const bool suggesting = m_mail->isSuggesting();
    // The offer appears only on the first tab of an inbox, when some mail there has no step yet
    // and no suggestion run is under way.
    const bool offers = !suggesting && assist && !m_model->mailWithoutSteps().isEmpty();
    const std::optional<QString> &problem = m_mail->assistProblem();
    // A problem is held back as long as writingFor() has a value.
    const bool showsProblem = problem && !m_mail->writingFor();
    m_suggesting->setVisible(suggesting);
    m_suggest->setVisible(offers);
    m_assistProblem->setVisible(showsProblem);
    if (showsProblem)
        m_assistProblem->setText(*problem);
    // Hidden as a whole when it has nothing to show, so the header keeps no empty gap. This also
    // hides a running suggestion's spinner on the other tabs.
    m_assist->setVisible(assist && (suggesting || offers || showsProblem));

    followSearch();

    const QList<MailListItem> rows = items();
    m_rows->setItems(rows);
    // An empty drafts box stays on the rows page and shows no empty text.
    const bool draftsBox = m_mail->box().kind == MailModel::Box::drafts && m_mail->searchText().isEmpty();
    if (rows.isEmpty() && !draftsBox) {
        m_empty->setText(emptyText());
        m_content->setCurrentIndex(1);
    } else {
        m_content->setCurrentIndex(0);
    }

    const std::optional<QString> shownProblem = this->shownProblem();
    m_problemBar->setVisible(shownProblem.has_value());
    if (shownProblem)
        m_problem->setText(*shownProblem);
}

} // namespace zelk
