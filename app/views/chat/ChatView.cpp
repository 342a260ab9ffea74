/*
 * Builds the chat screen: stored conversations on the left, and on the right either the selected
 * thread or a welcome page above the question box. What the user does is passed to the chat model
 * (select, send, stop, retry, remove), and the model's signals come back into the follow methods,
 * which redraw from its current state. The thread's message views and the id they belong to record
 * what is on screen, so updates can reuse views instead of making them again. Streamed text takes
 * a shorter path through a timer that refreshes the last message.
 */
#include "views/chat/ChatView.h"

#include "ai/ChatMarkdown.h"
#include "design/AssistantBadge.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/UrlOpener.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "support/Text.h"
#include "views/chat/ChatMessageView.h"
#include "views/chat/ChatParts.h"
#include "views/shell/DetailRouting.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The layout is made without a parent, so the caller has to hand it to a widget or an outer
// layout, which then owns it.
QHBoxLayout *hrow(int spacing, const QMargins &margins = {})
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// Lets the mouse reach the button itself instead of the labels and icons lying on it. The children
// are looked up once, at any depth, so call this after the button has been filled; a child added
// later would still take the mouse.
void passClicks(QWidget *button)
{
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Both scroll bars are hidden, but the vertical one still keeps its range and value, which the
// thread uses to follow its end.
QScrollArea *plainScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// A column of at most `width` points, centred in whatever is wider.
QWidget *centred(QWidget *content, int width, QWidget *parent)
{
    auto *outer = new QWidget(parent);
    auto *layout = new QHBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    content->setParent(outer);
    content->setMaximumWidth(width);
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    // The stretch of 1000 against 1 on each side gives the content nearly all the width until it
    // reaches its maximum; what is left is then split evenly. With a maximum of 764 in a host 1000
    // wide, 236 remain, so 118 lie on each side.
    layout->addWidget(content, 1000);
    layout->addStretch(1);
    return outer;
}

// The question box's shape: the surface colour with a hairline, the accent at half strength
// while the box has the keyboard focus.
class ComposerBox : public QWidget
{
public:
    explicit ComposerBox(QWidget *parent) : QWidget(parent) {}
    void setFocused(bool focused)
    {
        m_focused = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), 14, Theme::surface().color());
        QColor border = Theme::line.color();
        if (m_focused) {
            border = Theme::accent();
            border.setAlphaF(0.5);
        }
        Shapes::strokeInside(painter, rect(), 14, border);
    }

private:
    bool m_focused = false;
};

// Send (the arrow on the accent, or faint while nothing can be sent) or Stop (a square on ink).
class SendButton : public Button
{
public:
    explicit SendButton(QWidget *parent) : Button(QString(), parent) { setFixedSize(28, 28); }
    void setStop(bool stop)
    {
        // The flag decides the look, the spoken name and, through isStop(), what a click does in
        // the chat view, so these cannot drift apart.
        m_stop = stop;
        const QString tip = stop ? Catalog::tr("Stop") : Catalog::tr("Send");
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }
    bool isStop() const { return m_stop; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        const QRectF circle(0, 0, 28, 28);
        // Stop is drawn before the enabled state is looked at, since followReadiness keeps the
        // button enabled while an answer runs. The square sits in the middle of the circle: 9 + 10
        // + 9 = 28.
        if (m_stop) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::ink.color());
            painter.drawEllipse(circle);
            Shapes::fill(painter, QRectF(9, 9, 10, 10), 2, Theme::panel.color());
            return;
        }
        QColor fill = Theme::accent();
        QColor arrow = Qt::white;
        if (!isEnabled()) {
            // A copy of the theme colour is changed here, so the shared shade keeps its own
            // opacity.
            ZColor faint = Theme::shade;
            faint.opacity = 0.06;
            fill = faint.color();
            arrow = Theme::ink3.color();
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        Icon::paint(painter, QStringLiteral("arrow-up"), QRectF(6, 6, 16, 16), arrow);
    }

private:
    bool m_stop = false;
};

} // namespace

// --- ComposerEdit ---

