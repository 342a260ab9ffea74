/*
 * Turns two sound inputs into speaker-tagged text, and the screen into JPEG bytes. A start finds
 * the language's model, starts both recognising sources, then opens the inputs, whose sinks feed
 * sample blocks straight into the matching source; results come back through callbacks that add
 * the speaker. Stopping runs the other way, inputs before sources. For pictures, the grabbed image
 * travels with the logical area it shows, because painting out a window needs both to turn desktop
 * coordinates into pixels.
 */
#include "model/meeting/MeetingCapture.h"

#include "design/Catalog.h"
#include "model/meeting/ScreenPortal.h"
#include "model/meeting/SpeechRecognizer.h"
#include "model/meeting/SpeechSource.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace zelk {

MeetingCaptureError::MeetingCaptureError(Kind kind) : Error(describe(kind)), m_kind(kind) {}

// The keys name macOS's settings; their English words on Linux come from the English catalog.
QString MeetingCaptureError::describe(Kind kind)
{
    switch (kind) {
    case microphoneDenied:
        return Catalog::tr("Zelk needs the microphone. Turn it on in System Settings, under Privacy & Security.");
    case screenDenied:
        return Catalog::tr("Zelk needs Screen & System Audio Recording to hear the call. Turn it on in System "
                           "Settings, then open Zelk again.");
    case languageUnavailable: return Catalog::tr("This Mac can't transcribe that language.");
    case noDisplay: return Catalog::tr("No display was found to capture.");
    }
    // Reached only with a value outside the enumerators, since every kind returns from the switch.
    return {};
}

namespace {

class SystemCapture final : public MeetingCapture
{
public:
    SystemCapture(Callbacks callbacks, Inputs inputs)
        : m_callbacks(std::move(callbacks)), m_inputs(std::move(inputs)),
          m_mine(sourceCallbacks(MeetingSpeaker::me)), m_theirs(sourceCallbacks(MeetingSpeaker::others))
    {
    }
    // Stops while all members are still alive, because the input and recogniser threads call into
    // them.
    ~SystemCapture() override { stop(); }

    void start(const QLocale &locale) override
    {
        const std::optional<QString> model = SpeechRecognizer::modelFolder(locale);
        if (!model)
            throw MeetingCaptureError(MeetingCaptureError::languageUnavailable);
        // The sources run before any input opens, so the first block an input delivers already
        // finds a started source. A recogniser's own error is reported as the language being
        // unavailable; other exceptions pass through unchanged.
        try {
            m_mine.start(*model);
            m_theirs.start(*model);
        } catch (const SpeechRecognizerError &) {
            throw MeetingCaptureError(MeetingCaptureError::languageUnavailable);
        }
        open(m_microphone, m_inputs.me, m_mine, MeetingSpeaker::me, MeetingCaptureError::microphoneDenied);
        open(m_call, m_inputs.others, m_theirs, MeetingSpeaker::others, MeetingCaptureError::screenDenied);
    }

    void stop() override
    {
        // Either input is null when start() was never called or threw before opening it. Both are
        // closed before the sources, so no sink can feed a source that is already being stopped.
        if (m_microphone)
            m_microphone->stop();
        if (m_call)
            m_call->stop();
        m_mine.stop();
        m_theirs.stop();
    }

    void grabScreen(std::function<void(ScreenPicture)> done) override
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (readsScreenItself()) {
            // Without a primary screen the result is a null image with `answered` still true, as
            // nothing was left waiting.
            done(screen ? ScreenPicture{screen->grabWindow(0).toImage(), screen->geometry()} : ScreenPicture());
            return;
        }
        if (!m_portal)
            m_portal.reset(new ScreenPortal(QDBusConnection::sessionBus(), m_inputs.waits));
        // The portal's picture is of the whole desktop, every monitor side by side.
        const QRect desktop = screen ? screen->virtualGeometry() : QRect();
        // `desktop` is copied when the picture is asked for, so the area reported is the layout at
        // that moment, even if the answer comes seconds later.
        m_portal->take([done = std::move(done), desktop](QImage picture, bool answered) {
            done({std::move(picture), desktop, answered});
        });
    }

private:
    // An X11 display of its own: a Wayland session's X server holds only the X programs' windows.
    static bool readsScreenItself()
    {
        // The platform name alone is not enough: an X11 program inside a Wayland session also runs
        // on "xcb". Either environment variable pointing to Wayland sends the grab to the portal.
        return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            && qgetenv("XDG_SESSION_TYPE") != "wayland";
    }

    // The lambdas hold `this` and look up m_callbacks at each result, so both must outlive the
    // source. An unset callback is skipped.
    SpeechSource::Callbacks sourceCallbacks(MeetingSpeaker speaker)
    {
        SpeechSource::Callbacks callbacks;
        callbacks.partial = [this, speaker](const QString &text, qint64 heard) {
            if (m_callbacks.onHeard)
                m_callbacks.onHeard(speaker, heard);
            if (m_callbacks.onPartial)
                m_callbacks.onPartial(speaker, text);
        };
        callbacks.text = [this, speaker](const QString &text, qint64 heard) {
            if (m_callbacks.onHeard)
                m_callbacks.onHeard(speaker, heard);
            if (m_callbacks.onLine)
                m_callbacks.onLine(speaker, text);
        };
        return callbacks;
    }

