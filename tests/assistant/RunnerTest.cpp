// The runner against stand-in tools started through the real login shell: what the tool is given,
// the events in order from a stream cut across chunks, and every way a run can end.
#include "RunnerSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <csignal>

using namespace zelk;
using namespace zelk::test;
using Event = AssistantEvent;

namespace {

// The workspace lies two levels down in the scenario's own temporary folder and is not created
// here. The scenario must outlive the run, because its folder holds both the workspace and the
// files the tool plays.
AssistantRequest requestFor(AssistantProvider provider, const Scenario &scenario)
{
    return AssistantRequest(provider, str("When is the launch?"), std::nullopt, str("/usr/lib/zelk/zelk-mcp"),
                            scenario.file(str("workspace/run")), std::nullopt, AssistantMode::chat, QString());
}

Event toolStep(const char *name, const char *detail)
{
    return Event::toolStep({str(name), str(detail)});
}

// Cuts in the middle of the first line, inside the UTF-8 bytes of the first "—", and one byte
// before the last line feed.
QByteArray cutsOf(const QByteArray &stream)
{
    // The dash is three bytes long, so cuts at dash + 1 and dash + 2 put each byte into a chunk of
    // its own: with the dash at 100, they fall at 101 and 102. A recording must contain a dash;
    // without one, indexOf gives -1 and the cuts would be 0 and 1.
    const qsizetype dash = stream.indexOf("\xE2\x80\x94");
    return QByteArray::number(stream.indexOf('\n') / 2) + ' ' + QByteArray::number(dash + 1) + ' '
           + QByteArray::number(dash + 2) + ' ' + QByteArray::number(stream.size() - 1);
}

// The recorded stream, to be replayed cut into chunks.
void replayCut(const Scenario &scenario, const QString &recording)
{
    const QByteArray stream = fixture(recording);
    scenario.set(str("stdout"), stream);
    scenario.set(str("cuts"), cutsOf(stream));
}

// Far more than a pipe holds, so a runner that read one pipe at a time would never see the end.
QByteArray longErrorOutput()
{
    QByteArray bytes;
    // The size ends the loop, not the counter, so the output is at least 200000 bytes whatever the
    // length of its lines.
    for (int i = 0; bytes.size() < 200000; ++i)
        bytes += "progress " + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

// Plays a whole chat and checks both directions: the events that come out, and the command,
// arguments, input, folder and environment that the tool saw. The error output is long but the
// expected list holds no failure, because the run ends well.
TEST(AssistantRun, ClaudeStreamGivesSessionTextAndToolStepsInOrder)
{
    installStandIns({str("claude")});
    Scenario scenario;
    replayCut(scenario, str("claude-chat.jsonl"));
    scenario.set(str("stderr"), longErrorOutput());
    // Set in the test's own environment, which the login shell inherits, so that the script's
    // unset has something to remove.
    qputenv("ANTHROPIC_API_KEY", "sk-test");
    qputenv("OPENAI_API_KEY", "sk-test");
    const AssistantRequest request = requestFor(AssistantProvider::claude, scenario);

    const RunResult result = runToEnd(request);
    // Taken back before the expectations, since the variables would otherwise reach the tools of
    // later tests in this process.
    qunsetenv("ANTHROPIC_API_KEY");
    qunsetenv("OPENAI_API_KEY");

    // The second text begins with the dash that the cuts split, so bytes decoded chunk by chunk
    // would show up here as a damaged character. The "\n\n" is the break between the text before
    // the tool steps and the text after them.
    const QList<Event> expected{
        Event::session(str("8df88fa0-a2da-45ed-902c-00f962e8a988")),
        Event::text(str("Let me look that up in your notes")),
        Event::text(str(" — one moment.")),
        toolStep("search_notes", "launch date"),
        toolStep("read_note", "Launch plan"),
        Event::text(str("\n\n")),
        Event::text(str("The launch moved to 3 March [[Launch plan]].")),
    };
    EXPECT_EQ(result.events, expected);
    EXPECT_EQ(scenario.read(str("command")), "claude");
    EXPECT_EQ(scenario.argv(), request.claudeArguments());
    EXPECT_EQ(scenario.read(str("stdin")), request.input().toUtf8());
    // The recorded folder ends with a line feed, which trimmed() removes; encodeName gives the
    // path in the bytes the file system uses.
    EXPECT_EQ(scenario.read(str("cwd")).trimmed(), QFile::encodeName(request.workspace));
    // The tool signs in with the user's own account, never with a key from the environment.
    EXPECT_EQ(scenario.read(str("api-keys")), "unset unset");
}

// Fills the request with quotes, substitutions and a variable, then checks that the tool received
// them unchanged. The two file checks catch the other outcome: if a shell had evaluated one of the
// values, its touch would have left a file named "injected".
TEST(AssistantRun, CodexResumedRunGetsItsArgumentsVerbatim)
{
    installStandIns({str("codex")});
    Scenario scenario;
    replayCut(scenario, str("codex-chat.jsonl"));
    AssistantRequest request = requestFor(AssistantProvider::codex, scenario);
    // Outside text reaches the tool as arguments, never as shell text.
    request.sessionID = str("x\"; touch \"$HOME/injected\"; echo '$(id)' `id` \\");
    request.model = str("gpt-5 $(touch injected)");
    // A space would split an unquoted argument in two, and $PATH would be expanded.
    request.serverSupportDirectory = str("/home/ann/Zelk $PATH");
    // The prompt travels on standard input and not as an argument, and must arrive with its final
    // line feed.
    request.prompt = str("Say \"hi\"; $(rm -rf /)\n");

    const RunResult result = runToEnd(request);

    const QList<Event> expected{
        Event::session(str("0199a213-81c0-7800-8aa1-bbab2a035a53")),
        toolStep("search_notes", "launch date"),
        Event::text(str("The launch moved to 3 March — see [[Launch plan]].")),
    };
    EXPECT_EQ(result.events, expected);
    EXPECT_EQ(scenario.read(str("command")), "codex");
    EXPECT_EQ(scenario.argv(), request.codexArguments());
    EXPECT_EQ(scenario.read(str("stdin")), request.prompt.toUtf8());
    // The session ID would create its file in the home folder. The model's touch has a relative
    // path, so its file would land in the folder the tool runs in.
    EXPECT_FALSE(QFile::exists(QDir::homePath() + str("/injected")));
    EXPECT_FALSE(QFile::exists(request.workspace + str("/injected")));
}

// Checks the command line without starting anything, so the paths "/s" and "/w" need not exist.
TEST(AssistantRun, ShellGetsTheScriptAndTheArgumentsAfterIt)
{
    const AssistantRequest request(AssistantProvider::claude, str("q"), std::nullopt, str("/s"), str("/w"),
                                   std::nullopt, AssistantMode::meeting, QString());
    const QStringList args = AssistantRunner::shellArguments(request);
    // With -c, a shell takes the first argument after the script as $0 and the rest as "$@". The
    // word "zelk" fills $0; without it the tool's first argument would be swallowed.
    EXPECT_EQ(args.mid(0, 3), QStringList({str("-lc"), AssistantRunner::script(AssistantProvider::claude), str("zelk")}));
    EXPECT_EQ(args.mid(3), request.claudeArguments());
    // Because of exec the tool replaces the shell, so the process ID, the signals and the exit
    // status that the runner deals with are the tool's own.
    EXPECT_EQ(AssistantRunner::script(AssistantProvider::claude),
              str("export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"; unset ANTHROPIC_API_KEY "
                  "ANTHROPIC_AUTH_TOKEN OPENAI_API_KEY; exec claude \"$@\""));
    // The exit status 127 for a tool that is not found keeps "not installed" apart from the status
    // the tool itself gives when nobody is signed in.
    EXPECT_EQ(AssistantRunner::probeScript(AssistantProvider::codex),
              str("export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"; command -v codex "
                  ">/dev/null || exit 127; exec codex login status"));
}

// An account's shell is used when it is a known kind, given by its full path, and can be executed;
// otherwise /bin/bash takes its place. The kind is read from the file name, which is why an empty
// script named zsh will do here.
TEST(AssistantRun, LoginShellIsTheAccountsWhenItTakesTheScripts)
{
    TempFolder folder;
    const QString fakeZsh = folder.write(str("bin/zsh"), "#!/bin/sh\n");
    // Gets no execute permission, unlike the two files beside it, so it is turned down although
    // its name is accepted.
    const QString notExecutable = folder.write(str("other/bash"), "#!/bin/sh\n");
    QFile::setPermissions(fakeZsh, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Executable, but still replaced by bash: fish has a syntax of its own, and the scripts are
    // written for shells of the sh family.
    const QString fish = folder.write(str("bin/fish"), "#!/bin/sh\n");
    QFile::setPermissions(fish, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString bash = str("/bin/bash");
    for (const auto &[account, shell] : std::vector<std::pair<QString, QString>>{
             {bash, bash}, {str("/bin/sh"), str("/bin/sh")}, {fakeZsh, fakeZsh}, {fish, bash},
             {str("/usr/sbin/nologin"), bash}, {str("bash"), bash}, {notExecutable, bash},
             {str("/nowhere/zsh"), bash}, {QString(), bash}})
        EXPECT_EQ(AssistantRunner::loginShellFor(account), shell) << account.toStdString();
    // The real account of the machine may have any shell, so the one thing checked is that the
    // result can be started.
    EXPECT_TRUE(QFileInfo(AssistantRunner::loginShell()).isExecutable());
}

namespace {

// One way for a run to end: what the tool writes, how it exits, and the events that must follow.
// The name becomes part of the test's name, for which gtest takes letters, digits and underscores
// only.
struct EndingRow
{
    std::string name;
    AssistantProvider provider;
    QByteArray stdoutBytes;
    QByteArray stderrBytes;
    // The exit status in digits, or "KILL" for a tool that dies by that signal.
    QByteArray exit;
    QList<Event> events;
};

// Keeps gtest from dumping the raw bytes of a row into its messages.
void PrintTo(const EndingRow &row, std::ostream *out) { *out << row.name; }

// Two blank bytes, 996 letters and two line feeds make 1000 bytes. The last 600 are 598 letters
// and the line feeds, so the trimmed message has 598 characters; trimming before cutting would
// give 600 letters instead.
QByteArray thousandBytes()
{
    QByteArray bytes(" \n");
    for (int i = 0; bytes.size() < 998; ++i)
        bytes += char('a' + i % 26);
    return bytes + "\n\n";
}

std::vector<EndingRow> endingRows()
{
    const AssistantProvider claude = AssistantProvider::claude;
    const AssistantProvider codex = AssistantProvider::codex;
    // The line feed stands in an ordinary literal beside the raw one, since a raw literal would
    // keep the backslash and the n as two characters.
    const QByteArray init = R"({"type":"system","subtype":"init","session_id":"s"})" "\n";
    const QByteArray tail = thousandBytes();
    // A failure is taken from the first source that has one. An error in the stream wins, and the
    // error output and exit status then add no second failure. Next comes the error output, where
    // blanks alone count as nothing, and last a sentence that names the tool. Death by a signal
    // has its own sentence even when there is error output, and exit status 0 makes error output
    // harmless. Two rows leave out the final line feed, so the rest of the output has to be read
    // when the stream ends.
    return {
        {"exit_status_with_error_output_gives_its_last_600_bytes", claude, init, tail, "1",
         {Event::session(str("s")), Event::failure(QString::fromUtf8(tail.right(600)).trimmed())}},
        {"exit_status_without_error_output_names_the_tool", codex, {}, " \n\t\n", "2",
         {Event::failure(str("Codex exited with an error."))}},
        {"claude_exit_status_without_error_output", claude, {}, {}, "2",
         {Event::failure(str("Claude exited with an error."))}},
        {"failure_in_the_stream_is_the_only_failure", claude,
         init + R"({"type":"result","is_error":true,"result":"Credit balance is too low"})" "\n", tail, "1",
         {Event::session(str("s")), Event::failure(str("Credit balance is too low"))}},
        {"last_line_without_line_feed_is_read", claude,
         init + R"({"type":"result","is_error":true,"result":"Prompt is too long"})", tail, "1",
         {Event::session(str("s")), Event::failure(str("Prompt is too long"))}},
        {"last_answer_without_line_feed_is_read", codex,
         R"({"type":"item.completed","item":{"id":"i","type":"agent_message","text":"Done."}})", {}, "0",
         {Event::text(str("Done."))}},
        {"tool_killed_by_a_signal_stopped_unexpectedly", claude, init, tail, "KILL",
         {Event::session(str("s")), Event::failure(str("Claude stopped unexpectedly."))}},
        {"success_with_error_output_is_no_failure", codex,
         R"({"type":"thread.started","thread_id":"t"})" "\n", tail, "0", {Event::session(str("t"))}},
    };
}

class RunEnding : public testing::TestWithParam<EndingRow> {};

} // namespace

TEST_P(RunEnding, GivesTheseEvents)
{
    const EndingRow &row = GetParam();
    // Installs the row's tool and removes the other, so a run that started the wrong one would
    // fail.
    installStandIns({row.provider.command()});
    Scenario scenario;
    // Empty output is given by leaving the file out of the scenario.
    if (!row.stdoutBytes.isEmpty())
        scenario.set(str("stdout"), row.stdoutBytes);
    if (!row.stderrBytes.isEmpty())
        scenario.set(str("stderr"), row.stderrBytes);
    scenario.set(str("exit"), row.exit);
    const RunResult result = runToEnd(requestFor(row.provider, scenario));
    EXPECT_EQ(result.events, row.events);
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEnding, testing::ValuesIn(endingRows()),
                         [](const testing::TestParamInfo<EndingRow> &info) { return info.param.name; });

// Stops the run from inside one of its own event handlers, the hardest moment, because the runner
// is still in the middle of delivering output. The run must be finished when stop() returns, while
// the tool itself may take longer to go.
TEST(AssistantRun, StopEndsTheRunAtOnceAndTerminatesTheTool)
{
    installStandIns({str("claude")});
    Scenario scenario;
    // Ends the recording inside the line that holds the dash. The half line left over must give no
    // event when the run is stopped.
    scenario.set(str("stdout"), fixture(str("claude-chat.jsonl")).left(fixture(str("claude-chat.jsonl")).indexOf(" — ")));
    scenario.set(str("hang"), "");
    bool finishedInStop = false;
    const RunResult result = runToEnd(requestFor(AssistantProvider::claude, scenario), std::chrono::seconds(60),
                                      [&](AssistantRun &run, const Event &event) {
        // The session event comes first and is passed over, so the stop falls on the first piece
        // of text.
        if (event.kind != Event::Kind::text)
            return;
        run.stop();
        finishedInStop = run.isFinished();
    });
    EXPECT_TRUE(finishedInStop);
    // The session and one text: a stop asked for by the caller adds no failure, though the tool
    // did not end by itself. An assertion, because the next line reads the second event.
    ASSERT_EQ(result.events.size(), 2);
    EXPECT_EQ(result.events.at(1), Event::text(str("Let me look that up in your notes")));
    // The run does not wait for the tool, so the mark the tool leaves may appear later.
    EXPECT_TRUE(waitUntil([&] { return scenario.has(str("terminated")); })) << "the tool was not asked to end";
}

// The run is made with new so that it can be deleted while the tool is still at work; its
// destructor has to end the tool, since nobody is left to call stop().
TEST(AssistantRun, DeletingARunningRunTerminatesTheTool)
{
    installStandIns({str("codex")});
    Scenario scenario;
    scenario.set(str("hang"), "");
    auto *run = new AssistantRun(requestFor(AssistantProvider::codex, scenario));
    run->start();
    // Waits until the tool has recorded its input, so the deletion meets a tool that is really
    // running and not a shell still starting up.
    ASSERT_TRUE(waitUntil([&] { return scenario.has(str("stdin")) && run->processId() > 0; }));
    delete run;
    EXPECT_TRUE(waitUntil([&] { return scenario.has(str("terminated")); }));
}

TEST(AssistantRun, UnusableWorkspaceGivesOneFailureAndStartsNothing)
{
    installStandIns({str("claude")});
    Scenario scenario;
    // A plain file stands where the workspace needs a folder, so the workspace cannot be created
    // whatever the user's rights are.
    scenario.set(str("file"), "x");
    AssistantRequest request = requestFor(AssistantProvider::claude, scenario);
    request.workspace = scenario.file(str("file/workspace"));
    const RunResult result = runToEnd(request);
    ASSERT_EQ(result.events.size(), 1);
    EXPECT_EQ(result.events.at(0).kind, Event::Kind::failure);
    // The message has to name the parent path, ".../file", so that the user can see what is in the
    // way.
    EXPECT_TRUE(result.events.at(0).value.contains(request.workspace.left(request.workspace.lastIndexOf(u'/'))))
        << result.events.at(0).value.toStdString();
    // The tool records its arguments when it starts, so a missing record shows that it was not
    // started.
    EXPECT_FALSE(scenario.has(str("argv")));
}

TEST(AssistantRun, MissingToolFailsWithWhatTheShellSaid)
{
    installStandIns({});
    Scenario scenario;
    const RunResult result = runToEnd(requestFor(AssistantProvider::claude, scenario));
    ASSERT_EQ(result.events.size(), 1);
    EXPECT_EQ(result.events.at(0).kind, Event::Kind::failure);
    EXPECT_TRUE(result.events.at(0).value.contains(str("claude"))) << result.events.at(0).value.toStdString();
    EXPECT_TRUE(result.events.at(0).value.contains(str("not found"))) << result.events.at(0).value.toStdString();
}

namespace {

// One answer of the sign-in probe: whether the tool is there, what it does when asked, and the
// status that must come of it.
struct StatusRow
{
    std::string name;
    AssistantProvider provider;
    bool installed;
    // The exit status of the probe in digits, or "hang" for a probe that does not end. Without an
    // installed tool nothing reads it.
    QByteArray answer;
    AssistantStatus status;
};

void PrintTo(const StatusRow &row, std::ostream *out) { *out << row.name; }

class StatusProbe : public testing::TestWithParam<StatusRow> {};

} // namespace

TEST_P(StatusProbe, Answers)
{
    const StatusRow &row = GetParam();
    installStandIns(row.installed ? QStringList{row.provider.command()} : QStringList{});
    Scenario scenario;
    scenario.set(str("status"), row.answer);
    // A short limit keeps the hanging row quick; the other rows get the normal one, so a slow
    // login shell does not spoil them.
    const auto limit = row.answer == "hang" ? std::chrono::milliseconds(300) : AssistantRunner::statusTimeLimit;
    EXPECT_EQ(statusOf(row.provider, limit), row.status);
    if (row.installed) {
        // Each tool has its own words for the question. The recorded line begins with the process
        // ID, so only its end is compared.
        const QByteArray expected = row.provider == AssistantProvider::codex ? " login status\n" : " auth status\n";
        EXPECT_TRUE(scenario.read(str("probes")).endsWith(expected)) << scenario.read(str("probes")).toStdString();
    }
    if (row.answer == "hang") {
        // The probe past its time limit is ended, not left running.
        const pid_t pid = scenario.read(str("probes")).split(' ').value(0).toInt();
        // A record that is missing reads as 0, and kill(0, 0) would ask about the test's own
        // process group and succeed.
        ASSERT_GT(pid, 0);
        // Signal 0 sends nothing and only asks whether the process exists. A dead child that was
        // not waited for still exists, so the runner must also have collected it.
        EXPECT_NE(::kill(pid, 0), 0);
    }
}

// Status 3 counts as not signed in just as 1 does, so the meaning does not hang on one particular
// number. A probe cut off by its limit is unknown, since nothing was learned about the account.
INSTANTIATE_TEST_SUITE_P(
    Probes, StatusProbe,
    testing::Values(StatusRow{"claude_ready", AssistantProvider::claude, true, "0", AssistantStatus::ready},
                    StatusRow{"codex_ready", AssistantProvider::codex, true, "0", AssistantStatus::ready},
                    StatusRow{"claude_signed_out", AssistantProvider::claude, true, "1", AssistantStatus::notSignedIn},
                    StatusRow{"codex_other_status", AssistantProvider::codex, true, "3", AssistantStatus::notSignedIn},
                    StatusRow{"claude_not_installed", AssistantProvider::claude, false, "0", AssistantStatus::notInstalled},
                    StatusRow{"codex_not_installed", AssistantProvider::codex, false, "0", AssistantStatus::notInstalled},
                    StatusRow{"no_answer_in_time_is_unknown", AssistantProvider::claude, true, "hang",
                              AssistantStatus::unknown}),
    [](const testing::TestParamInfo<StatusRow> &info) { return info.param.name; });

// An unfinished line waits for the next chunk: "ab" gives nothing, and "c\nd\n" then completes
// "abc" and "d". Blank lines are handed on, and a carriage return stays part of its line.
// takePending() gives out the rest and empties the buffer, so a second call finds nothing.
TEST(LineBuffer, CutsAtLineFeedsOnly)
{
    LineBuffer buffer;
    EXPECT_TRUE(buffer.append("ab").isEmpty());
    EXPECT_EQ(buffer.append("c\nd\n"), QList<QByteArray>({"abc", "d"}));
    EXPECT_EQ(buffer.append("\n\n"), QList<QByteArray>({"", ""}));
    EXPECT_EQ(buffer.append("x\r\ny"), QList<QByteArray>({"x\r"}));
    EXPECT_EQ(buffer.takePending(), "y");
    EXPECT_EQ(buffer.takePending(), "");
}

// The input is 500 + 500 + 1 = 1001 bytes. The last 600 are 99 times a, 500 times b and the line
// feed, which trimming then removes, leaving 599 characters.
TEST(ErrorTail, KeepsTheLast600BytesTrimmed)
{
    ErrorTail tail;
    tail.append(QByteArray(500, 'a'));
    tail.append(QByteArray(500, 'b') + "\n");
    EXPECT_EQ(tail.text(), QString(99, u'a') + QString(500, u'b'));
    // 2 + 599 = 601 bytes lose their first one. The second half of the character is left alone at
    // the start and decodes to one replacement character, U+FFFD, without harming the text after
    // it.
    ErrorTail cut;
    // The kept bytes begin inside a two-byte character.
    cut.append(QByteArray("\xC3\xA9") + QByteArray(599, 'x'));
    EXPECT_EQ(cut.text(), QString(QChar(0xFFFD)) + QString(599, u'x'));
}