ComposerEdit::ComposerEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(Theme::font(14));
    setPlaceholderText(Catalog::tr("Ask about your notes"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves the focus on to the next control instead of typing a tab into the question.
    setTabChangesFocus(true);
    // The height worked out in sizeHint counts text lines plus 4 points, so the document must not
    // add a margin of its own.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Theme::ink.color());
    colours.setColor(QPalette::PlaceholderText, Theme::ink3.color());
    setPalette(colours);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The vertical size policy is fixed, so the box grows and shrinks only because the height is
    // set again after each text change.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { setFixedHeight(sizeHint().height()); });
    setFixedHeight(sizeHint().height());
}

// Counts lines as they are wrapped on screen, not paragraphs: one paragraph wrapped to three lines
// and a short one after it give 4. A block that has no lines laid out yet counts as one, and the
// result is never below 1.
int ComposerEdit::lineCount() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::max(lines, 1);
}

QSize ComposerEdit::sizeHint() const
{
    // The box grows up to eight lines; beyond that the text scrolls inside it. With a line spacing
    // of 17, three lines give 3 * 17 + 4 = 55 and twelve lines stop at 8 * 17 + 4 = 140.
    const int lines = std::clamp(lineCount(), 1, 8);
    return {200, lines * fontMetrics().lineSpacing() + 4};
}

// Return and the keypad's Enter submit, and with Shift they start a new line. Neither is passed to
// the base class, which would otherwise add a line break of its own. Other keys keep their normal
// behaviour.
void ComposerEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier)
            insertPlainText(QStringLiteral("\n"));
        else
            Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- ChatView ---

void ChatView::registerScreen()
{
    DetailRegistry::shared().add(Route::chat, {[](AppModel *model, const Route &) { return new ChatView(model); }, {}, {}});
}

