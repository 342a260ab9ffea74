// The first-run flow shown in the main window while no vault is open: five steps (welcome,
// context, assistants, sync, preview) that gather a folder, what the notes are for, a method,
// the allowed assistants and a sync option as view state only; "Create my vault" then creates
// or adopts the folder, opens it (the main window takes the onboarding's place), stores the
// assistant permissions and starts the sync. Folder scans and the adoption run on pool threads,
// their results applied on the main thread, where the view lives.
#pragma once

#include "assistant/AssistantRequest.h"
#include "support/RawValue.h"
#include "views/review/OrganizationChoice.h"
#include "vault/Organization.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace zelk {

class AppModel;
class Button;
class Mascot;

class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    struct Step : RawValueEnum<Step>
    {
        enum Value : quint8 { welcome, context, assistants, sync, preview };
        static constexpr std::array<QStringView, 5> rawValues{u"welcome", u"context", u"assistants", u"sync", u"preview"};
        constexpr Step(Value v = welcome) : value(v) {}
        constexpr operator Value() const { return value; }
        Value value;
    };
    struct Life : RawValueEnum<Life>
    {
        enum Value : quint8 { work, side, study, personal };
        // Also the chips' catalog keys.
        static constexpr std::array<QStringView, 4> rawValues{u"Work", u"Side projects", u"Study", u"Personal life"};
        constexpr Life(Value v = work) : value(v) {}
        constexpr operator Value() const { return value; }
        Value value;
    };
    enum class SyncChoice { local, icloud, github };

    // The two folder panels, behind one seam: `chosen` gets the confirmed path, and is not called
    // when the panel is cancelled or yields nothing. Unset, QFileDialogs are shown.
    enum class Panel { existingFolder, newLocation };
    using Chooser = std::function<void(QWidget *over, Panel panel, std::function<void(const QString &)> chosen)>;
    static Chooser chooser;

    explicit OnboardingView(AppModel *model, QWidget *parent = nullptr);

    // The step a stored "onboardingStep" names exactly, else welcome.
    static Step firstStep(const QVariant &stored);
    // The methods listed by the context step.
    static QList<OrganizationMethodInfo> visibleMethods(bool startFresh, bool showsOtherMethods, Organization::Method method);
    // Area folder names (translated) for what the notes are for, in the fixed order.
    static QStringList suggestedAreas(const QSet<Life> &life);
    // min(width / 1280, 1).
    static qreal scaleFor(int width);

    Step step() const { return m_step; }
    void setStep(Step step);
    const std::optional<QString> &chosenFolder() const { return m_chosenFolder; }
    bool startFresh() const { return m_startFresh; }
    const QSet<Life> &life() const { return m_life; }
    void toggleLife(Life life);
    Organization::Method method() const { return m_method; }
    void setMethod(Organization::Method method);
    bool showsOtherMethods() const { return m_showsOtherMethods; }
    int existingNotes() const { return m_existingNotes; }
    const QSet<AssistantProvider> &allowed() const { return m_allowed; }
    void setAllowed(AssistantProvider provider, bool on);
    SyncChoice syncChoice() const { return m_syncChoice; }
    // Ignored for iCloud while iCloud Drive is not available.
    void setSyncChoice(SyncChoice choice);
    const QString &remote() const { return m_remote; }
    void setRemote(const QString &remote);
    qreal scale() const { return m_scale; }

    QList<OrganizationMethodInfo> visibleMethods() const;
    // The chosen existing folder's top-level folders, in the scan's order; read once per chosen
    // folder (empty for a new vault, before the scan has answered, or when it failed).
    const QStringList &existingFolders() const { return m_existingFolders; }
    Organization organization() const;
    QStringList suggestedAreas() const;
    // The header texts of the structure tree, as shown (areas under the areas place, Inbox last).
    struct TreeRow
    {
        enum Kind { header, item, inbox } kind;
        QString text;
    };
    QList<TreeRow> tree() const;

    // The welcome actions: the panel, then (once the folder's top level is read) the context step.
    void chooseFolder();
    void chooseNewLocation();
    // Continue on the context step: step 3 at once, the notes of an existing folder counted on
    // a pool thread (a count for an earlier folder or an earlier press is dropped).
    void prepareOverview();
    // Creates or adopts the vault off the main thread, then opens it; a failure goes to the error
    // notice and the flow stays where it is. Nothing without a chosen folder, or while one runs.
    void create();
    bool isCreating() const { return m_creating; }
    void applySync(const QString &folder);

    // Draws the current step anew, in the colours of the current theme and appearance.
    void redraw();

    // The current step's screen and the mascot drawn over it (none on the preview).
    QWidget *page() const { return m_page; }
    Mascot *mascot() const { return m_mascot; }

Q_SIGNALS:
    void stepChanged();
    // The folder's top level was read and applied.
    void folderRead();
    // A note count reached the view.
    void notesCounted();
    // create() ended without opening a vault.
    void createFailed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showStep();
    void stepEntered();
    void placeMascot();
    void useExistingFolder(const QString &folder);
    void useNewLocation(const QString &folder);
    void refreshAssistants();
    static void applySync(AppModel *model, SyncChoice choice, const QString &remote, const QString &folder);

    QWidget *stepHeader(const QString &eyebrow, const QString &title, const QString &detail, QWidget *parent);
    QWidget *stepButtons(Step back, Step next, bool canContinue, QWidget *parent, std::function<void()> onContinue = {});
    QWidget *welcome(QWidget *parent);
    QWidget *choice(const QString &title, const QString &detail, bool soft, std::function<void()> action, QWidget *icon, QWidget *parent);
    QWidget *context(QWidget *parent);
    Button *chip(const QString &label, bool on, std::function<void()> action, QWidget *parent);
    QWidget *assistantsForm(QWidget *parent);
    QWidget *syncForm(QWidget *parent);
    Button *syncOption(SyncChoice choice, const QString &title, const QString &detail, QWidget *mark, QWidget *parent);
    QWidget *preview(QWidget *parent);
    QWidget *treeHeader(const QString &text, QWidget *parent);
    QWidget *treeItem(const QString &text, QWidget *parent);
    // A step screen laid out in the frame's insets, the content at most `maxWidth` wide.
    QWidget *framed(QWidget *content, int maxWidth, int top, QWidget *parent);

    AppModel *m_model;
    Step m_step;
    std::optional<QString> m_chosenFolder;
    bool m_startFresh = false;
    QSet<Life> m_life{Life::work, Life::personal};
    Organization::Method m_method = Organization::Method::zelk;
    bool m_showsOtherMethods = false;
    int m_existingNotes = 0;
    QSet<AssistantProvider> m_allowed;
    SyncChoice m_syncChoice = SyncChoice::local;
    QString m_remote;
    QStringList m_existingFolders;
    qreal m_scale = 1;
    bool m_creating = false;
    // Each chosen folder and each count asked for takes the next number; a late answer with
    // an older one is dropped.
    quint64 m_choice = 0;
    quint64 m_count = 0;

    QPointer<QWidget> m_page;
    QPointer<Mascot> m_mascot;
    QPointF m_mascotCentre;
};

} // namespace zelk
