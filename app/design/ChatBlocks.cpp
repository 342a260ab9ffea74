/*
 * Parses a text into blocks and keeps one widget per block in a column. apply() compares the new
 * blocks with those already laid out, position by position: an equal block stays, one of the same
 * kind is usually changed in place, and others get a new widget. m_blocks and m_widgets run in
 * parallel, so an index means the same block in both. When a pass reaches its limit of new
 * widgets, a zero timer carries on towards m_target.
 */
#include "design/ChatBlocks.h"

#include "design/InlineMarkdown.h"
#include "design/PageElements.h"
#include "design/Shapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The note links are added to the Markdown source, so this step has to come before the source is
// turned into the label's text.
QString inlineText(const QString &markdown) { return InlineMarkdown::labelText(ChatLinks::linkingNotes(markdown)); }

ZColor blockBackground() { return Theme::surface(); }

QFont codeFont()
{
    QFont font = Theme::font(12.5);
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

BlockText::BlockText(const QString &markdown, const QFont &font, const ZColor &color, QWidget *parent)
    : Label(QString(), font, color, parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMarkdown(markdown);
}

void BlockText::setMarkdown(const QString &markdown)
{
    // The second condition lets the constructor's first call through, when an empty `markdown`
    // would already equal the empty m_markdown.
    if (markdown == m_markdown && !text().isEmpty())
        return;
    m_markdown = markdown;
    setText(inlineText(markdown));
}

BlockSurface::BlockSurface(qreal radius, std::function<ZColor()> fill, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill))
{
}

void BlockSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is asked for at each paint rather than stored, so a repaint is enough to follow a
    // change of appearance.
    Shapes::fill(painter, rect(), m_radius, m_fill().color());
}