ChatView::ChatView(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model), m_chat(model->chat())
{
    // A replaceable hook with the system opener as its default. openLink calls it after checking
    // the scheme, so a replacement receives web and mail addresses and nothing else from there.
    openExternal = [](const QUrl &url) { UrlOpener::open(url); };
    // Single shot at 16 ms, about one frame at 60 Hz: the first streamed piece starts the timer,
    // later ones only mark the thread as changed until it fires, and it rests when nothing
    // arrives.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &ChatView::flushStream);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    // The history.
    auto *history = new PaneCard(true, this);
    history->setFixedWidth(300);
    auto *historyColumn = new QVBoxLayout(history);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    historyColumn->setSpacing(0);
    QHBoxLayout *header = hrow(8, {16, 16, 16, 16});
    header->addWidget(new Label(Catalog::tr("Chats"), Theme::font(20, QFont::DemiBold), Theme::ink, history));
    header->addStretch(1);
    m_newChat = new Button(QString(), history);
    m_newChat->setFixedSize(28, 28);
    m_newChat->setToolTip(Catalog::tr("New chat"));
    m_newChat->setAccessibleName(Catalog::tr("New chat"));
    auto *pen = new QHBoxLayout(m_newChat);
    pen->setContentsMargins(0, 0, 0, 0);
    pen->addWidget(new Icon(QStringLiteral("pen"), 16, Theme::ink2, m_newChat), 0, Qt::AlignCenter);
    passClicks(m_newChat);
    connect(m_newChat, &QAbstractButton::clicked, this, [this] {
        // A new chat is simply no selection: followSelection then shows the welcome page and the
        // provider picker.
        m_chat->setSelectedID(std::nullopt);
        m_edit->setFocus();
    });
    header->addWidget(m_newChat);
    historyColumn->addLayout(header);
    m_historyEmpty = new Label(Catalog::tr("What you ask stays here, so you can come back to it."), Theme::font(13),
                               Theme::ink3, history);
    m_historyEmpty->setWordWrap(true);
    m_historyEmpty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_historyEmpty->setContentsMargins(24, 24, 24, 24);
    historyColumn->addWidget(m_historyEmpty);
    m_historyScroll = plainScroll(history);
    m_historyList = new QWidget;
    m_historyList->setAutoFillBackground(false);
    m_historyLayout = new QVBoxLayout(m_historyList);
    m_historyLayout->setContentsMargins(8, 0, 8, 8);
    m_historyLayout->setSpacing(2);
    // This stretch stays the last item and pushes the rows to the top. buildHistory relies on it
    // by inserting at count() - 1, just before it.
    m_historyLayout->addStretch(1);
    m_historyScroll->setWidget(m_historyList);
    // QScrollArea::setWidget turns the background fill on for its widget, so it has to be switched
    // off after that call, not just before it.
    m_historyList->setAutoFillBackground(false);
    historyColumn->addWidget(m_historyScroll, 1);
    historyColumn->addStretch(0);
    layout->addWidget(history);

    // The conversation or the welcome, above the question box.
    auto *right = new PaneCard(false, this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto *mainHost = new QWidget(right);
    m_main = new QStackedLayout(mainHost);
    m_welcome = new QWidget(mainHost);
    m_main->addWidget(m_welcome);
    m_threadScroll = plainScroll(mainHost);
    m_threadColumn = new QWidget;
    m_threadLayout = new QVBoxLayout(m_threadColumn);
    m_threadLayout->setContentsMargins(32, 28, 32, 12);
    m_threadLayout->setSpacing(24);
    // As in the history, the stretch must remain last, because syncThread inserts message views
    // just before it.
    m_threadLayout->addStretch(1);
    // 700 points of text plus the column's side margins of 32 each make 764. The question box
    // below uses the same sum, so the two line up.
    m_threadScroll->setWidget(centred(m_threadColumn, 700 + 64, nullptr));
    m_threadScroll->widget()->setAutoFillBackground(false);
    // While the end is in sight it stays in sight as the thread grows.
    QScrollBar *bar = m_threadScroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followEnd)
            bar->setValue(maximum);
    });
    // Scrolling up by hand stops the following, and reaching the end starts it again. With a
    // maximum of 900, a value of 850 gives false and 900 gives true.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_followEnd = value >= bar->maximum(); });
    m_main->addWidget(m_threadScroll);
    rightColumn->addWidget(mainHost, 1);

    auto *composer = new QWidget(right);
    auto *composerColumn = new QVBoxLayout(composer);
    composerColumn->setContentsMargins(32, 8, 32, 18);
    composerColumn->setSpacing(8);
    m_problem = new Label(QString(), Theme::font(12), Theme::amber, composer);
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    composerColumn->addWidget(m_problem);
    auto *box = new ComposerBox(composer);
    m_box = box;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 12, 14, 8);
    boxColumn->setSpacing(6);
    m_edit = new ComposerEdit(box);
    boxColumn->addWidget(m_edit);
    QHBoxLayout *bottom = hrow(8);
    m_toolRow = new QWidget(box);
    // The row gets its layout once, here; buildToolRow empties and refills it whenever the
    // selection changes.
    new QHBoxLayout(m_toolRow);
    m_toolRow->layout()->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_toolRow);
    bottom->addStretch(1);
    bottom->addSpacing(8);
    auto *send = new SendButton(box);
    m_send = send;
    bottom->addWidget(send);
    boxColumn->addLayout(bottom);
    composerColumn->addWidget(box);
    m_privacyRow = new QWidget(composer);
    QHBoxLayout *privacy = hrow(4);
    m_privacyRow->setLayout(privacy);
    m_privacy = new Label(QString(), Theme::font(11), Theme::ink3, m_privacyRow);
    m_privacy->setWordWrap(true);
    privacy->addWidget(m_privacy, 1);
    m_change = new QuietButton(Catalog::tr("Change what it can do"), 11, Theme::accentText(), m_privacyRow);
    connect(m_change, &QAbstractButton::clicked, this, [this] { m_model->setRoute(Route::ai); });
    privacy->addWidget(m_change, 0, Qt::AlignTop);
    composerColumn->addWidget(m_privacyRow);
    rightColumn->addWidget(centred(composer, 700 + 64, right));
    layout->addWidget(right, 1);

    connect(m_edit, &ComposerEdit::submitted, this, [this] { submit(draft()); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ChatView::followReadiness);
    // What a click means is read when it happens, so the same connection serves Send and Stop.
    connect(send, &QAbstractButton::clicked, this, [this, send] {
        if (send->isStop())
            m_chat->stop();
        else
            submit(draft());
    });
    // The signal covers the whole application. When the application loses the focus, the new
    // widget is null, the comparison fails and the box falls back to its plain border.
    connect(qApp, &QApplication::focusChanged, this, [this, box](QWidget *, QWidget *now) { box->setFocused(now == m_edit); });

    connect(m_chat, &ChatModel::conversationsChanged, this, &ChatView::followConversations);
    connect(m_chat, &ChatModel::selectedIDChanged, this, &ChatView::followSelection);
    connect(m_chat, &ChatModel::runningIDChanged, this, &ChatView::followRunning);
    // Pieces for a conversation that isn't on screen can be ignored: selecting it later makes its
    // views from the messages the model holds by then.
    connect(m_chat, &ChatModel::conversationStreamed, this, [this](const QUuid &id) {
        if (m_threadID != id)
            return;
        // One lay-out of the last message per frame, however many pieces arrived.
        m_streamDirty = true;
        if (!m_frame.isActive())
            m_frame.start();
    });
    // The picker follows the chat itself; a conversation's own tool shows its status here.
    for (auto changed : {&ChatModel::statusesChanged, &ChatModel::allowedChanged, &ChatModel::providerChanged})
        connect(m_chat, changed, this, [this] {
            followReadiness();
            // The badge exists only while a conversation is selected; with the picker in its place
            // the pointer is null.
            if (const ChatConversation *conversation = m_chat->selected(); conversation && m_toolBadge)
                m_toolBadge->setStatus(m_chat->status(conversation->provider));
        });
    // Loads again only if the screen is visible and the path differs from the one it last appeared
    // for. A hidden screen catches up through showEvent. The path is compared as an optional, so a
    // screen that has never appeared differs even from an empty path.
    connect(model, &AppModel::vaultChanged, this, [this] {
        if (isVisible() && m_appearedFor != std::optional<QString>(vaultPath()))
            appear();
    });
    // The first suggestion names the latest note, so the welcome page is made again when the notes
    // change, unless a conversation is covering it.
    connect(model, &AppModel::snapshotChanged, this, [this] {
        if (!m_chat->selected())
            buildWelcome();
    });

    buildHistory();
    followSelection();
}

