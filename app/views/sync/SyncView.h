// The sync screen: the vault's safe copy in a git repository (the GitHub card, with the state,
// the repository, the automatic interval and the last commit) or in iCloud Drive (the iCloud
// card), the problem of the last failed sync and the recent commits. It keeps no state: it
// draws the model's sync status and asks its questions through the model. Main thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class ScrollPage;

class SyncView : public QWidget
{
    Q_OBJECT

public:
    explicit SyncView(AppModel *model, QWidget *parent = nullptr);
    // The screen of the route, and the automatic sync for the main view's life.
    static void registerRoute();

    // The git hosting service named on the screen.
    static const QString host;

    QString title() const;
    // "Off", "Every hour", "Every %lld minutes".
    static QString intervalLabel(int minutes);
    // The remote without the host's web and SSH prefixes and without ".git", wherever they stand.
    static QString shortRemote(const std::optional<QString> &remote);
    // The questions; each acts through the model once confirmed.
    void askToStopGitHub();
    void askForRepository();
    void askToLeaveICloud();
    void askToMove();
    static void showRepositoryPrompt(AppModel *model);

    void redraw();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool inICloud() const;
    QWidget *github(QWidget *parent);
    QWidget *icloud(QWidget *parent);
    QWidget *history();
    QWidget *fact(QWidget *card, const QString &label, QWidget *value);

    AppModel *m_model;
    ScrollPage *m_page;
};

} // namespace zelk
