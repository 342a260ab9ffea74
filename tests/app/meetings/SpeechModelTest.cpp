// Speech models are found by language, not by exact locale: with only the en-us model installed,
// English speakers of every region and the C and POSIX locales are transcribed by it, Portuguese
// and Spanish are not offered, and under "System" the meeting language follows LANG.
#include "MeetingSupport.h"

#include "model/meeting/MeetingCapture.h"
#include "model/meeting/SpeechRecognizer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <condition_variable>
#include <cstdio>

namespace zelk::test {
namespace {

// The data folders hold only the models named (each a link to the installed en-us model).
class SpeechModelFolders
{
public:
    // Every name becomes a link to the same en-us model, so a row with "pt-br" shows which folder
    // name is chosen and says nothing about Portuguese speech. With no names, not even the
    // pocketsphinx folder is made.
    explicit SpeechModelFolders(const QStringList &names)
    {
        m_before = qgetenv("XDG_DATA_DIRS");
        for (const QString &name : names) {
            m_folder.mkdir(u"pocketsphinx/model"_s);
            QFile::link(installed(), m_folder.file(u"pocketsphinx/model/"_s + name));
        }
        // The variable is replaced, not extended, so a model in the machine's usual data folders
        // is not found through it and cannot change a row's result.
        qputenv("XDG_DATA_DIRS", m_folder.path().toUtf8());
    }
    // This body runs before m_folder is destroyed, so the variable stops naming the folder first.
    // If it was unset before, it comes back empty, which the XDG rules treat as unset.
    ~SpeechModelFolders() { qputenv("XDG_DATA_DIRS", m_before); }

