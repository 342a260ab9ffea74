// The capture against real peers: espeak-ng's speech laid out by sox, read by the WAV input or
// played by paplay into a private PulseAudio server, through real pocketsphinx; the screen of
// an Xvfb server. pocketsphinx hears synthetic speech poorly, so only the pipeline is checked
// (lines, speakers, partials before finals, where in the sound a result was decided), never the
// words.
#include "MeetingSupport.h"

#include "model/meeting/ScreenPortal.h"
#include "views/meetings/MeetingPanel.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QImageReader>
#include <QTimer>
#include <QUrl>
#include <QTemporaryDir>
#include <condition_variable>

namespace zelk::test {
namespace {

struct Heard
{
    MeetingSpeaker speaker;
    bool final = false;
    QString text;
    qint64 at = 0;
};

// Everything the capture reported, from whichever thread.
class Recorder
{
public:
    MeetingCapture::Callbacks callbacks()
    {
        MeetingCapture::Callbacks out;
        out.onHeard = [this](MeetingSpeaker speaker, qint64 at) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_at[int(speaker)] = at;
        };
        out.onPartial = [this](MeetingSpeaker speaker, const QString &text) { record(speaker, false, text); };
        out.onLine = [this](MeetingSpeaker speaker, const QString &text) { record(speaker, true, text); };
        out.onSourceFailed = [this](MeetingSpeaker) { failures++; };
        return out;
    }
    QList<Heard> events() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    QList<Heard> finals(MeetingSpeaker speaker) const
    {
        QList<Heard> out;
        for (const Heard &heard : events())
            if (heard.final && heard.speaker == speaker)
                out.append(heard);
        return out;
    }
    // Every final of the speaker came after at least one non-empty partial since the last one.
    bool partialsBeforeEachFinal(MeetingSpeaker speaker) const
    {
        bool partial = false;
        for (const Heard &heard : events()) {
            if (heard.speaker != speaker)
                continue;
            if (!heard.final) {
                partial = partial || !heard.text.isEmpty();
                continue;
            }
            if (!partial)
                return false;
            partial = false;
        }
        return true;
    }
    std::atomic<int> failures{0};

private:
    void record(MeetingSpeaker speaker, bool final, const QString &text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.append({speaker, final, text, m_at[int(speaker)]});
    }

