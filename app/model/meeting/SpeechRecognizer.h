// On-device speech recognition of one sound source: 16 kHz mono 16-bit samples in, partial and
// final texts out. The engine is pocketsphinx with a model folder installed on the computer
// ("pocketsphinx/model/<language-region>" in the XDG data folders); nothing is downloaded.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelk {

class SpeechRecognizerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SpeechRecognizer
{
public:
    // Texts as the engine gives them (untrimmed), with how much sound (in milliseconds from the
    // first sample fed) had been decoded when the result was decided. Called from the decoder's
    // own thread.
    struct Callbacks
    {
        std::function<void(const QString &text, qint64 heardMs)> partial;
        std::function<void(const QString &text, qint64 heardMs)> final;
    };

    virtual ~SpeechRecognizer() = default;
    // Queues samples for the decoder thread; callable from any thread, never waits on decoding.
    virtual void feed(const qint16 *samples, qsizetype count) = 0;
    // Decodes everything queued, ends the utterance in progress (its final result included) and
    // returns after the last callback. Later feeds are dropped.
    virtual void finish() = 0;

    // The model folder for the locale's language and region ("en-us"), else for its language in
    // any region, when one is installed; the C and POSIX locales are English.
    static std::optional<QString> modelFolder(const QLocale &locale);
    // Whether any model folder is installed.
    static bool hasAnyModel();
    // Loads the model of `folder` (this takes a moment) and starts the decoder thread.
    // Throws SpeechRecognizerError when the model does not load.
    static std::unique_ptr<SpeechRecognizer> pocketsphinx(const QString &folder, Callbacks callbacks);
};

} // namespace zelk