    static QString installed() { return u"/usr/share/pocketsphinx/model/en-us"_s; }
    QString path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
    QByteArray m_before;
};

// One row: the folder names to install, the speaker's locale and the folder name expected. An
// empty found means that no model may be offered.
struct ModelCase
{
    const char *name;
    QStringList installed;
    const char *locale;
    const char *found;
};

// googletest finds this by argument lookup and names the row in a failure instead of dumping its
// bytes.
void PrintTo(const ModelCase &row, std::ostream *out) { *out << row.name; }

class SpeechModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SpeechModels, AreFoundByLanguage)
{
    const ModelCase &row = GetParam();
    SpeechModelFolders folders(row.installed);
    const QLocale locale = QString::fromLatin1(row.locale) == u"C"_s ? QLocale::c() : QLocale(QString::fromLatin1(row.locale));
    const std::optional<QString> folder = SpeechRecognizer::modelFolder(locale);
    // The first character decides: an empty found starts with the terminating zero and takes the
    // else branch.
    if (*row.found) {
        ASSERT_TRUE(folder) << row.locale;
        // All links lead to one model, so the path is compared as found, unresolved; otherwise
        // en-gb and en-us could not be told apart.
        EXPECT_EQ(*folder, folders.path() + u"/pocketsphinx/model/"_s + QString::fromLatin1(row.found));
    } else {
        EXPECT_FALSE(folder) << folder->toStdString();
    }
    EXPECT_EQ(MeetingCapture::canTranscribe(locale), *row.found != 0);
}

const QStringList onlyEnglish{u"en-us"_s};

// The last rows fix the order of choice: en_GB takes en-gb although en-us is there too, and pt_PT
// takes pt-br, another region of its language, rather than en-us. With en-us alone, pt_PT gets
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechModels,
    ::testing::Values(ModelCase{"sameRegion", onlyEnglish, "en_US", "en-us"},
                      ModelCase{"britishEnglish", onlyEnglish, "en_GB", "en-us"},
                      ModelCase{"australianEnglish", onlyEnglish, "en_AU", "en-us"},
                      ModelCase{"englishWithoutRegion", onlyEnglish, "en", "en-us"},
                      ModelCase{"cLocale", onlyEnglish, "C", "en-us"},
                      ModelCase{"europeanPortuguese", onlyEnglish, "pt_PT", ""},
                      ModelCase{"spanish", onlyEnglish, "es_ES", ""},
                      ModelCase{"ownRegionFirst", {u"en-gb"_s, u"en-us"_s}, "en_GB", "en-gb"},
                      ModelCase{"portugueseOfBrazilForPortugal", {u"en-us"_s, u"pt-br"_s}, "pt_PT", "pt-br"},
                      ModelCase{"noModelAtAll", {}, "en_US", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Run by SpeechModelsSystem below with LANG set: what "System" means for a new meeting.
TEST(SpeechModelsChild, SystemLanguage)
{
    const QLocale locale = MeetingModel::meetingLocale();
    const std::optional<QString> folder = SpeechRecognizer::modelFolder(locale);
    // Prints the link's own name, as in "model=en-us", or "model=none". There is no assertion
    // here, so in an ordinary run this passes whatever the machine's locale is; the parent test
    // judges the line.
    std::printf("model=%s\n", folder ? qPrintable(QFileInfo(*folder).fileName()) : "none");
}

struct LangCase
{
    const char *name;
    const char *lang;
    const char *model;
};

void PrintTo(const LangCase &row, std::ostream *out) { *out << row.name; }

class SpeechModelsSystem : public ::testing::TestWithParam<LangCase> {};

// The locale is tested in a child process, which has the row's LANG from its start and leaves this
// process's locale alone.
TEST_P(SpeechModelsSystem, FollowLang)
{
    // Must come before the environment is copied below, or the child would search the machine's
    // own data folders.
    SpeechModelFolders folders(onlyEnglish);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each of these takes precedence over LANG for some or all of the locale, so one left set on
    // the test machine could hide the row's value.
    for (const QString &name : {u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LC_NUMERIC"_s, u"LANGUAGE"_s})
        environment.remove(name);
    environment.insert(u"LANG"_s, QString::fromLatin1(GetParam().lang));
    child.setProcessEnvironment(environment);
    // Runs this same program again; the filter keeps the child to the one printing test, so it
    // does not start children of its own.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=SpeechModelsChild.SystemLanguage"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // googletest prints around the line, hence a search and not a comparison. The newline ends the
    // name, so a longer name beginning with "en-us" does not match.
    EXPECT_TRUE(output.contains(u"model="_s + QString::fromLatin1(GetParam().model) + u'\n')) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeechModelsSystem,
                         ::testing::Values(LangCase{"british", "en_GB.UTF-8", "en-us"}, LangCase{"cLocale", "C", "en-us"},
                                           LangCase{"posix", "POSIX", "en-us"},
                                           LangCase{"europeanPortuguese", "pt_PT.UTF-8", "none"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The en-us model transcribes a British speaker's meeting: the start does not refuse the language.
TEST(SpeechModelsCapture, AnotherRegionOfTheLanguageIsTranscribed)
{
    SpeechModelFolders folders(onlyEnglish);
    Speech speech;
    // The silences have the rate and channel count of espeak-ng's output, which sox needs to put
    // files one after another.
    const QString talk = speech.join(u"talk.wav"_s, {speech.silence(u"lead.wav"_s, 0.5),
                                                     speech.sentence(u"said.wav"_s, u"The quarterly report is ready for review"_s),
                                                     speech.silence(u"tail.wav"_s, 1.5)});
    const QString quiet = speech.silence(u"quiet.wav"_s, 1);
    std::mutex lock;
    std::condition_variable ended;
    int ends = 0;
    QStringList lines;
    // Shared by both inputs. This thread blocks further down without an event loop, so callbacks
    // have to be able to arrive on other threads, and one mutex guards both ends and lines.
    const auto end = [&] {
        std::lock_guard<std::mutex> guard(lock);
        ++ends;
        ended.notify_all();
    };
    MeetingCapture::Callbacks callbacks;
    callbacks.onLine = [&](MeetingSpeaker, const QString &text) {
        std::lock_guard<std::mutex> guard(lock);
        lines << text;
    };
    MeetingCapture::Inputs inputs;
    inputs.me = [&] { return AudioInput::wavFile(talk, 4096, end); };
    inputs.others = [&] { return AudioInput::wavFile(quiet, 4096, end); };
    auto capture = MeetingCapture::create(callbacks, inputs);
    capture->start(QLocale(u"en_GB"_s));
    {
        // The predicate also covers inputs that ended before the wait began. The block releases
        // the lock before stop(), because a callback still under way needs it to finish.
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(ended.wait_for(guard, std::chrono::seconds(120), [&] { return ends == 2; }));
    }
    capture->stop();
    std::lock_guard<std::mutex> guard(lock);
    // Some line must have been heard; its wording is left open, since recognition of synthetic
    // speech need not be exact.
    EXPECT_FALSE(lines.isEmpty());
}

} // namespace
} // namespace zelk::test
