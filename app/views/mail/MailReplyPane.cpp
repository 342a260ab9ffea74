/*
 * Edits the model's current reply without keeping one of its own. Typing, Keep and attaching files
 * copy the reply, change the copy and hand it back with setReply(); refresh() then sets the
 * widgets from the model when it reports a change. While a reply has `before` set, an AI change
 * waits for review: sending is blocked and Ctrl+Return means Keep. eventFilter() settles such keys
 * before the text fields see them. The icon button and the two label helpers at the top also serve
 * the reader's action bar.
 */
#include "views/mail/MailReplyPane.h"

#include "design/Catalog.h"
#include "design/FileChooser.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "mail/MailAddress.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "model/MailModel.h"
#include "support/Text.h"
#include "views/mail/MailPieces.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Written the way the platform writes its shortcuts, so the hint matches what the user sees
// elsewhere.
QString hint(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

// Shared by the hints on the buttons and by the key tests below. Ctrl+Return serves both Keep and
// Send; whether the reply has `before` set decides which of them it is.
const QKeySequence keepKeys(Qt::CTRL | Qt::Key_Return);
const QKeySequence undoKeys(Qt::CTRL | Qt::Key_Z);
const QKeySequence writeKeys(Qt::CTRL | Qt::Key_J);

bool matches(const QKeyEvent *key, const QKeySequence &keys)
{
    // Builds the sequence from modifiers and key in one number: Ctrl+J is 0x04000000 | 0x4A =
    // 0x0400004A. The keypad flag is removed first, or a key pressed there would not compare
    // equal.
    const int pressed = int(key->modifiers() & ~Qt::KeypadModifier) | key->key();
    if (QKeySequence(pressed) == keys)
        return true;
    // The keypad's Enter counts as Return.
    return keys == keepKeys && key->key() == Qt::Key_Enter && (key->modifiers() & Qt::ControlModifier);
}

// The check mark of the review row: white on an accent circle.
class CheckBadge : public QWidget
{
public:
    explicit CheckBadge(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(QRectF(rect()));
        // A mark of 10 centred in the circle of 18: (18 - 10) / 2 = 4 on each side.
        Icon::paint(painter, u"check"_s, QRectF(4, 4, 10, 10), Qt::white);
    }
};

// The send arrow: white on the accent, or ink3 on a faint shade while there is nothing to send.
class ArrowButton : public MailToolButton
{
public:
    explicit ArrowButton(QWidget *parent) : MailToolButton(u"arrow-up"_s, Catalog::tr("Send"), 12, 24, parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Disabled, the shade's own alpha is replaced by 0.06 and not multiplied with it.
        QColor fill = isEnabled() ? Theme::accent() : Theme::shade.color();
        if (!isEnabled())
            fill.setAlphaF(0.06f);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        // An arrow of 12 centred in the frame of 24, so 6 from each edge.
        Icon::paint(painter, iconName(), QRectF(6, 6, 12, 12), isEnabled() ? QColor(Qt::white) : Theme::ink3.color());
    }
};

// The instruction row's frame: the panel, its border the accent at 0.6 while the field has the
// keyboard focus, else the hairline.
class AskRow : public QWidget
{
public:
    AskRow(QLineEdit *field, QWidget *parent) : QWidget(parent), m_field(field) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Shapes::fill(painter, rect(), 10, Theme::panel.color());
        QColor border = Theme::line.color();
        // A focus change repaints the field but not this row around it, so the pane's
        // eventFilter() asks for the row's repaint when focus comes or goes.
        if (m_field->hasFocus()) {
            border = Theme::accent();
            border.setAlphaF(0.6f);
        }
        Shapes::strokeInside(painter, rect(), 10, border);
    }

private:
    QLineEdit *m_field;
};

// The card itself: the panel in a rounded rectangle of 12 with the hairline inside.
class PaneFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Shapes::fill(painter, rect(), 12, Theme::panel.color());
        Shapes::strokeInside(painter, rect(), 12, Theme::line.color());
    }
};

} // namespace

// --- MailToolButton ---