    mutable std::mutex m_lock;
    QList<Heard> m_events;
    qint64 m_at[2] = {0, 0};
};

// Counts down as WAV inputs reach their ends.
class Ends
{
public:
    std::function<void()> one()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_expected;
        return [this] {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_ended;
            m_done.notify_all();
        };
    }
    bool wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_done.wait_for(guard, std::chrono::seconds(120), [this] { return m_ended == m_expected; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_expected = 0;
    int m_ended = 0;
};

// Two sentences with 2 seconds between them, and where each lies in the sound.
struct Conversation
{
    QString wav;
    qint64 firstEnd = 0;
    qint64 secondStart = 0;
    qint64 secondEnd = 0;
};

Conversation conversation(const Speech &speech)
{
    Conversation out;
    const QString lead = speech.silence(u"lead.wav"_s, 0.5);
    const QString first = speech.sentence(u"first.wav"_s, u"The quarterly report is ready for review"_s);
    const QString gap = speech.silence(u"gap.wav"_s, 2);
    const QString second = speech.sentence(u"second.wav"_s, u"We will ship the new release next week"_s);
    const QString tail = speech.silence(u"tail.wav"_s, 1.5);
    out.wav = speech.join(u"conversation.wav"_s, {lead, first, gap, second, tail});
    out.firstEnd = 500 + Speech::millisecondsOf(first);
    out.secondStart = out.firstEnd + 2000;
    out.secondEnd = out.secondStart + Speech::millisecondsOf(second);
    return out;
}

MeetingCapture::Inputs wavInputs(const QString &mine, const QString &theirs, Ends &ends)
{
    MeetingCapture::Inputs inputs;
    inputs.me = [mine, done = ends.one()] { return AudioInput::wavFile(mine, 4096, done); };
    inputs.others = [theirs, done = ends.one()] { return AudioInput::wavFile(theirs, 4096, done); };
    return inputs;
}

class MeetingCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override { InterfaceLanguage::start(); }

    Speech speech;
    Recorder recorder;
    Ends ends;
};

TEST_F(MeetingCaptureTest, TwoSentencesGiveTwoFinalsEachAfterItsSentenceAndPartials)
{
    const Conversation talk = conversation(speech);
    // The call's side gets a 48 kHz stereo copy: it goes through the resampler and must give
    // as many lines as the microphone's 22 kHz mono original.
    const QString stereo = speech.file(u"stereo.wav"_s);
    Speech::run(u"sox"_s, {talk.wav, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, stereo});
    auto capture = MeetingCapture::create(recorder.callbacks(), wavInputs(talk.wav, stereo, ends));
    capture->start(QLocale(u"en_US"_s));
    ASSERT_TRUE(ends.wait());
    capture->stop();

    const QList<Heard> mine = recorder.finals(MeetingSpeaker::me);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_GE(mine[0].at, talk.firstEnd);
    EXPECT_LT(mine[0].at, talk.secondStart);
    EXPECT_GE(mine[1].at, talk.secondEnd);
    EXPECT_TRUE(recorder.partialsBeforeEachFinal(MeetingSpeaker::me));
    for (const Heard &line : mine)
        EXPECT_FALSE(line.text.isEmpty());

    const QList<Heard> theirs = recorder.finals(MeetingSpeaker::others);
    EXPECT_EQ(theirs.size(), mine.size());
    EXPECT_TRUE(recorder.partialsBeforeEachFinal(MeetingSpeaker::others));
    EXPECT_EQ(recorder.failures, 0);
}

TEST_F(MeetingCaptureTest, CutSentenceGivesItsFinalBeforeStopReturns)
{
    const Conversation talk = conversation(speech);
    const QString cut = speech.file(u"cut.wav"_s);
    Speech::run(u"sox"_s, {talk.wav, cut, u"trim"_s, u"0"_s, QString::number((talk.secondStart + 1200) / 1000.0)});
    const QString quiet = speech.silence(u"quiet.wav"_s, 1);
    auto capture = MeetingCapture::create(recorder.callbacks(), wavInputs(cut, quiet, ends));
    capture->start(QLocale(u"en_US"_s));
    ASSERT_TRUE(ends.wait());
    capture->stop();
    // Nothing may arrive after stop() returned: the cut sentence's final is already here.
    const QList<Heard> mine = recorder.finals(MeetingSpeaker::me);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_GE(mine[1].at, talk.secondStart);
    EXPECT_TRUE(recorder.finals(MeetingSpeaker::others).isEmpty());
}

TEST_F(MeetingCaptureTest, UnavailableLanguageFailsWithNoInputOpened)
{
    int opened = 0;
    MeetingCapture::Inputs inputs;
    inputs.me = [&] { ++opened; return AudioInput::wavFile(u"missing.wav"_s); };
    inputs.others = inputs.me;
    auto capture = MeetingCapture::create(recorder.callbacks(), inputs);
    try {
        capture->start(QLocale(u"es_ES"_s));
        FAIL() << "started without a Spanish model";
    } catch (const MeetingCaptureError &error) {
        EXPECT_EQ(error.kind(), MeetingCaptureError::languageUnavailable);
        EXPECT_EQ(error.description(), u"This computer can't transcribe that language.");
    }
    EXPECT_EQ(opened, 0);
    capture->stop();
}

TEST_F(MeetingCaptureTest, MissingMicrophoneIsRefusedBeforeTheCall)
{
    int callOpened = 0;
    MeetingCapture::Inputs inputs;
    inputs.me = [] { return AudioInput::wavFile(u"/nonexistent/microphone.wav"_s); };
    inputs.others = [&] { ++callOpened; return AudioInput::wavFile(u"/nonexistent/call.wav"_s); };
    auto capture = MeetingCapture::create(recorder.callbacks(), inputs);
    try {
        capture->start(QLocale(u"en_US"_s));
        FAIL() << "started without a microphone";
    } catch (const MeetingCaptureError &error) {
        EXPECT_EQ(error.description(), u"Zelk needs the microphone. Check your sound settings.");
    }
    EXPECT_EQ(callOpened, 0);
    capture->stop();
}

// A PulseAudio server of the test's own with two null sinks: "mic", whose monitor is the
// default source, and "call", the default sink.
class PrivatePulse
{
public:
    PrivatePulse()
    {
        const QString socket = m_folder.file(u"native"_s);
        qputenv("PULSE_SERVER", (u"unix:"_s + socket).toUtf8());
        qputenv("PULSE_RUNTIME_PATH", m_folder.file(u"run"_s).toUtf8());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(u"pulseaudio"_s,
                       {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--disallow-exit"_s,
                        u"--disable-shm"_s, u"-L"_s, u"module-native-protocol-unix socket="_s + socket + u" auth-anonymous=1"_s,
                        u"-L"_s, u"module-null-sink sink_name=mic"_s, u"-L"_s, u"module-null-sink sink_name=call"_s});
        EXPECT_TRUE(m_server.waitForStarted());
        EXPECT_TRUE(waitFor([&] { return pactl({u"info"_s}); }, 20000)) << m_server.readAll().toStdString();
        EXPECT_TRUE(pactl({u"set-default-source"_s, u"mic.monitor"_s}));
        EXPECT_TRUE(pactl({u"set-default-sink"_s, u"call"_s}));
    }
    ~PrivatePulse()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
    static bool pactl(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"pactl"_s, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    TempFolder m_folder;
    QProcess m_server;
};

TEST_F(MeetingCaptureTest, MicrophoneAndCallSoundOfAPulseServerGiveBothSpeakers)
{
    PrivatePulse pulse;
    const QString mine = speech.sentence(u"mine.wav"_s, u"The quarterly report is ready for review"_s);
    const QString theirs = speech.sentence(u"theirs.wav"_s, u"We will ship the new release next week"_s);
    const QString tail = speech.silence(u"tail.wav"_s, 1.5);
    const QString mineLong = speech.join(u"mine-long.wav"_s, {mine, tail});
    const QString theirsLong = speech.join(u"theirs-long.wav"_s, {theirs, tail});

    auto capture = MeetingCapture::create(recorder.callbacks());
    capture->start(QLocale(u"en_US"_s));
    QProcess toMicrophone, toCall;
    toMicrophone.start(u"paplay"_s, {u"-d"_s, u"mic"_s, mineLong});
    toCall.start(u"paplay"_s, {u"-d"_s, u"call"_s, theirsLong});
    EXPECT_TRUE(toMicrophone.waitForFinished(60000));
    EXPECT_TRUE(toCall.waitForFinished(60000));
    EXPECT_EQ(toMicrophone.exitCode(), 0) << toMicrophone.readAllStandardError().toStdString();
    EXPECT_EQ(toCall.exitCode(), 0) << toCall.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] {
        return !recorder.finals(MeetingSpeaker::me).isEmpty() && !recorder.finals(MeetingSpeaker::others).isEmpty();
    }, 30000));
    capture->stop();
    EXPECT_FALSE(recorder.finals(MeetingSpeaker::me).isEmpty());
    EXPECT_FALSE(recorder.finals(MeetingSpeaker::others).isEmpty());
    EXPECT_EQ(recorder.failures, 0);
}

