// The context health screen (route "health"): what makes the notes harder to trust, grouped by
// kind in a fixed order, each group a paged list of rows that open the note or folder they
// name, and a button that hands the question of contradictions to the chat. It only reports.
// The check runs when the screen is shown, on each snapshot and each minute of the model's
// clock while shown, never while painting; a group's list keeps its expansion across rescans.
// Main thread only.
#pragma once

#include "services/ContextHealth.h"

#include <QList>
#include <QWidget>
#include <array>

class QStringListModel;
class QTimer;

namespace zelk {

class AppModel;
class Label;
class Paged;
class ScrollPage;
class SecondaryButton;

class ContextHealthView : public QWidget
{
    Q_OBJECT

public:
    explicit ContextHealthView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The kinds in the screen's order, each with its heading key.
    struct Section
    {
        ContextIssue::Kind kind;
        const char *title;
    };
    static const std::array<Section, 6> &sections();

    // The second line of an issue's row.
    static QString detail(const ContextIssue &issue);
    // Where clicking an issue's row goes.
    void open(const ContextIssue &issue);
    // Runs the check again and shows what changed.
    void refresh();

    // What the screen shows now.
    const QList<ContextIssue> &issues() const { return m_issues; }
    Paged *list(ContextIssue::Kind kind) const;
    SecondaryButton *askButton() const { return m_ask; }
    int checks() const { return m_checks; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Group
    {
        QWidget *box = nullptr;
        Label *count = nullptr;
        Paged *list = nullptr;
        QStringListModel *ids = nullptr;
        QList<ContextIssue> issues;
    };

    QWidget *row(const ContextIssue &issue);
    void armMinute();

    AppModel *m_model;
    ScrollPage *m_page;
    SecondaryButton *m_ask;
    QWidget *m_clear;
    std::array<Group, 6> m_groups;
    QList<ContextIssue> m_issues;
    QTimer *m_minute;
    // The snapshot changed while the screen was hidden.
    bool m_stale = false;
    // How many checks ran, and the minute of the model's clock of the last one.
    int m_checks = 0;
    qint64 m_checkedMinute = 0;
};

} // namespace zelk