MailToolButton::MailToolButton(const QString &icon, const QString &label, int iconSize, int frame, QWidget *parent)
    : Button(QString(), parent), m_icon(icon), m_iconSize(iconSize), m_frame(frame)
{
    // The button has no text, so its label lives in the tooltip and the accessible name. The
    // latter is also what MailReader::action() and MailReplyPane::button() search by.
    setFixedSize(frame, frame);
    setToolTip(label);
    setAccessibleName(label);
}

void MailToolButton::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void MailToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The factors multiply: at a drawnOpacity() of 1, a pressed button is painted at 0.6 and a
    // disabled one at 0.4.
    painter.setOpacity(drawnOpacity() * (isDown() ? 0.6 : 1.0) * (isEnabled() ? 1.0 : 0.4));
    // Divided by 2.0 to keep the half: an icon of 15 in a frame of 28 starts at 6.5, where whole
    // numbers would put it at 6, off centre.
    const qreal inset = (m_frame - m_iconSize) / 2.0;
    Icon::paint(painter, m_icon, QRectF(inset, inset, m_iconSize, m_iconSize),
                (m_on ? Theme::accentText() : Theme::ink2).color());
}

// Gives a button a text with a fainter key hint behind it, and may be called again to change them.
// It also fixes the width and sets the accessible name, by which refresh() tells whether the send
// button's text has changed.
void setHintedLabel(QAbstractButton *button, const QString &text, const QString &hintText, const ZColor &color)
{
    // The old layout has to go first, since a widget that has one does not accept another. Its
    // labels are children of the button and not of the layout, so they would stay behind, drawn
    // under the new ones, if they were not deleted too.
    delete button->layout();
    qDeleteAll(button->findChildren<Label *>(QString(), Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(5);
    auto *label = new Label(text, Theme::font(12, QFont::Medium), color, button);
    row->addWidget(label);
    // The hint keeps the text's colour at 0.6 of its opacity: a text at 0.5 gets a hint at 0.3.
    auto *keys = new Label(hintText, Theme::font(11), ZColor{color.light, color.dark, color.opacity * 0.6}, button);
    keys->setObjectName(u"hint"_s);
    row->addWidget(keys);
    button->setAccessibleName(text);
    // Labels made for a button on screen would show only at the next turn, and the layout counts
    // no hidden widget: they show now, and the width comes from the labels themselves.
    label->show();
    keys->show();
    const QMargins margins = row->contentsMargins();
    // Adds up what the layout would need: a text of 40 and a hint of 55 give 10 + 40 + 5 + 55 + 10
    // = 120.
    button->setFixedWidth(margins.left() + label->sizeHint().width() + row->spacing() + keys->sizeHint().width()
                          + margins.right());
}

// Builds a button from child widgets, an icon, a text and an optional hint, and leaves the
// button's own text empty. The accessible name is therefore set by hand.
SecondaryButton *mailLabelledButton(const QString &icon, const QString &text, int gap, const QString &hintText,
                                    QWidget *parent)
{
    auto *button = new SecondaryButton(QString(), true, parent);
    button->setAccessibleName(text);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    row->addWidget(new Icon(icon, 14, Theme::accentText(), button));
    row->addSpacing(gap);
    row->addWidget(new Label(text, Theme::font(12, QFont::Medium), Theme::ink, button));
    if (!hintText.isEmpty()) {
        row->addSpacing(5);
        auto *keys = new Label(hintText, Theme::font(11), ZColor{Theme::ink.light, Theme::ink.dark, 0.6}, button);
        keys->setObjectName(u"hint"_s);
        row->addWidget(keys);
    }
    // The button is new and not yet on screen, so its children are not counted as hidden and the
    // layout's own hint can be used, unlike in setHintedLabel().
    button->setFixedWidth(row->sizeHint().width());
    return button;
}

// --- MailReplyPane ---

MailReplyPane::MailReplyPane(AppModel *app, QWidget *parent) : QWidget(parent), m_app(app), m_mail(app->mail())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PaneFrame(this);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header row.
    auto *top = new QWidget(frame);
    top->setFixedHeight(38);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(14, 0, 14, 0);
    topRow->setSpacing(8);
    topRow->addWidget(new Icon(u"pen"_s, 13, Theme::ink2, top));
    topRow->addWidget(new Label(Catalog::tr("Your reply"), Theme::font(13, QFont::Medium), Theme::ink, top));
    topRow->addStretch(1);
    m_recipients = new Label(QString(), Theme::font(12), Theme::ink3, top);
    // Recipient names come from a mail, so they are shown as written and not read as markup.
    m_recipients->setTextFormat(Qt::PlainText);
    topRow->addWidget(m_recipients);
    column->addWidget(top);
    column->addWidget(new DividerLine(Qt::Horizontal, frame));

    // The working area.
    auto *work = new QWidget(frame);
    auto *workColumn = new QVBoxLayout(work);
    workColumn->setContentsMargins(12, 12, 12, 12);
    workColumn->setSpacing(10);

    // Three parts of the working area come and go: this strip while the AI writes, the card below
    // it while a change waits or is being asked for, and the review row inside that card.
    // refresh() decides which are visible.
    m_writing = new Card(Theme::accentSoft(), 10, work);
    m_writing->setFixedHeight(36);
    auto *writingRow = new QHBoxLayout(m_writing);
    writingRow->setContentsMargins(12, 0, 12, 0);
    writingRow->setSpacing(8);
    writingRow->addWidget(new Spinner(m_writing));
    writingRow->addWidget(new Label(Catalog::tr("Writing your reply…"), Theme::font(12), Theme::ink2, m_writing));
    writingRow->addStretch(1);
    workColumn->addWidget(m_writing);

    m_aiCard = new Card(Theme::accentSoft(), 12, work);
    auto *cardColumn = new QVBoxLayout(m_aiCard);
    cardColumn->setContentsMargins(6, 6, 6, 6);
    cardColumn->setSpacing(8);
    m_review = new QWidget(m_aiCard);
    auto *reviewRow = new QHBoxLayout(m_review);
    reviewRow->setContentsMargins(4, 0, 4, 0);
    reviewRow->setSpacing(10);
    reviewRow->addWidget(new CheckBadge(m_review));
    reviewRow->addWidget(new Label(Catalog::tr("The AI wrote your reply"), Theme::font(12, QFont::Medium), Theme::ink, m_review));
    reviewRow->addStretch(1);
    auto *again = new QuietButton(QString(), 12, Theme::ink2, m_review);
    again->setAccessibleName(Catalog::tr("Try again"));
    {
        auto *row = new QHBoxLayout(again);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new Icon(u"sync"_s, 12, Theme::ink2, again));
        row->addWidget(new Label(Catalog::tr("Try again"), Theme::font(12, QFont::Medium), Theme::ink2, again));
        // The button's own text is empty, so its size has to come from the row laid over it.
        again->setFixedSize(row->sizeHint());
    }
    connect(again, &QAbstractButton::clicked, this, [this] { m_app->tryReplyAgain(); });
    reviewRow->addWidget(again);
    auto *undo = new QuietButton(QString(), 12, Theme::ink2, m_review);
    setHintedLabel(undo, Catalog::tr("Undo"), hint(undoKeys), Theme::ink2);
    // setHintedLabel() leaves 10 at each side and a width that includes them. This button is to
    // end at its text, so the margins go and the size is taken again from the layout.
    undo->layout()->setContentsMargins(0, 0, 0, 0);
    undo->setFixedSize(undo->layout()->sizeHint());
    connect(undo, &QAbstractButton::clicked, m_mail, &MailModel::undoReply);
    reviewRow->addWidget(undo);
    m_keep = new KeepButton(QString(), m_review);
    setHintedLabel(m_keep, Catalog::tr("Keep"), hint(keepKeys), KeepButton::textPair());
    connect(m_keep, &QAbstractButton::clicked, this, &MailReplyPane::keep);
    reviewRow->addWidget(m_keep);
    cardColumn->addWidget(m_review);
    // m_buttons is the list that button() searches; a button not added here or below cannot be
    // found by its label.
    m_buttons << again << undo << m_keep;

    m_askField = new QLineEdit(m_aiCard);
    m_askField->setFrame(false);
    m_askField->setPlaceholderText(Catalog::tr("Ask for another change…"));
    m_askField->setFont(Theme::font(13));
    m_askField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_askField->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    // The row's constructor takes the field, so the field is made first, under the card, and moved
    // into the row a few lines down.
    m_askRow = new AskRow(m_askField, m_aiCard);
    m_askRow->setFixedHeight(36);
    auto *askRow = new QHBoxLayout(m_askRow);
    askRow->setContentsMargins(10, 0, 6, 0);
    askRow->setSpacing(6);
    askRow->addWidget(new Icon(u"ai"_s, 14, Theme::accentText(), m_askRow));
    m_askField->setParent(m_askRow);
    askRow->addWidget(m_askField, 1);
    // The first text labels the button and the second is the instruction given to the AI. Both go
    // through the catalog, so the AI gets the instruction in translated form.
    const std::pair<const char *, const char *> quick[] = {
        {"Shorter", "Make it shorter."},
        {"Warmer", "Make it warmer and more personal, without getting longer."},
        {"Proofread", "Proofread it: fix spelling, grammar and punctuation only, changing nothing else."}};
    for (const auto &[label, instruction] : quick) {
        auto *button = new SecondaryButton(Catalog::tr(label), true, m_askRow);
        button->setAccessibleName(button->text());
        connect(button, &QAbstractButton::clicked, this, [this, text = Catalog::tr(instruction)] { ask(text); });
        askRow->addWidget(button);
        m_buttons << button;
    }
    m_arrow = new ArrowButton(m_askRow);
    connect(m_arrow, &QAbstractButton::clicked, this, [this] { ask(m_askField->text()); });
    askRow->addWidget(m_arrow);
    cardColumn->addWidget(m_askRow);
    workColumn->addWidget(m_aiCard);
    connect(m_askField, &QLineEdit::returnPressed, this, [this] { ask(m_askField->text()); });
    // refresh() runs on each change of the field, as the arrow is enabled by whether it holds
    // text.
    connect(m_askField, &QLineEdit::textChanged, this, &MailReplyPane::refresh);
    // The field and the editor share one filter, so Keep and Undo work from either while a change
    // waits for review.
    m_askField->installEventFilter(this);

    m_editor = new QPlainTextEdit(work);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::font(13));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    m_editor->installEventFilter(this);
    ScrollPage::styleIndicator(m_editor->verticalScrollBar());
    for (QWidget *typed : {static_cast<QWidget *>(m_editor), static_cast<QWidget *>(m_askField)}) {
        QPalette colours = typed->palette();
        colours.setColor(QPalette::Text, Theme::ink.color());
        colours.setColor(QPalette::PlaceholderText, Theme::ink3.color());
        typed->setPalette(colours);
    }
    // Fades the editor while the AI writes; refresh() sets its opacity. The editor takes ownership
    // of the effect.
    m_dim = new QGraphicsOpacityEffect(m_editor);
    m_dim->setOpacity(1.0);
    m_editor->setGraphicsEffect(m_dim);
    workColumn->addWidget(m_editor, 1);
    // Carries typing into the model. The comparison ends the circle: when setReply() leads back to
    // refresh(), editor and draft are already equal, so the text is not set again and the cursor
    // stays where the user types.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_mail->reply() || m_mail->reply()->draft.body == m_editor->toPlainText())
            return;
        // The reply is copied whole, so its recipients, files and other fields go back unchanged
        // with the new body.
        MailReply typed = *m_mail->reply();
        typed.draft.body = m_editor->toPlainText();
        m_mail->setReply(typed);
    });

    m_files = new Label(QString(), Theme::font(12), Theme::ink2, work);
    m_files->setTextFormat(Qt::PlainText);
    workColumn->addWidget(m_files);
    m_problem = new Label(QString(), Theme::font(12), Theme::amber, work);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    workColumn->addWidget(m_problem);
    column->addWidget(work, 1);
    column->addWidget(new DividerLine(Qt::Horizontal, frame));

    // The bottom bar.
    auto *bottom = new QWidget(frame);
    bottom->setFixedHeight(50);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 0, 12, 0);
    bottomRow->setSpacing(8);
    m_write = mailLabelledButton(u"ai"_s, Catalog::tr("Write with AI"), 6, hint(writeKeys), bottom);
    connect(m_write, &QAbstractButton::clicked, this, [this] { m_app->writeReplyWithAI(QString()); });
    bottomRow->addWidget(m_write);
    auto *writeShortcut = new QShortcut(writeKeys, this);
    // Fires while the focus is in this pane or on something inside it, so Ctrl+J elsewhere in the
    // window is left alone.
    writeShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(writeShortcut, &QShortcut::activated, this, [this] {
        if (m_write->isEnabled())
            m_write->click();
    });
    bottomRow->addStretch(1);
    auto *discard = new MailToolButton(u"delete"_s, Catalog::tr("Discard reply"), 15, 28, bottom);
    // Sets the model's reply to nothing. The pane does not remove itself:
    // MailReader::followReply() drops it when the model reports the change.
    connect(discard, &QAbstractButton::clicked, this, [this] { m_mail->setReply(std::nullopt); });
    auto *attachButton = new MailToolButton(u"file"_s, Catalog::tr("Attach a file"), 15, 28, bottom);
    connect(attachButton, &QAbstractButton::clicked, this, &MailReplyPane::attach);
    auto *window = new MailToolButton(u"duplicate"_s, Catalog::tr("Open in a window"), 15, 28, bottom);
    connect(window, &QAbstractButton::clicked, m_mail, &MailModel::openReplyInWindow);
    for (QAbstractButton *each : {static_cast<QAbstractButton *>(discard), static_cast<QAbstractButton *>(attachButton),
                                  static_cast<QAbstractButton *>(window)}) {
        bottomRow->addWidget(each);
        m_buttons << each;
    }
    m_send = new PrimaryButton(QString(), false, bottom);
    connect(m_send, &QAbstractButton::clicked, this, &MailReplyPane::send);
    bottomRow->addWidget(m_send);
    // Starts switched on; the refresh() at the end of the constructor corrects it if the reply
    // already has a change to review.
    m_sendShortcut = new SendShortcut(m_send, true);
    column->addWidget(bottom);
    m_buttons << m_write << m_send << m_arrow;

    // Three signals lead to the same full refresh, since the reply, the AI's work and the sending
    // each affect which buttons are enabled. The direct call then shows the reply that was there
    // before the pane.
    connect(m_mail, &MailModel::replyChanged, this, &MailReplyPane::refresh);
    connect(m_mail, &MailModel::writingForChanged, this, &MailReplyPane::refresh);
    connect(m_mail, &MailModel::sendingChanged, this, &MailReplyPane::refresh);
    refresh();
}

