// The real Claude Code and Codex command lines, as installed from npm by scripts/setup (pinned by
// cli/package-lock.json): they must take every option the runner passes, and a run without
// credentials must come back as one failure event. No network is needed; every wait is bounded.
#include "RunnerSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// The build passes in the folder of the installed command lines, so the tests never pick up a copy
// from the PATH.
const QString bin = QStringLiteral(ZELK_ASSISTANT_CLI);

// Standard output and error of a tool's help, bounded in time.
QString helpText(const QString &tool, const QStringList &args)
{
    QProcess process;
    // Merged, so the options are found whichever stream a tool prints its help to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Reading gives end of file at once, so a tool that looks at its input cannot hang waiting for
    // it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(bin + QLatin1Char('/') + tool, args);
    if (!process.waitForFinished(60000)) {
        // The process is reaped before the QProcess goes out of scope. The failure is a non-fatal
        // one because FAIL() contains a bare return, which a function with a result cannot use.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << tool.toStdString() << " --help did not answer in time";
    }
    return QString::fromUtf8(process.readAll());
}

// An option as the help lists it: after a blank or a comma, before a blank, comma, "=", "<" or "[".
bool listsOption(const QString &help, const QString &option)
{
    // Goes on past a rejected match, since an option can first turn up inside a longer one.
    // Looking for "--model" in "--model-x, --model <m>", the first hit is followed by "-" and
    // rejected; the second is followed by a blank and accepted.
    for (qsizetype at = help.indexOf(option); at >= 0; at = help.indexOf(option, at + 1)) {
        // Both ends of the text count as blanks, which also keeps at() within range.
        const QChar before = at == 0 ? QLatin1Char(' ') : help.at(at - 1);
        const qsizetype end = at + option.size();
        const QChar after = end == help.size() ? QLatin1Char(' ') : help.at(end);
        if ((before.isSpace() || before == QLatin1Char(','))
            && (after.isSpace() || QStringView(u",=<[").contains(after)))
            return true;
    }
    return false;
}

// Keeps what starts with a dash, except the lone "-" that stands for standard input. From exec,
// --json, -c, x=1, - it returns --json and -c. A value that itself began with a dash would be
// taken for an option.
QStringList optionsOf(const QStringList &args)
{
    QStringList out;
    for (const QString &arg : args)
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            out << arg;
    return out;
}

// Five requests for a provider: each mode as a new session with the default model, then one
// resumed chat with a model, which brings in the arguments that only a session or a model adds.
std::vector<AssistantRequest> everyKindOfRequest(AssistantProvider provider, const QString &workspace,
                                                 const QString &support)
{
    std::vector<AssistantRequest> out;
    for (AssistantMode mode : {AssistantMode::chat, AssistantMode::meeting, AssistantMode::approvedMeetingAction,
                               AssistantMode::mail})
        out.emplace_back(provider, str("What is on my list today?"), std::nullopt, str(ZELK_MCP_PROGRAM), workspace,
                         support, mode, QString());
    out.emplace_back(provider, str("And tomorrow?"), str("0199a213-81c0-7800-8aa1-bbab2a035a53"),
                     str(ZELK_MCP_PROGRAM), workspace, support, AssistantMode::chat, str("haiku"));
    return out;
}

class RealTools : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so missing tools give one clear
    // message instead of many process errors.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(bin + str("/claude")) && QFile::exists(bin + str("/codex")))
            << "the command lines are missing: run scripts/setup";
        // Nothing to fetch: no update checks or reports from the tools.
        qputenv("DISABLE_AUTOUPDATER", "1");
        // Set in the test program itself and inherited by the processes it starts; the variables
        // stay set for the tests that run after this one.
        qputenv("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
        qputenv("DISABLE_TELEMETRY", "1");
    }

    TempFolder folder;
};

} // namespace

TEST_F(RealTools, TakeEveryOptionTheRunnerPasses)
{
    // Each help text is fetched once and used for all requests, as starting the tools is the slow
    // part.
    const QString claudeHelp = helpText(str("claude"), {str("--help")});
    const QString execHelp = helpText(str("codex"), {str("exec"), str("--help")});
    const QString resumeHelp = helpText(str("codex"), {str("exec"), str("resume"), str("--help")});
    // Fatal checks that real help came back; otherwise every option below would be reported as
    // missing.
    ASSERT_TRUE(claudeHelp.contains(str("--print"))) << claudeHelp.toStdString();
    ASSERT_TRUE(listsOption(execHelp, str("resume"))) << execHelp.toStdString();

    for (AssistantProvider provider : AssistantProvider::allCases()) {
        for (const AssistantRequest &request : everyKindOfRequest(provider, folder.path(), folder.file(str("s")))) {
            // Codex documents "exec" and "exec resume" separately, so a request with a session is
            // checked against the second. Claude has one help for both, which is why the provider
            // is tested first.
            const QString &help = provider == AssistantProvider::claude ? claudeHelp
                                  : request.sessionID                  ? resumeHelp
                                                                       : execHelp;
            for (const QString &option : optionsOf(request.arguments()))
                EXPECT_TRUE(listsOption(help, option))
                    << provider.command().toStdString() << " does not list " << option.toStdString();
        }
    }
}

