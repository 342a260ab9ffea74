// The user's choices about how things look and where they live: the colour theme (user
// defaults), tag colours and folder icons (the vault's appearance file), the organisation
// method and the role of each top-level folder (the vault's organisation file).
#include "model/AppModel.h"

#include "design/Theme.h"
#include "model/Background.h"
#include "services/ThemePalette.h"

#include <QSettings>

namespace zelk {

void AppModel::apply(const std::optional<VaultItem> &theme)
{
    const std::optional<ThemePalette> parsed = theme ? ThemePalette::parse(theme->body) : std::nullopt;
    Theme::setPalette(parsed.value_or(ThemePalette::standard()));
    setThemeID(theme ? theme->id() : QString());
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    if (theme) {
        settings.setValue(QStringLiteral("themeID"), theme->id());
        settings.setValue(QStringLiteral("themeBody"), theme->body);
    } else {
        settings.remove(QStringLiteral("themeID"));
        settings.remove(QStringLiteral("themeBody"));
    }
}

namespace {

void setEntry(QMap<QString, QString> &entries, const QString &key, const std::optional<QString> &value)
{
    if (value)
        entries.insert(key, *value);
    else
        entries.remove(key);
}

} // namespace

void AppModel::setTagColor(const QString &tag, const std::optional<QString> &color)
{
    if (!m_vault)
        return;
    const std::optional<QString> failure = Background::failureOf([&] {
        VaultAppearance appearance = m_vault->appearance();
        const QMap<QString, QString> before = appearance.tagColors;
        setEntry(appearance.tagColors, tag, color);
        // Nothing to change leaves the file as it is.
        if (appearance.tagColors != before)
            m_vault->save(appearance);
    });
    if (failure) {
        setErrorMessage(failure);
        return;
    }
    reload(true);
}

void AppModel::setIcon(const std::optional<QString> &icon, const FolderNode &folder)
{
    setIconFolder(std::nullopt);
    if (!m_vault)
        return;
    const std::optional<QString> failure = Background::failureOf([&] {
        VaultAppearance appearance = m_vault->appearance();
        setEntry(appearance.folderIcons, folder.id, icon);
        m_vault->save(appearance);
    });
    if (failure) {
        setErrorMessage(failure);
        return;
    }
    reload(true);
}

void AppModel::apply(const OrganizationChange &change)
{
    if (!m_vault)
        return;
    // Folder moves: not on the main thread.
    Background::run(this, m_writes,
        [vault = *m_vault, change] { return Background::failureOf([&] { Reorganize::apply(vault, change); }); },
        [this](const std::optional<QString> &failure) {
            if (failure) {
                setErrorMessage(failure);
            } else {
                setRoute(Route::settings);
                // After the route, so that the screen left behind is not pushed onto it.
                if (!m_history.isEmpty()) {
                    m_history.clear();
                    Q_EMIT historyChanged();
                }
            }
            reload(true);
        });
}

void AppModel::setRole(Bucket role, const Organization::Place &place)
{
    if (!m_vault)
        return;
    Organization organization = m_snapshot.organization;
    const auto found = std::find(organization.places.begin(), organization.places.end(), place);
    if (found == organization.places.end())
        return;
    found->role = role;
    const std::optional<QString> failure = Background::failureOf([&] { Reorganize::save(*m_vault, organization); });
    if (failure)
        setErrorMessage(failure);
    reload(true);
}

} // namespace zelk