QString ChatView::vaultPath() const { return m_model->vault() ? m_model->vault()->root() : QString(); }

void ChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They are not a new visit, so they neither reload the chats nor take the focus.
    if (!event->spontaneous())
        appear();
}

void ChatView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Makes the number held by a pending status callback out of date, so it won't move the focus
    // after the screen was left.
    if (!event->spontaneous())
        ++m_appearance;
}

void ChatView::appear()
{
    // A newer appearance (or leaving the screen) ends what the last one still waits for.
    const int appearance = ++m_appearance;
    m_appearedFor = vaultPath();
    if (m_model->vault())
        m_chat->load(vaultPath());
    // Two guards for a late callback: the pointer covers a view that is gone, the number one that
    // was left or shown again. If the callback was made at appearance 1 and hiding raised the
    // count to 2, it does nothing.
    QPointer<ChatView> self(this);
    m_chat->refreshStatus([self, appearance] {
        if (self && self->m_appearance == appearance)
            self->m_edit->setFocus();
    });
}

void ChatView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

QString ChatView::draft() const { return m_edit->toPlainText(); }

void ChatView::setDraft(const QString &text) { m_edit->setPlainText(text); }

// Says nothing about a running answer; followReadiness and submit look at that separately.
bool ChatView::canSend() const
{
    return !Text::trimWhiteSpace(draft()).isEmpty() && m_chat->status(m_chat->currentProvider()) == AssistantStatus::ready;
}

// An unknown status gives no message, although sending is still refused then, so no problem is
// claimed before the model knows the tool's state.
std::optional<QString> ChatView::problem() const
{
    const AssistantProvider provider = m_chat->currentProvider();
    switch (m_chat->status(provider)) {
    case AssistantStatus::notInstalled: return Catalog::tr("%1 isn't installed on this Mac.").arg(provider.name());
    case AssistantStatus::notSignedIn:
        return Catalog::tr("%1 isn't signed in. Run `%2` in Terminal, then come back.")
            .arg(provider.name(), provider.loginCommand());
    case AssistantStatus::turnedOff:
        return Catalog::tr("%1 is turned off. You can turn it on in Settings.").arg(provider.name());
    case AssistantStatus::unknown:
    case AssistantStatus::ready: break;
    }
    return std::nullopt;
}

