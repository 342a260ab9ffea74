/*
 * Builds the two AI sections of the settings page and the model menus inside them. Menu entries
 * are worked out as plain data from the chat model's stored choice and the model lists looked up
 * with the home directory, then turned into menu actions; a pick goes to the chat model and on to
 * the user defaults. Each tool row and model row adds a closure to the caller's refresher list,
 * which the caller runs when the model changes. Those closures hold plain pointers to the widgets,
 * so the list must not be run once the sections are gone.
 */
#include "views/settings/AssistantSettings.h"

#include "design/AssistantBadge.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Toggle.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "views/settings/SettingsRows_p.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>

namespace zelk {

namespace AssistantSettings {

namespace {

QString home()
{
    return QDir::homePath();
}

QString sameAsTheChat(const ChatModel &chat)
{
    return Catalog::fill(Catalog::tr("Same as the chat (%@)"), {chat.provider().name()});
}

// The menu's title: the resolved choice, so an unusable stored tool shows the chat's.
QString menuTitle(const ChatModel &chat, AssistantTask task)
{
    const ChatModel::Resolved resolved = chat.resolved(task);
    return modelTitle(resolved.provider, resolved.model, home());
}

// Clearing first deletes the actions the menu owns, so a refill replaces the entries and their
// connections instead of adding to them.
void fillMenu(QMenu *menu, ChatModel *chat, AssistantTask task)
{
    menu->clear();
    for (const MenuEntry &entry : menuEntries(*chat, task, home())) {
        if (entry.isHeading) {
            menu->addSection(entry.title);
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.isChecked);
        // The choice is copied into the lambda because the entry list is a temporary that ends
        // with the loop. The chat model is the connection's context, so a pick does nothing once
        // it is destroyed.
        QObject::connect(action, &QAction::triggered, chat, [chat, task, choice = entry.choice] { choose(*chat, task, choice); });
    }
}

// One row with a model menu for a task. The refresher redoes just the menu's title; the entries
// and their checks are refilled when the menu opens.
QWidget *modelRow(AppModel *model, AssistantTask task, const QString &title, const QString &detail,
                  QList<std::function<void()>> &refreshers, QWidget *parent)
{
    Row *row = SettingsRows::row(parent, task == AssistantTask::mail ? "mailModelRow" : "meetingsModelRow");
    row->content()->addLayout(SettingsRows::titled(title, detail, row));
    row->content()->addStretch(1);
    ChatModel *chat = model->chat();
    auto *menu = new SelectMenu(menuTitle(*chat, task), 26, false, row);
    menu->setObjectName(QStringLiteral("modelMenu"));
    // Filled as it opens: the tools' model lists are read afresh each time.
    QObject::connect(menu->entries(), &QMenu::aboutToShow, menu, [menu, chat, task] { fillMenu(menu->entries(), chat, task); });
    fillMenu(menu->entries(), chat, task);
    row->content()->addWidget(menu);
    refreshers.append([menu, chat, task] { menu->setTitle(menuTitle(*chat, task)); });
    return row;
}

} // namespace

// A given id returns first, so the configured default is looked up just for an empty id. With
// neither, the result ends in the translated "default".
QString modelTitle(AssistantProvider provider, const QString &modelID, const QString &home)
{
    QString title = provider.name() + QStringLiteral(" \u00B7 ");
    if (!modelID.isEmpty())
        return title + AssistantModels::name(modelID, provider, home);
    if (const auto configured = AssistantModels::defaultModel(provider, home))
        return title + AssistantModels::name(*configured, provider, home);
    return title + Catalog::tr("default");
}

QString defaultModelLabel(AssistantProvider provider, const QString &home)
{
    if (const auto configured = AssistantModels::defaultModel(provider, home))
        return Catalog::fill(Catalog::tr("Account default (%@)"), {AssistantModels::name(*configured, provider, home)});
    return Catalog::tr("Account default");
}

// An entry's check follows the stored choice, while menuTitle follows the resolved one, so they
// can differ. If the stored tool is not allowed, its section is skipped and the first entry stays
// unchecked too, which leaves the menu with no check at all.
QList<MenuEntry> menuEntries(const ChatModel &chat, AssistantTask task, const QString &home)
{
    const AssistantChoice stored = chat.choice(task);
    QList<MenuEntry> entries;
    entries.append({sameAsTheChat(chat), false, !stored.provider, AssistantChoice{}});
    for (const AssistantProvider provider : AssistantProvider::allCases()) {
        if (!chat.allowed().contains(provider))
            continue;
        // Models are compared only within the stored tool. With tool A stored and an empty model,
        // A's default entry is checked; with model "x" stored, A's option whose id is "x" is
        // checked, and the other tools' entries stay unchecked.
        const bool isStored = stored.provider && stored.provider->value == provider.value;
        entries.append({provider.name(), true, false, {}});
        entries.append({defaultModelLabel(provider, home), false, isStored && stored.model.isEmpty(),
                        AssistantChoice{provider, QString()}});
        for (const AssistantModel &option : AssistantModels::options(provider, home))
            entries.append({option.name, false, isStored && stored.model == option.id, AssistantChoice{provider, option.id}});
    }
    return entries;
}

// Picking the first menu entry passes a choice without a provider, which is what menuEntries reads
// back as the same-as-chat state.
void choose(ChatModel &chat, AssistantTask task, const AssistantChoice &choice)
{
    chat.setChoice(task, choice);
    QSettings defaults(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    choice.save(task, defaults);
}

QWidget *aiUse(AppModel *model, QList<std::function<void()>> &refreshers, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("aiUse"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SettingsRows::heading(Catalog::tr("AI use"), 24, section));
    ChatModel *chat = model->chat();
    // Every tool gets a row, allowed or not, since this switch is where a tool left out of the
    // model menus can be allowed again.
    for (const AssistantProvider provider : AssistantProvider::allCases()) {
        Row *row = SettingsRows::row(section);
        row->setObjectName(QStringLiteral("assistantRow"));
        // The rows share one object name, so the raw value is what tells them apart.
        row->setProperty("provider", provider.rawValue());
        row->content()->addWidget(new Logo(provider.logo(), 20, row));
        row->content()->addWidget(SettingsRows::title(provider.name(), row));
        auto *badge = new AssistantBadge(chat->status(provider), row);
        row->content()->addWidget(badge);
        row->content()->addStretch(1);
        auto *toggle = new ZelkToggle(chat->allowed().contains(provider), row);
        QObject::connect(toggle, &ZelkToggle::switched, chat, [chat, provider](bool on) { chat->setAllowed(provider, on); });
        row->content()->addWidget(toggle);
        refreshers.append([badge, toggle, chat, provider] {
            badge->setStatus(chat->status(provider));
            toggle->setOn(chat->allowed().contains(provider));
        });
        layout->addWidget(row);
    }
    Row *row = SettingsRows::row(section, "abilitiesRow");
    row->content()->addLayout(SettingsRows::titled(Catalog::tr("What the AI can do"), Catalog::tr("Reading, search, notes and filing"), row));
    row->content()->addStretch(1);
    auto *manage = new SecondaryButton(Catalog::tr("Manage"), true, row);
    QObject::connect(manage, &Button::clicked, model, [model] { model->setRoute(Route::ai); });
    row->content()->addWidget(manage);
    layout->addWidget(row);
    return section;
}

QWidget *aiModels(AppModel *model, QList<std::function<void()>> &refreshers, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("aiModels"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SettingsRows::heading(Catalog::tr("AI models"), 24, section));
    layout->addWidget(modelRow(model, AssistantTask::mail, Catalog::tr("Email"), Catalog::tr("Next steps and replies"), refreshers, section));
    layout->addWidget(modelRow(model, AssistantTask::meetings, Catalog::tr("Meetings"),
                               Catalog::tr("Help during the call and the summary"), refreshers, section));
    Row *row = SettingsRows::row(section, "transcriptionRow");
    row->content()->addLayout(SettingsRows::titled(
        Catalog::tr("Transcription"), Catalog::tr("Apple speech recognition, on this Mac. Nothing leaves it."), row));
    row->content()->addStretch(1);
    layout->addWidget(row);
    return section;
}

} // namespace AssistantSettings

} // namespace zelk