TEST_F(RealTools, RunWithoutCredentialsIsOneFailure)
{
    // Neither the requests nor runToEnd name the tools' folder, so this comes before the first
    // run.
    installTools(bin);
    for (AssistantProvider provider : AssistantProvider::allCases()) {
        for (const AssistantRequest &request :
             everyKindOfRequest(provider, folder.file(str("workspace")), folder.file(str("support")))) {
            // Cut to 120 characters, because the arguments can include a whole system prompt.
            SCOPED_TRACE(provider.command().toStdString() + " " + request.arguments().join(u' ').left(120).toStdString());
            const RunResult result = runToEnd(request, std::chrono::seconds(90));
            int failures = 0;
            for (const AssistantEvent &event : result.events) {
                // Nobody is signed in, so no answer text may reach the caller, not even an error
                // passed off as one.
                EXPECT_NE(event.kind, AssistantEvent::Kind::text) << event.value.toStdString();
                if (event.kind == AssistantEvent::Kind::failure) {
                    ++failures;
                    EXPECT_FALSE(event.value.isEmpty());
                    // Refused for the missing sign-in (or, for Claude, the unknown session it looks up
                    // first), not for an option it did not take.
                    const QString reason = provider == AssistantProvider::claude && request.sessionID
                                               ? str("No conversation found")
                                               : str("Not logged in");
                    EXPECT_TRUE(event.value.contains(reason)) << event.value.toStdString();
                    // The phrases of an argument parser refusing an option. Both are checked for
                    // both tools, so a wrong option is not mistaken for the missing sign-in.
                    EXPECT_FALSE(event.value.contains(str("unexpected argument"))) << event.value.toStdString();
                    EXPECT_FALSE(event.value.contains(str("unknown option"))) << event.value.toStdString();
                }
            }
            // Counted outside the loop because the checks inside it never run when no failure
            // event arrives; two failures for one run are just as wrong.
            EXPECT_EQ(failures, 1);
        }
    }
}

// Codex reads the server it starts from the run's overrides: meeting and mail runs start zelk-mcp
// with the read-only variable in its environment, beside the support folder; the others do not.
TEST_F(RealTools, CodexStartsTheServerReadOnlyForMeetingAndMailRuns)
{
    // Used as CODEX_HOME, so servers and settings in the user's own Codex configuration cannot mix
    // with the overrides.
    const QString home = folder.mkdir(str("codex-home"));
    const QString support = folder.file(str("support"));
    const struct { AssistantMode mode; bool readOnly; } modes[] = {
        {AssistantMode::meeting, true}, {AssistantMode::mail, true},
        {AssistantMode::chat, false}, {AssistantMode::approvedMeetingAction, false},
    };
    for (const auto &row : modes) {
        SCOPED_TRACE(int(row.mode));
        const AssistantRequest request(AssistantProvider::codex, str("q"), std::nullopt, str(ZELK_MCP_PROGRAM),
                                       folder.path(), support, row.mode, QString());
        const QStringList arguments = request.codexArguments();
        QStringList asked;
        // Copies only the "-c" pairs out of the run's arguments: exec --json -c a=1 - leaves -c
        // a=1. The bound i + 1 < size guarantees that a value follows. The pairs then go in front
        // of "mcp get", which prints the server as Codex understood it without starting a run.
        for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
            if (arguments.at(i) == str("-c"))
                asked << arguments.at(i) << arguments.at(i + 1);
        asked << str("mcp") << str("get") << str("zelk") << str("--json");

        QProcess codex;
        // Setting an environment replaces the inherited one, so it starts as a copy and keeps the
        // PATH and the variables from SetUp.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(str("CODEX_HOME"), home);
        codex.setProcessEnvironment(environment);
        codex.setStandardInputFile(QProcess::nullDevice());
        codex.start(bin + str("/codex"), asked);
        if (!codex.waitForFinished(60000)) {
            // Killed and reaped before FAIL(), which returns from the test at once.
            codex.kill();
            codex.waitForFinished();
            FAIL() << "codex mcp get did not answer in time";
        }
        // Only standard output is parsed; a warning on standard error would break the JSON.
        const QByteArray output = codex.readAllStandardOutput();
        ASSERT_EQ(codex.exitCode(), 0) << codex.readAllStandardError().toStdString();
        // A missing key or broken JSON turns into an empty object here, so the comparisons below
        // fail with the output shown instead of crashing.
        const QJsonObject transport = QJsonDocument::fromJson(output).object().value(str("transport")).toObject();
        EXPECT_EQ(transport.value(str("command")).toString(), str(ZELK_MCP_PROGRAM)) << output.toStdString();
        // Compared as a whole object, so a chat run that got the read-only variable fails just
        // like a meeting run that lacks it.
        QJsonObject expected{{str("ZELK_SUPPORT_DIR"), support}};
        if (row.readOnly)
            expected.insert(str("ZELK_MCP_READ_ONLY"), str("1"));
        EXPECT_EQ(transport.value(str("env")).toObject(), expected) << output.toStdString();
    }
}

TEST_F(RealTools, StatusOfASignedOutToolIsNotSignedIn)
{
    installTools(bin);
    // The programs are installed but have no credentials, which has to be told apart from a tool
    // that works.
    EXPECT_EQ(statusOf(AssistantProvider::claude), AssistantStatus::notSignedIn);
    EXPECT_EQ(statusOf(AssistantProvider::codex), AssistantStatus::notSignedIn);
}
