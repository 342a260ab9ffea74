// The weekly review screen (route "review"): four steps (empty the Inbox, check the projects
// that went quiet, look at the quiet areas and the notes' health, choose up to three focus
// items) and, once this week's review note exists, the done view with the next review's day.
// Step, focus texts and the review-again flag live in the model. The lists are worked out on
// show, on each snapshot, step change and minute of the model's clock, and a step's page is
// built again only when what it shows changed. Main thread only.
#pragma once

#include "services/Insights.h"
#include "vault/Organization.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

class QShortcut;
class QTimer;
class QVBoxLayout;

namespace zelk {

class AppModel;
class QuietButton;
class PrimaryButton;
class ScrollPage;
class ReviewProgress;

class ReviewView : public QWidget
{
    Q_OBJECT

public:
    // A review note newer than this counts as this week's review.
    static constexpr qint64 doneForSeconds = 6 * 24 * 60 * 60;

    explicit ReviewView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // "Next one on" and the first Sunday after `now`'s calendar day, as "Sunday, Mar 23".
    static QString nextReviewText(const QDateTime &now, const QLocale &locale = QLocale());
    bool isDoneThisWeek() const;
    bool showsDoneView() const { return m_doneShown; }
    // Works the screen out again from the model; builds only what changed.
    void refresh();

    QShortcut *continueKey() const { return m_return; }
    int pageBuilds() const { return m_builds; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What a step shows, worked out before anything is built.
    struct StepFigures
    {
        qsizetype unsorted = 0;
        QList<CollectionSummary> projects;
        std::optional<Organization::Place> archive;
        QList<CollectionSummary> areas;
        qsizetype issues = 0;
    };

    void showDone(const QDateTime &now);
    void showStep(int step, const QDateTime &now);
    QWidget *header(QWidget *parent, const QString &title, const QString &subtitle, int pose);
    QWidget *clear(QWidget *parent, const QString &text);
    void inbox(QVBoxLayout *column, QWidget *parent, const StepFigures &figures);
    void projects(QVBoxLayout *column, QWidget *parent, const StepFigures &figures);
    void context(QVBoxLayout *column, QWidget *parent, const QDateTime &now, const StepFigures &figures);
    void focus(QVBoxLayout *column, QWidget *parent);
    void advance();
    void armMinute();

    AppModel *m_model;
    QWidget *m_done;
    QWidget *m_review;
    ReviewProgress *m_progress;
    ScrollPage *m_page;
    QuietButton *m_back;
    PrimaryButton *m_continue;
    PrimaryButton *m_finish;
    QShortcut *m_return;
    QShortcut *m_enter;
    QTimer *m_minute;
    bool m_doneShown = false;
    bool m_stale = false;
    qint64 m_refreshedMinute = 0;
    QString m_doneKey;
    QString m_pageKey;
    int m_builds = 0;
};

} // namespace zelk
