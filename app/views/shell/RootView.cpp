/*
 * Keeps one screen in the frame and swaps it when the model or the appearance changes. The follow
 * methods compare what the model says now with what was remembered (m_identity, m_hasVault, the
 * open picker's folder) and do nothing on a match, so a repeated signal costs no rebuild. The
 * constructor takes the first values before it connects the signals. rebuild() is the one place
 * that makes a screen.
 */
#include "views/shell/RootView.h"

#include "design/Appearance.h"
#include "design/Controls.h"
#include "design/IconPicker.h"
#include "design/ModalHost.h"
#include "design/Popups.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "views/onboarding/OnboardingView.h"
#include "views/shell/MainView.h"
#include "views/shell/ToastView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

RootView::RootView(AppModel *model, ClockFactory noticeClock, QWidget *parent)
    : QWidget(parent), m_model(model), m_noticeClock(std::move(noticeClock))
{
    setMinimumSize(minimumWidth, minimumHeight);
    m_frame = new QWidget(this);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new ModalHost(m_frame, this);
    model->present(m_host);
    m_identity = identity();
    m_hasVault = model->vault().has_value();
    // Before the palette: a new style resets it.
    Popups::install();
    applyPalette();
    rebuild();

    connect(model, &AppModel::themeIDChanged, this, &RootView::followIdentity);
    connect(&Appearance::shared(), &Appearance::changed, this, &RootView::followIdentity);
    connect(model, &AppModel::vaultChanged, this, &RootView::followVault);
    connect(model, &AppModel::iconFolderChanged, this, &RootView::followIconFolder);
    // Started in the background, both flags are false: the first activation only sets them, and
    // the next return after a loss of focus reloads. Built while the application is already
    // active, the first loss and return reloads.
    m_wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_everActive = m_wasActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        // Only coming back counts: not the window's first activation at start-up (the vault was
        // just scanned), nor losing focus.
        if (active && !m_wasActive && m_everActive)
            m_model->reload(true);
        m_wasActive = active;
        m_everActive = m_everActive || active;
    });
}

MainView *RootView::mainView() const
{
    return qobject_cast<MainView *>(m_content);
}

QString RootView::identity() const
{
    return m_model->themeID() + (Appearance::isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
}

void RootView::rebuild()
{
    // The onboarding's choices live only in its view: a new theme or appearance redraws it in place.
    if (auto *onboarding = qobject_cast<OnboardingView *>(m_content); onboarding && !m_model->vault()) {
        onboarding->redraw();
        return;
    }
    if (m_content) {
        // Focus inside the old screen would be handed on as if by Tab when it hides, and the
        // new screen would ring a button the user never went to.
        if (QWidget *focused = QApplication::focusWidget(); focused && m_content->isAncestorOf(focused))
            m_frame->setFocus(Qt::OtherFocusReason);
        window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        m_content->hide();
        // Deleted later, not now: the signal that led here may come from the old screen itself,
        // whose handler still has to return.
        m_content->deleteLater();
    }
    if (m_model->vault())
        m_content = new MainView(m_model, m_frame, m_noticeClock ? m_noticeClock() : nullptr);
    else
        m_content = new OnboardingView(m_model, m_frame);
    m_frame->layout()->addWidget(m_content);
    // The host lies beside the frame, not in it, and has to stay above whatever the frame now
    // holds.
    m_host->raise();
}

void RootView::followIdentity()
{
    const QString now = identity();
    if (now == m_identity)
        return;
    m_identity = now;
    // The palette comes first, so the new screen is built with the new colours.
    applyPalette();
    rebuild();
}

void RootView::followVault()
{
    // Only the presence of a vault counts here. A change from one vault to another leaves the main
    // view in place.
    const bool has = m_model->vault().has_value();
    if (has == m_hasVault)
        return;
    m_hasVault = has;
    rebuild();
}

void RootView::followIconFolder()
{
    const std::optional<FolderNode> &folder = m_model->iconFolder();
    if (!folder) {
        if (m_picker) {
            // m_picker is emptied before the hide, so iconPicker() already answers null to
            // anything that runs during it.
            IconPicker *picker = m_picker;
            m_picker = nullptr;
            picker->hide();
            picker->deleteLater();
        }
        return;
    }
    // The same folder named again keeps the open picker, with whatever the user has done in it.
    if (m_picker && m_picker->folder().id == folder->id)
        return;
    if (m_picker)
        m_picker->deleteLater();
    const auto &icons = m_model->snapshot().appearance.folderIcons;
    const std::optional<QString> current = icons.contains(folder->id) ? std::optional(icons.value(folder->id)) : std::nullopt;
    m_picker = new IconPicker(*folder, current, this);
    m_picker->setWindowModality(Qt::WindowModal);
    // The handler holds its own copy of the folder, so the icon goes to the folder this picker was
    // opened for even if the model names another by then.
    connect(m_picker, &IconPicker::picked, this, [this, node = *folder](const std::optional<QString> &icon) {
        m_model->setIcon(icon, node);
    });
    // Cancelling only clears the model's folder. The picker itself is closed by the branch above
    // for no folder.
    connect(m_picker, &IconPicker::cancelled, this, [this] { m_model->setIconFolder(std::nullopt); });
    m_picker->open();
}

void RootView::applyPalette()
{
    // Starts from the palette in use, so the roles not set below keep their values.
    QPalette palette = QApplication::palette();
    const QColor surface = Theme::surface().color();
    const QColor panel = Theme::panel.color();
    const QColor ink = Theme::ink.color();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, surface);
        palette.setColor(group, QPalette::Base, panel);
        palette.setColor(group, QPalette::AlternateBase, surface);
        palette.setColor(group, QPalette::Button, panel);
        palette.setColor(group, QPalette::ToolTipBase, panel);
        palette.setColor(group, QPalette::ToolTipText, ink);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::PlaceholderText, Theme::ink3.color());
        palette.setColor(group, QPalette::Highlight, Theme::accent());
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
        palette.setColor(group, QPalette::Link, Theme::accentText().color());
    }
    // Has to follow the loop, which gives the disabled group the full ink as well. Disabled
    // ButtonText keeps that ink.
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::ink3.color());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::ink3.color());
    Appearance::setApplicationPalette(palette);
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frame and the host are in no layout of this widget, so both are stretched over it by
    // hand on each resize.
    m_frame->setGeometry(rect());
    m_host->setGeometry(rect());
}

} // namespace zelk
