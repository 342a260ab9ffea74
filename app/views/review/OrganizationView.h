// The organization screen: which method the vault follows, a switch to another one previewed
// move by move (and the names that would clash) before the model carries it out, and, under the
// user's own folders, what each top-level folder is for. The plan is worked out once, off the
// main thread, when a method card is pressed; the organisation file changes only through the
// model. Main thread only.
#pragma once

#include "vault/Reorganize.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class Button;
class OrganizationChoice;
class ScrollPage;
class SelectMenu;

class OrganizationView : public QWidget
{
    Q_OBJECT

public:
    explicit OrganizationView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // Moves listed by name before the rest are counted.
    static constexpr int shownMoves = 12;

    // Plans the switch to `method`: the method in force (or no vault) closes the plan instead.
    // The plan arrives once worked out; a failure goes to the error notice and keeps the plan.
    void preview(Organization::Method method);
    const std::optional<OrganizationChange> &change() const { return m_change; }
    // A plan is being worked out.
    bool isPlanning() const { return m_planning > m_shownPlan; }

    QList<OrganizationChoice *> choices() const { return m_choices; }
    // Nothing unless the method in force is custom.
    QWidget *rolesSection() const { return m_roles; }
    // The role menu of a folder, by its name.
    SelectMenu *roleMenu(const QString &folder) const;
    // Nothing without a plan.
    QWidget *planCard() const { return m_plan; }
    Button *applyButton() const { return m_apply; }
    Button *cancelButton() const { return m_cancel; }

private:
    void follow();
    void showPlan(const std::optional<OrganizationChange> &change);
    QWidget *roles();
    QWidget *plan(const OrganizationChange &change);

    AppModel *m_model;
    ScrollPage *m_page;
    QWidget *m_methods;
    QWidget *m_rolesSlot;
    QWidget *m_rolesRow;
    QWidget *m_planSlot;
    QWidget *m_planRow;
    QList<OrganizationChoice *> m_choices;
    QWidget *m_roles = nullptr;
    std::optional<Organization> m_rolesOf;
    QWidget *m_plan = nullptr;
    Button *m_apply = nullptr;
    Button *m_cancel = nullptr;
    std::optional<OrganizationChange> m_change;
    // The newest plan asked for, and the newest one that came back or was dropped.
    int m_planning = 0;
    int m_shownPlan = 0;
};

} // namespace zelk
