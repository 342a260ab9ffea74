// The chat screen's small views: the provider picker (the tool of new conversations, with the
// list of tools and why one cannot answer) and the history row (one stored conversation with
// its tool, last change, running mark and delete button). Main thread only.
#pragma once

#include "assistant/ChatStore.h"
#include "design/PointerButton.h"

#include <QPointer>
#include <QWidget>

namespace zelk {

class AssistantBadge;
class ChatModel;
class ElidedLabel;
class Label;
class StatusDot;

class ProviderPicker : public QWidget
{
    Q_OBJECT

public:
    explicit ProviderPicker(ChatModel *chat, QWidget *parent = nullptr);
    // The open list goes first, while what it points into is still here.
    ~ProviderPicker() override;

    bool isOpen() const { return m_list && m_list->isVisible(); }
    void setOpen(bool open);
    Button *button() const { return m_button; }
    AssistantBadge *badge() const { return m_badge; }
    // The open list; none while closed.
    QWidget *list() const { return m_list; }
    // The open list's rows, in the order of the tools (empty while closed).
    QList<Button *> rows() const { return m_list ? m_rows : QList<Button *>(); }
    // The check and badge of each row, for what it shows.
    QList<QWidget *> checks() const { return m_list ? m_checks : QList<QWidget *>(); }
    QList<AssistantBadge *> rowBadges() const { return m_list ? m_rowBadges : QList<AssistantBadge *>(); }

private:
    void follow();

    ChatModel *m_chat;
    Button *m_button;
    AssistantBadge *m_badge;
    QPointer<QWidget> m_list;
    QList<Button *> m_rows;
    QList<QWidget *> m_checks;
    QList<AssistantBadge *> m_rowBadges;
};

class HistoryRow : public QWidget
{
    Q_OBJECT

public:
    HistoryRow(const ChatConversation &conversation, bool isSelected, bool isRunning, QWidget *parent = nullptr);

    const QUuid &id() const { return m_id; }
    SurfaceButton *mainButton() const { return m_main; }
    Button *deleteButton() const { return m_delete; }
    StatusDot *runningDot() const { return m_dot; }
    QString title() const;
    QString subtitle() const;
    bool isHovering() const { return m_hovering; }
    // The subtitle: the tool's name, " · " and the relative day of the last change.
    static QString subtitleFor(const ChatConversation &conversation);

Q_SIGNALS:
    void selected();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMark();

    QUuid m_id;
    bool m_running;
    bool m_hovering = false;
    SurfaceButton *m_main;
    ElidedLabel *m_title;
    Label *m_subtitle;
    Button *m_delete;
    StatusDot *m_dot = nullptr;
};

} // namespace zelk