// Finds the latest note in one pass; of notes changed at the same moment the first one wins.
// Without notes there are two suggestions, otherwise three.
QStringList ChatView::suggestions() const
{
    QStringList out;
    const Note *latest = nullptr;
    for (const Note &note : m_model->snapshot().notes)
        if (!latest || note.modified > latest->modified)
            latest = &note;
    if (latest)
        out << Catalog::tr("Summarize “%1”").arg(latest->title);
    out << Catalog::tr("What did I work on this week?") << Catalog::tr("Which projects have gone quiet?");
    return out;
}

// Return and the suggestions get here without passing the Send button, so its enabled state is not
// enough and the conditions are tested again. A refused question returns before the field is
// cleared, which keeps the draft.
void ChatView::submit(const QString &text)
{
    const QString question = Text::trimWhiteSpace(text);
    if (question.isEmpty() || m_chat->isRunning()
        || m_chat->status(m_chat->currentProvider()) != AssistantStatus::ready || !m_model->vault())
        return;
    m_chat->send(question, vaultPath(), m_model->mcpServerPath);
    m_edit->clear();
}

void ChatView::retry()
{
    if (!m_model->vault())
        return;
    m_chat->retry(vaultPath(), m_model->mcpServerPath);
}

void ChatView::openLink(const QString &address)
{
    if (const std::optional<QString> title = ChatLinks::noteTitle(address)) {
        // The link's text is tried as a note id first and as a title second. If neither matches,
        // the route stays as it is and a toast says so; in both cases the address never gets to
        // the web branch.
        std::optional<Note> note = m_model->note(*title);
        if (!note)
            note = m_model->noteTitled(*title);
        if (note)
            m_model->setRoute(Route::noteWith(note->id));
        else
            m_model->setToast(Toast(Catalog::tr("This note wasn't found in the vault.")));
        return;
    }
    // Answers are outside text: only web pages and mail go to the system, never files,
    // launchers or other programs' schemes.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")))
        openExternal(url);
}

// The cast holds because the constructor stores a SendButton in this member.
bool ChatView::showsStop() const { return static_cast<SendButton *>(m_send)->isStop(); }

bool ChatView::showsWelcome() const { return m_main->currentWidget() == m_welcome; }

void ChatView::followConversations()
{
    buildHistory();
    // The conversation on screen is gone, for example deleted, so the full switch to the welcome
    // page is needed. In other cases the thread is brought up to date in place.
    if (!m_chat->selected() && m_threadID) {
        followSelection();
        return;
    }
    syncThread(false);
}

void ChatView::followSelection()
{
    buildHistory();
    if (m_chat->selected()) {
        syncThread(true);
        m_main->setCurrentWidget(m_threadScroll);
    } else {
        // Forgetting the id makes the same conversation count as new when it is selected again, so
        // its views are built afresh and it opens at the end.
        m_threadID.reset();
        for (ChatMessageView *view : std::as_const(m_messages))
            discard(view);
        m_messages.clear();
        buildWelcome();
        m_main->setCurrentWidget(m_welcome);
    }
    buildToolRow();
    followReadiness();
}

void ChatView::followRunning()
{
    buildHistory();
    // No messages need to have changed: the pass hands the last view its new running mark.
    syncThread(false);
    followReadiness();
}

void ChatView::followReadiness()
{
    const std::optional<QString> reason = problem();
    m_problem->setText(reason.value_or(QString()));
    m_problem->setVisible(reason.has_value());
    const bool running = m_chat->isRunning();
    auto *send = static_cast<SendButton *>(m_send);
    send->setStop(running);
    // While an answer runs the button must stay usable as Stop even with an empty draft. Once it
    // ends, the same empty draft gives a disabled Send.
    send->setEnabled(running || canSend());
    const bool ready = m_chat->status(m_chat->currentProvider()) == AssistantStatus::ready;
    for (Button *suggestion : std::as_const(m_suggestionButtons))
        suggestion->setEnabled(ready);
    const AssistantProvider provider = m_chat->provider();
    m_privacy->setText(Catalog::tr("Uses the %1 account on this Mac. What you ask and the notes it reads go to %2.")
                           .arg(provider.name(), provider == AssistantProvider::claude ? QStringLiteral("Anthropic")
                                                                                        : QStringLiteral("OpenAI")));
    m_privacyRow->setVisible(!m_chat->selected());
}