MailReplyPane::~MailReplyPane() = default;

// True just when the AI writes for the mail this reply answers. Work on another mail leaves this
// pane usable.
bool MailReplyPane::isWriting() const
{
    return m_mail->reply() && m_mail->writingFor() && *m_mail->writingFor() == m_mail->reply()->forID;
}

// Goes by the draft's id, unlike isWriting(), which compares the answered mail's id.
bool MailReplyPane::isSending() const
{
    return m_mail->reply() && m_mail->isSending(m_mail->reply()->draft.id);
}

// Sending needs at least one address that can be read from the To field and a body with more than
// white space. It is held back while the reply is being sent or written, and while an AI change is
// neither kept nor undone.
bool MailReplyPane::canSend() const
{
    const std::optional<MailReply> &reply = m_mail->reply();
    return reply && !MailAddress::list(reply->draft.to).isEmpty() && !Text::trimWhiteSpace(reply->draft.body).isEmpty()
        && !isSending() && !isWriting() && !reply->before;
}

// Several conditions can hold at once, so the order decides: a reply being sent counts as sending
// even if `before` is set, and one with both `before` and isAsking counts as review.
MailReplyPane::State MailReplyPane::state() const
{
    const std::optional<MailReply> &reply = m_mail->reply();
    if (isSending())
        return State::sending;
    if (isWriting())
        return State::writing;
    if (reply && reply->before)
        return State::review;
    if (reply && reply->isAsking)
        return State::asking;
    return State::editing;
}

