// What the chat's view tests share: the shell over a copy of a fixture vault with the chat
// screen registered, the scripted claude and codex with a scenario folder, and the chat's
// support files of this test only.
#pragma once

#include "ai/AIAccess.h"
#include "app/ChatTools.h"
#include "design/Controls.h"
#include "design/ModalHost.h"
#include "model/InterfaceLanguage.h"
#include "shell/ShellFixture.h"
#include "views/chat/ChatView.h"
#include "views/shell/DetailRouting.h"

#include <QEnterEvent>

namespace zelk::test {

class ChatTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InterfaceLanguage::start();
        qputenv("ZELK_CHAT", scenario.path().toUtf8());
        ASSERT_TRUE(installChatTool(QStringLiteral("claude")));
        ASSERT_TRUE(installChatTool(QStringLiteral("codex")));
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        AIAccess().save(AIAccess::defaultDirectory());
        ChatView::registerScreen();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        DetailRegistry::shared() = DetailRegistry();
    }

    ChatModel *chat() const { return model->chat(); }
    bool probed()
    {
        return waitFor([&] {
            return chat()->statuses().size() == 2;
        }, 60000);
    }
    bool idle() { return waitFor([&] { return !chat()->isRunning(); }, 60000); }
    QStringList runs() const
    {
        return QString::fromUtf8(scenario.read(QStringLiteral("runs"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The chat screen once the route shows it.
    ChatView *screen() const { return root->findChild<ChatView *>(); }
    ModalHost *modalHost() const { return root->modalHost(); }

    // A stored conversation of the open vault (or another path) with one answered question.
    ChatConversation store(const QString &question, const QString &answer, AssistantProvider provider = AssistantProvider::claude,
                           const std::optional<QString> &vaultPath = std::nullopt)
    {
        ChatConversation conversation(question, provider, vaultPath.value_or(folder.path()));
        conversation.messages = {ChatMessage(ChatMessage::Role::user, question),
                                 ChatMessage(ChatMessage::Role::assistant, answer)};
        ChatStore(AIAccess::defaultDirectory()).save(conversation);
        return conversation;
    }

    TempFolder scenario;
};

inline void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace zelk::test