void ChatView::buildToolRow()
{
    QLayout *row = m_toolRow->layout();
    // takeAt gives up ownership of the layout item, so the item is deleted here, separately from
    // the widget it held.
    while (QLayoutItem *item = row->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    // Cleared along with the widgets, since the status handler tests the badge pointer before
    // using it.
    m_picker = nullptr;
    m_toolName = nullptr;
    m_toolBadge = nullptr;
    static_cast<QHBoxLayout *>(row)->setSpacing(6);
    if (const ChatConversation *conversation = m_chat->selected()) {
        // A conversation keeps its own tool.
        row->addWidget(new Logo(conversation->provider.logo(), 15, m_toolRow));
        m_toolName = new Label(conversation->provider.name(), Theme::font(12, QFont::Medium), Theme::ink2, m_toolRow);
        row->addWidget(m_toolName);
        m_toolBadge = new AssistantBadge(m_chat->status(conversation->provider), m_toolRow);
        row->addWidget(m_toolBadge);
    } else {
        m_picker = new ProviderPicker(m_chat, m_toolRow);
        row->addWidget(m_picker);
    }
}

// Makes all rows again from the model on each call, so the selection and running marks need no
// updating of their own.
void ChatView::buildHistory()
{
    for (HistoryRow *row : std::as_const(m_rows))
        discard(row);
    m_rows.clear();
    const QList<ChatConversation> &conversations = m_chat->conversations();
    m_historyEmpty->setVisible(conversations.isEmpty());
    m_historyScroll->setVisible(!conversations.isEmpty());
    for (const ChatConversation &conversation : conversations) {
        auto *row = new HistoryRow(conversation, m_chat->selectedID() == conversation.id,
                                   m_chat->runningID() == conversation.id, m_historyList);
        const QUuid id = conversation.id;
        connect(row, &HistoryRow::selected, this, [this, id] { m_chat->setSelectedID(id); });
        // The row remembers the id rather than the conversation, as the list may have changed by
        // the time of the click. If the id is no longer there, nothing is asked.
        connect(row, &HistoryRow::deleteRequested, this, [this, id] {
            for (const ChatConversation &stored : m_chat->conversations())
                if (stored.id == id)
                    return confirmDelete(stored);
        });
        m_historyLayout->insertWidget(m_historyLayout->count() - 1, row);
        m_rows << row;
    }
}

void ChatView::buildWelcome()
{
    // A widget takes a new layout only when it has none, so the old one goes first. Deleting it
    // leaves the child widgets in place, which is why they are discarded separately.
    delete m_welcome->layout();
    for (QWidget *child : m_welcome->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        discard(child);
    // Must be emptied before followReadiness runs at the end, which walks this list to enable the
    // buttons and would otherwise meet the discarded ones.
    m_suggestionButtons.clear();
    auto *column = new QVBoxLayout(m_welcome);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new Mascot(Mascot::Pose::hello, 120, m_welcome), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *title = new Label(Catalog::tr("Ask your notes"), Theme::font(30, QFont::DemiBold), Theme::ink, m_welcome);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *list = new QWidget;
    auto *buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (const QString &suggestion : suggestions()) {
        auto *button = new Button(QString(), list);
        auto *face = new QVBoxLayout(button);
        face->setContentsMargins(0, 0, 0, 0);
        auto *row = new Row(44, button);
        row->content()->addWidget(new Label(suggestion, Theme::font(13, QFont::Medium), Theme::ink, row));
        row->content()->addStretch(1);
        row->content()->addSpacing(12);
        row->content()->addWidget(new Icon(QStringLiteral("chevron-right"), 14, Theme::ink3, row));
        face->addWidget(row);
        // Called once the row with its label and icon is in place, so that all of them let the
        // mouse through.
        passClicks(button);
        // The row shows the text; the button keeps it for the accessibility tree.
        button->setAccessibleName(suggestion);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, suggestion] { submit(suggestion); });
        buttons->addWidget(button);
        m_suggestionButtons << button;
    }
    column->addWidget(centred(list, 420, m_welcome));
    column->addStretch(1);
    followReadiness();
}

