/*
 * Captures sound from a device, from PulseAudio or from a WAVE file and hands it to a sink in raw
 * blocks, each with its format. Each kind of input reads on a thread of its own, and the sink and
 * the other callbacks run there. start() throws AudioInputError when the input cannot be opened;
 * stop() waits for the thread, so no block arrives once it has returned. The bytes given to the
 * sink are valid only during that call. The live inputs are picked at start: Qt's device when it
 * lists one, PulseAudio otherwise.
 */
#include "model/meeting/AudioInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <mutex>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>

namespace zelk {

namespace {

// Maps Qt's format to ours; nothing when the sample type has no counterpart or the rate or channel
// count is not positive. open() then refuses the device.
std::optional<AudioFormat> formatOf(const QAudioFormat &format)
{
    AudioFormat out;
    out.sampleRate = format.sampleRate();
    out.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8: out.sample = AudioFormat::Sample::uint8; break;
    case QAudioFormat::Int16: out.sample = AudioFormat::Sample::int16; break;
    case QAudioFormat::Int32: out.sample = AudioFormat::Sample::int32; break;
    case QAudioFormat::Float: out.sample = AudioFormat::Sample::float32; break;
    default: return std::nullopt;
    }
    if (out.sampleRate <= 0 || out.channels <= 0)
        return std::nullopt;
    return out;
}

// A Qt Multimedia device read on a thread of its own, whose event loop drives QAudioSource.
class DeviceInput final : public AudioInput
{
public:
    // `monitor`: the default output's monitor instead of the default input.
    explicit DeviceInput(bool monitor) : m_monitor(monitor) {}
    // The callbacks on the device thread use this object, so the thread must have ended before the
    // members go.
    ~DeviceInput() override { stop(); }

    // Whether Qt lists the monitor of the default output (asked on a thread of its own).
    static QAudioDevice defaultMonitor()
    {
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull())
            return {};
        const QByteArray wanted = output.id() + ".monitor";
        for (const QAudioDevice &device : QMediaDevices::audioInputs())
            if (device.id() == wanted)
                return device;
        return {};
    }

    // The device is opened on the new thread, because QAudioSource must live where its event loop
    // runs. The blocking call waits for the result, which is why open() may write to a local; it
    // must not be made from the device thread itself, which would wait for itself.
    void start(Sink sink, Failed failed) override
    {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(m_monitor ? QStringLiteral("call sound") : QStringLiteral("microphone"));
        m_thread->start();
        m_context = new QObject;
        m_context->moveToThread(m_thread.get());
        QString error;
        QMetaObject::invokeMethod(m_context, [&] { error = open(std::move(sink), std::move(failed)); },
                                  Qt::BlockingQueuedConnection);
        // The thread already runs at this point, so it is shut down before the error is thrown.
        if (!error.isEmpty()) {
            stop();
            throw AudioInputError(error.toStdString());
        }
    }

    void stop() override
    {
        if (!m_thread)
            return;
        // The source is stopped and deleted on the thread it lives on. Does nothing before start()
        // or after an earlier stop().
        QMetaObject::invokeMethod(m_context, [this] {
            // Set before the source is stopped, so that the signals stopping may cause reach
            // neither the sink nor the failure callback.
            m_stopping = true;
            if (m_source)
                m_source->stop();
            delete m_source;
            m_source = nullptr;
            m_context->deleteLater();
        }, Qt::BlockingQueuedConnection);
        m_context = nullptr;
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }

private:
    // Runs on the device thread and returns the empty text on success. A device that cannot
    // deliver 16 kHz mono 16-bit is read in its preferred format, so the sink must go by the
    // format it is given. At 16 kHz, 4096 frames last 0.256 s and the buffer holds twice that:
    // 8192 frames, or 16384 bytes.
    QString open(Sink sink, Failed failed)
    {
        const QAudioDevice device = m_monitor ? defaultMonitor() : QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return QStringLiteral("no device");
        QAudioFormat wanted;
        wanted.setSampleRate(16000);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        const std::optional<AudioFormat> ours = formatOf(format);
        if (!ours)
            return QStringLiteral("unsupported format");
        m_source = new QAudioSource(device, format);
        // About a quarter second of sound per read, as the microphone tap's 4096 frames.
        m_source->setBufferSize(format.bytesForFrames(4096) * 2);
        // The returned device belongs to the source and goes with it, so it is not deleted in
        // stop().
        QIODevice *io = m_source->start();
        if (!io || m_source->error() != QAudio::NoError)
            return QStringLiteral("the device could not be opened");
        QObject::connect(io, &QIODevice::readyRead, m_context, [this, io, sink, format = *ours] {
            const QByteArray bytes = io->readAll();
            if (!bytes.isEmpty() && !m_stopping)
                sink(format, bytes.constData(), bytes.size());
        });
        // Reports a device that stops by itself with an error, such as one that is unplugged, and
        // does so once at most.
        QObject::connect(m_source, &QAudioSource::stateChanged, m_context, [this, failed](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError && !m_stopping && !m_failed) {
                m_failed = true;
                failed();
            }
        });
        return {};
    }

    bool m_monitor;
    std::unique_ptr<QThread> m_thread;
    // Lives on the device thread; calls and signals addressed to it run there.
    QObject *m_context = nullptr;
    QAudioSource *m_source = nullptr;
    // This flag and the next are touched only on the device thread, so they need no lock.
    bool m_stopping = false;
    bool m_failed = false;
};

