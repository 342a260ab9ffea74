// Draws the floating meeting panel at the top right over the main window, at 1280 by 800, light
// and dark (the panel keeps its own dark palette in both), with a stand-in capture and the
// stand-in assistant: the transcript with finals of both speakers and both speakers' partial
// words; the Agent tab with a question, an answer and a failure, a proposal that would use the
// Plan skill, and the progress line of a running turn; Share screen turned on where no picture
// of the screen can be taken; the end confirmation.
// Usage: panel_screenshots [output folder]; run under xvfb-run with a 1280x800 screen.
#include "ScreenshotSupport.h"

#include "ai/AIAccess.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingPanel.h"
#include "views/meetings/MeetingPanelParts.h"
#include "views/meetings/MeetingPanelView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTranslator>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

// The microphone and the call, spoken by the program.
class ScriptedCapture : public MeetingCapture
{
public:
    explicit ScriptedCapture(Callbacks callbacks) : callbacks(std::move(callbacks)) {}
    void start(const QLocale &) override {}
    void stop() override {}
    void grabScreen(std::function<void(ScreenPicture)> done) override { done({}); }
    Callbacks callbacks;
};

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QByteArray stream(const QString &text, const QString &failure = {})
{
    QByteArray out = R"({"type":"system","subtype":"init","session_id":"s-1"})" "\n";
    if (!text.isEmpty()) {
        QString escaped = text;
        escaped.replace(u"\""_s, u"\\\""_s);
        out += R"({"type":"stream_event","session_id":"s-1","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")"
               + escaped.toUtf8() + "\"}}}\n";
    }
    if (!failure.isEmpty())
        out += R"({"type":"result","is_error":true,"result":")" + failure.toUtf8() + "\"}\n";
    return out;
}

// The runner tests' stand-in `claude` on the login shell's path.
void standInAssistant(const QString &scenario)
{
    const QString bin = QDir::homePath() + u"/.local/bin"_s;
    QDir().mkpath(bin);
    QFile::copy(QStringLiteral(ZELK_STANDIN_SCRIPT), bin + u"/claude"_s);
    QFile::setPermissions(bin + u"/claude"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ZELK_STANDIN", scenario.toUtf8());
    write(scenario + u"/status"_s, "0");
    AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
    access.allowsClaude = true;
    access.save(AIAccess::defaultDirectory());
}

// The main window with the panel laid over it where it stands on the screen.
QImage picture(RootView *window, MeetingPanel *panel)
{
    settle();
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    painter.drawImage(panel->pos() - window->pos(), panel->grab().toImage());
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    QLocale::setDefault(QLocale(u"en_US"_s));
    QTranslator english;
    if (english.load(u":/i18n/zelk_en.qm"_s))
        QCoreApplication::installTranslator(&english);
    QTemporaryDir vault;
    QTemporaryDir scenario;
    write(vault.path() + u"/Inbox/Welcome.md"_s, "# Welcome\n");
    standInAssistant(scenario.path());
    AppEntry::registerScreens();
    const auto ask = [&](MeetingModel *meeting, const QString &question, const QByteArray &answer) {
        write(scenario.path() + u"/stdout"_s, answer);
        meeting->ask(question);
        if (!waitFor([&] { return !meeting->isAgentRunning(); })) {
            std::fprintf(stderr, "the assistant never answered\n");
            failed = true;
        }
    };
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        AppModel model;
        MeetingModel *meeting = model.meetings();
        meeting->captureAvailable = [] { return true; };
        meeting->setApp(&model);
        std::shared_ptr<ScriptedCapture> capture;
        meeting->makeCapture = [&](MeetingCapture::Callbacks callbacks) {
            capture = std::make_shared<ScriptedCapture>(std::move(callbacks));
            return capture;
        };
        model.setVault(Vault(vault.path()));
        model.rescan();
        auto entry = std::make_unique<AppEntry>(&model, false);
        RootView *window = entry->window();
        window->move(0, 0);
        window->resize(1280, 800);
        window->show();
        model.setRoute(Route::meetings);
        model.chat()->refreshStatus();
        if (!waitFor([&] { return meeting->canBrief(); })) {
            std::fprintf(stderr, "the stand-in assistant was never ready\n");
            return 1;
        }
        meeting->start(u"Launch planning with Bea"_s, QLocale(u"en_US"_s));
        if (!waitFor([&] { return meeting->phase() == MeetingModel::Phase::listening; })) {
            std::fprintf(stderr, "the meeting never started\n");
            return 1;
        }
        auto *controller = MeetingPanelController::attach(meeting);
        MeetingPanel *panel = controller->panel();
        const QList<std::pair<MeetingSpeaker, QString>> said{
            {MeetingSpeaker::others, u"Thanks for joining. Let's start with the launch date."_s},
            {MeetingSpeaker::me, u"We're aiming for the second week of March, if the copy deck is ready."_s},
            {MeetingSpeaker::others, u"Bea said she can have the deck by Friday."_s},
            {MeetingSpeaker::me, u"Great. Then the budget is the last open question."_s},
        };
        for (const auto &[speaker, text] : said)
            capture->callbacks.onLine(speaker, text);
        capture->callbacks.onPartial(MeetingSpeaker::me, u"I'll ask Cy about the"_s);
        capture->callbacks.onPartial(MeetingSpeaker::others, u"And the press"_s);
        waitFor([&] { return meeting->live() && meeting->live()->lines.size() == said.size() && meeting->partial().size() == 2; });
        save(picture(window, panel), u"panel-transcript"_s + suffix);

        ask(meeting, u"What did Bea promise?"_s,
            stream(u"Bea will have the copy deck ready by Friday. <proposal skill=\"Plan\">Draft the launch plan from "
                   "this meeting</proposal>"_s));
        ask(meeting, u"And the budget?"_s, stream(QString(), u"Claude could not finish."_s));
        write(scenario.path() + u"/hang"_s, "");
        write(scenario.path() + u"/stdout"_s, stream(QString()));
        meeting->ask(u"Anything I forgot?"_s);
        panel->view()->tabButton(MeetingPanelView::Tab::agent)->click();
        save(picture(window, panel), u"panel-agent"_s + suffix);

        // Share screen where no picture of the screen can be taken: the conversation says so.
        panel->view()->shareChip()->click();
        waitFor([&] { return !meeting->isSharingScreen() && meeting->messages().size() > 0
                             && meeting->messages().last().role == MeetingMessage::Role::failure; });
        save(picture(window, panel), u"panel-share"_s + suffix);

        panel->view()->endButton()->click();
        save(picture(window, panel), u"panel-end"_s + suffix);

        // The end opens the summary's note: no window is left to show it.
        entry.reset();
        QFile::remove(scenario.path() + u"/hang"_s);
        write(scenario.path() + u"/stdout"_s, stream(u"## Summary\\nWe planned the launch."_s));
        panel->view()->endMeetingButton()->click();
        if (!waitFor([&] { return meeting->phase() == MeetingModel::Phase::idle && !meeting->isSummarizing(); })) {
            std::fprintf(stderr, "the meeting never ended\n");
            failed = true;
        }
        settle();
    }
    return failed ? 1 : 0;
}
