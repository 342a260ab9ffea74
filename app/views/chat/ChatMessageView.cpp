/*
 * Builds the widgets of one chat message and renews them as the message changes. The constructor
 * chooses between a question, which keeps the widgets it was built with, and an answer, whose
 * lasting frame is made once and whose column fillContent() fills. Streamed pieces arrive through
 * setMessage(), which either hands the text to the existing blocks or has the column filled again;
 * unfolding the steps refills it too. Each refill replaces the status, steps, chips and action
 * buttons, so code that runs later, such as the hover, the fade and the copy timer, goes through
 * the members and tests them for null.
 */
#include "views/chat/ChatMessageView.h"

#include "ai/ChatMarkdown.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The chevron of the steps button, a quarter turn while the steps show.
class Chevron : public QWidget
{
public:
    Chevron(bool turned, QWidget *parent) : QWidget(parent), m_turned(turned) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_turned) {
            // The painter rotates about its origin, so the origin goes to the centre (6, 6) of the
            // 12 by 12 face and back again. The chevron that points right then points down.
            painter.translate(6, 6);
            painter.rotate(90);
            painter.translate(-6, -6);
        }
        Icon::paint(painter, QStringLiteral("chevron-right"), rect(), Theme::ink3.color());
    }

private:
    // Set once: setShowsSteps() refills the content, which makes a new chevron with the other
    // value.
    bool m_turned;
};

// A note the answer drew on: the file icon and the title on the soft accent.
class SourceChip : public Button
{
public:
    SourceChip(const QString &title, QWidget *parent) : Button(title, parent)
    {
        setFixedHeight(24);
        setFont(Theme::font(12, QFont::Medium));
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Left margin 8, icon 13, gap 4, the title up to 220, right margin 8: a title 100 wide gives
    // 133, one of 400 gives 253. With the Maximum policy the layout may make the chip narrower
    // than this but not wider.
    QSize sizeHint() const override { return {8 + 13 + 4 + std::min(textWidth(font(), text()), 220) + 8, 24}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        Shapes::fill(painter, rect(), 6, Theme::accentSoft().color());
        const QColor color = Theme::accentText().color();
        Icon::paint(painter, QStringLiteral("file"), QRectF(8, (height() - 13) / 2.0, 13, 13), color);
        painter.setFont(font());
        painter.setPen(color);
        // The same insets as in sizeHint(), but taken from the width the layout really gave, so
        // the title is fitted again here: a chip 253 wide leaves it 220.
        const QRectF text(8 + 13 + 4, 0, width() - 8 - 13 - 4 - 8, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fitted(font(), this->text(), text.width()));
    }
};

// Empties a layout but leaves the layout itself in use. Deleting a QLayout does not delete the
// widgets it arranged, so nested layouts are emptied first and their widgets discarded one by one.
// takeAt() hands the item over to the caller, hence the delete, which also covers plain spacers.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

} // namespace

ChatMessageView::ChatMessageView(AppModel *model, const ChatMessage &message, bool isStreaming,
                                 const QString &noteTitle, QWidget *parent)
    : QWidget(parent), m_model(model), m_message(message), m_streaming(isStreaming), m_noteTitle(noteTitle)
{
    // With `this` as the timer's context, the callback is dropped when the view is destroyed
    // within the 1.5 seconds.
    copyReset = [this](std::function<void()> done) {
        QTimer::singleShot(1500, this, std::move(done));
    };
    if (message.role == ChatMessage::Role::user)
        buildQuestion();
    else
        buildAnswer();
}

void ChatMessageView::buildQuestion()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The fixed 96 keeps a strip free on the left even for a long question; the stretch takes
    // whatever else is left and pushes the bubble to the right.
    row->addSpacing(96);
    row->addStretch(1);
    auto *bubble = new BlockSurface(12, [] { return Theme::accentSoft(); }, this);
    auto *inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(14, 9, 14, 9);
    auto *text = new Label(m_message.text, Theme::font(14), Theme::ink, bubble);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A short question on one line; a long one wraps at a readable width.
    int widest = 0;
    for (const QString &line : m_message.text.split(QLatin1Char('\n')))
        widest = std::max(widest, Button::textWidth(text->font(), line));
    // A label that wraps may settle for a narrower width than its text needs, so the minimum holds
    // it open: a longest line of 120 gives 122, one of 700 gives 480 and wraps there.
    text->setMinimumWidth(std::min(widest + 2, 480));
    inside->addWidget(text);
    bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(bubble);
}

