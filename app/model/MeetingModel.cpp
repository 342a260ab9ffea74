// The meeting's session: start, the flow of transcript text, the live file, the suggestion
// loop, stop, finish and recovery.
#include "model/MeetingModel.h"

#include "ai/MeetingNote.h"
#include "assistant/AssistantRunner.h"
#include "design/Catalog.h"
#include "model/AppModel.h"
#include "model/Background.h"
#include "support/FileMove.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/Vault.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace zelk {

namespace {

using namespace Qt::Literals::StringLiterals;

// Takes a meeting from its start to a transcript note, keeping a copy on disk along the way.
// start() opens the capture in the background, captureStarted() makes the meeting live, and queued
// callbacks bring in partial text and finished lines. stop() closes the capture and, after a short
// wait, finish() sets the live file aside and writes the note; recover() does the same for files
// left from earlier. The phase decides which of these may run, while m_meeting and m_watchLoop let
// late answers and wake-ups of an older meeting be recognized and dropped.
QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

const QString suggestsKey = u"meetingSuggests"_s;
// Used both to name the files and to find them again: with another prefix, transcripts already
// waiting on disk would no longer be recovered.
const QString pendingPrefix = u"pending-meeting-"_s;

} // namespace

// The suggestions are off until the user has stored a choice.
MeetingModel::MeetingModel(const QString &directory, QObject *parent)
    : QObject(parent), m_directory(directory), m_suggests(defaults().value(suggestsKey, false).toBool())
{
    makeCapture = [](MeetingCapture::Callbacks callbacks) -> std::shared_ptr<MeetingCapture> {
        return MeetingCapture::create(std::move(callbacks));
    };
}

MeetingModel::~MeetingModel() = default;

void MeetingModel::setReview(const std::optional<MeetingReview> &review)
{
    assign(m_review, review, &MeetingModel::reviewChanged);
}

// The suggestion loop runs either way and reads the switch at each tick, so a change in
// mid-meeting counts from the next tick on.
void MeetingModel::setSuggests(bool suggests)
{
    QSettings settings = defaults();
    settings.setValue(suggestsKey, suggests);
    assign(m_suggests, suggests, &MeetingModel::suggestsChanged);
}

QLocale MeetingModel::meetingLocale()
{
    return localeFor(defaults().value(u"meetingLanguage"_s).toString());
}

QLocale MeetingModel::localeFor(const QString &code)
{
    return code.isEmpty() ? QLocale::system() : QLocale(code);
}

void MeetingModel::start(const QString &title, const QLocale &locale)
{
    if (m_phase != Phase::idle || !captureAvailable())
        return;
    setErrorMessage(std::nullopt);
    // Set before the background work begins, so a second start() is refused while the capture is
    // still opening.
    setPhase(Phase::preparing);
    setMessages({});
    setProposals({});
    if (!m_partial.isEmpty()) {
        m_partial.clear();
        Q_EMIT partialChanged();
    }
    // Without these resets the first turn would continue the last meeting's conversation and count
    // from a line that isn't in this transcript.
    m_sessionID.reset();
    m_lastSentLine.reset();
    setReview(std::nullopt);

    // A title of blanks only is trimmed to nothing and becomes the default one; " Budget " becomes
    // "Budget".
    const QString trimmed = Text::trimWhiteSpace(title);
    LiveMeeting record;
    record.title = trimmed.isEmpty() ? Catalog::tr("Meeting") : trimmed;
    record.started = clock->now();

    // The number travels with the background call, and captureStarted() compares it with the
    // current one.
    const int meeting = ++m_meeting;
    // Text reaches the model in a call of its own on the main thread, dropped once it is gone.
    QPointer<MeetingModel> self(this);
    MeetingCapture::Callbacks callbacks;
    callbacks.onPartial = [self](MeetingSpeaker speaker, const QString &text) {
        QMetaObject::invokeMethod(self.data(), [self, speaker, text] {
            if (self)
                self->setPartial(speaker, text);
        }, Qt::QueuedConnection);
    };
    // The line gets its time when the queued call runs on the main thread, not when the capture
    // reported it.
    callbacks.onLine = [self](MeetingSpeaker speaker, const QString &text) {
        QMetaObject::invokeMethod(self.data(), [self, speaker, text] {
            if (self)
                self->add(TranscriptLine::make(speaker, text, self->clock->now()));
        }, Qt::QueuedConnection);
    };
    callbacks.onSourceFailed = [self](MeetingSpeaker speaker) {
        QMetaObject::invokeMethod(self.data(), [self, speaker] {
            if (self)
                self->sourceFailed(speaker);
        }, Qt::QueuedConnection);
    };
    std::shared_ptr<MeetingCapture> capture = makeCapture(std::move(callbacks));
    Background::run(this, nullptr,
        [capture, locale]() -> std::optional<QString> {
            // A start that throws may have opened part of the capture, so it is stopped here, in
            // the background, before the failure is reported.
            const std::optional<QString> failure = Background::failureOf([&] { capture->start(locale); });
            if (failure)
                capture->stop();
            return failure;
        },
        [this, capture, meeting, record](const std::optional<QString> &failure) {
            // Held before captureStarted() announces the listening phase, since stop() and
            // setSharingScreen() do nothing without it.
            if (!failure)
                m_capture = capture;
            captureStarted(meeting, record, failure);
        });
}

