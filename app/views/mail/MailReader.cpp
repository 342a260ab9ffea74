/*
 * Turns the mail model's open mail into widgets and sends clicks back to the model or the app
 * model. The model's signals drive it: detailChanged reaches follow(), which builds a new mail
 * whole through build() or, for the mail already shown, only the parts whose input differs from
 * the kept copy in m_shown. replyChanged reaches followReply(), which adds or drops the reply
 * pane. The three part builders empty their container before filling it, so pointers into the old
 * widgets are reset in the same step. placeActions() and placeCorners() then fit the result to the
 * current size.
 */
#include "views/mail/MailReader.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "mail/MailCode.h"
#include "mailstore/MailChange.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailPieces.h"
#include "views/mail/MailReplyPane.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QPlainTextEdit>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Tools side by side, 2 in from a hairline of radius 10.
class ToolGroup : public QWidget
{
public:
    explicit ToolGroup(QWidget *parent) : QWidget(parent)
    {
        // Fixed in both directions, so the hairline hugs the tools: a single tool of 32 gives a
        // group of 2 + 32 + 2 = 36.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(0);
    }
    void add(QAbstractButton *tool) { layout()->addWidget(tool); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Shapes::strokeInside(painter, rect(), 10, Theme::line.color());
    }
};

QString displayName(const MailAddress &address) { return address.name.isEmpty() ? address.address : address.name; }

// The text comes from a mail, so the format is pinned to plain text: with a label's default
// format, a subject holding tags could be laid out as markup instead of shown as written.
Label *mailText(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
{
    auto *label = new Label(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Empties a container built again: its widgets go, its layout stays.
void clear(QWidget *container)
{
    QLayout *layout = container->layout();
    // Takes index 0 until nothing is left, since the later items move up after each take. Deleting
    // a layout item does not delete its widget, so the two are let go separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            discard(item->widget());
        delete item;
    }
}

// Shows at once what was just put into a container already on screen (a layout alone would
// show it only on the next turn of the event loop).
void showBuilt(QWidget *container)
{
    // A child that was shown or hidden by hand is left as it is, so a widget hidden on purpose
    // does not reappear. In a container that is not on screen nothing happens here: its children
    // come up with it.
    for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (container->isVisible() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
}

} // namespace

// A bottom corner of the reader's card, laid over an HTML body that reaches it: the web page
// is a square, so outside the card's rounding this paints what lies behind the card, and the
// card's hairline over the page.
class MailReader::Corner : public QWidget
{
public:
    Corner(bool left, QWidget *parent) : QWidget(parent), m_left(left)
    {
        // Clicks near the corner reach the page below, as if nothing lay over it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(radius, radius);
    }
    // Puts the corner at the card's current bottom edge, so it has to run again after a resize. In
    // a card 400 wide and 300 high the left one sits at (0, 288) and the right one at (388, 288).
    // raise() is needed because the content is created after the corners and would cover them.
    void place()
    {
        const QWidget *card = parentWidget();
        move(m_left ? 0 : card->width() - radius, card->height() - radius);
        raise();
    }

    static constexpr int radius = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QWidget *card = parentWidget();
        // The whole card in this widget's own coordinates: for a left corner at (0, 288) the shape
        // starts at (0, -288), so just its bottom-left rounding falls inside the 12 by 12 square.
        const QRectF shape(QPointF(-pos()), QSizeF(card->size()));
        QPainterPath outside;
        outside.addRect(rect());
        // Taking the rounded card away from the square leaves the sliver outside the curve. The
        // rest is not filled, so the page shows through.
        painter.fillPath(outside.subtracted(Shapes::roundedRect(shape, radius)), Theme::surface().color());
        Shapes::strokeInside(painter, shape, radius, Theme::line.color());
    }

private:
    bool m_left;
};

MailReader::MailReader(AppModel *app, QWidget *parent) : QWidget(parent), m_app(app), m_mail(app->mail())
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_empty = new Label(Catalog::tr("Pick an email to read it"), Theme::font(13), Theme::ink2, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_empty);
    // Children of the reader and not of the content, so they outlive each rebuild.
    m_corners = {new Corner(true, this), new Corner(false, this)};
    connect(m_mail, &MailModel::detailChanged, this, &MailReader::follow);
    connect(m_mail, &MailModel::replyChanged, this, &MailReader::followReply);
    // "Write with AI" is disabled while the AI is at work, so the bar is built again when that
    // changes.
    connect(m_mail, &MailModel::writingForChanged, this, [this] {
        if (m_shown)
            buildActions(*m_shown);
    });
    // Asks canMove() again, so Archive and Delete can come or go with the folders.
    connect(m_mail, &MailModel::foldersChanged, this, [this] {
        if (m_shown)
            buildActions(*m_shown);
    });
    // Comes last because it uses the empty label and the corners. It also picks up a mail that was
    // open in the model before the connections above existed.
    follow();
}