// Makes the parts that outlast a refill: the avatar's frame, the content column and the fade. The
// fade has to exist before fillContent() runs, because showActions() stops it even when nothing is
// animated.
void ChatMessageView::buildAnswer()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The frame keeps its 28 by 28 place in the row while the mascot inside it is exchanged, so
    // the text beside it does not move.
    m_avatarFrame = new QWidget(this);
    m_avatarFrame->setFixedSize(28, 28);
    row->addWidget(m_avatarFrame, 0, Qt::AlignTop);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    m_content->setContentsMargins(0, 7, 0, 0);
    row->addLayout(m_content, 1);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(120);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // The effect is looked up on each tick instead of being captured, since a refill replaces the
    // action row and its effect, or leaves no row at all.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_actionRow)
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_actionRow->graphicsEffect()))
                effect->setOpacity(value.toReal());
    });
    fillContent();
}

void ChatMessageView::setMessage(const ChatMessage &message, bool isStreaming)
{
    // Compared before m_message is overwritten. A streamed text going from "Hel" to "Hello" keeps
    // its shape and only updates the blocks; going from empty to "H" changes it, because the
    // status line must give way to the blocks.
    const bool sameShape = message.role == m_message.role && isStreaming == m_streaming
                           && message.text.isEmpty() == m_message.text.isEmpty()
                           && message.tools.size() == m_message.tools.size() && message.isFailure == m_message.isFailure;
    m_message = message;
    m_streaming = isStreaming;
    // A question has no content column (m_content is null), so it must not reach fillContent().
    if (message.role == ChatMessage::Role::user)
        return;
    // While the answer is still empty there are no blocks, so even an unchanged shape goes on to
    // the refill.
    if (sameShape && m_blocks) {
        m_blocks->setText(message.text, isStreaming);
        return;
    }
    fillContent();
}