// Shortens each address to the first word of its name: "Ann Lee" becomes "Ann". Without a name the
// address stands in for it, and a name made of spaces alone leaves no word, so the address is used
// there too.
QString MailReplyPane::names(const QString &addresses)
{
    QStringList out;
    for (const MailAddress &address : MailAddress::list(addresses)) {
        const QString shown = address.name.isEmpty() ? address.address : address.name;
        const QStringList pieces = shown.split(u' ', Qt::SkipEmptyParts);
        out << (pieces.isEmpty() ? address.address : pieces.first());
    }
    return out.join(u", "_s);
}

QString MailReplyPane::recipients() const
{
    const std::optional<MailReply> &reply = m_mail->reply();
    if (!reply)
        return QString();
    // Copies are added just when there are some: To with Ann Lee and Bob Ray and a copy to Cara
    // Fox give "To Ann, Bob, cc Cara" in English.
    QString line = Catalog::fill(Catalog::tr("To %@"), {names(reply->draft.to)});
    const QString copies = names(reply->draft.cc);
    if (!copies.isEmpty())
        line += u", "_s + Catalog::fill(Catalog::tr("cc %@"), {copies});
    return line;
}

// Looks for the label as it is now: during sending the send button goes by "Sending…" and is not
// found as "Send". Null when no button matches.
QAbstractButton *MailReplyPane::button(const QString &label) const
{
    for (QAbstractButton *each : m_buttons)
        if (each->accessibleName() == label)
            return each;
    return nullptr;
}

