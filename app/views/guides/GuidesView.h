// "Learn the method": the built-in guides in the content language, the one that fits the
// vault's way of organising as the large card, the other three as small cards with a mascot,
// each with its reading time or "Done" once its lesson is finished. A card opens its lesson.
// Only reads; drawn again when the snapshot or the stored progress changes. Main thread only.
#pragma once

#include "design/Mascot.h"
#include "services/Guide.h"

#include <QSet>
#include <QWidget>

namespace zelk {

class AppModel;
class Button;
class ScrollPage;

class GuidesView : public QWidget
{
    Q_OBJECT

public:
    explicit GuidesView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The guides shown, in order: the library for the content language and the vault's method.
    QList<Guide::Guide> guides() const;
    // "%lld min read" of a guide, translated.
    static QString readingTime(const Guide::Guide &guide);
    // The ids of the finished guides, as stored now.
    static QSet<QString> completed();
    // The card buttons, in order (empty unless there are exactly four guides).
    QList<Button *> cards() const { return m_cards; }

    void redraw();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Button *opening(const Guide::Guide &guide, QWidget *label);
    QWidget *hero(const Guide::Guide &guide, const QSet<QString> &done);
    QWidget *card(const Guide::Guide &guide, Mascot::Pose pose, const QSet<QString> &done);
    QWidget *status(const Guide::Guide &guide, const QSet<QString> &done, QWidget *parent);

    AppModel *m_model;
    ScrollPage *m_page;
    QList<Button *> m_cards;
    QString m_shownProgress;
};

} // namespace zelk
