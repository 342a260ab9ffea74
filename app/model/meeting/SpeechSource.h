// One sound source of a meeting on its way to text: blocks of any format are converted to the
// recogniser's 16 kHz mono 16-bit samples (soxr resampling; the converter is rebuilt when the
// incoming format changes) and handed to the source's own recogniser. Each source has its own
// lock, so the microphone and the call's sound never wait for each other.
#pragma once

#include "model/meeting/AudioInput.h"
#include "model/meeting/SpeechRecognizer.h"

#include <memory>
#include <mutex>
#include <vector>

struct soxr;

namespace zelk {

// Interleaved frames of any format to 16 kHz mono 16-bit samples.
class SampleConverter
{
public:
    SampleConverter() = default;
    SampleConverter(const SampleConverter &) = delete;
    SampleConverter &operator=(const SampleConverter &) = delete;
    ~SampleConverter();

    // Appends the converted samples to `out`. A new format starts a new resampler.
    void convert(const AudioFormat &format, const char *data, qsizetype bytes, std::vector<qint16> &out);
    // What the resampler still holds, appended to `out`.
    void flush(std::vector<qint16> &out);
    // How many resamplers were made so far.
    int builds() const { return m_builds; }

private:
    void append(const float *samples, size_t count, std::vector<qint16> &out);

    std::optional<AudioFormat> m_format;
    soxr *m_resampler = nullptr;
    std::vector<float> m_mono;
    std::vector<float> m_resampled;
    int m_builds = 0;
};

class SpeechSource
{
public:
    // Final texts are trimmed; a final reports an empty partial first, and only a non-empty
    // final becomes a line. Both are called from the recogniser's thread.
    struct Callbacks
    {
        std::function<void(const QString &text, qint64 heardMs)> partial;
        std::function<void(const QString &text, qint64 heardMs)> text;
    };

    explicit SpeechSource(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {}

    // Loads the recogniser for the model folder; until then audio is dropped.
    void start(const QString &modelFolder);
    // Any thread: converts and queues the block, or drops it when not running.
    void feed(const AudioFormat &format, const char *data, qsizetype bytes);
    // Ends the input and waits for the last results. Safe in every state.
    void stop();

private:
    Callbacks m_callbacks;
    std::mutex m_lock;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    SampleConverter m_converter;
    std::vector<qint16> m_converted;
};

} // namespace zelk