// A PulseAudio source ("@DEFAULT_MONITOR@", or the default source for an empty name), read by
// a blocking simple connection on a thread of its own; the server converts to 16 kHz mono.
class PulseInput final : public AudioInput
{
public:
    explicit PulseInput(QByteArray device) : m_device(std::move(device)) {}
    ~PulseInput() override { stop(); }

    // Connects on the caller's thread, so a refusal is thrown from here before any reader exists.
    void start(Sink sink, Failed failed) override
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        // The value -1 leaves a setting to the server. Only the fragment size is chosen: 16000
        // frames of 2 bytes make 32000 bytes a second, so 3200 bytes are a tenth of it. The
        // server's default could deliver in much larger pieces.
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = 3200; // 100 ms
        int error = 0;
        m_connection = pa_simple_new(nullptr, "Zelk", PA_STREAM_RECORD,
                                     m_device.isEmpty() ? nullptr : m_device.constData(), "Meeting", &spec,
                                     nullptr, &attributes, &error);
        if (!m_connection)
            throw AudioInputError(pa_strerror(error));
        m_running = true;
        m_thread = std::thread([this, sink = std::move(sink), failed = std::move(failed)] {
            const AudioFormat format{16000, 1, AudioFormat::Sample::int16};
            // One block is reused for all reads. Each read waits until it is full, so the loop
            // looks at m_running about ten times a second while sound arrives.
            QByteArray block(3200, Qt::Uninitialized);
            while (m_running) {
                int readError = 0;
                if (pa_simple_read(m_connection, block.data(), size_t(block.size()), &readError) < 0) {
                    // A read that fails while stopping is not reported. After a real failure the
                    // thread ends, but the connection stays until stop().
                    if (m_running)
                        failed();
                    return;
                }
                if (m_running)
                    sink(format, block.constData(), block.size());
            }
        });
    }

    // The flag goes first, then the join, and the connection is freed last, because the reader may
    // still be inside a read on it.
    void stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection)
            pa_simple_free(m_connection);
        m_connection = nullptr;
    }

private:
    QByteArray m_device;
    pa_simple *m_connection = nullptr;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// Qt's device when it lists one, else PulseAudio's: Qt leaves monitors out of its inputs, so a
// default source that is a monitor, and every monitor, are read through libpulse.
class ChosenInput final : public AudioInput
{
public:
    explicit ChosenInput(bool monitor) : m_monitor(monitor) {}

    // Looks for the device first and only then settles on the kind of input. The device found here
    // is used only for that choice: DeviceInput looks it up again on its own thread.
    void start(Sink sink, Failed failed) override
    {
        QAudioDevice device;
        {
            // QMediaDevices answers on a thread with an event loop.
            QThread probe;
            probe.start();
            auto *context = new QObject;
            context->moveToThread(&probe);
            // Waits for the answer, so writing to the local device is in order; the context is
            // deleted by the probe's own event loop.
            QMetaObject::invokeMethod(context, [&] {
                device = m_monitor ? DeviceInput::defaultMonitor() : QMediaDevices::defaultAudioInput();
                context->deleteLater();
            }, Qt::BlockingQueuedConnection);
            probe.quit();
            probe.wait();
        }
        if (!device.isNull())
            m_input = std::make_unique<DeviceInput>(m_monitor);
        else
            m_input = std::make_unique<PulseInput>(m_monitor ? QByteArray("@DEFAULT_MONITOR@") : QByteArray());
        m_input->start(std::move(sink), std::move(failed));
    }
    void stop() override
    {
        if (m_input)
            m_input->stop();
    }

private:
    bool m_monitor;
    // Null until start(). Its own destructor stops it, so this class needs none.
    std::unique_ptr<AudioInput> m_input;
};