// Worker mode: grabs the screen of $DISPLAY and writes the assistant's picture to $ZELK_PICTURE.
TEST(MeetingCaptureChild, WritesThePicture)
{
    if (qEnvironmentVariableIsEmpty("ZELK_PICTURE"))
        GTEST_SKIP();
    auto capture = MeetingCapture::create({});
    std::optional<QImage> screen;
    capture->grabScreen([&](ScreenPicture taken) { screen = std::move(taken.image); });
    ASSERT_TRUE(waitFor([&] { return screen.has_value(); }, 30000));
    const QByteArray picture = MeetingCapture::jpeg(*screen);
    QFile file(qEnvironmentVariable("ZELK_PICTURE"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture);
}

TEST_F(MeetingCaptureTest, WideScreenGivesAHalvedJpeg)
{
    QProcess xvfb;
    xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"2880x1800x24"_s, u"-nolisten"_s, u"tcp"_s});
    ASSERT_TRUE(xvfb.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return xvfb.canReadLine(); }, 20000));
    const QString display = QString::fromLatin1(xvfb.readLine().trimmed());
    const QString picture = speech.file(u"screen.jpg"_s);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, u":"_s + display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
#ifdef ZELK_SANITIZED
    // The X platform plugin's own allocations, kept until exit, are not ours to report.
    environment.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
