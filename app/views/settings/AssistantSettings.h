// The two AI sections of Settings: "AI use" (each assistant tool with its logo, why it cannot
// be used, and a switch that allows it, then a way into the AI screen) and "AI models" (the
// assistant and model of the mail and the meeting features, and a note on transcription).
// Everything is read from the chat model and the tools' own files each time it is shown; the
// choices are stored in the user defaults. Main thread only.
#pragma once

#include "assistant/AssistantModels.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace zelk {

class AppModel;
class ChatModel;

namespace AssistantSettings {

// "Claude · Sonnet": the tool's name, then the model's name (its id when the list lacks it),
// the tool's configured default for an empty id, else "default".
QString modelTitle(AssistantProvider provider, const QString &modelID, const QString &home);
// "Account default (Sonnet)" with the configured default, else "Account default".
QString defaultModelLabel(AssistantProvider provider, const QString &home);

// One entry of a model menu: a choice, or the heading of a tool's section.
struct MenuEntry
{
    QString title;
    bool isHeading = false;
    bool isChecked = false;
    AssistantChoice choice;
};
// "Same as the chat (…)", then for each allowed tool its heading, its default and its models;
// checks compare with the stored choice.
QList<MenuEntry> menuEntries(const ChatModel &chat, AssistantTask task, const QString &home);
// Stores the task's choice in the chat model and the user defaults.
void choose(ChatModel &chat, AssistantTask task, const AssistantChoice &choice);

// The sections; `refreshers` gets what draws each row again from the model.
QWidget *aiUse(AppModel *model, QList<std::function<void()>> &refreshers, QWidget *parent);
QWidget *aiModels(AppModel *model, QList<std::function<void()>> &refreshers, QWidget *parent);

} // namespace AssistantSettings

} // namespace zelk
