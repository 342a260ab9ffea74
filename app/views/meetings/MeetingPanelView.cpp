/*
 * Builds the contents of the panel for one meeting: a header, two tabs over a stack of transcript
 * and conversation, and below them either the composer or the question whether to end. Clicks and
 * submitted text go to the model, and the model's signals call the methods that draw its current
 * state again. The conversation is rebuilt whole at each such change, while the composer and its
 * draft are left alone. Which tab is open and whether the end is being confirmed is kept here, not
 * in the model.
 */
#include "views/meetings/MeetingPanelView.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "support/Text.h"
#include "views/meetings/MeetingPanelParts.h"
#include "views/meetings/MeetingTranscript.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace zelk {

namespace {

// The composer grows up to this many lines; longer text scrolls inside it.
constexpr int composerLines = 4;

// A rounded block on the panel's card colour.
class DarkCard : public QWidget
{
public:
    DarkCard(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), m_radius, Dark::card.color());
    }

private:
    qreal m_radius;
};

// The listening glyph: five bars rising and falling, redrawn on a timer while shown.
class Waveform : public QWidget
{
public:
    explicit Waveform(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(18, 14);
        m_timer.setInterval(120);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
    }

protected:
    // The timer runs only while the glyph is shown, so a hidden panel causes no redraws.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        static constexpr std::array<qreal, 8> levels{0.35, 0.6, 1.0, 0.7, 0.45, 0.8, 0.55, 0.9};
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal bar = 2;
        for (int i = 0; i < 5; ++i) {
            // Neighbouring bars read the table three places apart, so they do not move in step. At
            // step 0 the places are 0, 3, 6, 1 and 4 (9 and 12 wrap round), giving 0.35, 0.7,
            // 0.55, 0.6 and 0.45.
            const qreal level = levels[std::size_t(m_step + i * 3) % levels.size()];
            const qreal high = std::max(3.0, level * height());
            Shapes::fill(painter, QRectF(i * 4, (height() - high) / 2, bar, high), 1, Dark::muted.color());
        }
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

// The plain format stays on the label, so titles and failures set later with setText are not read
// as markup either.
Label *text(const QString &content, const QFont &font, const ZColor &color, QWidget *parent, bool wraps = true)
{
    auto *label = new Label(content, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    // As high as its lines at the width it gets, never more.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Assistant text may be copied, never drawn as markup.
Label *selectable(const QString &content, const QFont &font, const ZColor &color, QWidget *parent)
{
    Label *label = text(content, font, color, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

// --- ComposerField ---

ComposerField::ComposerField(QWidget *parent) : QPlainTextEdit(parent)
{
    PanelText::style(this);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The plain text layout counts the document's height in lines.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

// Wrapped lines count too. An empty field still shows one line, and seven lines of text show as
// four.
int ComposerField::shownLines() const
{
    const int lines = int(std::ceil(document()->documentLayout()->documentSize().height()));
    return std::clamp(lines, 1, composerLines);
}

// With a line spacing of 16, three lines ask for 50. The height policy is fixed, so the field gets
// just this.
QSize ComposerField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), shownLines() * fontMetrics().lineSpacing() + 2};
}

// Return and the keypad's Enter submit and put no line break into the text; with Shift they insert
// one. The break is inserted here as a newline because the base class would put in a line
// separator for Shift+Return.
void ComposerField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- ProposalCard ---

ProposalCard::ProposalCard(const QString &action, const QString &skillLine, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    m_action = selectable(action, Theme::font(14), Dark::text, this);
    column->addWidget(m_action);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The card does not act on its buttons itself: showConversation connects them through yes()
    // and notNow().
    m_yes = new PanelButton(Catalog::tr("Yes"), PanelButton::Kind::prominent, 13, QFont::DemiBold, 14, 28, this);
    m_notNow = new PanelButton(Catalog::tr("Not now"), PanelButton::Kind::outlined, 13, QFont::Normal, 12, 28, this);
    row->addWidget(m_yes, 0, Qt::AlignVCenter);
    row->addWidget(m_notNow, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Without a skill line no label is made, so m_skill is set only in this case.
    if (!skillLine.isEmpty()) {
        m_skill = text(skillLine, Theme::font(12), Dark::muted, this, false);
        row->addWidget(m_skill, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
}

void ProposalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 12, Dark::card.color());
}

// --- MeetingPanelView ---

MeetingPanelView::MeetingPanelView(MeetingModel *meeting, bool isConfirmingEnd, QWidget *parent)
    : QWidget(parent), m_meeting(meeting), m_confirming(isConfirmingEnd), m_proposalCount(meeting->proposals().size())
{
    // The model is used before any null check, so it must exist here. The proposal count starts at
    // those already there: a panel opened again stays on the transcript, and only a later increase
    // opens the Agent tab.
    setObjectName(QStringLiteral("MeetingPanelView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeHeader());

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(4);
    m_transcriptTab = new PanelButton(Catalog::tr("Transcript"), PanelButton::Kind::chip, 12, QFont::Medium, 10, 24, this);
    m_agentTab = new PanelButton(Catalog::tr("Agent"), PanelButton::Kind::chip, 12, QFont::Medium, 10, 24, this);
    for (const Tab tab : {Tab::transcript, Tab::agent}) {
        PanelButton *button = tabButton(tab);
        // A click on the current tab keeps it current.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { setTab(tab); });
        tabs->addWidget(button);
    }
    tabs->addStretch(1);
    column->addLayout(tabs);

    // The order of adding matters: setTab picks the transcript as index 0 and the conversation as
    // index 1.
    m_content = new QStackedWidget(this);
    m_transcript = new MeetingTranscriptView(m_content);
    m_content->addWidget(m_transcript);
    m_conversationArea = new QScrollArea(m_content);
    m_conversationArea->setFrameShape(QFrame::NoFrame);
    m_conversationArea->setWidgetResizable(true);
    m_conversationArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_conversationArea->viewport()->setAutoFillBackground(false);
    m_conversation = new QWidget(m_conversationArea);
    auto *entries = new QVBoxLayout(m_conversation);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(10);
    // This stretch stays the last item: entries go in before it, so a short conversation sits at
    // the top, and showConversation leaves it in place when it clears the rest.
    entries->addStretch(1);
    m_conversationArea->setWidget(m_conversation);
    // The area fills its widget's background; the panel's own shows through instead.
    m_conversation->setAutoFillBackground(false);
    // Anchored at the bottom: what grows brings the newest entry into view.
    QScrollBar *bar = m_conversationArea->verticalScrollBar();
    // The range changes once the layout has taken in the new entries, which is when the end is
    // known. Scrolling by hand does not change the range, so it is not undone.
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) { bar->setValue(maximum); });
    m_content->addWidget(m_conversationArea);
    column->addWidget(m_content, 1);

    column->addWidget(makeComposer());
    column->addWidget(makeConfirmation());

    connect(meeting, &MeetingModel::liveChanged, this, &MeetingPanelView::showTranscript);
    connect(meeting, &MeetingModel::partialChanged, this, &MeetingPanelView::showTranscript);
    connect(meeting, &MeetingModel::errorMessageChanged, this, &MeetingPanelView::showFailure);
    connect(meeting, &MeetingModel::proposalsChanged, this, &MeetingPanelView::proposalsChanged);
    // A change of isAgentRunning goes to both this loop and the next: here it redraws the status
    // line and the Yes buttons, there it updates the send button.
    for (auto changed : {&MeetingModel::messagesChanged, &MeetingModel::isAgentRunningChanged, &MeetingModel::progressChanged})
        connect(meeting, changed, this, &MeetingPanelView::showConversation);
    for (auto changed : {&MeetingModel::isAgentRunningChanged, &MeetingModel::suggestsChanged,
                         &MeetingModel::isSharingScreenChanged})
        connect(meeting, changed, this, &MeetingPanelView::followAgent);

    // Signals tell only of changes, so a view made in the middle of a meeting draws the present
    // state itself. These calls come last because they use widgets made in all the steps above.
    showTranscript();
    showFailure();
    showConversation();
    followAgent();
    setTab(Tab::transcript);
    setConfirmingEnd(m_confirming);
}

QWidget *MeetingPanelView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_title = text({}, Theme::font(14, QFont::DemiBold), Dark::text, header, false);
    // With the width ignored, a long title cannot widen the panel; it gets what the rest of the
    // row leaves.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_title, 1);
    row->addWidget(new Waveform(header), 0, Qt::AlignVCenter);
    m_transcribing = text(Catalog::tr("Transcribing"), Theme::font(12), Dark::muted, header, false);
    row->addWidget(m_transcribing, 0, Qt::AlignVCenter);
    m_end = new PanelButton(Catalog::tr("End"), PanelButton::Kind::prominent, 12, QFont::DemiBold, 10, 24, header);
    // This only opens the question; the meeting stops through the button in makeConfirmation.
    connect(m_end, &QAbstractButton::clicked, this, [this] { setConfirmingEnd(true); });
    row->addWidget(m_end, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_failure = text({}, Theme::font(12), Dark::failure, header);
    column->addWidget(m_failure);
    return header;
}

QWidget *MeetingPanelView::makeComposer()
{
    auto *card = new DarkCard(14, this);
    m_composerCard = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // The name is read once, so the placeholder and the label keep it as long as this view lives.
    const QString agent = m_meeting->agentName();
    m_composer = new ComposerField(card);
    m_composer->setPlaceholderText(Catalog::tr("Message %1 privately…").arg(agent));
    connect(m_composer, &ComposerField::submitted, this, &MeetingPanelView::send);
    // followAgent uses the chips and the send button made further down, so the composer's text
    // must not change before they exist.
    connect(m_composer, &QPlainTextEdit::textChanged, this, &MeetingPanelView::followAgent);
    column->addWidget(m_composer);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(text(agent, Theme::font(12, QFont::Medium), Dark::text, card, false), 0, Qt::AlignVCenter);
    m_suggest = new PanelButton(Catalog::tr("Suggest"), PanelButton::Kind::chip, 12, QFont::Normal, 8, 22, card);
    m_share = new PanelButton(Catalog::tr("Share screen"), PanelButton::Kind::chip, 12, QFont::Normal, 8, 22, card);
    // The chips show the model's value: a click asks the model and the look follows its answer.
    connect(m_suggest, &QAbstractButton::clicked, this, [this] {
        if (m_meeting)
            m_meeting->setSuggests(!m_meeting->suggests());
        // The click has already flipped the chip's own state; if the model keeps its old value,
        // this turns the chip back.
        followAgent();
    });
    connect(m_share, &QAbstractButton::clicked, this, [this] {
        if (m_meeting)
            m_meeting->setSharingScreen(!m_meeting->isSharingScreen());
        followAgent();
    });
    row->addWidget(m_suggest, 0, Qt::AlignVCenter);
    row->addWidget(m_share, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_send = new SendButton(card);
    connect(m_send, &QAbstractButton::clicked, this, &MeetingPanelView::send);
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return card;
}

QWidget *MeetingPanelView::makeConfirmation()
{
    auto *card = new DarkCard(12, this);
    m_confirmation = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(text(Catalog::tr("End this meeting?"), Theme::font(14, QFont::DemiBold), Dark::text, card));
    column->addWidget(text(Catalog::tr("Zelk stops transcribing and saves the transcript and the summary as notes."),
                           Theme::font(12), Dark::muted, card));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_endMeeting = new PanelButton(Catalog::tr("End meeting"), PanelButton::Kind::prominent, 13, QFont::DemiBold, 14, 28, card);
    m_keepListening = new PanelButton(Catalog::tr("Keep listening"), PanelButton::Kind::outlined, 13, QFont::Normal, 12, 28, card);
    // The view does not close itself here: it asks the model to stop, and the panel is hidden
    // through the model's hidePanel callback.
    connect(m_endMeeting, &QAbstractButton::clicked, this, [this] {
        if (m_meeting)
            m_meeting->stop();
    });
    connect(m_keepListening, &QAbstractButton::clicked, this, [this] { setConfirmingEnd(false); });
    row->addWidget(m_endMeeting);
    row->addWidget(m_keepListening);
    row->addStretch(1);
    column->addLayout(row);
    return card;
}

// Both chips are set each time, as a click has already toggled the one it hit. The conversation
// needs no scrolling here because its bar follows its range.
void MeetingPanelView::setTab(Tab tab)
{
    m_tab = tab;
    m_transcriptTab->setChecked(tab == Tab::transcript);
    m_agentTab->setChecked(tab == Tab::agent);
    m_content->setCurrentIndex(tab == Tab::agent ? 1 : 0);
    if (tab == Tab::transcript)
        m_transcript->scrollToEnd();
}

// Composer and question take turns: exactly one of them is set visible.
void MeetingPanelView::setConfirmingEnd(bool confirming)
{
    m_confirming = confirming;
    // The composer is only put away: its text waits for "Keep listening".
    m_composerCard->setVisible(!confirming);
    m_confirmation->setVisible(confirming);
}

QString MeetingPanelView::draft() const { return m_composer->toPlainText(); }

// The send button is disabled while the agent runs, but Return still gets here, so the check is
// made again. A refused question, or one of white space alone, leaves the draft in the field.
void MeetingPanelView::send()
{
    if (!m_meeting)
        return;
    const QString question = Text::trimWhiteSpace(draft());
    if (question.isEmpty() || m_meeting->isAgentRunning())
        return;
    // The question was copied out before this, since clearing empties the draft. The tab is
    // switched before asking, so what the model then reports shows in the open tab.
    m_composer->clear();
    setTab(Tab::agent);
    m_meeting->ask(question);
}

// Without a live meeting the title and the lines are emptied rather than left from before.
void MeetingPanelView::showTranscript()
{
    if (!m_meeting)
        return;
    const std::optional<LiveMeeting> &live = m_meeting->live();
    m_title->setText(live ? live->title : QString());
    m_transcript->showTranscript(live ? live->lines : QList<TranscriptLine>(), m_meeting->partial());
}

// A missing model counts as no failure, so the line is hidden and takes no room under the header.
void MeetingPanelView::showFailure()
{
    const std::optional<QString> message = m_meeting ? m_meeting->errorMessage() : std::nullopt;
    m_failure->setText(message.value_or(QString()));
    m_failure->setVisible(message.has_value());
}

// Going from one proposal to two opens the Agent tab; going from two to one after an answer leaves
// the tab as it is. The count is stored in both cases, so the next increase is measured from the
// new number.
void MeetingPanelView::proposalsChanged()
{
    if (!m_meeting)
        return;
    const qsizetype count = m_meeting->proposals().size();
    if (count > m_proposalCount)
        setTab(Tab::agent);
    m_proposalCount = count;
    showConversation();
}

// Draws everything again in a fixed order: the invitation if there is nothing else, then messages,
// proposals and the status line. It relies on the box layout the constructor gave m_conversation,
// with the stretch as its last item.
void MeetingPanelView::showConversation()
{
    if (!m_meeting)
        return;
    auto *entries = static_cast<QVBoxLayout *>(m_conversation->layout());
    // The click that asked for this drawing may come from inside an old card.
    while (entries->count() > 1) {
        QLayoutItem *item = entries->takeAt(0);
        if (QWidget *widget = item->widget())
            discard(widget);
        // takeAt hands the layout item over to the caller, and the item does not own its widget,
        // so the two are let go separately.
        delete item;
    }
    // These still point at the discarded widgets and must not outlive them.
    m_invitation = nullptr;
    m_messages.clear();
    m_proposals.clear();
    m_progress = nullptr;
    // Two messages, one proposal and a running agent take places 0 to 3, which moves the stretch
    // to 4.
    int at = 0;
    const auto add = [&](QWidget *widget) { entries->insertWidget(at++, widget); };
    const QString agent = m_meeting->agentName();
    const QList<MeetingMessage> &messages = m_meeting->messages();
    const QList<MeetingProposal> &proposals = m_meeting->proposals();
    if (messages.isEmpty() && proposals.isEmpty()) {
        m_invitation = text(Catalog::tr("Only you see this. Ask anything, or let %1 suggest things as the meeting goes.").arg(agent),
                            Theme::font(13), Dark::muted, m_conversation);
        add(m_invitation);
    }
    for (const MeetingMessage &message : messages) {
        const ZColor &color = message.role == MeetingMessage::Role::user    ? Dark::muted
                              : message.role == MeetingMessage::Role::agent ? Dark::text
                                                                            : Dark::failure;
        Label *label = selectable(message.text, Theme::font(13), color, m_conversation);
        m_messages.append(label);
        add(label);
    }
    const bool running = m_meeting->isAgentRunning();
    for (const MeetingProposal &proposal : proposals) {
        auto *card = new ProposalCard(proposal.action,
                                      proposal.skill ? Catalog::tr("Using your %1 skill").arg(*proposal.skill) : QString(),
                                      m_conversation);
        // Yes waits until the agent is done, while Not now stays usable. The redraw on
        // isAgentRunningChanged enables it again.
        card->yes()->setEnabled(!running);
        // The proposal is captured by value: `proposal` refers into the model's list, which may
        // have changed by the time of the click.
        connect(card->yes(), &QAbstractButton::clicked, this, [this, proposal] {
            if (m_meeting)
                m_meeting->approve(proposal);
        });
        connect(card->notNow(), &QAbstractButton::clicked, this, [this, proposal] {
            if (m_meeting)
                m_meeting->decline(proposal);
        });
        m_proposals.append(card);
        add(card);
    }
    if (running) {
        const QString status = m_meeting->progress().value_or(Catalog::tr("%1 is working…").arg(agent));
        m_progress = text(status, Theme::font(13), Dark::muted, m_conversation);
        // A long status is held to two lines, 32 high at a line spacing of 16, so it cannot crowd
        // out the conversation.
        m_progress->setMaximumHeight(2 * QFontMetrics(m_progress->font()).lineSpacing());
        add(m_progress);
    }
}

// Also runs at each edit of the draft. With text typed while the agent runs, the send button stays
// disabled until isAgentRunningChanged calls this again.
void MeetingPanelView::followAgent()
{
    if (!m_meeting)
        return;
    m_suggest->setChecked(m_meeting->suggests());
    m_share->setChecked(m_meeting->isSharingScreen());
    m_send->setEnabled(!draft().isEmpty() && !m_meeting->isAgentRunning());
}

} // namespace zelk
