// The running meeting: its phase, the live transcript written to "live-meeting.json" after every
// final line, the private assistant's conversation and proposals, the summary and action items
// of the meeting just ended, and the brief before one. One per application model, on the main
// thread; the capture and the assistant's runs report back here through queued calls. A field
// notifies only when its value changes. Session and capture in MeetingModel.cpp, the assistant
// in MeetingAssistant.cpp, summary, tasks and brief in MeetingSummary.cpp.
#pragma once

#include "ai/LiveMeeting.h"
#include "ai/MeetingPrompts.h"
#include "assistant/AssistantRequest.h"
#include "assistant/AssistantStream.h"
#include "model/meeting/MeetingCapture.h"
#include "model/meeting/Waits.h"
#include "support/Clock.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class AppModel;
class AssistantRun;
class Vault;

struct MeetingMessage
{
    enum class Role : quint8 { user, agent, failure };

    QUuid id = QUuid::createUuid();
    Role role = Role::agent;
    QString text;

    bool operator==(const MeetingMessage &) const = default;
};

struct MeetingReview
{
    QString noteID;
    QString folder;
    QStringList tasks;

    bool operator==(const MeetingReview &) const = default;
};

class MeetingModel : public QObject
{
    Q_OBJECT

public:
    enum class Phase : quint8 { idle, preparing, listening, finishing };

    // The support directory; the live files lie there.
    explicit MeetingModel(const QString &directory, QObject *parent = nullptr);
    ~MeetingModel() override;