// Reads a file as if it were a device, but as fast as the sink accepts the blocks, without keeping
// to the sound's real time.
class WavInput final : public AudioInput
{
public:
    // At least one frame a block: a step of zero bytes would keep the reading loop at the same
    // place forever.
    WavInput(QString path, int blockFrames, std::function<void()> ended)
        : m_path(std::move(path)), m_blockFrames(std::max(1, blockFrames)), m_ended(std::move(ended))
    {
    }
    ~WavInput() override { stop(); }

    // The file is read and parsed before the thread starts, so a missing or unsupported file is
    // thrown from here. Nothing can fail later, so the failure callback is not used.
    void start(Sink sink, Failed) override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw AudioInputError(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        parse(bytes);
        m_running = true;
        m_thread = std::thread([this, bytes, sink = std::move(sink)] {
            // The last block may be shorter: with 1600 frames of 2 bytes, 8000 bytes of sound
            // arrive as 3200, 3200 and 1600.
            const qsizetype block = qsizetype(m_blockFrames) * m_format.bytesPerFrame();
            for (qsizetype at = m_dataStart; at < m_dataEnd && m_running; at += block)
                sink(m_format, bytes.constData() + at, std::min(block, m_dataEnd - at));
            // Called on the reading thread, and only when the sound ran to its end, not when
            // stop() cut it short.
            if (m_running && m_ended)
                m_ended();
        });
    }

    void stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Walks the file's chunks until it has a format and the sound data after it, then sets
    // m_format and the range from m_dataStart to m_dataEnd. Throws when the file does not yield
    // both.
    void parse(const QByteArray &bytes)
    {
        const auto fail = [](const char *why) { throw AudioInputError(why); };
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
            fail("not a WAVE file");
        const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        bool haveFormat = false;
        // Starts behind the 12-byte header. A chunk's name and size take 8 bytes, so the loop ends
        // when fewer are left.
        for (qsizetype at = 12; at + 8 <= bytes.size();) {
            const QByteArray id = bytes.mid(at, 4);
            const qsizetype size = u32(at + 4);
            const qsizetype body = at + 8;
            // The size checks cover the reads below: the plain fields end at byte 16 of the chunk,
            // the sub-format's tag at byte 26.
            if (id == "fmt " && size >= 16 && body + size <= bytes.size()) {
                quint16 tag = u16(body);
                if (tag == 0xFFFE && size >= 26)
                    tag = u16(body + 24); // the sub-format's first two bytes
                m_format.channels = u16(body + 2);
                m_format.sampleRate = int(u32(body + 4));
                // The tag and the width together choose the sample type; other pairs, such as
                // 24-bit integers, are refused.
                const int bits = u16(body + 14);
                if (tag == 1 && bits == 8)
                    m_format.sample = AudioFormat::Sample::uint8;
                else if (tag == 1 && bits == 16)
                    m_format.sample = AudioFormat::Sample::int16;
                else if (tag == 1 && bits == 32)
                    m_format.sample = AudioFormat::Sample::int32;
                else if (tag == 3 && bits == 32)
                    m_format.sample = AudioFormat::Sample::float32;
                else
                    fail("an unsupported sample format");
                if (m_format.channels < 1 || m_format.sampleRate < 1)
                    fail("no channels or no rate");
                haveFormat = true;
            } else if (id == "data" && haveFormat) {
                m_dataStart = body;
                // Writers that stream leave the size open: the data then runs to the end.
                m_dataEnd = std::min<qsizetype>(bytes.size(), size == 0xFFFFFFFF || size == 0 ? bytes.size() : body + size);
                // Cuts off an incomplete last frame: with 4-byte frames, 1003 bytes become 1000.
                m_dataEnd -= (m_dataEnd - m_dataStart) % m_format.bytesPerFrame();
                return;
            }
            // Chunks are padded to an even length that their size does not count: a body of 5
            // bytes is followed by one more. Each step moves on by at least the 8 bytes of the
            // chunk's head, so the walk ends.
            at = body + size + (size & 1);
        }
        fail("no sound data");
    }

    QString m_path;
    int m_blockFrames;
    std::function<void()> m_ended;
    AudioFormat m_format;
    qsizetype m_dataStart = 0;
    qsizetype m_dataEnd = 0;
    // Written by the caller's thread and read by the reading thread, hence atomic.
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace

std::unique_ptr<AudioInput> AudioInput::microphone() { return std::make_unique<ChosenInput>(false); }

std::unique_ptr<AudioInput> AudioInput::callSound() { return std::make_unique<ChosenInput>(true); }

std::unique_ptr<AudioInput> AudioInput::wavFile(const QString &path, int blockFrames, std::function<void()> ended)
{
    return std::make_unique<WavInput>(path, blockFrames, std::move(ended));
}

} // namespace zelk