MailReader::~MailReader() = default;

void MailReader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both depend on the reader's size: the bar may need or lose its second line at the new width,
    // and the corners follow the bottom edge.
    placeActions();
    placeCorners();
}

// isHidden() and not isVisible(), so the answer holds while the reader itself is off screen.
// placeCorners() sets both corners alike, so asking the first is enough.
bool MailReader::roundsCorners() const
{
    return !m_corners[0]->isHidden();
}

// Runs after a change of body, reply pane or size, as all three decide where the page ends.
// Without a page the first term of the test fails, so the reply holder is not looked at once the
// content has been discarded.
void MailReader::placeCorners()
{
    // Only a web page reaching the card's bottom has corners to round.
    const bool shown = m_html && m_replyHolder && m_replyHolder->isHidden();
    // The page keeps clear of the card's hairline along its sides (and its bottom when it
    // reaches it).
    if (m_html)
        m_bodyArea->layout()->setContentsMargins(1, 0, 1, shown ? 1 : 0);
    for (Corner *corner : m_corners) {
        corner->setVisible(shown);
        if (shown)
            corner->place();
    }
}

// The header is built again because "Load images" must go or come back, and the page gets the same
// HTML once more under the new setting. Without an open mail the setting is just stored, and the
// next body built reads it.
void MailReader::setShowsImages(bool shows)
{
    if (m_showsImages == shows)
        return;
    m_showsImages = shows;
    if (m_shown) {
        buildHeader(*m_shown);
        if (m_html)
            m_html->showMail(m_shown->html, m_showsImages);
    }
    Q_EMIT showsImagesChanged(shows);
}

// Compares accessible names, which are the translated labels and follow the mail's state: on a
// flagged mail the button is found as "Remove flag", not as "Flag".
QAbstractButton *MailReader::action(const QString &label) const
{
    for (QAbstractButton *button : m_actionButtons)
        if (button->accessibleName() == label)
            return button;
    return nullptr;
}

// Handles three cases: no open mail clears the reader, another mail is built whole, and the same
// mail with new data is compared with the old copy part by part.
void MailReader::follow()
{
    const std::optional<MailDetail> &detail = m_mail->detail();
    if (!detail) {
        if (m_content) {
            discard(m_content);
            m_content = nullptr;
        }
        // These pointers lead into the content just discarded, so they are cleared with it.
        // Resetting m_shown also makes the signal handlers skip their work until a mail opens.
        m_actionButtons.clear();
        m_attachments.clear();
        m_code = m_loadImages = nullptr;
        m_subject = m_to = m_date = m_body = nullptr;
        m_html = nullptr;
        m_reply = nullptr;
        m_shown.reset();
        m_shownID.reset();
        m_empty->show();
        placeCorners();
        return;
    }
    m_empty->hide();
    if (m_shownID != detail->summary.id || !m_content) {
        build(*detail);
        return;
    }
    // The same mail read again (read, flagged, moved): only the parts whose input changed are
    // built again, so the page, the reply and the buttons under the pointer keep their state.
    const MailDetail before = *m_shown;
    // The new data is stored before any rebuild, and `before` keeps the old values for the
    // comparisons below.
    m_shown = detail;
    // The action buttons hold a copy of the summary. If the flag changed and the bar stayed, its
    // button would still ask for the state the mail is already in.
    if (before.summary.isFlagged != detail->summary.isFlagged || before.summary.folder != detail->summary.folder
        || before.summary.accountID != detail->summary.accountID)
        buildActions(*detail);
    // Text and HTML count for the header too: the code is looked for in the text, and "Load
    // images" depends on there being HTML.
    if (before.summary.subject != detail->summary.subject || before.summary.from != detail->summary.from
        || before.summary.date != detail->summary.date || before.to != detail->to
        || before.attachments != detail->attachments || before.text != detail->text || before.html != detail->html)
        buildHeader(*detail);
    if (before.text != detail->text || before.html != detail->html)
        buildBody(*detail);
}

