// An assistant's answer drawn as a column of blocks: paragraphs, headings, lists, quotes and
// code, with inline Markdown and note links in every block of running text. It only draws:
// a clicked link's address goes out through `linkActivated`, for the screen to open.
// A new text re-lays only the blocks that changed, so a streamed answer stays cheap.
#pragma once

#include "ai/ChatMarkdown.h"
#include "design/PageElements.h"
#include "design/Theme.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zelk {

// Selectable rich text of one block's inline Markdown; a link click is emitted, never opened.
class BlockText : public Label
{
    Q_OBJECT

public:
    BlockText(const QString &markdown, const QFont &font, const ZColor &color, QWidget *parent = nullptr);
    void setMarkdown(const QString &markdown);
    const QString &markdown() const { return m_markdown; }

private:
    QString m_markdown;
};

// A rounded fill behind a block: the palette's surface in the light appearance, #19191C in the
// dark one (`fill`), or any other colour.
class BlockSurface : public QWidget
{
    Q_OBJECT

public:
    BlockSurface(qreal radius, std::function<ZColor()> fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    std::function<ZColor()> m_fill;
};

class ChatBlocksView : public QWidget
{
    Q_OBJECT

public:
    ChatBlocksView(const QString &text, const ZColor &color, QWidget *parent = nullptr);

    // With `progressive`, at most `blocksPerPass` new blocks are made now and the rest on the
    // next turns of the event loop, so a long answer arriving at once never holds the window up.
    void setText(const QString &text, bool progressive = false);
    static constexpr int blocksPerPass = 2;
    const QString &text() const { return m_text; }
    const QList<ChatBlock> &blocks() const { return m_target; }
    // The widget of each block, in order.
    QList<QWidget *> blockWidgets() const { return m_widgets; }
    // Every text label of the blocks, in order (code blocks included).
    QList<QLabel *> labels() const;

Q_SIGNALS:
    void linkActivated(const QString &address);

private:
    QWidget *make(const ChatBlock &block);
    // Puts the new text into the block's widget when the kind allows it.
    bool update(QWidget *widget, const ChatBlock &old, const ChatBlock &block);
    void apply(const QList<ChatBlock> &blocks, int newLimit);

    QString m_text;
    ZColor m_color;
    QList<ChatBlock> m_blocks;
    // What the text holds; `m_blocks` catches up with it when it is laid out progressively.
    QList<ChatBlock> m_target;
    bool m_catchingUp = false;
    QList<QWidget *> m_widgets;
    QVBoxLayout *m_layout;
};

} // namespace zelk