void MeetingModel::captureStarted(int meeting, const LiveMeeting &record, const std::optional<QString> &failure)
{
    if (meeting != m_meeting)
        return;
    if (failure) {
        setPhase(Phase::idle);
        setErrorMessage(failure);
        return;
    }
    // The record is in place before the phase changes, so whoever reacts to the listening phase
    // finds a live meeting.
    setLive(record);
    persist();
    setPhase(Phase::listening);
    if (showPanel)
        showPanel(false);
    if (m_app) {
        // The loop waits for the probe, because each suggestion first asks whether the assistant
        // is ready.
        m_app->chat()->refreshStatus([self = QPointer<MeetingModel>(this), meeting] {
            // A meeting ended while the assistants were probed gets no loop.
            if (self && self->m_meeting == meeting && self->m_phase == Phase::listening)
                self->startWatching();
        });
    } else {
        startWatching();
    }
}

// Empty text takes the speaker's entry away, and the signal goes out only if there was one. "Hel"
// followed by "Hello" notifies twice, "Hello" repeated only once.
void MeetingModel::setPartial(MeetingSpeaker speaker, const QString &text)
{
    if (text.isEmpty()) {
        if (m_partial.remove(speaker))
            Q_EMIT partialChanged();
        return;
    }
    if (m_partial.value(speaker) == text && m_partial.contains(speaker))
        return;
    m_partial.insert(speaker, text);
    Q_EMIT partialChanged();
}

// A line outside a live meeting has no record to join and is dropped. Saving at every line means
// that a crash costs at most the text that wasn't final yet.
void MeetingModel::add(const TranscriptLine &line)
{
    if (!m_live)
        return;
    m_live->lines.append(line);
    Q_EMIT liveChanged();
    persist();
}

// Only tells the user: the meeting goes on with whatever the other source delivers. Outside the
// listening phase nothing is said, as the sources are closing then anyway.
void MeetingModel::sourceFailed(MeetingSpeaker speaker)
{
    if (m_phase != Phase::listening)
        return;
    setErrorMessage(speaker == MeetingSpeaker::me ? Catalog::tr("Zelk stopped hearing the microphone.")
                                                  : Catalog::tr("Zelk stopped hearing the call."));
}

// A failed save is shown but doesn't end the meeting: the record stays in memory, and the next
// line saves it again.
void MeetingModel::persist()
{
    if (!m_live)
        return;
    if (const std::optional<QString> failure = Background::failureOf([&] { m_live->save(m_directory); }))
        setErrorMessage(failure);
}

// The first suggestion comes a full interval after the start, not at once.
void MeetingModel::startWatching()
{
    const int loop = ++m_watchLoop;
    waits->after(watchInterval, this, [this, loop] { watch(loop); });
}

// Each wake-up arms the next, so returning early ends the chain. If a meeting starts loop 1,
// stop() raises the number to 2 and the next meeting runs loop 3; a wake-up still carrying 1 does
// nothing.
void MeetingModel::watch(int loop)
{
    if (loop != m_watchLoop || m_phase != Phase::listening)
        return;
    lookForSomethingUseful();
    waits->after(watchInterval, this, [this, loop] { watch(loop); });
}

void MeetingModel::stop()
{
    if (m_phase != Phase::listening || !m_capture)
        return;
    // Bars a second stop(), and a new start() too, until finish() sets the phase back to idle.
    setPhase(Phase::finishing);
    ++m_watchLoop;
    if (m_agent)
        m_agent->stop();
    // Has to come while m_capture is still held, or the call would return without switching
    // anything.
    setSharingScreen(false);
    if (hidePanel)
        hidePanel();
    std::shared_ptr<MeetingCapture> capture = m_capture;
    Background::run(this, nullptr, [capture] { capture->stop(); return true; }, [this](bool) {
        // The capture's last lines are queued behind this call: let them land first.
        waits->after(settleTime, this, [this] {
            m_capture.reset();
            finish();
        });
    });
}

// The folder is handed out before the note is written, so it is filled in even if the save throws.
// The vault is scanned afresh for it.
QString MeetingModel::saveTranscript(const Vault &vault, const LiveMeeting &meeting, QString *folder)
{
    const QString into = MeetingNote::meetingsFolder(vault.scan());
    if (folder)
        *folder = into;
    return MeetingNote::saveMeeting(vault, meeting, into);
}