void ChatMessageView::fillContent()
{
    // The answer's blocks are kept: a long answer is laid out once, not again when it ends.
    ChatBlocksView *blocks = m_blocks;
    // The text colour is given to the blocks when they are made, so a change between failure and
    // answer needs new ones; the "failure" property set below remembers which kind they are. While
    // waiting for the first text no blocks are shown, so none are kept.
    const bool keepBlocks = blocks && blocks->property("failure").toBool() == m_message.isFailure
                            && !(m_streaming && m_message.text.isEmpty());
    // Kept blocks must leave the layout before clear(), which would discard them with the rest.
    if (keepBlocks)
        m_content->removeWidget(blocks);
    else
        discard(blocks);
    clear(m_content);
    // The widgets behind these members have just been discarded. They are reset here, before the
    // early returns below, so that a waiting or streaming answer leaves null or an empty list for
    // whatever it does not show.
    m_status = nullptr;
    m_stepsButton = nullptr;
    m_stepLabels.clear();
    m_blocks = nullptr;
    m_chips.clear();
    m_actionRow = nullptr;
    m_actions.clear();
    m_copyButton = nullptr;

    const Mascot::Pose pose = m_streaming || m_message.isFailure ? Mascot::Pose::think : Mascot::Pose::hello;
    // The mascot is replaced only when its pose changes, so a refill in the same pose leaves it
    // alone. The explicit show() is needed because a child added to a parent that is already
    // visible stays hidden.
    if (!m_avatar || m_avatar->pose() != pose) {
        discard(m_avatar);
        m_avatar = new Mascot(pose, 28, m_avatarFrame);
        m_avatar->setGeometry(0, 0, 28, 28);
        m_avatar->show();
    }

    // Until the first text comes, the status line stands alone: "Thinking…", or the line of the
    // latest step once a tool has been used.
    if (m_streaming && m_message.text.isEmpty()) {
        m_status = new Label(status(m_message), Theme::font(14), Theme::ink3, this);
        m_content->addWidget(m_status);
        m_content->addStretch(1);
        return;
    }
    if (!m_message.tools.isEmpty()) {
        auto *steps = new QVBoxLayout;
        steps->setSpacing(4);
        m_stepsButton = new Button(QString(), this);
        auto *face = new QHBoxLayout(m_stepsButton);
        face->setContentsMargins(0, 0, 0, 0);
        face->setSpacing(2);
        face->addWidget(new Label(Catalog::tr("Looked through the vault"), Theme::font(12, QFont::Medium), Theme::ink3,
                                  m_stepsButton));
        face->addWidget(new Chevron(m_showsSteps, m_stepsButton));
        // The labels and the chevron lie on top of the button and would take the clicks;
        // transparent to the mouse, they let them through to it.
        for (QWidget *child : m_stepsButton->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_stepsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_stepsButton, &QAbstractButton::clicked, this, [this] { setShowsSteps(!m_showsSteps); });
        steps->addWidget(m_stepsButton, 0, Qt::AlignLeft);
        if (m_showsSteps) {
            for (const ChatToolUse &step : std::as_const(m_message.tools)) {
                auto *line = new Label(label(step), Theme::font(12), Theme::ink3, this);
                m_stepLabels << line;
                steps->addWidget(line);
            }
        }
        m_content->addLayout(steps);
    }
    if (keepBlocks) {
        m_blocks = blocks;
        m_blocks->setText(m_message.text, m_streaming);
    } else {
        // The constructor takes no streaming flag, so a streamed answer starts with empty blocks
        // and gets its text through setText(), which does.
        m_blocks = new ChatBlocksView(m_streaming ? QString() : m_message.text,
                                      m_message.isFailure ? Theme::amber : Theme::ink, this);
        if (m_streaming)
            m_blocks->setText(m_message.text, true);
        m_blocks->setProperty("failure", m_message.isFailure);
        connect(m_blocks, &ChatBlocksView::linkActivated, this, &ChatMessageView::linkActivated);
    }
    m_content->addWidget(m_blocks);
    // Sources and actions belong to a finished answer. Until then m_actionRow stays null and
    // hovering shows nothing.
    if (m_streaming)
        return;

    const QList<Note> notes = sources(*m_model, m_message);
    if (!notes.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new Label(Catalog::tr("Sources"), Theme::font(12), Theme::ink3, this));
        // At most four chips are shown, although sources() may return more notes.
        for (const Note &note : notes.mid(0, 4)) {
            auto *chip = new SourceChip(note.title, this);
            const QString id = note.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] { m_model->setRoute(Route::noteWith(id)); });
            m_chips << chip;
            row->addWidget(chip);
        }
        row->addStretch(1);
        m_content->addLayout(row);
    }

    m_actionRow = new QWidget(this);
    // The row keeps its 16 pixels even while invisible, since it is hidden by opacity and not by
    // hide(); the layout therefore does not jump on hover.
    m_actionRow->setFixedHeight(16);
    auto *actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(14);
    const auto add = [&](const QString &text, const ZColor &color, auto action) {
        auto *button = new QuietButton(text, 12, color, m_actionRow);
        connect(button, &QAbstractButton::clicked, this, action);
        actions->addWidget(button);
        m_actions << button;
        return button;
    };
    if (m_message.isFailure) {
        add(Catalog::tr("Try again"), Theme::accentText(), [this] { Q_EMIT retryRequested(); });
    } else {
        // A refill may come within the wait after a copy, so the new button takes its text from
        // m_didCopy and not simply "Copy".
        m_copyButton = add(m_didCopy ? Catalog::tr("Copied") : Catalog::tr("Copy"), Theme::ink2, [this] { copy(); });
        add(Catalog::tr("Save as note"), Theme::ink2, [this] { saveAsNote(std::nullopt); });
        const VaultSnapshot &snapshot = m_model->snapshot();
        if (const auto place = snapshot.organization.place(Bucket::resources)) {
            // The folder in the vault's snapshot comes first, the place's own folder is the
            // fallback. The result is captured by value, so the button keeps the folder known when
            // the row was built.
            const QString folder = snapshot.folder(Bucket::resources).value_or(place->folder);
            add(Catalog::tr("Save to %1").arg(m_model->title(*place)), Theme::ink2, [this, folder] { saveAsNote(folder); });
        }
    }
    actions->addStretch(1);
    // A new opacity effect starts at 0.7, so the right value is set at once and without a fade: 1
    // for a failure or when the pointer is already over the message, otherwise 0.
    m_actionRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_actionRow));
    showActions(m_message.isFailure || m_hovering ? 1.0 : 0.0, false);
    m_content->addWidget(m_actionRow);
}

// Turns a tool's name into a readable line. A step without a detail gets empty quotes, and a name
// not listed here falls through to the general line.
QString ChatMessageView::label(const ChatToolUse &step)
{
    const QString detail = step.detail.value_or(QString());
    if (step.name == QLatin1String("search_notes"))
        return Catalog::tr("Searched “%1”").arg(detail);
    if (step.name == QLatin1String("read_note"))
        return Catalog::tr("Read “%1”").arg(detail);
    if (step.name == QLatin1String("create_note") || step.name == QLatin1String("create_collection"))
        return Catalog::tr("Created “%1”").arg(detail);
    if (step.name == QLatin1String("append_to_note"))
        return Catalog::tr("Added to “%1”").arg(detail);
    if (step.name == QLatin1String("move_note"))
        return Catalog::tr("Filed “%1”").arg(detail);
    return Catalog::tr("Looked through the vault");
}

QString ChatMessageView::status(const ChatMessage &message)
{
    return message.tools.isEmpty() ? Catalog::tr("Thinking…") : label(message.tools.last());
}