QAbstractButton *MailReplyPane::keepButton() const
{
    return m_keep;
}

void MailReplyPane::ask(const QString &instruction)
{
    // The arrow is enabled by any text, spaces included, so blank input is dropped here. Clearing
    // the field runs refresh(), which disables the arrow until something is typed again.
    const QString trimmed = Text::trimWhiteSpace(instruction);
    if (trimmed.isEmpty())
        return;
    m_askField->clear();
    m_app->writeReplyWithAI(trimmed);
}

// Accepts the AI's text by dropping `before`; the body stays as it is. With isAsking off as well
// the card closes, and Ctrl+Return means Send again.
void MailReplyPane::keep()
{
    if (!m_mail->reply())
        return;
    MailReply kept = *m_mail->reply();
    kept.before.reset();
    kept.isAsking = false;
    m_mail->setReply(kept);
}

void MailReplyPane::send()
{
    // Checked here as well as in refresh(), so the rules hold at the moment of the click.
    if (!canSend())
        return;
    // The answer can come after this pane has gone, so the callback holds the app model through a
    // guarded pointer and does not touch the pane. The toast appears just on success; a problem
    // stored in the reply is shown by refresh().
    QPointer<AppModel> app(m_app);
    m_mail->sendReply([app](bool sent) {
        if (sent && app)
            app->setToast(Toast(Catalog::tr("Email sent")));
    });
}

