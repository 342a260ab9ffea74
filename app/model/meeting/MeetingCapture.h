// Both sound sources of one meeting: the microphone ("Me") and the call's sound ("Others"),
// each transcribed by its own SpeechSource, and pictures of the screen for the assistant (read
// from the X11 screen, else through the desktop portal).
// start() and stop() wait on devices and models, so the meeting model calls them off the main
// thread; the text callbacks come from the recognisers' threads.
#pragma once

#include "ai/LiveMeeting.h"
#include "model/meeting/AudioInput.h"
#include "model/meeting/Waits.h"
#include "support/Errors.h"

#include <QImage>
#include <QLocale>
#include <QRect>
#include <functional>
#include <memory>

namespace zelk {

class MeetingCaptureError : public Error
{
public:
    enum Kind : quint8 { microphoneDenied, screenDenied, languageUnavailable, noDisplay };

    explicit MeetingCaptureError(Kind kind);
    Kind kind() const { return m_kind; }
    static QString describe(Kind kind);

private:
    Kind m_kind;
};

// A picture of the screen and the part of the desktop it shows.
struct ScreenPicture
{
    // Null when none could be taken.
    QImage image;
    // Logical, global coordinates, as windows' geometries are.
    QRect area;
    // False when the desktop took the request and never answered it.
    bool answered = true;
};

class MeetingCapture
{
public:
    struct Callbacks
    {
        // Partial text (empty when the words became final) and final lines, from any thread.
        std::function<void(MeetingSpeaker, const QString &text)> onPartial;
        std::function<void(MeetingSpeaker, const QString &text)> onLine;
        // A source stopped delivering sound in the middle of the meeting, from any thread.
        std::function<void(MeetingSpeaker)> onSourceFailed;
        // Where in its sound (milliseconds from its first sample) a source's result was decided;
        // optional, called just before onPartial and onLine.
        std::function<void(MeetingSpeaker, qint64 heardMs)> onHeard;
    };
    // Where the two sources' sound comes from, and how long the desktop is waited for.
    struct Inputs
    {
        std::function<std::unique_ptr<AudioInput>()> me = &AudioInput::microphone;
        std::function<std::unique_ptr<AudioInput>()> others = &AudioInput::callSound;
        Waits *waits = &Waits::timers();
    };

    virtual ~MeetingCapture() = default;
    // Checks the language, loads both recognisers, opens the microphone, then the call's
    // sound. Throws MeetingCaptureError (or what the recogniser throws); what had started keeps
    // running until stop().
    virtual void start(const QLocale &locale) = 0;
    // Closes both inputs and waits until every last final line was delivered. Never throws;
    // safe in every state.
    virtual void stop() = 0;
    // Main thread: the screen as it is now, or a null image when none can be taken, handed to
    // `done` on the main thread (at once, or when the desktop answers). Under X11 the primary
    // screen is read directly; elsewhere the desktop portal is asked for a picture of every
    // monitor.
    virtual void grabScreen(std::function<void(ScreenPicture)> done) = 0;

    // Transcription can run here: a speech model is installed.
    static bool isAvailable();
    // A speech model of the locale's language is installed.
    static bool canTranscribe(const QLocale &locale);
    // The microphone and the call's sound, or other inputs.
    static std::unique_ptr<MeetingCapture> create(Callbacks callbacks);
    static std::unique_ptr<MeetingCapture> create(Callbacks callbacks, Inputs inputs);

    // Paints `window` (logical, global coordinates) black in the picture of `shown`. False, and
    // nothing painted, when the picture cannot be of that area (it has none, or its sides are
    // not in the area's proportions), so where the window is in it is not known.
    static bool blank(QImage &screen, const QRect &shown, const QRect &window);
    // The picture the assistant gets: at most 1440 pixels wide (never enlarged), JPEG quality 70.
    static QByteArray jpeg(const QImage &screen);
};

} // namespace zelk
