// The meeting's private assistant: questions, the once-a-minute suggestion, proposals that wait
// for "Yes", one turn at a time in the meeting's own session, and the shared screen picture.
#include "model/MeetingModel.h"

#include "assistant/AssistantRunner.h"
#include "design/Catalog.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>

namespace zelk {

// Runs the assistant's turns during a meeting and the loop that shares pictures of the screen.
// ask(), approve() and the timed lookForSomethingUseful() each build a prompt for run(), which
// launches one turn, gathers its text and hands the parsed reply to receive(). m_isAgentRunning
// keeps these turns from overlapping, m_sessionID carries the conversation from one turn to the
// next, and m_lastSentLine marks how far the transcript has been sent. Sharing goes back and forth
// between shareScreen() and sharePicture(), with m_screenLoop telling the current loop from older
// ones.
bool MeetingModel::isAgentReady() const
{
    if (!m_app)
        return false;
    ChatModel *chat = m_app->chat();
    return chat->status(chat->resolved(AssistantTask::meetings).provider) == AssistantStatus::ready;
}

QString MeetingModel::agentName() const
{
    if (!m_app)
        return AssistantProvider(AssistantProvider::claude).name();
    return m_app->chat()->resolved(AssistantTask::meetings).provider.name();
}

bool MeetingModel::canBrief() const { return isAgentReady() && !m_isAgentRunning; }

// m_app must be set here; run() makes sure of it before calling. The mode is the plain meeting
// one, which run() replaces with its own.
AssistantRequest MeetingModel::request(const QString &prompt, const std::optional<QString> &sessionID) const
{
    const ChatModel::Resolved resolved = m_app->chat()->resolved(AssistantTask::meetings);
    return AssistantRequest(resolved.provider, prompt, sessionID, m_app->mcpServerPath,
                            QDir(m_directory).filePath(QStringLiteral("meetings")), std::nullopt,
                            AssistantMode::meeting, resolved.model);
}

// Changes the list in place, so it emits the signal itself instead of going through assign().
void MeetingModel::appendMessage(MeetingMessage::Role role, const QString &text)
{
    m_messages.append(MeetingMessage{QUuid::createUuid(), role, text});
    Q_EMIT messagesChanged();
}

// Needs a line newer than the last one sent: with lines A, B, C and the mark at C it returns, and
// once D arrives a turn starts and the mark moves to D. A call refused because a turn is running
// leaves the mark alone, so those lines still count as unsent next time.
void MeetingModel::lookForSomethingUseful()
{
    if (!m_suggests || m_isAgentRunning || !isAgentReady() || !m_live || m_live->lines.isEmpty()
        || m_live->lines.last().id == m_lastSentLine)
        return;
    // Built before the mark moves, since the prompt is given the old mark.
    const QString prompt = MeetingPrompts::watch(*m_live, m_lastSentLine);
    m_lastSentLine = m_live->lines.last().id;
    run(prompt, AssistantMode::meeting, std::nullopt);
}

// When the assistant isn't ready, only a failure message is added: the question isn't recorded and
// the mark stays where it was.
void MeetingModel::ask(const QString &question)
{
    if (!m_live || m_isAgentRunning || question.isEmpty())
        return;
    if (!isAgentReady()) {
        appendMessage(MeetingMessage::Role::failure,
                      Catalog::tr("%1 isn't ready. Check the AI & MCP screen.").arg(agentName()));
        return;
    }
    appendMessage(MeetingMessage::Role::user, question);
    const QString prompt = MeetingPrompts::question(question, *m_live, m_lastSentLine);
    m_lastSentLine = m_live->lines.isEmpty() ? std::nullopt : std::optional<QUuid>(m_live->lines.last().id);
    run(prompt, AssistantMode::meeting, std::nullopt);
}

// While a turn runs the proposal simply stays in the list and can be approved later. Only the turn
// started here gets the approved-action mode.
void MeetingModel::approve(const MeetingProposal &given)
{
    if (m_isAgentRunning)
        return;
    // A copy: the caller's proposal may be the very entry that is removed below.
    const MeetingProposal proposal = given;
    QList<MeetingProposal> left = m_proposals;
    left.removeIf([&](const MeetingProposal &waiting) { return waiting.id == proposal.id; });
    setProposals(left);
    run(MeetingPrompts::approved(proposal), AssistantMode::approvedMeetingAction, proposal.action);
}

// Removes by id and starts no turn, so it also works while the assistant is busy.
void MeetingModel::decline(const MeetingProposal &given)
{
    const MeetingProposal proposal = given;
    QList<MeetingProposal> left = m_proposals;
    left.removeIf([&](const MeetingProposal &waiting) { return waiting.id == proposal.id; });
    setProposals(left);
}

void MeetingModel::run(const QString &prompt, AssistantMode mode, const std::optional<QString> &status)
{
    if (!m_app)
        return;
    // Empty for the first turn after start(); the session event below fills m_sessionID, and the
    // next turn passes it on.
    AssistantRequest turn = request(prompt, m_sessionID);
    turn.mode = mode;
    setAgentRunning(true);
    setProgress(status);
    // Both callbacks outlive this call and share these holders. The text comes in pieces and is
    // parsed only once it is whole.
    auto reply = std::make_shared<QString>();
    auto failure = std::make_shared<std::optional<QString>>();
    m_agent = launch(turn,
        [this, reply, failure](const AssistantEvent &event) {
            switch (event.kind) {
            case AssistantEvent::Kind::session: m_sessionID = event.value; break;
            case AssistantEvent::Kind::text: *reply += event.value; break;
            case AssistantEvent::Kind::tool:
                setProgress(event.tool.detail ? event.tool.name + QStringLiteral(": ") + *event.tool.detail
                                              : event.tool.name);
                break;
            case AssistantEvent::Kind::failure: *failure = event.value; break;
            }
        },
        [this, reply, failure] {
            // Text that arrived before a failure is still received, and the failure follows it.
            // The running flag drops last, so a listener that reacts to it finds the reply and the
            // progress settled.
            receive(MeetingAgentReply::parse(*reply));
            if (*failure)
                appendMessage(MeetingMessage::Role::failure, **failure);
            setProgress(std::nullopt);
            setAgentRunning(false);
        });
}

AssistantRun *MeetingModel::launch(const AssistantRequest &request, std::function<void(const AssistantEvent &)> onEvent,
                                   std::function<void()> onEnd)
{
    auto *run = new AssistantRun(request, this);
    // Connected before start(), so that nothing emitted while starting is missed.
    connect(run, &AssistantRun::eventReceived, this, std::move(onEvent));
    connect(run, &AssistantRun::finished, this, [run, onEnd = std::move(onEnd)] {
        // The run is still emitting its signal here, so it can't be deleted on the spot. m_agent
        // is a QPointer and turns null once it is gone.
        run->deleteLater();
        onEnd();
    });
    run->start();
    return run;
}

void MeetingModel::receive(const MeetingAgentReply &reply)
{
    if (!reply.text.isEmpty())
        appendMessage(MeetingMessage::Role::agent, reply.text);
    if (!reply.proposals.isEmpty())
        setProposals(m_proposals + reply.proposals);
}

// Acts only while a capture is held, so stop() calls it before m_capture is dropped.
void MeetingModel::setSharingScreen(bool sharing)
{
    if (!captureAvailable() || !m_capture)
        return;
    assign(m_isSharingScreen, sharing, &MeetingModel::isSharingScreenChanged);
    if (m_live && m_live->isSharingScreen != sharing) {
        m_live->isSharingScreen = sharing;
        Q_EMIT liveChanged();
    }
    if (sharing) {
        m_screenPictured = false;
        // Off and on again within 5 seconds leaves loop 1 asleep while loop 2 starts; loop 1
        // wakes, finds a newer number and ends. Switching off keeps the number, so the current
        // loop comes round once more and removes the picture.
        shareScreen(++m_screenLoop);
    }
    persist();
}

void MeetingModel::shareScreen(int share)
{
    // Only the newest loop goes on; it ends at the first check that finds sharing off.
    if (share != m_screenLoop)
        return;
    const QString path = LiveMeeting::screenPath(m_directory);
    if (!m_isSharingScreen || !m_capture) {
        Background::run(this, nullptr, [path] { return QFile::remove(path); }, [](bool) {});
        return;
    }
    // Not even asked for where the panel could not be blanked in it.
    if (panelRect && !panelRect()) {
        stopSharingForThePanel();
        return;
    }
    m_capture->grabScreen([self = QPointer<MeetingModel>(this), share](ScreenPicture picture) {
        if (self)
            self->sharePicture(share, std::move(picture));
    });
}

void MeetingModel::stopSharingForThePanel()
{
    appendMessage(MeetingMessage::Role::failure,
                  Catalog::tr("The meeting panel can't be kept out of the pictures of this desktop's screen, so "
                              "sharing is off."));
    setSharingScreen(false);
}

void MeetingModel::sharePicture(int share, ScreenPicture picture)
{
    if (share != m_screenLoop)
        return;
    // Sharing went off during the grab: this picture is dropped, and shareScreen() removes the one
    // on disk.
    if (!m_isSharingScreen || !m_capture) {
        shareScreen(share);
        return;
    }
    if (!picture.answered) {
        // The loop would wait on the desktop again at every turn, with the switch on.
        appendMessage(MeetingMessage::Role::failure,
                      Catalog::tr("The desktop didn't answer the request for a picture of the screen, so sharing is off."));
        setSharingScreen(false);
        return;
    }
    QImage &screen = picture.image;
    if (screen.isNull() && !m_screenPictured) {
        // Not one picture (no portal, or the desktop refused): a switch left on while nothing is
        // shared would mislead the user and, through the live file, the assistant.
        appendMessage(MeetingMessage::Role::failure, Catalog::tr("No picture of the screen could be taken, so sharing is off."));
        setSharingScreen(false);
        return;
    }
    // Once true it stays true for this share, so a later empty picture passes the check above.
    m_screenPictured = m_screenPictured || !screen.isNull();
    const QString path = LiveMeeting::screenPath(m_directory);
    if (panelRect) {
        // Asked again after the grab, as the panel may have moved or appeared meanwhile.
        const std::optional<QRect> panel = panelRect();
        if (!panel || !MeetingCapture::blank(screen, picture.area, *panel)) {
            stopSharingForThePanel();
            return;
        }
    }
    // The next grab is timed from the end of this write, whether or not it succeeded, so one
    // loop's writes can't overlap: a write of 1 second puts the next grab 6 seconds after this one
    // began.
    Background::run(this, nullptr,
        [screen, path] {
            const QByteArray picture = MeetingCapture::jpeg(screen);
            if (picture.isEmpty())
                return false;
            // The picture shows the user's screen: owner-only before it takes the old one's place.
            return !Background::failureOf(
                [&] { TextFile::writeBytes(path, picture, TextFile::ownerOnly, TextFile::ModeFor::anyFile); });
        },
        [this, share](bool) { waits->after(screenInterval, this, [this, share] { shareScreen(share); }); });
}

} // namespace zelk