#endif
    environment.insert(u"ZELK_PICTURE"_s, picture);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(ZELK_TEST_PROGRAM), {u"--gtest_filter=MeetingCaptureChild.WritesThePicture"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    xvfb.terminate();
    xvfb.waitForFinished();

    QImageReader reader(picture);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1440, 900));
}

// The desktop portal's Screenshot interface as a Wayland desktop offers it: each request is
// answered by the Response signal on the request's own path (from the caller's unique name and
// its token), carrying the URI of the file the portal wrote, or a refusal.
class ScreenshotPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit ScreenshotPortal(const QDBusConnection &bus) : m_bus(bus) {}

    uint code = 0;
    QString uri;
    // Takes the request and never answers it.
    bool silent = false;
    QList<QVariantMap> asked;

public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString &, const QVariantMap &options)
    {
        asked << options;
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/'
                             + options.value(u"handle_token"_s).toString();
        if (silent)
            return QDBusObjectPath(path);
        // As the real portal: the answer comes after the reply naming the request.
        QTimer::singleShot(20, this, [this, path] {
            QDBusMessage response = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            response << code << QVariantMap{{u"uri"_s, uri}};
            m_bus.send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

// The stand-in on a connection of its own, owning the portal's name on the test's session bus.
class PortalStand
{
public:
    ~PortalStand()
    {
        if (bus) {
            bus->unregisterService(u"org.freedesktop.portal.Desktop"_s);
            QDBusConnection::disconnectFromBus(bus->name());
        }
    }
    ScreenshotPortal &start()
    {
        bus.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"screenshot-portal"_s));
        portal = std::make_unique<ScreenshotPortal>(*bus);
        EXPECT_TRUE(bus->registerObject(u"/org/freedesktop/portal/desktop"_s, portal.get(), QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus->registerService(u"org.freedesktop.portal.Desktop"_s));
        return *portal;
    }

    std::optional<QDBusConnection> bus;
    std::unique_ptr<ScreenshotPortal> portal;
};

class PortalScreen : public MeetingCaptureTest
{
protected:
    ScreenshotPortal &startPortal() { return stand.start(); }
    // The picture the capture hands over.
    static ScreenPicture take(MeetingCapture &capture)
    {
        std::optional<ScreenPicture> screen;
        capture.grabScreen([&](ScreenPicture taken) { screen = std::move(taken); });
        EXPECT_TRUE(waitFor([&] { return screen.has_value(); }, 30000));
        return screen.value_or(ScreenPicture());
    }
    static QImage grab(MeetingCapture &capture) { return take(capture).image; }

    PortalStand stand;
};

// Without an X11 screen (here the offscreen platform) the portal is asked, without a dialog; its
// file is read and removed, as it was made for this picture alone.
TEST_F(PortalScreen, WithoutAnX11ScreenThePortalsPictureIsTaken)
{
    ScreenshotPortal &stand = startPortal();
    QImage screen(800, 500, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    const QString file = speech.file(u"Screenshot.png"_s);
    ASSERT_TRUE(screen.save(file));
    stand.uri = QUrl::fromLocalFile(file).toString();
    auto capture = MeetingCapture::create({});
    const ScreenPicture picture = take(*capture);
    const QImage &taken = picture.image;
    EXPECT_TRUE(picture.answered);
    // The portal's picture is of every monitor at once.
    EXPECT_EQ(picture.area, QGuiApplication::primaryScreen()->virtualGeometry());
    EXPECT_EQ(taken.size(), QSize(800, 500));
    EXPECT_EQ(taken.pixel(400, 250), QColor(Qt::darkCyan).rgb());
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(stand.asked.size(), 1);
    EXPECT_EQ(stand.asked[0].value(u"interactive"_s), QVariant(false));

    // A second picture is a request of its own.
    ASSERT_TRUE(screen.save(file));
    EXPECT_FALSE(grab(*capture).isNull());
    ASSERT_EQ(stand.asked.size(), 2);
    EXPECT_NE(stand.asked[0].value(u"handle_token"_s), stand.asked[1].value(u"handle_token"_s));
}

TEST_F(PortalScreen, ARefusalOrNoPortalGivesNoPicture)
{
    auto capture = MeetingCapture::create({});
    EXPECT_TRUE(grab(*capture).isNull()); // nothing owns the portal's name
    ScreenshotPortal &stand = startPortal();
    stand.code = 1; // the user said no
    stand.uri = QUrl::fromLocalFile(speech.file(u"never.png"_s)).toString();
    EXPECT_TRUE(grab(*capture).isNull());
    EXPECT_EQ(stand.asked.size(), 1);
}

// A portal that takes the request and never answers is given up after its time, never before,
// and says it was not answered; a refusal is an answer.
TEST_F(PortalScreen, AnUnansweredRequestIsGivenUpAfterItsTime)
{
    ScreenshotPortal &portal = startPortal();
    portal.silent = true;
    HandWaits waits;
    MeetingCapture::Inputs inputs;
    inputs.waits = &waits;
    auto capture = MeetingCapture::create({}, inputs);
    std::optional<ScreenPicture> picture;
    capture->grabScreen([&](ScreenPicture taken) { picture = std::move(taken); });
    ASSERT_TRUE(waitFor([&] { return portal.asked.size() == 1; }));
    settle();
    EXPECT_FALSE(picture.has_value());
    EXPECT_EQ(waits.pass(std::chrono::seconds(5)), 0);
    EXPECT_FALSE(picture.has_value());
    EXPECT_EQ(waits.pass(ScreenPortal::answerLimit), 1);
    ASSERT_TRUE(picture.has_value());
    EXPECT_FALSE(picture->answered);
    EXPECT_TRUE(picture->image.isNull());

    portal.silent = false;
    portal.code = 1;
    picture.reset();
    capture->grabScreen([&](ScreenPicture taken) { picture = std::move(taken); });
    ASSERT_TRUE(waitFor([&] { return picture.has_value(); }));
    EXPECT_TRUE(picture->answered);
    EXPECT_TRUE(picture->image.isNull());
    // The answered request's limit passing later changes nothing.
    waits.pass(ScreenPortal::answerLimit);
    settle();
    EXPECT_TRUE(picture->answered);
}

struct BlankCase
{
    const char *name;
    QSize picture;
    QRect shown;
    QRect window;
    bool placed;
    // In the picture: a point that turns black, and one that stays white (none: (-1, -1)).
    QPoint black;
    QPoint white;
};

void PrintTo(const BlankCase &c, std::ostream *out) { *out << c.name; }

class MeetingCaptureBlank : public ::testing::TestWithParam<BlankCase>
{
};

TEST_P(MeetingCaptureBlank, PaintsTheWindowWhereItIsInThePicture)
{
    const BlankCase &c = GetParam();
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_EQ(MeetingCapture::blank(picture, c.shown, c.window), c.placed);
    auto lightness = [&](QPoint at) { return picture.pixelColor(at).lightness(); };
    if (c.black != QPoint(-1, -1)) {
        EXPECT_EQ(lightness(c.black), 0);
    }
    if (c.white != QPoint(-1, -1)) {
        EXPECT_EQ(lightness(c.white), 255);
    }
    if (!c.placed) {
        QImage white(c.picture, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_EQ(picture, white);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MeetingCaptureBlank,
    ::testing::Values(
        // One screen in device pixels twice its logical size.
        BlankCase{"doubleScale", {2560, 1600}, {0, 0, 1280, 800}, {860, 20, 400, 500}, true, {1720 + 2, 40 + 2}, {1718, 40}},
        // Two monitors side by side, the window on the right one: the picture spans both.
        BlankCase{"secondMonitor", {3200, 1080}, {0, 0, 3200, 1080}, {2760, 20, 400, 500}, true, {2761, 21}, {2759, 21}},
        // The desktop starting left of the origin (a monitor at negative coordinates).
        BlankCase{"negativeOrigin", {2560, 800}, {-1280, 0, 2560, 800}, {-1260, 20, 400, 500}, true, {21, 21}, {19, 21}},
        // A window partly off the pictured area is blanked where it is inside.
        BlankCase{"partlyOutside", {1280, 800}, {0, 0, 1280, 800}, {1100, 700, 400, 500}, true, {1279, 799}, {1099, 799}},
        BlankCase{"wholeOutside", {1280, 800}, {0, 0, 1280, 800}, {1400, 20, 400, 500}, true, {-1, -1}, {1279, 20}},
        // Not a picture of that area: where the window is in it is not known.
        BlankCase{"otherProportions", {1280, 400}, {0, 0, 1280, 800}, {860, 20, 400, 500}, false, {-1, -1}, {-1, -1}},
        BlankCase{"unknownArea", {1280, 800}, {}, {860, 20, 400, 500}, false, {-1, -1}, {-1, -1}},
        // A hidden window needs nothing.
        BlankCase{"hiddenWindow", {1280, 800}, {}, {}, true, {-1, -1}, {0, 0}}),
    [](const ::testing::TestParamInfo<BlankCase> &info) { return std::string(info.param.name); });

// The real capture's screen pictures through the portal stand-in, over the meeting model with
// the real floating panel (offscreen, where the window's place is known).
class PortalCapture : public StandInCapture
{
public:
    PortalCapture(Callbacks callbacks, Waits *waits) : StandInCapture(std::move(callbacks))
    {
        MeetingCapture::Inputs inputs;
        inputs.waits = waits;
        desktop = MeetingCapture::create({}, inputs);
    }
    void grabScreen(std::function<void(ScreenPicture)> done) override { desktop->grabScreen(std::move(done)); }
    std::unique_ptr<MeetingCapture> desktop;
};

class PortalSharing : public MeetingTest
{
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        meetings->makeCapture = [this](MeetingCapture::Callbacks callbacks) {
            auto made = std::make_shared<PortalCapture>(std::move(callbacks), &waits);
            capture = made;
            return made;
        };
        controller = MeetingPanelController::attach(meetings);
        portal = &stand.start();
        // The desktop in device pixels at twice its logical size.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        serve(QImage(desktop.size() * 2, QImage::Format_RGB32));
    }
    // The portal's next picture: white, of that size.
    void serve(QImage picture)
    {
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(portalFile));
        portal->uri = QUrl::fromLocalFile(portalFile).toString();
    }
    QString sharedPath() const { return LiveMeeting::screenPath(AIAccess::defaultDirectory()); }
    // Sharing turned itself off with the one line that says why.
    void expectStoppedWith(const QString &line)
    {
        ASSERT_TRUE(waitFor([&] { return !meetings->isSharingScreen(); }, 30000));
        ASSERT_EQ(meetings->messages().size(), 1);
        EXPECT_EQ(meetings->messages()[0].role, MeetingMessage::Role::failure);
        EXPECT_EQ(meetings->messages()[0].text, line);
        EXPECT_FALSE(LiveMeeting::load(AIAccess::defaultDirectory())->isSharingScreen);
        settle();
        EXPECT_FALSE(QFile::exists(sharedPath()));
        EXPECT_EQ(waits.waiting(MeetingModel::screenInterval), 0);
    }

    PortalStand stand;
    ScreenshotPortal *portal = nullptr;
    MeetingPanelController *controller = nullptr;
    TempFolder folder;
    QString portalFile = folder.file(u"Screenshot.png"_s);
};

TEST_F(PortalSharing, ThePanelIsBlackWhereItStandsInThePortalsPicture)
{
    startApp();
    listen();
    ASSERT_TRUE(controller->panel() && controller->panel()->isVisible());
    meetings->setSharingScreen(true);
    ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::screenInterval) == 1; }, 30000));
    EXPECT_TRUE(meetings->isSharingScreen());
    EXPECT_TRUE(meetings->messages().isEmpty());
    const QImage shared = QImage::fromData(readFile(sharedPath()));
    ASSERT_FALSE(shared.isNull());
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const qreal scale = qreal(shared.width()) / desktop.width();
    const QRect panel = controller->shownRect().translated(-desktop.topLeft());
    auto at = [&](QPoint logical) { return shared.pixelColor((QPointF(logical) * scale).toPoint()).lightness(); };
    EXPECT_LT(at(panel.center()), 20);
    EXPECT_LT(at(panel.topLeft() + QPoint(4, 4)), 20);
    EXPECT_GT(at(panel.topLeft() + QPoint(-8, 4)), 235);
    EXPECT_GT(at(QPoint(4, desktop.height() - 4)), 235);
}

