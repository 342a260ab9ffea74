// The exercise that ends a guide lesson, one of four kinds: file cards into places, catch
// drifting thoughts, tick the parts of a review, bold a note's key sentences. Each shows a
// title, the mascot's bubble and its area, and emits `completed` when it is finished (sorting
// and catching once, the other two each time the finishing action is repeated). Pure view
// state; nothing touches the vault. Main thread only.
#pragma once

#include "design/Mascot.h"
#include "design/PointerButton.h"
#include "services/Guide.h"
#include "vault/Bucket.h"
#include "views/guides/LessonConfetti.h"

#include <QMap>
#include <QVariantAnimation>
#include <QWidget>

namespace zelk {

class Label;

// One target of a sorting exercise.
struct GuidePlace
{
    Bucket role;
    QString title;

    bool operator==(const GuidePlace &) const = default;

    // The places a guide's sorting offers: the zelk method's five folders in the guide language
    // for "zelk-method", else Projects, Areas, Resources and Archive.
    static QList<GuidePlace> taught(const Guide::Guide &guide);
    // The icon of a role's place.
    static QString icon(Bucket role);
};

// Title, bubble, area: what every exercise page shares.
class PracticePage : public QWidget
{
    Q_OBJECT

public:
    SpeechBubble *bubble() const { return m_bubble; }

Q_SIGNALS:
    void completed();

protected:
    PracticePage(const QString &title, const QString &text, Mascot::Pose pose, QWidget *parent);
    void addArea(QWidget *area);

private:
    SpeechBubble *m_bubble;
};

// The exercise of a practice value; `places` is used by sorting only.
PracticePage *makePractice(const Guide::Practice &practice, const QList<GuidePlace> &places, QWidget *parent);

class PlaceButton;

class SortingPractice : public PracticePage
{
    Q_OBJECT

public:
    SortingPractice(const QList<Guide::SortItem> &items, const QList<GuidePlace> &places, QWidget *parent = nullptr);

    void choose(Bucket role);
    int index() const { return m_index; }
    int sortedCount(Bucket role) const { return m_sorted.value(role.value); }
    std::optional<Bucket> wrong() const { return m_wrong; }
    QList<PlaceButton *> placeButtons() const { return m_buttons; }
    QWidget *card() const { return m_card; }
    // The card's sideways displacement now: sin(amount × 4π) × 7.
    qreal shakeOffset() const;
    QVariantAnimation *shake() { return &m_shake; }

private:
    void redraw();

    QList<Guide::SortItem> m_items;
    QList<GuidePlace> m_places;
    int m_index = 0;
    QMap<int, int> m_sorted;
    std::optional<Bucket> m_wrong;
    std::optional<QString> m_reply;
    int m_shakes = 0;
    qreal m_amount = 0;
    QVariantAnimation m_shake;
    QWidget *m_card;
    Label *m_cardText;
    Label *m_allSorted;
    QList<PlaceButton *> m_buttons;
};

// A place of the sorting row: icon, title and count on the surface colour.
class PlaceButton : public Button
{
    Q_OBJECT

public:
    PlaceButton(const GuidePlace &place, QWidget *parent);

    const GuidePlace &place() const { return m_place; }
    void show(int count, bool amber);
    bool isAmber() const { return m_amber; }
    int count() const { return m_count; }
    QSize sizeHint() const override { return {120, 86}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GuidePlace m_place;
    int m_count = 0;
    bool m_amber = false;
};

class CatchingField;

class CatchingPractice : public PracticePage
{
    Q_OBJECT

public:
    CatchingPractice(const QStringList &thoughts, QWidget *parent = nullptr);

    // Displacement of thought `i` from the field's centre at `t` seconds.
    static QPointF offset(int i, double t);
    // Positions (in `thoughts`) not caught yet.
    QList<int> remaining() const;
    void catchAt(int position);
    QList<Button *> thoughtButtons() const;
    CatchingField *field() const { return m_field; }
    QString countText() const;

private:
    QStringList m_thoughts;
    QList<int> m_caught;
    CatchingField *m_field;
    Label *m_count;
};

// The drifting thoughts over the field's centre, on the frame timer until all are caught.
class CatchingField : public AnimatedWidget
{
    Q_OBJECT

public:
    CatchingField(const QStringList &thoughts, QWidget *parent);

    void setCaught(const QList<int> &caught);
    QList<Button *> buttons() const { return m_buttons; }
    void place();

Q_SIGNALS:
    void picked(int position);

protected:
    bool moving(double) const override { return m_caught.size() < m_buttons.size(); }
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Button *> m_buttons;
    QList<int> m_caught;
};

class ChecklistClock;

class ChecklistPractice : public PracticePage
{
    Q_OBJECT

public:
    ChecklistPractice(const QList<Guide::ReviewItem> &items, QWidget *parent = nullptr);

    void toggle(int position);
    int used() const;
    int budget() const;
    QList<Button *> rows() const { return m_rows; }
    ChecklistClock *clock() const { return m_clock; }

private:
    void redraw();

    QList<Guide::ReviewItem> m_items;
    QSet<int> m_ticked;
    QList<Button *> m_rows;
    ChecklistClock *m_clock;
};

// The ring of minutes: the surface circle, the accent arc of used ÷ budget from the top,
// clockwise, and the numbers in the middle.
class ChecklistClock : public QWidget
{
    Q_OBJECT

public:
    explicit ChecklistClock(QWidget *parent);
    void show(int used, int budget);
    QString usedText() const { return QString::number(m_used); }
    QString budgetText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_used = 0;
    int m_budget = 0;
};

class LayersPractice : public PracticePage
{
    Q_OBJECT

public:
    LayersPractice(const QList<Guide::Sentence> &sentences, const QString &summary, QWidget *parent = nullptr);

    void tap(int position);
    QSet<int> keys() const;
    QString message() const;
    std::optional<int> missed() const { return m_missed; }
    bool isBold(int position) const { return m_bolded.contains(position); }
    QList<Button *> rows() const { return m_rows; }
    QWidget *summaryLine() const { return m_summary; }

private:
    void redraw();

    QList<Guide::Sentence> m_sentences;
    QSet<int> m_bolded;
    std::optional<int> m_missed;
    QList<Button *> m_rows;
    QWidget *m_summary;
};

} // namespace zelk
