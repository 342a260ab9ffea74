// The screens of the routes "projects", "areas" and "resources": the collections of one role
// with their counts and a button for a new one. Projects are a table of status and progress or
// folder cards, areas cards that tell how long since they were touched or folder cards, topics
// columns of their newest notes. Everything is drawn again from each snapshot; only the two
// layout choices ("projectsLayout", "areasLayout") are kept, in the settings. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "design/Theme.h"
#include "services/Insights.h"
#include "views/browse/FolderGrid.h"

#include <QDateTime>
#include <QWidget>
#include <array>

class QMenu;

namespace zelk {

class AppModel;
class CollectionLayoutPicker;
class ScrollPage;

class DotMeter;

// One project of the table, painted in one piece under its divider: the name, the status dot
// and word, the steps meter with "2 of 5" (or "No steps"), the note count and the last
// activity, in the table's column widths; the meter is its one child.
class ProjectRow : public Button
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 48;
    static constexpr int spacing = 16;
    static constexpr std::array<int, 4> widths{84, 170, 60, 100};

    ProjectRow(const CollectionSummary &item, const QDateTime &now, QWidget *parent = nullptr);

    // The five cells' texts as painted.
    QStringList cells() const;
    // The meter, null for a project without steps.
    DotMeter *meter() const { return m_meter; }
    QSize sizeHint() const override { return {0, rowHeight + 1}; }
    QSize minimumSizeHint() const override { return {0, rowHeight + 1}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The cell `column` (0 the name) in the row.
    QRectF cell(int column) const;

    QString m_name;
    ProjectStatus m_status;
    QString m_steps;
    bool m_hasSteps;
    QString m_notes;
    QString m_last;
    DotMeter *m_meter = nullptr;
};

class CollectionsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int quietAfterDays = Insights::untouchedAfterDays;

    CollectionsView(AppModel *model, Bucket bucket, QWidget *parent = nullptr);
    static void registerRoutes();

    Bucket bucket() const { return m_bucket; }
    // The stored choice of the role's settings key, its default when unknown or missing.
    static CollectionLayout storedLayout(Bucket bucket);
    static void storeLayout(Bucket bucket, CollectionLayout layout);
    CollectionLayout layout() const { return storedLayout(m_bucket); }

    ScrollPage *page() const { return m_page; }
    CollectionLayoutPicker *picker() const { return m_picker; }
    FolderGrid *grid() const { return m_grid; }
    // The collection menu for one of the shown folders; the caller owns it.
    QMenu *menuFor(const FolderNode &folder) const;

    // The texts of the screen.
    static bool isQuiet(const CollectionSummary &item, const QDateTime &now);
    static QString title(Bucket bucket, const QList<CollectionSummary> &items, Organization::Method method);
    static QString subtitle(Bucket bucket, const QList<CollectionSummary> &items, const QDateTime &now);
    static QString statusWord(ProjectStatus status);
    static ZColor statusColor(ProjectStatus status);
    static QString projectDetail(const CollectionSummary &item, const QDateTime &now);
    static QString areaDetail(const CollectionSummary &item, const QDateTime &now);
    static QString detail(const CollectionSummary &item, bool quiet, const QDateTime &now);

private:
    void build();
    QWidget *header(const QList<CollectionSummary> &items, const QDateTime &now);
    QWidget *table(const QList<CollectionSummary> &items, const QDateTime &now);
    QWidget *areaCards(const QList<CollectionSummary> &items, const QDateTime &now);
    QWidget *topics(const QList<CollectionSummary> &items);
    // Shows the collection menu on a secondary click of `widget`.
    void offerMenu(QWidget *widget, const FolderNode &folder);

    AppModel *m_model;
    Bucket m_bucket;
    ScrollPage *m_page;
    CollectionLayoutPicker *m_picker = nullptr;
    FolderGrid *m_grid = nullptr;
};

} // namespace zelk
