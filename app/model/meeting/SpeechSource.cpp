/*
 * Converts blocks of sound to 16 kHz mono samples and passes them to a recogniser, whose texts
 * come back trimmed. A block is mixed down to one channel as floats, resampled unless it already
 * has the target rate, and rounded to 16 bits. The resampler keeps a tail between blocks, so
 * stop() flushes it into the recogniser before finishing. m_lock guards the recogniser, the
 * converter and the shared sample buffer.
 */
#include "model/meeting/SpeechSource.h"

#include "support/Text.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <soxr.h>

namespace zelk {

namespace {

constexpr int targetRate = 16000;

// Scales a sample to the range from -1 to 1. Unsigned 8-bit sound has its silence at 128, so 128
// gives 0 and 0 gives -1. The 32-bit case divides as double because a float holds too few digits
// for it.
float sampleAt(const AudioFormat &format, const char *frame, int channel)
{
    const char *at = frame + channel * format.bytesPerSample();
    switch (format.sample) {
    case AudioFormat::Sample::uint8: return (float(quint8(*at)) - 128.0f) / 128.0f;
    case AudioFormat::Sample::int16: return float(qFromLittleEndian<qint16>(at)) / 32768.0f;
    case AudioFormat::Sample::int32: return float(double(qFromLittleEndian<qint32>(at)) / 2147483648.0);
    case AudioFormat::Sample::float32: return qFromLittleEndian<float>(at);
    }
    return 0.0f;
}

} // namespace

SampleConverter::~SampleConverter()
{
    if (m_resampler)
        soxr_delete(m_resampler);
}

void SampleConverter::append(const float *samples, size_t count, std::vector<qint16> &out)
{
    // The upper limit is one step below 1, so a full-scale 1.0 becomes 32767 and not 32768, which
    // a qint16 can't hold.
    for (size_t i = 0; i < count; ++i)
        out.push_back(qint16(std::lround(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f)));
}

void SampleConverter::convert(const AudioFormat &format, const char *data, qsizetype bytes, std::vector<qint16> &out)
{
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0 || format.sampleRate <= 0)
        return;
    if (m_format != format) {
        if (m_resampler)
            soxr_delete(m_resampler);
        m_resampler = nullptr;
        m_format = format;
        if (format.sampleRate != targetRate) {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
            soxr_error_t error = nullptr;
            // One channel, as the channels are mixed before resampling.
            m_resampler = soxr_create(format.sampleRate, targetRate, 1, &error, &io, &quality, nullptr);
            if (error)
                m_resampler = nullptr;
        }
        // Counts every change of format, also one to 16 kHz, which needs no resampler.
        ++m_builds;
    }
    // Bytes after the last whole frame are left out.
    const qsizetype frames = bytes / frameBytes;
    m_mono.resize(size_t(frames));
    for (qsizetype f = 0; f < frames; ++f) {
        const char *frame = data + f * frameBytes;
        float sum = 0;
        for (int c = 0; c < format.channels; ++c)
            sum += sampleAt(format, frame, c);
        // The mean of the channels, so the mix can't get louder than its parts: 0.5 and -0.25 give
        // 0.125.
        m_mono[size_t(f)] = sum / float(format.channels);
    }
    if (format.sampleRate == targetRate) {
        append(m_mono.data(), m_mono.size(), out);
        return;
    }
    if (!m_resampler)
        return;
    // The exact ratio, plus headroom for what the filter held back from earlier blocks.
    const size_t capacity = size_t(double(frames) * targetRate / format.sampleRate) + 512;
    // A block of 480 frames at 48 kHz gets 160 + 512 = 672 places.
    m_resampled.resize(capacity);
    size_t produced = 0;
    if (soxr_process(m_resampler, m_mono.data(), m_mono.size(), nullptr, m_resampled.data(), capacity, &produced))
        return;
    append(m_resampled.data(), produced, out);
}

void SampleConverter::flush(std::vector<qint16> &out)
{
    if (!m_resampler)
        return;
    m_resampled.resize(4096);
    // A null input tells soxr that the sound has ended. It then hands out its tail in pieces until
    // a call produces nothing.
    for (;;) {
        size_t produced = 0;
        if (soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), m_resampled.size(), &produced) || !produced)
            return;
        append(m_resampled.data(), produced, out);
    }
}

void SpeechSource::start(const QString &modelFolder)
{
    SpeechRecognizer::Callbacks callbacks;
    callbacks.partial = [this](const QString &text, qint64 heard) {
        if (m_callbacks.partial)
            m_callbacks.partial(Text::trimWhiteSpace(text), heard);
    };
    callbacks.final = [this](const QString &text, qint64 heard) {
        const QString trimmed = Text::trimWhiteSpace(text);
        if (m_callbacks.partial)
            m_callbacks.partial(QString(), heard);
        if (!trimmed.isEmpty() && m_callbacks.text)
            m_callbacks.text(trimmed, heard);
    };
    // Loaded before the lock is taken, so feeds aren't held up meanwhile. If loading throws,
    // m_recognizer stays as it was.
    std::unique_ptr<SpeechRecognizer> recognizer = SpeechRecognizer::pocketsphinx(modelFolder, std::move(callbacks));
    std::lock_guard<std::mutex> guard(m_lock);
    m_recognizer = std::move(recognizer);
}

void SpeechSource::feed(const AudioFormat &format, const char *data, qsizetype bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_recognizer)
        return;
    // The buffer is reused from block to block, which works because the recogniser queues a copy.
    m_converted.clear();
    m_converter.convert(format, data, bytes, m_converted);
    m_recognizer->feed(m_converted.data(), qsizetype(m_converted.size()));
}

void SpeechSource::stop()
{
    std::unique_ptr<SpeechRecognizer> recognizer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taken out under the lock, so later feeds find no recogniser and a second stop() has
        // nothing to do.
        recognizer = std::move(m_recognizer);
        if (recognizer) {
            m_converted.clear();
            m_converter.flush(m_converted);
            recognizer->feed(m_converted.data(), qsizetype(m_converted.size()));
        }
    }
    // Outside the lock: the last results may take a moment, and feeds meanwhile just drop.
    if (recognizer)
        recognizer->finish();
}

} // namespace zelk
