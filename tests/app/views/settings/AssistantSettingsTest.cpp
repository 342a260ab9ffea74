// The AI sections of Settings over a home folder holding both tools' settings and Codex's model
// cache: model titles and default labels, the menu entries and their checkmarks, what choosing
// stores, the switches, and the menus when both tools are off.
#include "shell/ScenesSupport.h"

#include "design/AssistantBadge.h"
#include "design/Controls.h"
#include "design/Toggle.h"
#include "views/settings/AssistantSettings.h"
#include "views/settings/SettingsView.h"

#include <QMenu>

namespace zelk::test {
namespace {

using AssistantSettings::MenuEntry;

// Flattens a menu into one string per entry, so that a whole menu compares in one line: "# " marks
// a heading, "✓ " the checked entry, nothing the rest. An entry that is both would show as a
// heading.
QStringList titles(const QList<MenuEntry> &entries)
{
    QStringList out;
    for (const MenuEntry &entry : entries)
        out.append((entry.isHeading ? str("# ") : entry.isChecked ? str("✓ ") : QString()) + entry.title);
    return out;
}

class AssistantSettingsTest : public SceneTest
{
protected:
    // The base's set-up comes first, so `home` is the home folder as it stands afterwards, and the
    // fixture is copied into that one. The refresh hook is static and outlasts a test; emptying it
    // keeps a function set elsewhere from running when the screen shows.
    void SetUp() override
    {
        SceneTest::SetUp();
        home = QDir::homePath();
        copyFolder(fixturePath(str("assistant-home")), home);
        SettingsView::refresh = {};
    }
    QString home;
};

TEST_F(AssistantSettingsTest, TitlesNameTheToolAndTheModel)
{
    // An empty model means the tool's own default, read from the settings under `home`: Opus for
    // Claude, GPT-5 Codex for Codex. A model given by name wins over it, and one the cache does
    // not list, such as "mystery-1", is shown by its raw name.
    EXPECT_EQ(AssistantSettings::modelTitle(AssistantProvider::claude, QString(), home), str("Claude · Opus"));
    EXPECT_EQ(AssistantSettings::modelTitle(AssistantProvider::claude, str("haiku"), home), str("Claude · Haiku"));
    EXPECT_EQ(AssistantSettings::modelTitle(AssistantProvider::codex, QString(), home), str("Codex · GPT-5 Codex"));
    EXPECT_EQ(AssistantSettings::modelTitle(AssistantProvider::codex, str("mystery-1"), home), str("Codex · mystery-1"));
    EXPECT_EQ(AssistantSettings::defaultModelLabel(AssistantProvider::claude, home), str("Account default (Opus)"));
    EXPECT_EQ(AssistantSettings::defaultModelLabel(AssistantProvider::codex, home), str("Account default (GPT-5 Codex)"));

    // A home without the tools' settings has no default to name: the title says "default" and the
    // label drops its parentheses.
    TempFolder empty;
    EXPECT_EQ(AssistantSettings::modelTitle(AssistantProvider::claude, QString(), empty.path()), str("Claude · default"));
    EXPECT_EQ(AssistantSettings::defaultModelLabel(AssistantProvider::codex, empty.path()), str("Account default"));
}

TEST_F(AssistantSettingsTest, TheMenuOffersEachAllowedToolWithItsModels)
{
    // Each allowed tool brings a heading, its account default and then its models. Only the entry
    // matching both the stored tool and model is checked, here "GPT-5", the last one, and not
    // "GPT-5 Codex" beside it.
    ChatModel chat;
    chat.setAllowed(AssistantProvider::claude, true);
    chat.setAllowed(AssistantProvider::codex, true);
    chat.setChoice(AssistantTask::mail, {AssistantProvider::codex, str("gpt-5")});
    EXPECT_EQ(titles(AssistantSettings::menuEntries(chat, AssistantTask::mail, home)),
              (QStringList{str("Same as the chat (Claude)"), str("# Claude"), str("Account default (Opus)"), str("Fable"),
                           str("Opus"), str("Sonnet"), str("Haiku"), str("# Codex"), str("Account default (GPT-5 Codex)"),
                           str("GPT-5 Codex"), str("✓ GPT-5")}));
    // The meetings follow the chat: only the first entry is checked.
    EXPECT_EQ(titles(AssistantSettings::menuEntries(chat, AssistantTask::meetings, home)).first(), str("✓ Same as the chat (Claude)"));

    // A stored model the list does not know checks nothing.
    chat.setChoice(AssistantTask::mail, {AssistantProvider::codex, str("mystery-1")});
    // The loop covers the first entry and the account defaults too: an unknown model must not pass
    // for "Same as the chat" or for the default.
    for (const QString &title : titles(AssistantSettings::menuEntries(chat, AssistantTask::mail, home)))
        EXPECT_FALSE(title.startsWith(str("✓"))) << title.toStdString();
}

TEST_F(AssistantSettingsTest, WithBothToolsOffOnlyTheChatRemains)
{
    // The choice is stored before the tools are turned off, so the checks below show that turning
    // a tool off leaves what was stored for it.
    ChatModel chat;
    chat.setChoice(AssistantTask::mail, {AssistantProvider::codex, str("gpt-5")});
    chat.setAllowed(AssistantProvider::claude, false);
    chat.setAllowed(AssistantProvider::codex, false);
    EXPECT_EQ(titles(AssistantSettings::menuEntries(chat, AssistantTask::mail, home)), QStringList{str("Same as the chat (Claude)")});
    // The stored choice stays, but the title falls back to the chat's tool and its default.
    EXPECT_EQ(chat.choice(AssistantTask::mail).model, str("gpt-5"));
    // Resolving is where the fallback happens: the stored choice names Codex with "gpt-5", but as
    // Codex is off the answer is Claude with its default model, which the fixture makes Opus.
    const ChatModel::Resolved resolved = chat.resolved(AssistantTask::mail);
    EXPECT_EQ(AssistantSettings::modelTitle(resolved.provider, resolved.model, home), str("Claude · Opus"));
}

TEST_F(AssistantSettingsTest, TheScreenShowsAndStoresTheChoices)
{
    // Written straight into the settings before the application opens, as a choice left from an
    // earlier run would be. Codex must be allowed as well, since a tool that is off resolves to
    // the chat's and the title would not name "mystery-1".
    QSettings(str("Zelk"), str("Zelk")).setValue(str("assistant.meetings.provider"), str("codex"));
    QSettings(str("Zelk"), str("Zelk")).setValue(str("assistant.meetings.model"), str("mystery-1"));
    open(str("para"));
    model->chat()->setAllowed(AssistantProvider::codex, true);
    model->setRoute(Route::settings);
    settle();
    auto *view = screen<SettingsView>();
    ASSERT_NE(view, nullptr);
    auto *meetings = view->findChild<QWidget *>(str("meetingsModelRow"))->findChild<SelectMenu *>(str("modelMenu"));
    EXPECT_EQ(meetings->title(), str("Codex · mystery-1"));

    // The first entry: no tool, an empty model.
    Q_EMIT meetings->entries()->aboutToShow();
    // The menu is never popped up here, so its aboutToShow was emitted by hand, as opening it
    // would do, before the action is triggered.
    meetings->entries()->actions().first()->trigger();
    settle();
    QSettings defaults(str("Zelk"), str("Zelk"));
    // Following the chat is stored unevenly: the provider's key is gone, while the model's key
    // holds an empty string. The title then shows what the chat itself uses.
    EXPECT_FALSE(defaults.contains(str("assistant.meetings.provider")));
    EXPECT_EQ(defaults.value(str("assistant.meetings.model")), QVariant(QString()));
    EXPECT_EQ(meetings->title(), str("Claude · Opus"));

    // Turning Codex off through its switch shows on its badge.
    ZelkToggle *codex = nullptr;
    // Both tools' rows carry the same object name, so the row is picked by its "provider"
    // property, and the switch and badge are taken from that one row.
    AssistantBadge *badge = nullptr;
    for (QWidget *row : view->findChildren<QWidget *>(str("assistantRow")))
        if (row->property("provider").toString() == str("codex")) {
            codex = row->findChild<ZelkToggle *>();
            badge = row->findChild<AssistantBadge *>();
        }
    ASSERT_NE(codex, nullptr);
    EXPECT_TRUE(codex->isOn());
    // One click has to reach three places: the chat's allowed tools, the switch itself and the
    // badge's text.
    click(codex);
    EXPECT_FALSE(model->chat()->allowed().contains(AssistantProvider::codex));
    EXPECT_FALSE(codex->isOn());
    EXPECT_EQ(badge->text(), str("Turned off"));
}

} // namespace
} // namespace zelk::test