    const QString &directory() const { return m_directory; }
    Phase phase() const { return m_phase; }
    const std::optional<LiveMeeting> &live() const { return m_live; }
    const QHash<MeetingSpeaker, QString> &partial() const { return m_partial; }
    const QList<MeetingMessage> &messages() const { return m_messages; }
    const QList<MeetingProposal> &proposals() const { return m_proposals; }
    bool isAgentRunning() const { return m_isAgentRunning; }
    // From prepareBrief() to the end of its run only; other assistant turns leave it false.
    bool isPreparingBrief() const { return m_isPreparingBrief; }
    const std::optional<QString> &progress() const { return m_progress; }
    bool isSharingScreen() const { return m_isSharingScreen; }
    bool isSummarizing() const { return m_isSummarizing; }
    const std::optional<MeetingReview> &review() const { return m_review; }
    // The review card's "Dismiss" sets nothing.
    void setReview(const std::optional<MeetingReview> &review);
    const std::optional<QString> &brief() const { return m_brief; }
    const std::optional<QString> &briefTitle() const { return m_briefTitle; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool suggests() const { return m_suggests; }
    // Stored under "meetingSuggests" on every assignment.
    void setSuggests(bool suggests);

    // "Claude" or "Codex": the assistant the meetings use.
    QString agentName() const;
    bool canBrief() const;

    // The application model; the operations that need it skip that step while it is unset.
    void setApp(AppModel *app) { m_app = app; }

    // Turns what an earlier run left (the live file, and transcripts set aside because they
    // could not be saved) into transcript notes, off the main thread. Only while idle and no
    // recovery runs.
    void recover(const Vault &vault);
    // The meeting language of the settings ("meetingLanguage"), else the system's.
    static QLocale meetingLocale();
    // The locale of a meeting language code ("en-US"); the system's for the empty code.
    static QLocale localeFor(const QString &code);
    // Starts a meeting (only while idle and where transcription runs). Returns at once.
    void start(const QString &title, const QLocale &locale);
    // Ends the listening meeting. Returns at once; the transcript is saved when the capture
    // has delivered its last line.
    void stop();

    // The assistant (MeetingAssistant.cpp).
    void ask(const QString &question);
    void approve(const MeetingProposal &proposal);
    void decline(const MeetingProposal &proposal);
    void setSharingScreen(bool sharing);

    // The summary's action items and the brief (MeetingSummary.cpp).
    void addTasks(const QStringList &items);
    void prepareBrief(const QString &title);

    // Seams, real by default.
    using CaptureFactory = std::function<std::shared_ptr<MeetingCapture>(MeetingCapture::Callbacks)>;
    CaptureFactory makeCapture;
    std::function<bool()> captureAvailable = &MeetingCapture::isAvailable;
    const Clock *clock = &Clock::system();
    Waits *waits = &Waits::timers();
    // The floating panel (shown when a meeting goes live, hidden at its end); nothing until set.
    std::function<void(bool isConfirmingEnd)> showPanel;
    std::function<void()> hidePanel;
    // Where the panel stands on the screen (logical, global), empty while hidden, nothing while
    // it shows where the desktop does not tell (Wayland): the pictures of the shared screen
    // blank it, as the desktop cannot keep it out of them, and sharing stops where they cannot.
    std::function<std::optional<QRect>()> panelRect;
    // Brings the application to the front at a meeting's end.
    std::function<void()> activateApplication;

    static constexpr std::chrono::seconds watchInterval{60};
    static constexpr std::chrono::seconds screenInterval{5};
    static constexpr std::chrono::milliseconds settleTime{300};
    // Transcripts set aside: "pending-meeting-<id>.json" beside the live file.
    static QStringList pendingFiles(const QString &directory);

Q_SIGNALS:
    void phaseChanged();
    void liveChanged();
    void partialChanged();
    void messagesChanged();
    void proposalsChanged();
    void isAgentRunningChanged();
    void isPreparingBriefChanged();
    void progressChanged();
    void isSharingScreenChanged();
    void isSummarizingChanged();
    void reviewChanged();
    void briefChanged();
    void briefTitleChanged();
    void errorMessageChanged();
    void suggestsChanged();

private:
    template<typename T>
    void assign(T &field, const T &value, void (MeetingModel::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    void setPhase(Phase phase) { assign(m_phase, phase, &MeetingModel::phaseChanged); }
    void setLive(const std::optional<LiveMeeting> &live) { assign(m_live, live, &MeetingModel::liveChanged); }
    void setErrorMessage(const std::optional<QString> &message)
    {
        assign(m_errorMessage, message, &MeetingModel::errorMessageChanged);
    }
    void setMessages(const QList<MeetingMessage> &messages) { assign(m_messages, messages, &MeetingModel::messagesChanged); }
    void appendMessage(MeetingMessage::Role role, const QString &text);
    void setProposals(const QList<MeetingProposal> &proposals)
    {
        assign(m_proposals, proposals, &MeetingModel::proposalsChanged);
    }
    void setAgentRunning(bool running) { assign(m_isAgentRunning, running, &MeetingModel::isAgentRunningChanged); }
    void setProgress(const std::optional<QString> &progress) { assign(m_progress, progress, &MeetingModel::progressChanged); }

    // Session (MeetingModel.cpp).
    void captureStarted(int meeting, const LiveMeeting &record, const std::optional<QString> &failure);
    void setPartial(MeetingSpeaker speaker, const QString &text);
    void add(const TranscriptLine &line);
    void sourceFailed(MeetingSpeaker speaker);
    void persist();
    void startWatching();
    void watch(int loop);
    void finish();
    // Moves the live file aside so that the next meeting cannot write over it; where it went.
    std::optional<QString> setLiveFileAside();
    // Saves one recorded meeting as a transcript note in the meetings folder; its id. Any thread.
    static QString saveTranscript(const Vault &vault, const LiveMeeting &meeting, QString *folder = nullptr);

    // Assistant (MeetingAssistant.cpp).
    bool isAgentReady() const;
    AssistantRequest request(const QString &prompt, const std::optional<QString> &sessionID) const;
    // Starts one run of the meetings' assistant: `onEvent` for each event, then `onEnd`.
    AssistantRun *launch(const AssistantRequest &request, std::function<void(const AssistantEvent &)> onEvent,
                         std::function<void()> onEnd);
    void lookForSomethingUseful();
    void run(const QString &prompt, AssistantMode mode, const std::optional<QString> &status);
    void receive(const MeetingAgentReply &reply);
    void shareScreen(int share);
    void sharePicture(int share, ScreenPicture picture);
    // Says why, then turns sharing off.
    void stopSharingForThePanel();

    // Summary (MeetingSummary.cpp): whether a summary run started.
    bool summarize(const LiveMeeting &meeting, const QString &transcriptID, const QString &folder, const Vault &vault);

    QString m_directory;
    Phase m_phase = Phase::idle;
    std::optional<LiveMeeting> m_live;
    QHash<MeetingSpeaker, QString> m_partial;
    QList<MeetingMessage> m_messages;
    QList<MeetingProposal> m_proposals;
    bool m_isAgentRunning = false;
    bool m_isPreparingBrief = false;
    std::optional<QString> m_progress;
    bool m_isSharingScreen = false;
    bool m_isSummarizing = false;
    std::optional<MeetingReview> m_review;
    std::optional<QString> m_brief;
    std::optional<QString> m_briefTitle;
    std::optional<QString> m_errorMessage;
    bool m_suggests = false;

    std::shared_ptr<MeetingCapture> m_capture;
    std::optional<QString> m_sessionID;
    std::optional<QUuid> m_lastSentLine;
    // The meeting being started or run, and the suggestion loop and screen loop that belong to
    // it: a wake-up of an older loop ends it.
    int m_meeting = 0;
    int m_watchLoop = 0;
    int m_screenLoop = 0;
    // The current share has written a picture at least once.
    bool m_screenPictured = false;
    QPointer<AssistantRun> m_agent;
    QPointer<AppModel> m_app;
    bool m_reportedRecovery = false;
    bool m_isRecovering = false;
};

} // namespace zelk