QList<Note> ChatMessageView::sources(const AppModel &model, const ChatMessage &message)
{
    QStringList candidates = ChatMarkdown::citations(message.text);
    // Notes that were read count only when the answer cites nothing. Once there is a citation the
    // steps are not consulted, even if no citation matches a note.
    if (candidates.isEmpty())
        for (const ChatToolUse &step : message.tools)
            if (step.name == QLatin1String("read_note") && step.detail)
                candidates << *step.detail;
    QList<Note> notes;
    QSet<QString> seen;
    for (const QString &candidate : std::as_const(candidates)) {
        // A candidate is tried as an id first and then as a title. Duplicates are judged by the id
        // found, so a note cited once by id and once by title appears once, at the place of its
        // first mention.
        std::optional<Note> note = model.note(candidate);
        if (!note)
            note = model.noteTitled(candidate);
        if (note && !seen.contains(note->id)) {
            seen.insert(note->id);
            notes << *note;
        }
    }
    return notes;
}

void ChatMessageView::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_message.text);
    m_didCopy = true;
    if (m_copyButton)
        m_copyButton->setText(Catalog::tr("Copied"));
    // copyReset can be replaced and may call back after the view is gone, so the callback holds a
    // guarded pointer. It also reads m_copyButton afresh, as a refill in between may have made
    // another button or none.
    QPointer<ChatMessageView> self(this);
    copyReset([self] {
        if (!self)
            return;
        self->m_didCopy = false;
        if (self->m_copyButton) {
            self->m_copyButton->setText(Catalog::tr("Copy"));
            self->m_copyButton->updateGeometry();
        }
    });
    // "Copied" and "Copy" differ in width, so the layout is told to measure the button again.
    if (m_copyButton)
        m_copyButton->updateGeometry();
}

void ChatMessageView::saveAsNote(const std::optional<QString> &folder)
{
    // The prompt may be answered after this view has gone, so its callback uses a copy of the
    // answer and a guarded model pointer, and does not capture `this`.
    const QString answer = m_message.text;
    QPointer<AppModel> model(m_model);
    ModalRequest request;
    request.title = Catalog::tr("Save as note");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::Prompt{
        QStringLiteral("Note title"), QStringLiteral("Save"), m_noteTitle, [model, answer, folder](const QString &title) {
            // If the model has gone or the vault was closed while the prompt was open, nothing is
            // saved.
            if (!model || !model->vault())
                return;
            // The vault's own inbox, whatever its folder is called.
            const QString target = folder ? *folder : model->snapshot().folder(Bucket::inbox).value_or(QStringLiteral("Inbox"));
            try {
                // A failure to create the note becomes the model's error notice and returns before
                // the toast and the reload, so success is not announced for a note that was not
                // made.
                model->vault()->createNote(title, answer, {}, target);
            } catch (const std::exception &error) {
                model->setErrorMessage(Background::describe(error));
                return;
            }
            model->setToast(Toast(Catalog::tr("Saved to %1").arg(DisplayText::breadcrumb(target))));
            model->reload(true);
        }};
    m_model->setModal(request);
}

void ChatMessageView::setShowsSteps(bool shows)
{
    if (m_showsSteps == shows)
        return;
    m_showsSteps = shows;
    // The step lines and the chevron are made only during a refill. The answer's blocks survive
    // it, and the flag lasts through later refills, so steps unfolded while streaming stay
    // unfolded.
    fillContent();
}

QString ChatMessageView::statusText() const { return m_status ? m_status->text() : QString(); }

QStringList ChatMessageView::stepLines() const
{
    QStringList out;
    for (const Label *line : m_stepLabels)
        out << line->text();
    return out;
}

qreal ChatMessageView::actionsOpacity() const
{
    if (!m_actionRow)
        return 0;
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_actionRow->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void ChatMessageView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void ChatMessageView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void ChatMessageView::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    // The state is stored even when there is no action row yet, so an answer that ends under the
    // pointer shows its actions at once. A failure keeps "Try again" visible whatever the pointer
    // does.
    m_hovering = hovering;
    if (m_actionRow && !m_message.isFailure)
        showActions(hovering ? 1.0 : 0.0, true);
}

void ChatMessageView::showActions(qreal opacity, bool animated)
{
    auto *effect = m_actionRow ? qobject_cast<QGraphicsOpacityEffect *>(m_actionRow->graphicsEffect()) : nullptr;
    if (!effect)
        return;
    // A running fade must stop first, or its next tick would overwrite an opacity set directly.
    m_fade->stop();
    if (!animated) {
        effect->setOpacity(opacity);
        return;
    }
    // Starting from the present opacity avoids a jump: if the pointer leaves when a fade-in has
    // reached 0.4, the fade-out runs from 0.4 to 0.
    m_fade->setStartValue(effect->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

} // namespace zelk
