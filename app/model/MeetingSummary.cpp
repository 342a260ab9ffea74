// After a meeting: the summary note with the action items waiting for review, the chosen items
// as tasks linked to the summary, and the brief before a meeting. Each run starts a fresh
// session; the live assistant's session is never touched.
#include "model/MeetingModel.h"

#include "ai/MeetingNote.h"
#include "assistant/AssistantRunner.h"
#include "design/Catalog.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include <QFileInfo>

namespace zelk {

// False means nothing was started or changed; true says only that the run was handed to launch(),
// since the note, the route and any error come from the finish handler. That handler captures the
// meeting, folder and vault by value, so it doesn't depend on the caller's references.
bool MeetingModel::summarize(const LiveMeeting &meeting, const QString &transcriptID, const QString &folder,
                             const Vault &vault)
{
    if (!m_app || !isAgentReady())
        return false;
    const AssistantRequest summary = request(MeetingPrompts::summary(meeting), std::nullopt);
    assign(m_isSummarizing, true, &MeetingModel::isSummarizingChanged);
    m_app->setRoute(Route::meetings);
    // Shared by both handlers: the event handler appends each piece of text and keeps the latest
    // failure, and the finish handler reads them. Shared pointers keep them alive after this
    // method has returned.
    auto reply = std::make_shared<QString>();
    auto failure = std::make_shared<std::optional<QString>>();
    launch(summary,
        [reply, failure](const AssistantEvent &event) {
            if (event.kind == AssistantEvent::Kind::text)
                *reply += event.value;
            else if (event.kind == AssistantEvent::Kind::failure)
                *failure = event.value;
        },
        [this, reply, failure, meeting, transcriptID, folder, vault] {
            assign(m_isSummarizing, false, &MeetingModel::isSummarizingChanged);
            const MeetingSummary parsed = MeetingSummary::parse(*reply);
            std::optional<QString> error = *failure;
            QString summaryID;
            // A failed run outranks its text, so a partial reply is never saved.
            if (!error) {
                // A reply without a summary makes no note and shows no error: the transcript
                // opens, and any tasks parsed from that reply are dropped.
                if (parsed.summary.isEmpty()) {
                    if (m_app)
                        m_app->setRoute(Route::noteWith(transcriptID));
                    return;
                }
                // A failure to save becomes text in `error`, so it takes the same path below as a
                // failed run.
                error = Background::failureOf(
                    [&] { summaryID = MeetingNote::saveSummary(vault, parsed.summary, meeting, transcriptID, folder); });
            }
            if (error) {
                if (m_app)
                    m_app->setRoute(Route::noteWith(transcriptID));
                setErrorMessage(error);
                return;
            }
            if (!m_app)
                return;
            m_app->rescan();
            m_app->setRoute(Route::noteWith(summaryID));
            // With no tasks, a review left from an earlier meeting stays as it is.
            if (!parsed.tasks.isEmpty()) {
                setReview(MeetingReview{summaryID, folder, parsed.tasks});
                m_app->setToast(Toast(Catalog::tr("Action items are waiting in Meetings.")));
            }
        });
    return true;
}

// Uses up the review: it is copied, then cleared before the write starts, so a second call returns
// at once. Neither a missing vault nor a failed write puts it back.
void MeetingModel::addTasks(const QStringList &items)
{
    if (!m_review)
        return;
    const MeetingReview review = *m_review;
    setReview(std::nullopt);
    if (!m_app || !m_app->vault())
        return;
    // Only the last suffix goes: "Work/Sync 1.2.md" gives "Sync 1.2", and the item "Send notes" is
    // added as "Send notes [[Sync 1.2]]".
    const QString target = QFileInfo(review.noteID).completeBaseName();
    // The task list is written off the main thread, one write after another with the model's own.
    Background::run(this, m_app->writes(),
        [vault = *m_app->vault(), items, target, folder = review.folder] {
            return Background::failureOf([&] {
                for (const QString &item : items)
                    vault.addTask(item + QStringLiteral(" [[") + target + QStringLiteral("]]"), std::nullopt,
                                  Catalog::tr("Tasks"), folder);
            });
        },
        [this](const std::optional<QString> &failure) {
            if (!m_app)
                return;
            if (failure)
                m_app->setErrorMessage(failure);
            else
                m_app->reload(true);
        });
}

void MeetingModel::prepareBrief(const QString &title)
{
    if (!m_app || title.isEmpty() || m_isAgentRunning)
        return;
    if (!isAgentReady()) {
        // A tool nothing has probed since the start (the Today card asks before any screen
        // probed) is asked first; the brief starts once it answers ready.
        ChatModel *chat = m_app->chat();
        const AssistantProvider provider = chat->resolved(AssistantTask::meetings).provider;
        // A provider whose status is already recorded isn't asked again; the request then ends
        // here without a brief.
        if (chat->status(provider) == AssistantStatus::unknown && !chat->statuses().contains(provider))
            chat->refreshStatus([self = QPointer<MeetingModel>(this), title] {
                // Calling back only when ready keeps this from asking in a loop.
                if (self && self->isAgentReady())
                    self->prepareBrief(title);
            });
        return;
    }
    const AssistantRequest brief = request(MeetingPrompts::brief(title), std::nullopt);
    // Set before the launch and cleared in the finish handler, so another brief is refused in
    // between.
    setAgentRunning(true);
    assign(m_isPreparingBrief, true, &MeetingModel::isPreparingBriefChanged);
    assign(m_brief, std::optional<QString>(), &MeetingModel::briefChanged);
    assign(m_briefTitle, std::optional<QString>(title), &MeetingModel::briefTitleChanged);
    auto text = std::make_shared<QString>();
    // Unlike in summarize(), a failure is reported as it arrives, and text collected so far still
    // becomes the brief.
    launch(brief,
        [this, text](const AssistantEvent &event) {
            if (event.kind == AssistantEvent::Kind::text)
                *text += event.value;
            else if (event.kind == AssistantEvent::Kind::failure)
                setErrorMessage(event.value);
        },
        [this, text] {
            // An empty reply leaves no brief rather than an empty one.
            assign(m_brief, text->isEmpty() ? std::nullopt : std::optional<QString>(*text), &MeetingModel::briefChanged);
            assign(m_isPreparingBrief, false, &MeetingModel::isPreparingBriefChanged);
            setAgentRunning(false);
        });
}

} // namespace zelk