void MailReplyPane::attach()
{
    // chooseFiles, when set, replaces the system's dialog and gives the paths itself. A cancelled
    // choice gives an empty list and ends here.
    const QStringList chosen = chooseFiles ? chooseFiles(this) : FileChooser::openFiles(this, QString(), QString());
    if (chosen.isEmpty())
        return;
    // Guarded pointers, because pane and model may be gone by the time the files are read.
    QPointer<MailModel> mail(m_mail);
    QPointer<MailReplyPane> self(this);
    // Read off the main thread; an unreadable file is left out.
    Background::run(
        m_mail, nullptr,
        [chosen] {
            // The paths are captured by value and the result is returned, so this part touches
            // neither the pane nor the model from its thread.
            QList<OutgoingAttachment> files;
            for (const QString &path : chosen) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                // A read that fails partway still returns the bytes it got. Checking the error
                // afterwards keeps a cut-off file from being attached.
                if (file.error() != QFileDevice::NoError)
                    continue;
                files.append(OutgoingAttachment{QFileInfo(path).fileName(), u"application/octet-stream"_s, bytes});
            }
            return files;
        },
        [mail, self](const QList<OutgoingAttachment> &files) {
            if (mail && mail->reply() && !files.isEmpty()) {
                // The reply is taken from the model now and not when the dialog closed, so text
                // typed while the files were read is kept.
                MailReply more = *mail->reply();
                more.files += files;
                mail->setReply(more);
            }
            // Sent even when no file could be read and the reply is unchanged: it marks the end of
            // the work, not its success.
            if (self)
                Q_EMIT self->attached();
        });
}