// Matches the message views to the selected conversation by message id. With four views and five
// messages of which the first three agree, keep is 3: the fourth view goes, three are updated, and
// views for the fourth and fifth messages are made. Asking for a rebuild, or a different
// conversation, sets keep to 0.
void ChatView::syncThread(bool rebuild)
{
    const ChatConversation *conversation = m_chat->selected();
    if (!conversation)
        return;
    if (m_threadID != conversation->id)
        rebuild = true;
    const bool running = m_chat->runningID() == conversation->id;
    const qsizetype count = conversation->messages.size();
    // Views are kept while their messages are; from the first one that differs they are made again.
    qsizetype keep = rebuild ? 0 : std::min<qsizetype>(m_messages.size(), count);
    for (qsizetype i = 0; i < keep; ++i) {
        if (m_messages[i]->message().id != conversation->messages[i].id) {
            keep = i;
            break;
        }
    }
    while (m_messages.size() > keep)
        discard(m_messages.takeLast());
    // Only the last message can be marked as running, so kept views that were last before lose the
    // mark here.
    for (qsizetype i = 0; i < keep; ++i)
        m_messages[i]->setMessage(conversation->messages[i], running && i == count - 1);
    const QString title = conversation->title;
    for (qsizetype i = keep; i < count; ++i) {
        auto *view = new ChatMessageView(m_model, conversation->messages[i], running && i == count - 1, title, m_threadColumn);
        connect(view, &ChatMessageView::retryRequested, this, &ChatView::retry);
        connect(view, &ChatMessageView::linkActivated, this, &ChatView::openLink);
        m_threadLayout->insertWidget(m_threadLayout->count() - 1, view);
        m_messages << view;
    }
    // Has to be worked out before the id is overwritten on the next line.
    const bool first = m_threadID != conversation->id;
    m_threadID = conversation->id;
    // The views now hold the model's current messages, so a timer still pending finds nothing to
    // do.
    m_streamDirty = false;
    // Scrolls for a newly shown thread or newly made views. An update that changes only existing
    // messages leaves the reader where they were.
    if (first || keep < count)
        scrollToEnd();
}

void ChatView::flushStream()
{
    if (!m_streamDirty)
        return;
    m_streamDirty = false;
    const ChatConversation *conversation = m_chat->selected();
    // The short path is valid only while the views match the messages one to one. If the
    // conversation or the number of messages differs, the full comparison takes over.
    if (!conversation || conversation->id != m_threadID || conversation->messages.size() != m_messages.size()) {
        syncThread(false);
        return;
    }
    const bool running = m_chat->runningID() == conversation->id;
    m_messages.last()->setMessage(conversation->messages.last(), running);
    scrollToEnd();
}

void ChatView::scrollToEnd()
{
    // Now, and again as the new lay-out settles and the range grows.
    m_followEnd = true;
    m_threadScroll->verticalScrollBar()->setValue(m_threadScroll->verticalScrollBar()->maximum());
    // Setting the value can run the valueChanged handler, which writes this flag too. It is set
    // once more so that the range handler keeps following as the thread grows.
    m_followEnd = true;
}

void ChatView::confirmDelete(const ChatConversation &conversation)
{
    ModalRequest request;
    request.title = Catalog::tr("Delete this chat?");
    request.message = Catalog::tr("It's removed from Zelk for good. Your notes aren't touched.");
    request.pose = Mascot::Pose::think;
    // The answer comes after this method has returned, so the closure keeps a copy of the id
    // instead of the reference, and a guarded pointer that turns null if the chat model is gone by
    // then.
    QPointer<ChatModel> chat(m_chat);
    const QUuid id = conversation.id;
    request.kind = ModalRequest::Confirm{QStringLiteral("Delete chat"), [chat, id] {
                                             if (chat)
                                                 chat->remove(id);
                                         }};
    m_model->setModal(request);
}

} // namespace zelk
