// The whole content of the main window: the onboarding while no vault is open, else
// the main view; the modal host over everything; the folder-icon picker while the model names
// a folder. A theme or an appearance change builds the main view anew (every screen's own state
// and the loops start afresh; the onboarding keeps its choices and is only redrawn) and gives Qt's own widgets the theme's palette; the application
// becoming active again rescans the vault. Main thread only.
#pragma once

#include "design/IconPicker.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace zelk {

class AppModel;
class MainView;
class ModalHost;
class NoticeClock;

class RootView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 640;

    using ClockFactory = std::function<std::unique_ptr<NoticeClock>()>;
    // `noticeClock` makes the clock the main view's notices wait on (tests give their own).
    explicit RootView(AppModel *model, ClockFactory noticeClock = {}, QWidget *parent = nullptr);
    // The onboarding or the main view.
    QWidget *content() const { return m_content; }
    MainView *mainView() const;
    // What the content is disabled through while a question is shown.
    QWidget *frame() const { return m_frame; }
    ModalHost *modalHost() const { return m_host; }
    IconPicker *iconPicker() const { return m_picker; }
    // The theme id and the colour scheme: the content lives while this stays the same.
    QString identity() const;
    // Builds the content anew.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followIdentity();
    void followVault();
    void followIconFolder();
    void applyPalette();

    AppModel *m_model;
    ClockFactory m_noticeClock;
    QWidget *m_frame;
    QPointer<QWidget> m_content;
    ModalHost *m_host;
    QPointer<IconPicker> m_picker;
    QString m_identity;
    bool m_hasVault = false;
    bool m_wasActive = false;
    bool m_everActive = false;
};

} // namespace zelk