// Replaces the content with actions, header, body and a reply holder that starts hidden. m_reply,
// m_html and m_body are cleared first because their widgets went with the old content; a stale
// m_reply would make followReply() take the new holder for one that already has its pane.
void MailReader::build(const MailDetail &detail)
{
    if (m_content)
        discard(m_content);
    m_reply = nullptr;
    m_html = nullptr;
    m_body = nullptr;
    m_shown = detail;
    m_shownID = detail.summary.id;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_actions = new QWidget(m_content);
    m_actions->setFixedHeight(actionsHeight);
    new QGridLayout(m_actions);
    column->addWidget(m_actions);
    column->addWidget(new DividerLine(Qt::Horizontal, m_content));
    m_header = new QWidget(m_content);
    new QVBoxLayout(m_header);
    column->addWidget(m_header);
    column->addWidget(new DividerLine(Qt::Horizontal, m_content));
    m_bodyArea = new QWidget(m_content);
    new QVBoxLayout(m_bodyArea);
    m_bodyArea->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodyArea, 1);
    m_replyHolder = new QWidget(m_content);
    m_replyHolder->setFixedHeight(340);
    auto *holder = new QVBoxLayout(m_replyHolder);
    holder->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_replyHolder);
    m_replyHolder->hide();
    m_layout->addWidget(m_content, 1);
    // A widget created under a visible parent stays hidden until it is shown. While the reader is
    // off screen this is not needed, as the content comes up with it.
    if (isVisible())
        m_content->show();

    buildActions(detail);
    buildHeader(detail);
    buildBody(detail);
    // A reply to this mail may already be in the model, for instance when the user comes back to
    // it, and its pane has to be made again in the new holder.
    followReply();
}