void MeetingModel::finish()
{
    // Copied before the live record is cleared; everything below works on this copy, so a new
    // meeting can start while the note is written.
    std::optional<LiveMeeting> meeting = m_live;
    setLive(std::nullopt);
    setPhase(Phase::idle);
    setProposals({});
    if (!m_partial.isEmpty()) {
        m_partial.clear();
        Q_EMIT partialChanged();
    }
    if (activateApplication)
        activateApplication();
    if (!meeting)
        return;
    // Nothing was said, so no note is made and the live file goes at once.
    if (meeting->lines.isEmpty() && m_app && m_app->vault()) {
        LiveMeeting::clear(m_directory);
        m_app->setRoute(Route::meetings);
        return;
    }
    // From here on the transcript lives in a file of its own: a meeting started meanwhile writes
    // a new live file, and a save that fails leaves it for the next recovery.
    const std::optional<QString> aside = setLiveFileAside();
    // Without a vault there is nowhere to save; the file set aside waits for recover().
    if (!m_app || !m_app->vault())
        return;
    struct Saved
    {
        QString transcriptID;
        QString folder;
        std::optional<QString> failure;
    };
    const Vault vault = *m_app->vault();
    Background::run(this, nullptr,
        [vault, meeting = *meeting, aside] {
            Saved saved;
            // The file set aside is removed only after the note is saved, so at each moment at
            // least one copy is on disk.
            saved.failure = Background::failureOf([&] { saved.transcriptID = saveTranscript(vault, meeting, &saved.folder); });
            if (!saved.failure && aside)
                QFile::remove(*aside);
            return saved;
        },
        [this, meeting = *meeting, vault](const Saved &saved) {
            if (!m_app)
                return;
            if (saved.failure) {
                m_app->setRoute(Route::meetings);
                setErrorMessage(saved.failure);
                return;
            }
            m_app->rescan();
            // Where no summary run starts, the transcript itself is opened instead.
            if (!summarize(meeting, saved.transcriptID, saved.folder, vault))
                m_app->setRoute(Route::noteWith(saved.transcriptID));
        });
}

QStringList MeetingModel::pendingFiles(const QString &directory)
{
    QStringList paths;
    const QDir dir(directory);
    // Sorted by name for a steady order, but the names carry random ids, so the order says nothing
    // about age.
    for (const QString &name : dir.entryList({pendingPrefix + u"*.json"_s}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

std::optional<QString> MeetingModel::setLiveFileAside()
{
    // The picture is of no use to a later note.
    QFile::remove(LiveMeeting::screenPath(m_directory));
    const QString live = LiveMeeting::path(m_directory);
    if (!QFile::exists(live))
        return std::nullopt;
    const QString aside = QDir(m_directory).filePath(
        pendingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s);
    // A failed move leaves the live file where it is, and the caller gets nothing back, just as
    // when there was no live file.
    if (const std::optional<QString> failure = Background::failureOf([&] { FileMove::withoutReplacing(live, aside); })) {
        setErrorMessage(failure);
        return std::nullopt;
    }
    return aside;
}

void MeetingModel::recover(const Vault &vault)
{
    if (m_phase != Phase::idle || m_isRecovering)
        return;
    // The live file is set aside first (a small read and a rename), so that a meeting started
    // while the notes are written cannot write over it; an unreadable one is left as it is.
    if (QFile::exists(LiveMeeting::path(m_directory))) {
        if (const std::optional<LiveMeeting> meeting = LiveMeeting::load(m_directory)) {
            if (meeting->lines.isEmpty())
                LiveMeeting::clear(m_directory);
            else
                setLiveFileAside();
        }
    }
    const QStringList pending = pendingFiles(m_directory);
    if (pending.isEmpty())
        return;
    // A second recovery during this one would read the same files and save their notes twice.
    m_isRecovering = true;
    Background::run(this, nullptr,
        [vault, pending] {
            bool failed = false;
            for (const QString &path : pending) {
                std::optional<LiveMeeting> meeting;
                try {
                    meeting = LiveMeeting::fromJson(TextFile::readBytes(path));
                } catch (const std::exception &) {
                }
                if (!meeting)
                    continue; // unreadable: left as it is
                // An empty transcript is removed without a save. Of three files, one empty, one
                // saved and one refused by the vault, the first two go and the third stays, and
                // failed becomes true.
                if (meeting->lines.isEmpty() || !Background::failureOf([&] { saveTranscript(vault, *meeting); }))
                    QFile::remove(path);
                else
                    failed = true;
            }
            return failed;
        },
        [this](bool failed) {
            m_isRecovering = false;
            // A transcript that still cannot be saved is said once per run, not at every recovery.
            if (failed && !m_reportedRecovery) {
                m_reportedRecovery = true;
                setErrorMessage(Catalog::tr("An earlier meeting's transcript couldn't be saved yet. Zelk will try again."));
            }
            // Done after failures too, since other transcripts of the same round may have become
            // notes.
            if (m_app)
                m_app->reload(false);
        });
}

} // namespace zelk
