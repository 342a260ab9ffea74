// The one card through which the application asks its questions: the request it is given is
// shown over the whole window on a shaded backdrop, with the content beneath disabled; the
// answer clears the card and says so (`cleared`, for whoever holds the request) first, and only
// then reaches the request's action, so the action may post the next one. Main thread only.
// Knows nothing of the application model: whoever holds the request presents it.
#pragma once

#include "design/ModalRequest.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <QCalendarWidget>

namespace zelk {

class Button;
class ZelkField;

class ModalHost : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 420;
    static constexpr qreal backdropOpacity = 0.28;
    // Typing goes into a prompt this long after its card appears.
    static constexpr int focusDelayMs = 60;

    // Lies over the whole of `parent`; `content` is what it disables while a request is shown.
    ModalHost(QWidget *content, QWidget *parent);

    // Shows `request`, or clears the card for none; the same request again keeps its card.
    void present(const std::optional<ModalRequest> &request);

    // Clears the card at once, without an animation, and says so.
    void dismiss();

    // The card now shown, and its parts (null when the kind has none).
    QWidget *card() const { return m_card; }
    ZelkField *field() const { return m_field; }
    QCalendarWidget *calendar() const { return m_calendar; }
    Button *confirmButton() const { return m_confirm; }
    Button *cancelButton() const { return m_cancel; }
    QVariantAnimation *appearance() { return &m_appearance; }
    // The date picker's value.
    QDateTime date() const { return m_date; }

Q_SIGNALS:
    // The card was answered or dismissed: the request it showed is over.
    void cleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build(const ModalRequest &request);
    void clear();
    void place();
    void submit(const ModalRequest::Prompt &prompt);
    void updateConfirm();
    qreal progress() const { return m_progress; }

    QPointer<QWidget> m_content;
    QUuid m_shownID;
    QPointer<QWidget> m_card;
    QPointer<ZelkField> m_field;
    QPointer<QCalendarWidget> m_calendar;
    QPointer<Button> m_confirm;
    QPointer<Button> m_cancel;
    QDateTime m_date = QDateTime::currentDateTime();
    QVariantAnimation m_appearance;
    qreal m_progress = 0;
    QImage m_shadow;
    bool m_pressedOnBackdrop = false;
};

} // namespace zelk