// As on Wayland, where a window never learns where it is: the portal is not even asked.
TEST_F(PortalSharing, WhereThePanelsPlaceIsNotKnownSharingStopsAndSaysWhy)
{
    startApp();
    listen();
    const auto shown = meetings->panelRect;
    meetings->panelRect = [shown]() -> std::optional<QRect> {
        if (shown().value_or(QRect()).isEmpty())
            return QRect();
        return std::nullopt;
    };
    meetings->setSharingScreen(true);
    expectStoppedWith(u"The meeting panel can't be kept out of the pictures of this desktop's screen, so sharing is off."_s);
    EXPECT_TRUE(portal->asked.isEmpty());
}

// A picture whose sides are not the desktop's proportions cannot show where the panel is.
TEST_F(PortalSharing, APictureNotOfTheDesktopStopsSharing)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    serve(QImage(desktop.width(), desktop.height() / 2, QImage::Format_RGB32));
    startApp();
    listen();
    meetings->setSharingScreen(true);
    expectStoppedWith(u"The meeting panel can't be kept out of the pictures of this desktop's screen, so sharing is off."_s);
    EXPECT_EQ(portal->asked.size(), 1);
}

TEST_F(PortalSharing, AnUnansweredRequestStopsSharingAfterItsTimeAndThePanelSaysSo)
{
    portal->silent = true;
    startApp();
    listen();
    meetings->setSharingScreen(true);
    ASSERT_TRUE(waitFor([&] { return portal->asked.size() == 1; }, 30000));
    settle();
    EXPECT_TRUE(meetings->isSharingScreen());
    EXPECT_TRUE(meetings->messages().isEmpty());
    ASSERT_EQ(waits.pass(ScreenPortal::answerLimit), 1);
    expectStoppedWith(u"The desktop didn't answer the request for a picture of the screen, so sharing is off."_s);
}

} // namespace
} // namespace zelk::test

#include "MeetingCaptureTest.moc"
