// The overview: the greeting and how much waits, the Inbox card with Start triage, the next
// weekly review, the projects that have stalled and the areas gone quiet, and the five notes
// changed last. It only reads: everything is worked out afresh from the model, against the
// clock, whenever the snapshot or the notes to sort change. Main thread only.
#pragma once

#include "services/Insights.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

namespace zelk {

class AppModel;
class Label;
class ScrollPage;

class HomeView : public QWidget
{
    Q_OBJECT

public:
    explicit HomeView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // "3 notes are waiting, and 1 project has gone quiet."
    static QString summary(qsizetype unsorted, qsizetype stalled);
    // The notes changed last, newest first, without the application's own pages; equal
    // times keep scan order.
    static QList<Note> recentNotes(const VaultSnapshot &snapshot, qsizetype count = 5);
    // The time the screen draws against; the clock unless a test holds it.
    static std::function<QDateTime()> now;

    ScrollPage *page() const { return m_page; }
    // Draws everything again from the model.
    void redraw();

private:
    QWidget *header(const QDateTime &at, qsizetype stalled);
    QWidget *inboxCard(qsizetype count);
    QWidget *reviewCard(const QDateTime &now);
    QWidget *list(const QString &title, bool isEmpty, const QString &empty, const QList<QWidget *> &rows);
    QWidget *collectionRow(const CollectionSummary &summary, const QDateTime &now, bool withDot);
    QWidget *noteRow(const Note &note, const QDateTime &now);

    AppModel *m_model;
    ScrollPage *m_page;
};

} // namespace zelk