    void open(std::unique_ptr<AudioInput> &input, const std::function<std::unique_ptr<AudioInput>()> &make,
              SpeechSource &source, MeetingSpeaker speaker, MeetingCaptureError::Kind refused)
    {
        // An empty factory and one that returns null both count as a refusal, reported with the
        // kind the caller chose for this source.
        input = make ? make() : nullptr;
        if (!input)
            throw MeetingCaptureError(refused);
        try {
            // The sink keeps a reference to `source` and runs on the input's thread, so the source
            // must outlive the input.
            input->start(
                [&source](const AudioFormat &format, const char *data, qsizetype bytes) { source.feed(format, data, bytes); },
                [this, speaker] {
                    if (m_callbacks.onSourceFailed)
                        m_callbacks.onSourceFailed(speaker);
                });
        } catch (const AudioInputError &) {
            // Dropping the input that failed to open leaves null behind, which stop() skips.
            input.reset();
            throw MeetingCaptureError(refused);
        }
    }

    // Declaration order matters: members are destroyed in reverse, so the inputs go before the
    // sources they feed, and the sources before the callbacks they call.
    Callbacks m_callbacks;
    Inputs m_inputs;
    SpeechSource m_mine;
    SpeechSource m_theirs;
    std::unique_ptr<AudioInput> m_microphone;
    std::unique_ptr<AudioInput> m_call;
    // Made on the main thread; the capture may end on another one.
    struct Later
    {
        // deleteLater() hands the deletion to the event loop of the object's own thread, whichever
        // thread drops the pointer.
        void operator()(QObject *object) const { object->deleteLater(); }
    };
    std::unique_ptr<ScreenPortal, Later> m_portal;
};

} // namespace

bool MeetingCapture::isAvailable() { return SpeechRecognizer::hasAnyModel(); }
bool MeetingCapture::canTranscribe(const QLocale &locale) { return SpeechRecognizer::modelFolder(locale).has_value(); }

std::unique_ptr<MeetingCapture> MeetingCapture::create(Callbacks callbacks)
{
    return create(std::move(callbacks), Inputs());
}

std::unique_ptr<MeetingCapture> MeetingCapture::create(Callbacks callbacks, Inputs inputs)
{
    return std::make_unique<SystemCapture>(std::move(callbacks), std::move(inputs));
}

bool MeetingCapture::blank(QImage &screen, const QRect &shown, const QRect &window)
{
    // True also covers having nothing to hide: no picture, or a window without area.
    if (screen.isNull() || window.isEmpty())
        return true;
    if (shown.isEmpty())
        return false;
    // One scale both ways, the picture in device pixels: anything else is not a picture of `shown`.
    const qreal scale = qreal(screen.width()) / shown.width();
    // The slack is one logical pixel, and at least one picture pixel, to allow for rounding. For a
    // 1920x1080 area, a 3840x2160 picture gives scale 2 and matches exactly. For a 3840x1080
    // desktop, a 1920x1080 picture gives scale 0.5 and an expected height of 540, so it is
    // rejected.
    if (std::abs(shown.height() * scale - screen.height()) > std::max(1.0, scale))
        return false;
    const QRect inside = window.intersected(shown);
    if (inside.isEmpty())
        return true;
    // Positions count from the area's top left corner, which need not be 0,0. With an area
    // starting at x = -1920 and scale 2, a window at x = -1900 starts at pixel 40.
    const QRectF inPicture((inside.x() - shown.x()) * scale, (inside.y() - shown.y()) * scale, inside.width() * scale,
                           inside.height() * scale);
    // QPainter cannot paint on some formats, indexed ones among them, so anything but these two is
    // converted first.
    if (screen.format() != QImage::Format_RGB32 && screen.format() != QImage::Format_ARGB32_Premultiplied)
        screen = screen.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&screen);
    // toAlignedRect() rounds outwards, so edge pixels the window covers only partly are blackened
    // too: 10.4 to 20.2 becomes 10 to 21.
    painter.fillRect(inPicture.toAlignedRect(), Qt::black);
    return true;
}

QByteArray MeetingCapture::jpeg(const QImage &screen)
{
    if (screen.isNull())
        return {};
    // The height follows from the width, so the aspect ratio can be ignored in the call: 2880x1800
    // becomes 1440x900.
    const QImage picture = screen.width() > 1440
        ? screen.scaled(1440, int(qint64(screen.height()) * 1440 / screen.width()), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation)
        : screen;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding yields an empty array, never the part already written.
    if (!picture.save(&buffer, "JPEG", 70))
        return {};
    return bytes;
}

} // namespace zelk
