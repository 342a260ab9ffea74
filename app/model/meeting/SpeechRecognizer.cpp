/*
 * Turns 16 kHz samples into texts with pocketsphinx on a thread of its own, and finds the
 * installed model that fits a locale. feed() copies each block into a queue under m_lock, and
 * decode() takes the blocks out one by one, runs the engine outside the lock and reports partial
 * and final texts. finish() raises a flag under the same lock and joins the thread, which empties
 * the queue first. The engine's handles must outlive that thread, so they are freed after the
 * join.
 */
#include "model/meeting/SpeechRecognizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pocketsphinx.h>
#include <thread>
#include <vector>

namespace zelk {

namespace {

const QString modelsPath = QStringLiteral("pocketsphinx/model");

// "en-us" for en_US; the language alone when the locale names no region. The C and POSIX
// locales speak English.
QString folderName(const QLocale &locale)
{
    // The name of this locale is "C", which would otherwise look for a folder called "c".
    if (locale.language() == QLocale::C)
        return QStringLiteral("en");
    return locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString languageOf(const QString &folder)
{
    return folder.section(QLatin1Char('-'), 0, 0);
}

class PocketSphinx final : public SpeechRecognizer
{
public:
    // A constructor that throws runs no destructor, so a failed load has to call release() itself.
    // The thread starts last, when the decoder it uses is ready.
    PocketSphinx(const QString &folder, Callbacks callbacks) : m_callbacks(std::move(callbacks))
    {
        const QDir dir(folder);
        // The acoustic model is a subfolder named like the model folder itself, as in
        // "en-us/en-us".
        const QString acoustic = dir.filePath(dir.dirName());
        QString languageModel, dictionary;
        // With several candidates the last in name order wins, while the dictionary below is the
        // first in name order.
        for (const QString &name : dir.entryList({QStringLiteral("*.lm.bin")}, QDir::Files, QDir::Name))
            if (!name.contains(QLatin1String("phone")))
                languageModel = dir.filePath(name);
        const QStringList dictionaries = dir.entryList({QStringLiteral("*.dict")}, QDir::Files, QDir::Name);
        if (!dictionaries.isEmpty())
            dictionary = dir.filePath(dictionaries.first());
        if (!QFileInfo(acoustic).isDir() || languageModel.isEmpty() || dictionary.isEmpty())
            throw SpeechRecognizerError("the speech model is incomplete");
        // Named arrays, because the pointers passed below must stay valid through the call.
        const QByteArray hmm = QFile::encodeName(acoustic), lm = QFile::encodeName(languageModel),
                         dict = QFile::encodeName(dictionary);
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                               dict.constData(), "-logfn", "/dev/null", nullptr);
        if (m_config)
            m_decoder = ps_init(m_config);
        // A null decoder ends the test before ps_start_utt could be called with it.
        if (!m_decoder || ps_start_utt(m_decoder) < 0) {
            release();
            throw SpeechRecognizerError("the speech model did not load");
        }
        m_thread = std::thread([this] { decode(); });
    }

    ~PocketSphinx() override
    {
        // Joins the thread before the decoder it works on is freed.
        finish();
        release();
    }

    void feed(const qint16 *samples, qsizetype count) override
    {
        if (count <= 0)
            return;
        {
            // The flag and the queue share one lock, so a block is either queued before the end
            // and decoded, or dropped whole.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_finishing)
                return;
            m_queue.emplace_back(samples, samples + count);
        }
        m_wake.notify_one();
    }

    void finish() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finishing = true;
        }
        m_wake.notify_one();
        // A second call finds nothing to join, so the destructor may follow an explicit finish().
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void release()
    {
        if (m_decoder)
            ps_free(m_decoder);
        m_decoder = nullptr;
        if (m_config)
            cmd_ln_free_r(m_config);
        m_config = nullptr;
    }

    QString hypothesis() const
    {
        int32 score = 0;
        const char *text = ps_get_hyp(m_decoder, &score);
        return text ? QString::fromUtf8(text) : QString();
    }

    // 16 samples make a millisecond at 16 kHz: 8000 samples are 500 ms. A started millisecond is
    // not counted.
    qint64 heard() const { return m_decoded / 16; }

    void endUtterance()
    {
        // Ended before the text is read, so that the hypothesis is the engine's final one.
        ps_end_utt(m_decoder);
        const QString text = hypothesis();
        m_inUtterance = false;
        m_lastPartial.clear();
        if (m_callbacks.final)
            m_callbacks.final(text, heard());
    }

    void decode()
    {
        for (;;) {
            std::vector<qint16> block;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_wake.wait(guard, [this] { return !m_queue.empty() || m_finishing; });
                // Empty after the wait means that finish() was called and every queued block has
                // been decoded.
                if (m_queue.empty())
                    break;
                // Moved out under the lock and decoded after it is released, so a feed does not
                // wait for the engine.
                block = std::move(m_queue.front());
                m_queue.pop_front();
            }
            ps_process_raw(m_decoder, block.data(), block.size(), FALSE, FALSE);
            // Counted before any callback, so the reported time includes this block.
            m_decoded += qint64(block.size());
            const bool speaking = ps_get_in_speech(m_decoder);
            if (speaking && !m_inUtterance)
                m_inUtterance = true;
            if (!m_inUtterance)
                continue;
            if (!speaking) {
                endUtterance();
                // The engine takes no more samples until a new utterance is open.
                ps_start_utt(m_decoder);
                continue;
            }
            const QString partial = hypothesis();
            // Repeats are not reported. The stored text is cleared with each utterance, so the
            // same words said again are reported again.
            if (partial != m_lastPartial) {
                m_lastPartial = partial;
                if (m_callbacks.partial)
                    m_callbacks.partial(partial, heard());
            }
        }
        // The sound stopped in the middle of speech, so its text still goes out as a final result.
        if (m_inUtterance)
            endUtterance();
        else
            ps_end_utt(m_decoder);
    }

    Callbacks m_callbacks;
    cmd_ln_t *m_config = nullptr;
    ps_decoder_t *m_decoder = nullptr;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::vector<qint16>> m_queue;
    bool m_finishing = false;
    // Decoder thread only.
    bool m_inUtterance = false;
    QString m_lastPartial;
    qint64 m_decoded = 0;
    std::thread m_thread;
};

} // namespace

std::optional<QString> SpeechRecognizer::modelFolder(const QLocale &locale)
{
    // The language's own folder first, then any of the same language in another region (an
    // en-gb speaker is served by en-us).
    const QString own = folderName(locale);
    // The first match in the order of the data folders wins, so a user's own model goes before a
    // system-wide one.
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, modelsPath + QLatin1Char('/') + own,
                                                 QStandardPaths::LocateDirectory);
    if (!found.isEmpty())
        return found;
    const QString language = languageOf(own);
    for (const QString &base : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, modelsPath,
                                                         QStandardPaths::LocateDirectory)) {
        const QDir models(base);
        for (const QString &name : models.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (languageOf(name.toLower()) == language)
                return models.filePath(name);
    }
    return std::nullopt;
}

bool SpeechRecognizer::hasAnyModel()
{
    for (const QString &base : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, modelsPath,
                                                         QStandardPaths::LocateDirectory))
        if (!QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            return true;
    return false;
}

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::pocketsphinx(const QString &folder, Callbacks callbacks)
{
    return std::make_unique<PocketSphinx>(folder, std::move(callbacks));
}

} // namespace zelk