ChatBlocksView::ChatBlocksView(const QString &text, const ZColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_layout(columnLayout(this, 10))
{
    setText(text);
}

void ChatBlocksView::setText(const QString &text, bool progressive)
{
    if (text == m_text && !m_widgets.isEmpty())
        return;
    m_text = text;
    m_target = ChatMarkdown::blocks(text);
    // Without `progressive` the limit is the number of blocks, which the count of new widgets
    // cannot reach before the loop ends, so everything is laid out in this one call.
    apply(m_target, progressive ? blocksPerPass : int(m_target.size()));
}

// `newLimit` counts widgets made, not blocks visited; kept and updated blocks are free. With a
// limit of 2, one block laid out and five wanted, the first is kept, the next two are made and the
// pass stops at the fourth. The next pass keeps three, makes the last two and is done.
void ChatBlocksView::apply(const QList<ChatBlock> &blocks, int newLimit)
{
    qsizetype made = 0;
    qsizetype shown = 0;
    for (; shown < blocks.size(); ++shown) {
        if (shown < m_blocks.size()) {
            // update() has already changed the widget when it returns true, so m_blocks must take
            // the new block along with it, or the next comparison would be made against text no
            // longer shown.
            if (m_blocks[shown] == blocks[shown] || update(m_widgets[shown], m_blocks[shown], blocks[shown])) {
                m_blocks[shown] = blocks[shown];
                continue;
            }
            if (made++ == newLimit)
                break;
            QWidget *replacement = make(blocks[shown]);
            // replaceWidget() hands back the old layout item, which the caller owns. Deleting it
            // does not delete the widget, which goes to discard() separately.
            delete m_layout->replaceWidget(m_widgets[shown], replacement);
            discard(m_widgets[shown]);
            m_widgets[shown] = replacement;
            m_blocks[shown] = blocks[shown];
        } else {
            if (made++ == newLimit)
                break;
            m_widgets.append(make(blocks[shown]));
            m_layout->addWidget(m_widgets.last());
            m_blocks.append(blocks[shown]);
        }
    }
    // Surplus widgets go only after each new block has its place; a pass that stopped early leaves
    // the old ones standing until a later pass gets to the end.
    if (shown == blocks.size()) {
        while (m_widgets.size() > blocks.size()) {
            discard(m_widgets.takeLast());
            m_blocks.removeLast();
        }
        return;
    }
    // The rest on the next turn, from whatever the text is by then.
    if (!m_catchingUp) {
        // One timer at a time, however many texts arrive meanwhile. The flag is cleared before
        // apply() runs, so that pass can queue another.
        m_catchingUp = true;
        QTimer::singleShot(0, this, [this] {
            m_catchingUp = false;
            apply(m_target, blocksPerPass);
        });
    }
}

QList<QLabel *> ChatBlocksView::labels() const
{
    QList<QLabel *> out;
    for (QWidget *widget : m_widgets) {
        // findChildren() leaves out the widget itself, and for a paragraph or a heading the widget
        // is the label.
        if (auto *label = qobject_cast<QLabel *>(widget))
            out << label;
        out << widget->findChildren<QLabel *>();
    }
    return out;
}

QWidget *ChatBlocksView::make(const ChatBlock &block)
{
    // Running text is made through here, so that a click on its links reaches the view's own
    // signal whatever the block it sits in.
    const auto text = [this](const QString &markdown, const QFont &font, const ZColor &color, QWidget *parent) {
        auto *label = new BlockText(markdown, font, color, parent);
        connect(label, &QLabel::linkActivated, this, &ChatBlocksView::linkActivated);
        return label;
    };
    switch (block.kind) {
    case ChatBlock::Kind::paragraph: return text(block.text, Theme::font(14), m_color, this);
    case ChatBlock::Kind::heading: {
        BlockText *heading = text(block.text, Theme::font(15, QFont::Medium), m_color, this);
        heading->setContentsMargins(0, 4, 0, 0);
        return heading;
    }
    case ChatBlock::Kind::list: {
        auto *list = new QWidget(this);
        QVBoxLayout *items = columnLayout(list, 5);
        for (const ChatBlock::Item &item : block.items) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *marker = new Label(item.marker, Theme::font(14), Theme::ink3, list);
            marker->setMinimumWidth(12);
            marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
            // update() finds the markers by this name; a search by type alone would also return
            // the item texts, since BlockText is a Label too.
            marker->setObjectName(QStringLiteral("marker"));
            row->addWidget(marker, 0, Qt::AlignTop);
            row->addWidget(text(item.text, Theme::font(14), m_color, list), 1);
            items->addLayout(row);
        }
        return list;
    }
    case ChatBlock::Kind::quote: {
        auto *quote = new BlockSurface(8, blockBackground, this);
        columnLayout(quote, 0, {12, 8, 12, 8})->addWidget(text(block.text, Theme::font(14), Theme::ink2, quote));
        return quote;
    }
    case ChatBlock::Kind::code: {
        auto *code = new BlockSurface(8, blockBackground, this);
        code->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *scroll = new QScrollArea(code);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto *label = new Label(block.text, codeFont(), Theme::ink, scroll);
        label->setObjectName(QStringLiteral("code"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setContentsMargins(12, 12, 12, 12);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(label);
        // Has to follow setWidget(), which turns the label's background filling on and would hide
        // the rounded surface.
        label->setAutoFillBackground(false);
        // As tall as the code; sideways it scrolls.
        scroll->setFixedHeight(label->sizeHint().height());
        columnLayout(code, 0)->addWidget(scroll);
        return code;
    }
    }
    // A kind without a case still gets an empty widget, which keeps m_widgets in step with
    // m_blocks.
    return new QWidget(this);
}

bool ChatBlocksView::update(QWidget *widget, const ChatBlock &old, const ChatBlock &block)
{
    if (old.kind != block.kind)
        return false;
    switch (block.kind) {
    case ChatBlock::Kind::paragraph:
    case ChatBlock::Kind::heading:
    case ChatBlock::Kind::quote: {
        // A paragraph or heading is the label itself; in a quote the label sits inside the
        // surface.
        auto *label = qobject_cast<BlockText *>(widget);
        if (!label)
            label = widget->findChild<BlockText *>();
        label->setMarkdown(block.text);
        return true;
    }
    case ChatBlock::Kind::list: {
        // A list that grows from three items to four is rebuilt, and so counts towards the limit
        // in apply(). With equal counts, the children come back in the order make() created them,
        // so index i is item i in both lists.
        if (old.items.size() != block.items.size())
            return false;
        const QList<BlockText *> texts = widget->findChildren<BlockText *>();
        const QList<Label *> markers = widget->findChildren<Label *>(QStringLiteral("marker"));
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            texts[i]->setMarkdown(block.items[i].text);
            markers[i]->setText(block.items[i].marker);
        }
        return true;
    }
    case ChatBlock::Kind::code: {
        auto *label = widget->findChild<Label *>(QStringLiteral("code"));
        label->setText(block.text);
        // The height was fixed for the old code, so added lines would be cut off without this.
        widget->findChild<QScrollArea *>()->setFixedHeight(label->sizeHint().height());
        return true;
    }
    }
    return false;
}

} // namespace zelk
