// Where a meeting's sound comes from: the default input (the microphone), the default output's
// monitor (the call's sound) or a WAV file. Each input delivers raw sample blocks in its own
// format on a thread of its own; turning them into speech is SpeechSource's job, not this file's.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zelk {

struct AudioFormat
{
    enum class Sample : quint8 { uint8, int16, int32, float32 };

    int sampleRate = 16000;
    int channels = 1;
    Sample sample = Sample::int16;

    int bytesPerSample() const { return sample == Sample::uint8 ? 1 : sample == Sample::int16 ? 2 : 4; }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool operator==(const AudioFormat &) const = default;
};

// Opening an input failed (no such device, a file that is no WAV we read).
class AudioInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class AudioInput
{
public:
    // Called with interleaved frames, from the input's own thread.
    using Sink = std::function<void(const AudioFormat &format, const char *data, qsizetype bytes)>;
    // Called once, from the input's thread, when the input stops delivering for a reason other
    // than stop() or the end of a file.
    using Failed = std::function<void()>;

    virtual ~AudioInput() = default;
    // Opens the input and starts delivering; throws AudioInputError when it cannot be opened.
    virtual void start(Sink sink, Failed failed) = 0;
    // Once it returns, the sink is never called again. Safe in every state.
    virtual void stop() = 0;

    // Qt Multimedia's default input, asking for 16 kHz mono 16-bit samples (the device's
    // preferred format when it refuses those); PulseAudio's default source where Qt lists none.
    static std::unique_ptr<AudioInput> microphone();
    // The monitor of the default output: Qt's device when it lists one, else PulseAudio's
    // "@DEFAULT_MONITOR@".
    static std::unique_ptr<AudioInput> callSound();
    // The frames of a RIFF WAVE file (PCM 8, 16 or 32 bit, or 32-bit float), delivered in
    // blocks of `blockFrames` as fast as the sink takes them; then `ended` (from the input's
    // thread) and nothing more.
    static std::unique_ptr<AudioInput> wavFile(const QString &path, int blockFrames = 4096,
                                               std::function<void()> ended = {});
};

} // namespace zelk