// Sees the keys of the editor and the instruction field first. Qt asks with ShortcutOverride
// before it tries shortcuts; accepting that makes the key arrive as an ordinary KeyPress, which is
// where the action is taken. Acting on both events would do it twice.
bool MailReplyPane::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_editor || watched == m_askField)
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A change being written again is not up for review yet, so the keys do not keep or undo
        // it in the meantime.
        const bool review = m_mail->reply() && m_mail->reply()->before && !isWriting();
        const bool keepKey = matches(key, keepKeys);
        const bool undoKey = matches(key, undoKeys);
        if (review && (keepKey || undoKey)) {
            // Ours before the editor's own: the override claims the key, the press acts.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (keepKey)
                    keep();
                else
                    m_mail->undoReply();
            }
            // Returning true keeps the key from the widget; otherwise the editor's own Ctrl+Z
            // would run beside the model's undo.
            return true;
        }
        if (!review && keepKey && watched == m_editor) {
            // The editor would take Ctrl+Return as a line break: it sends instead.
            event->accept();
            // A disabled send button swallows the key without sending, so no line break slips into
            // the text.
            if (event->type() == QEvent::KeyPress && m_send->isEnabled())
                m_send->click();
            return true;
        }
    }
    if (watched == m_askField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_askRow->update();
    return QWidget::eventFilter(watched, event);
}

// Sets the widgets from the model and can run at any time, also with no reply, which leaves the
// texts empty and sending off. It runs on each keystroke, so steps that would disturb the user or
// cost a rebuild compare first.
void MailReplyPane::refresh()
{
    const std::optional<MailReply> &reply = m_mail->reply();
    const bool writing = isWriting();
    const State now = state();
    m_recipients->setText(recipients());
    m_writing->setVisible(writing);
    const bool review = reply && reply->before;
    // The card shows for a waiting change or an open question, but the review row inside it just
    // for a waiting change. While the AI writes, the strip above takes its place.
    m_aiCard->setVisible(!writing && reply && (reply->before || reply->isAsking));
    m_review->setVisible(review);

    const QString body = reply ? reply->draft.body : QString();
    if (m_editor->toPlainText() != body) {
        // Blocked so that text coming from the model is not taken for typing and written back to
        // it.
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(body);
        // Setting the text puts the cursor at the start. It goes to the end, where the user would
        // write on, and an editor without focus is scrolled back to the top so that the reply is
        // seen from its beginning.
        m_editor->moveCursor(QTextCursor::End);
        if (!m_editor->hasFocus())
            m_editor->verticalScrollBar()->setValue(0);
    }
    m_editor->setEnabled(!writing);
    m_dim->setOpacity(writing ? 0.5 : 1.0);

    QStringList names;
    if (reply)
        for (const OutgoingAttachment &file : reply->files)
            names << file.name;
    m_files->setText(names.join(u", "_s));
    m_files->setVisible(!names.isEmpty());
    m_problem->setText(reply && reply->problem ? *reply->problem : QString());
    m_problem->setVisible(reply && reply->problem);

    m_write->setEnabled(!writing);
    m_arrow->setEnabled(!m_askField->text().isEmpty());
    m_send->setEnabled(canSend());
    // A disabled button with a label of its own widgets fades as a whole.
    for (QAbstractButton *each : {static_cast<QAbstractButton *>(m_write), static_cast<QAbstractButton *>(m_send)}) {
        // The effect is made on the first run and used again later, one per button, since an
        // effect belongs to a single widget.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(each->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(each);
            each->setGraphicsEffect(fade);
        }
        fade->setOpacity(each->isEnabled() ? 1.0 : 0.45);
    }
    const QString sendText = now == State::sending ? Catalog::tr("Sending…") : Catalog::tr("Send");
    // Labels are built again just when the text changes. On the first run the accessible name
    // differs from both texts, so the label is made then.
    if (m_send->accessibleName() != sendText)
        setHintedLabel(m_send, sendText, hint(keepKeys), ZColor{0xFFFFFF, 0xFFFFFF});
    // While an AI change waits, Ctrl+Return is Keep and cannot send.
    m_sendShortcut->setOn(!reply || !reply->before);

    const bool asking = reply && reply->isAsking;
    // Focus moves just when asking begins. Without the comparison with the last run, each later
    // refresh would pull the cursor out of the editor.
    if (asking && !m_wasAsking)
        m_askField->setFocus();
    m_wasAsking = asking;
}

} // namespace zelk