void MailReader::buildActions(const MailDetail &detail)
{
    clear(m_actions);
    m_actionButtons.clear();
    auto *grid = static_cast<QGridLayout *>(m_actions->layout());
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setSpacing(0);
    grid->setRowMinimumHeight(0, actionsHeight);
    grid->setColumnStretch(1, 1);
    // The tools and the labelled buttons get a container each, so placeActions() can measure them
    // and move the labelled ones as a block.
    m_tools = new QWidget(m_actions);
    auto *row = new QHBoxLayout(m_tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_labelled = new QWidget(m_actions);
    auto *labelled = new QHBoxLayout(m_labelled);
    labelled->setContentsMargins(0, 0, 0, 0);
    labelled->setSpacing(8);
    // A copy, because the click handlers capture it: a click acts on the mail its button was built
    // for.
    const MailSummary summary = detail.summary;
    const auto tool = [&](ToolGroup *group, const QString &icon, const QString &label, bool on, auto action) {
        auto *button = new MailToolButton(icon, label, 16, 32, group);
        button->setOn(on);
        connect(button, &QAbstractButton::clicked, this, action);
        group->add(button);
        m_actionButtons << button;
    };

    auto *answer = new ToolGroup(m_tools);
    tool(answer, u"reply"_s, Catalog::tr("Reply"), false, [this] { startReply(false); });
    tool(answer, u"reply-all"_s, Catalog::tr("Reply all"), false, [this] { startReply(true); });
    row->addWidget(answer, 0, Qt::AlignVCenter);

    // With neither move possible the group is left out, so no empty frame is drawn.
    const bool archive = m_mail->canMove(summary, MailFolderRole::archive);
    const bool trash = m_mail->canMove(summary, MailFolderRole::trash);
    if (archive || trash) {
        auto *move = new ToolGroup(m_tools);
        if (archive)
            tool(move, u"archive"_s, Catalog::tr("Archive"), false, [this, summary] {
                m_mail->change(MailChange::of(summary, MailChange::Kind::move, false, MailFolderRole::archive), summary);
            });
        if (trash)
            tool(move, u"delete"_s, Catalog::tr("Delete"), false, [this, summary] {
                m_mail->change(MailChange::of(summary, MailChange::Kind::move, false, MailFolderRole::trash), summary);
            });
        row->addWidget(move, 0, Qt::AlignVCenter);
    }

    auto *marks = new ToolGroup(m_tools);
    // The click asks for the opposite of the flag as it was when the bar was built. follow()
    // builds the bar again once the flag changes, so the next click goes the other way.
    tool(marks, u"flag"_s, summary.isFlagged ? Catalog::tr("Remove flag") : Catalog::tr("Flag"), summary.isFlagged,
         [this, summary] { m_mail->change(MailChange::of(summary, MailChange::Kind::flagged, !summary.isFlagged), summary); });
    tool(marks, u"mail"_s, Catalog::tr("Mark as unread"), false, [this, summary] {
        m_mail->change(MailChange::of(summary, MailChange::Kind::read, false), summary);
        // Closing the mail keeps opening it from marking it read again.
        m_mail->setSelectedID(std::nullopt);
    });
    row->addWidget(marks, 0, Qt::AlignVCenter);
    grid->addWidget(m_tools, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);

    const std::optional<MailReply> &reply = m_mail->reply();
    // Left out while a reply to this mail is open, since the reply pane has such a button of its
    // own. A reply to another mail does not count.
    if (!reply || reply->forID != summary.id) {
        SecondaryButton *write = mailLabelledButton(u"ai"_s, Catalog::tr("Write with AI"), 6, QString(), m_labelled);
        write->setToolTip(Catalog::tr("Your AI drafts a reply with what Zelk knows. You read it before sending."));
        // Off while the AI writes for whichever mail, not just for this one.
        write->setEnabled(!m_mail->writingFor());
        connect(write, &QAbstractButton::clicked, this, [this] { m_app->writeReplyWithAI(QString()); });
        labelled->addWidget(write);
        m_actionButtons << write;
    }
    SecondaryButton *save = mailLabelledButton(u"inbox"_s, Catalog::tr("Save to Inbox"), 8, QString(), m_labelled);
    connect(save, &QAbstractButton::clicked, this, [this, summary] { m_app->saveToInbox(summary); });
    labelled->addWidget(save);
    m_actionButtons << save;
    // Comes after both containers are filled, since it measures them.
    placeActions();
    showBuilt(m_actions);
}

// The labelled buttons sit right of the tools while both fit; else they go to a line of their
// own below, each label whole.
void MailReader::placeActions()
{
    if (!m_actions || !m_tools || !m_labelled)
        return;
    auto *grid = static_cast<QGridLayout *>(m_actions->layout());
    // Margins and the gap between the blocks included: tools of 260 and labels of 240 need 12 +
    // 260 + 8 + 240 + 12 = 532, so a reader 500 wide gets the second line.
    const int needed = 12 + m_tools->sizeHint().width() + 8 + m_labelled->sizeHint().width() + 12;
    const bool oneLine = needed <= width();
    // Taken out before it is added again, else the grid would hold it in two cells.
    grid->removeWidget(m_labelled);
    if (oneLine)
        grid->addWidget(m_labelled, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    else
        grid->addWidget(m_labelled, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    // The bar's height is fixed, so the second line has to be added to it: with labels 28 high, 56
    // + 28 + 12 = 96.
    const int below = oneLine ? 0 : m_labelled->sizeHint().height() + 12;
    m_actions->setFixedHeight(actionsHeight + below);
}

void MailReader::buildHeader(const MailDetail &detail)
{
    clear(m_header);
    m_attachments.clear();
    // Reset before the early return further down: a mail without chips must not leave pointers to
    // discarded buttons.
    m_code = m_loadImages = nullptr;
    auto *column = static_cast<QVBoxLayout *>(m_header->layout());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    const MailSummary &summary = detail.summary;

    m_subject = mailText(summary.subject.isEmpty() ? Catalog::tr("No subject") : summary.subject,
                         Theme::font(20, QFont::DemiBold), Theme::ink, m_header);
    m_subject->setWordWrap(true);
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_subject);

    auto *sender = new QWidget(m_header);
    auto *senderRow = new QHBoxLayout(sender);
    senderRow->setContentsMargins(0, 0, 0, 0);
    senderRow->setSpacing(12);
    senderRow->addWidget(new MailAvatar(summary.from, 40, sender), 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(mailText(displayName(summary.from), Theme::font(13, QFont::Medium), Theme::ink, sender));
    Label *address = mailText(summary.from.address, Theme::font(12), Theme::ink3, sender);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    who->addWidget(address);
    m_to = nullptr;
    // Without recipients there is no such line, and toLabel() gives null.
    if (!detail.to.isEmpty()) {
        QStringList names;
        for (const MailAddress &each : detail.to)
            names << displayName(each);
        m_to = mailText(Catalog::fill(Catalog::tr("To: %@"), {names.join(u", "_s)}), Theme::font(12), Theme::ink3, sender);
        who->addWidget(m_to);
    }
    senderRow->addLayout(who, 1);
    senderRow->addSpacing(8);
    // An invalid date leaves the label empty; a valid one is shown in the user's own time zone.
    m_date = mailText(summary.date.isValid() ? DisplayText::formatted(summary.date.toLocalTime(), u"yMMMdjmm"_s) : QString(),
                      Theme::font(12), Theme::ink3, sender);
    senderRow->addWidget(m_date, 0, Qt::AlignTop);
    column->addWidget(sender);

    const std::optional<QString> code = MailCode::find(summary.subject, detail.text);
    // Offered for HTML mail while images are off, without checking that the mail holds any.
    const bool holdsImages = !detail.html.isEmpty() && !m_showsImages;
    // Returning here keeps an empty row, and the 16 of spacing above it, out of the header.
    if (!code && detail.attachments.isEmpty() && !holdsImages) {
        showBuilt(m_header);
        return;
    }
    auto *chips = new QWidget(m_header);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    if (code) {
        auto *copy = new SecondaryButton(Catalog::fill(Catalog::tr("Copy code %@"), {*code}), true, chips);
        copy->setAccessibleName(copy->text());
        connect(copy, &QAbstractButton::clicked, this, [this, code = *code] { copyCode(code); });
        chipRow->addWidget(copy);
        m_code = copy;
    }
    if (!detail.attachments.isEmpty()) {
        auto *scroll = new QScrollArea(chips);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        // One line of fixed height without scroll bars: a long row of files is cut to the space
        // there is instead of widening the header.
        scroll->setFixedHeight(28);
        scroll->viewport()->setAutoFillBackground(false);
        auto *strip = new QWidget;
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(0, 0, 0, 0);
        stripRow->setSpacing(8);
        for (const MailAttachment &attachment : detail.attachments) {
            auto *file = new SecondaryButton(attachment.name, true, strip);
            file->setAccessibleName(attachment.name);
            // Counted in thousands, so 1,500,000 bytes reads as 1.5 MB in an English locale.
            file->setToolTip(QLocale().formattedDataSize(attachment.size, 1, QLocale::DataSizeSIFormat));
            connect(file, &QAbstractButton::clicked, this,
                    [this, attachment, summary] { m_mail->save(attachment, summary); });
            stripRow->addWidget(file);
            m_attachments << file;
        }
        stripRow->addStretch(1);
        // Hands the strip, made without a parent, to the area. The call also switches the strip's
        // background fill on, so switching it off has to come afterwards.
        scroll->setWidget(strip);
        // The area would fill its content with the window's colour.
        strip->setAutoFillBackground(false);
        chipRow->addWidget(scroll, 1);
    } else {
        chipRow->addStretch(1);
    }
    if (holdsImages) {
        auto *load = new SecondaryButton(Catalog::tr("Load images"), true, chips);
        load->setAccessibleName(load->text());
        load->setToolTip(Catalog::tr("Images can tell the sender that you opened this email."));
        connect(load, &QAbstractButton::clicked, this, [this] { setShowsImages(true); });
        chipRow->addWidget(load);
        m_loadImages = load;
    }
    column->addWidget(chips);
    showBuilt(m_header);
}

// HTML wins when the mail has both forms; the plain text is shown just when the HTML is empty. One
// of m_html and m_body is set afterwards and the other is null.
void MailReader::buildBody(const MailDetail &detail)
{
    clear(m_bodyArea);
    m_html = nullptr;
    m_body = nullptr;
    // placeCorners() may have left margins of 1 for a web page. The layout is used again, and
    // plain text needs none.
    m_bodyArea->layout()->setContentsMargins(0, 0, 0, 0);
    if (!detail.html.isEmpty()) {
        m_html = new MailHtmlView(m_bodyArea);
        m_html->showMail(detail.html, m_showsImages);
        m_bodyArea->layout()->addWidget(m_html);
        showBuilt(m_bodyArea);
        placeCorners();
        return;
    }
    auto *scroll = new ScrollPage(QMargins(24, 24, 24, 24), 0, m_bodyArea);
    m_body = mailText(detail.text, Theme::font(13), Theme::ink, scroll->page());
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->column()->addWidget(m_body);
    scroll->finish();
    m_bodyArea->layout()->addWidget(scroll);
    showBuilt(m_bodyArea);
    placeCorners();
}

// The pane is made by followReply() once the model reports the reply, so it is looked for after
// the call and not before.
void MailReader::startReply(bool all)
{
    m_mail->startReply(all);
    // What the user types next is the reply.
    if (m_reply)
        m_reply->editor()->setFocus(Qt::OtherFocusReason);
}

// Makes the pane when the reply answers the shown mail and there is none yet, and drops it when
// the reply is gone or belongs to another mail. A change within the same reply takes neither
// branch, so the pane keeps its cursor and focus.
void MailReader::followReply()
{
    if (!m_shown)
        return;
    const std::optional<MailReply> &reply = m_mail->reply();
    const bool answering = reply && reply->forID == m_shown->summary.id;
    if (answering && !m_reply) {
        m_reply = new MailReplyPane(m_app, m_replyHolder);
        m_replyHolder->layout()->addWidget(m_reply);
        m_replyHolder->show();
        showBuilt(m_replyHolder);
        // "Write with AI" leaves the bar now that the pane offers it; the other branch brings it
        // back.
        buildActions(*m_shown);
    } else if (!answering && m_reply) {
        discard(m_reply);
        m_reply = nullptr;
        m_replyHolder->hide();
        buildActions(*m_shown);
    }
    placeCorners();
}

void MailReader::copyCode(const QString &code)
{
    // The whole clipboard is replaced: the code as plain text, nothing beside it.
    auto *data = new QMimeData;
    data->setText(code);
    // The clipboard takes ownership of `data`, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    m_app->setToast(Toast(Catalog::tr("Code copied")));
}

} // namespace zelk
