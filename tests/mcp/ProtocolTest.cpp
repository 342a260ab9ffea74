// The built zelk-mcp fed raw lines on standard input: what comes back on standard output,
// that standard error stays empty, and the exit status at the end of input.
#include "TestSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mcp/MCPServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Result of one complete run, filled in by runProgram after the program has ended. Default values
// describe a run that gave nothing: no lines and an exit code of -1, so a test expecting 0 can't
// pass by accident.
struct ProgramRun
{
    QList<QByteArray> lines; // each reply line without its LF
    QByteArray output;
    QByteArray errors;
    // Stays -1 when a signal ended the program. A normal exit status lies between 0 and 255, so
    // the two can't be confused.
    int exitCode = -1;
};

// Runs the program once from start to end of input. For `support`, std::nullopt removes
// ZELK_SUPPORT_DIR from the child's environment, while an empty string leaves it set with no
// value; the tests treat these as different cases. The checks in here are EXPECTs because the
// function returns a value, so a failure is recorded and the run so far is still returned.
ProgramRun runProgram(const QByteArray &input, const std::optional<QString> &support,
                      const QString &workingDirectory = QString(), std::optional<qint64> addressSpace = std::nullopt)
{
    QProcess process;
    // The modifier runs in the child between fork and exec, and the limit survives exec: it binds
    // the program but not this test process, which builds far larger texts itself. The bound is in
    // bytes and is set as both the soft and the hard limit.
    if (addressSpace)
        process.setChildProcessModifier([limit = rlim_t(*addressSpace)] {
            const struct rlimit bound{limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
        });
    // Starts from the test's own environment, so a variable set with qputenv before the call
    // reaches the program too. The read-only test depends on this.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (support)
        environment.insert(QStringLiteral("ZELK_SUPPORT_DIR"), *support);
    else
        environment.remove(QStringLiteral("ZELK_SUPPORT_DIR"));
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(ZELK_MCP_PROGRAM), QStringList());
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Closes standard input once the buffered bytes have gone out. The program sees the end of
    // input through this, and without it would go on waiting for another line until the timeout
    // below.
    process.closeWriteChannel();
    // Waiting also keeps feeding input and collecting both output channels, so a large input with
    // many replies can't leave the two processes blocked on full pipes. The limit is 60 seconds.
    EXPECT_TRUE(process.waitForFinished(60000));
    ProgramRun run;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Splitting an empty array would give one empty element, so without this guard a silent run
    // would count as one line.
    if (!run.output.isEmpty()) {
        EXPECT_TRUE(run.output.endsWith('\n')) << run.output.toStdString();
        // The last LF goes before the split, or it would add an empty line at the end: "a\nb\n"
        // becomes "a\nb" and then two lines.
        run.lines = run.output.chopped(1).split('\n');
    }
    return run;
}

// Parses one reply line and fails the test if it is not JSON. Text that is JSON but no object
// gives an empty object, which then fails the caller's comparison. Comparing objects ignores the
// order of keys and the spelling of numbers; the ExactReplies tests below cover those.
QJsonObject object(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    return document.object();
}

// The id is null even where the request held a readable one, such as 5 in a request without a
// method.
const QJsonObject parseError{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("id"), QJsonValue::Null},
                             {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32700},
                                                                   {QStringLiteral("message"), QStringLiteral("Parse error")}}}};

// The id takes any JSON value, since a client may send a string, a number or null and must get the
// same one back.
QJsonObject methodNotFound(const QJsonValue &id)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32601},
                                                             {QStringLiteral("message"), QStringLiteral("Method not found")}}}};
}

// A ping is answered with an empty result object, so the key is there but holds nothing.
QJsonObject pong(const QJsonValue &id)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                       {QStringLiteral("result"), QJsonObject()}};
}

// GoogleTest builds a new fixture for each test, so every test starts with its own support folder
// and no settings or log entries from another.
class ProgramTest : public ::testing::Test
{
protected:
    zelk::test::TempFolder support;
};

} // namespace

TEST_F(ProgramTest, NotificationsGetNoReplyWhateverTheirMethod)
{
    // What makes a message a notification is the missing id, not its name: tools/list and ping
    // would be answered if they carried one. An unknown method or a missing "jsonrpc" changes
    // nothing, so not even an error may be written.
    const ProgramRun run = runProgram("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"method\":\"tools/list\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"method\":\"no/such\",\"params\":[1]}\n"
                               "{\"method\":\"ping\"}\n",
                               support.path());
    EXPECT_EQ(run.output, QByteArray());
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, UnreadableRequestsGetTheParseErrorWithNullId)
{
    // Each entry must stay free of LF, because replies are matched to inputs by index. The last
    // entry gives its length, 26, as 25 characters of request and one NUL: without the length the
    // array would end before the NUL and hold a valid ping.
    const QList<QByteArray> inputs{
        "",                                                  // empty line
        "   ",                                               // blanks only
        "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]", // batch
        "{\"jsonrpc\":\"2.0\",\"id\":5}",                      // no method
        "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":7}",           // method not a string
        "{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":null}",
        "{}",
        "42",
        "\"ping\"",
        "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"ping\"",    // cut short
        "{\"id\":10,\"method\":\"ping\"} trailing",
        // What Qt's reader would let through, though it is no JSON.
        "{\"id\":\"a\tb\",\"method\":\"ping\"}",   // raw tab in a string
        "{\"id\":\"\\x\",\"method\":\"ping\"}",   // unknown escape
        "{\"id\":.5,\"method\":\"ping\"}",
        "{\"id\":1.,\"method\":\"ping\"}",
        QByteArray("{\"id\":12,\"method\":\"ping\"}\0", 26),
    };
    QByteArray input;
    for (const QByteArray &line : inputs)
        input += line + '\n';
    const ProgramRun run = runProgram(input, support.path());
    // Must be an ASSERT: the loop below indexes the replies by the inputs, and a missing reply
    // would send it past the end of the list.
    ASSERT_EQ(run.lines.size(), inputs.size()) << run.output.toStdString();
    for (qsizetype i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(object(run.lines[i]), parseError) << "input: " << inputs[i].toStdString();
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, UnknownMethodsEchoTheRequestId)
{
    // Method names are case-sensitive, so "Ping" is unknown. An id of null is still an id, so
    // those requests are answered, unlike ones with no id at all. A missing or different "jsonrpc"
    // is let through, as are params of the wrong kind on a ping.
    const ProgramRun run = runProgram("{\"jsonrpc\":\"2.0\",\"id\":\"abc/1\",\"method\":\"resources/list\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"Ping\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"prompts/list\"}\n"
                               "{\"id\":7,\"method\":\"ping\"}\n"
                               "{\"jsonrpc\":\"1.0\",\"id\":null,\"method\":\"ping\",\"params\":\"x\"}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":2.5,\"method\":\"ping\"}\n",
                               support.path());
    ASSERT_EQ(run.lines.size(), 6) << run.output.toStdString();
    EXPECT_EQ(object(run.lines[0]), methodNotFound(QStringLiteral("abc/1")));
    // The reply is written without escaping slashes.
    EXPECT_TRUE(run.lines[0].contains("\"abc/1\"")) << run.lines[0].toStdString();
    EXPECT_EQ(object(run.lines[1]), methodNotFound(3));
    EXPECT_EQ(object(run.lines[2]), methodNotFound(QJsonValue::Null));
    EXPECT_EQ(object(run.lines[3]), pong(7));
    EXPECT_EQ(run.lines[3].count('\n') + run.lines[3].count(' '), 0) << "compact, one line";
    EXPECT_EQ(object(run.lines[4]), pong(QJsonValue::Null));
    EXPECT_EQ(object(run.lines[5]), pong(2.5));
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, CarriageReturnLineEndsAndALastLineWithoutLineFeed)
{
    // The CR before the LF is not part of the request, so "\r\n" alone counts as an empty line and
    // gets the parse error. The last request has no line end: the end of input completes it, and
    // it must not be dropped.
    const ProgramRun run = runProgram("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r\n"
                               "\r\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}",
                               support.path());
    ASSERT_EQ(run.lines.size(), 3) << run.output.toStdString();
    EXPECT_EQ(object(run.lines[0]), pong(1));
    EXPECT_EQ(object(run.lines[1]), parseError);
    EXPECT_EQ(object(run.lines[2]), pong(2));
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, InvalidUtf8IsReadAsReplacementCharacters)
{
    // Inside a string the bad bytes become U+FFFD and the request is answered; as a bare
    // line they are no JSON at all.
    const ProgramRun run = runProgram(QByteArray("{\"jsonrpc\":\"2.0\",\"id\":\"a\xff\xfe\",\"method\":\"ping\"}\n") +
                                   QByteArray("\xc3\x28\xa0\n") +
                                   QByteArray("{\"jsonrpc\":\"2.0\",\"id\":\"\xed\xa0\x80\",\"method\":\"nope\"}\n") +
                                   QByteArray("{\"id\":\"\\ud83d\\ude00\",\"method\":\"ping\"}\n"),
                               support.path());
    ASSERT_EQ(run.lines.size(), 4) << run.output.toStdString();
    // Each bad byte gives its own U+FFFD, so the two bytes ff and fe come back as two characters
    // and not as one.
    EXPECT_EQ(object(run.lines[0]), pong(QStringLiteral("a\uFFFD\uFFFD")));
    EXPECT_EQ(object(run.lines[1]), parseError);
    // An encoded surrogate is three bad bytes.
    EXPECT_EQ(object(run.lines[2]), methodNotFound(QStringLiteral("\uFFFD\uFFFD\uFFFD")));
    // An escaped surrogate pair is one character, echoed as it is.
    EXPECT_EQ(object(run.lines[3]), pong(QStringLiteral("\U0001F600")));
    // Everything written is valid UTF-8.
    EXPECT_TRUE(QString::fromUtf8(run.output).toUtf8() == run.output);
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, EmptyInputEndsAtOnceWithNothingWritten)
{
    const ProgramRun run = runProgram(QByteArray(), support.path());
    EXPECT_EQ(run.output, QByteArray());
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, AClientThatClosesItsEndEndsTheProgramQuietly)
{
    // Standard output is a pipe nobody reads: the first reply fails to go out.
    QByteArray input;
    for (int i = 0; i < 100; ++i)
        input += "{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::number(i) + ",\"method\":\"tools/list\"}\n";
    // Input comes from a file and errors go to one, so the parent has no pipe to feed or drain
    // while the child runs. These byte arrays are made before the fork, leaving the child little
    // more than system calls before exec.
    const QByteArray inputPath = support.write(QStringLiteral("input"), input).toLocal8Bit();
    const QByteArray errorsPath = support.file(QStringLiteral("errors")).toLocal8Bit();
    const QByteArray environment = "ZELK_SUPPORT_DIR=" + support.path().toLocal8Bit();
    int output[2];
    // The read end is closed before the fork, so neither process holds one and a write to the pipe
    // fails from the start. QProcess keeps its read end open to collect output, which is why this
    // test doesn't go through runProgram.
    ASSERT_EQ(::pipe(output), 0);
    ::close(output[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a client started by a shell would leave it (this test program ignores it).
        ::signal(SIGPIPE, SIG_DFL);
        const int in = ::open(inputPath.constData(), O_RDONLY);
        const int err = ::open(errorsPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        char *const arguments[] = {const_cast<char *>(ZELK_MCP_PROGRAM), nullptr};
        // The program gets this one variable and nothing else from the test's environment. If exec
        // fails, the child leaves with 127, which the check for status 0 reports.
        char *const variables[] = {const_cast<char *>(environment.constData()), nullptr};
        ::execve(ZELK_MCP_PROGRAM, arguments, variables);
        ::_exit(127);
    }
    ::close(output[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // With SIGPIPE at its default action, a program that did nothing about it would be killed at
    // its first write. It has to turn the failed write into an ordinary exit with status 0
    // instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(support.read(QStringLiteral("errors")), QByteArray());
}

TEST_F(ProgramTest, MissingSupportDirectoryMeansNoVault)
{
    const QString missing = support.file(QStringLiteral("not/there"));
    const ProgramRun run = runProgram("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"list_notes\"}}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\"}\n",
                               missing);
    ASSERT_EQ(run.lines.size(), 2) << run.output.toStdString();
    // The failure arrives as a result marked isError, not as a JSON-RPC error. The second call
    // names no tool at all and still gets the same text, so the vault is looked for before the
    // tool's name is judged.
    for (const QByteArray &line : run.lines) {
        const QJsonObject result = object(line).value(QStringLiteral("result")).toObject();
        EXPECT_EQ(result.value(QStringLiteral("isError")), QJsonValue(true));
        EXPECT_EQ(result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString(),
                  QStringLiteral("No vault is open in Zelk."));
    }
    EXPECT_FALSE(QDir(missing).exists()) << "a call that fails before its handler creates nothing";
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, ManyRequestsInOneWriteAreAnsweredInOrder)
{
    QByteArray input;
    for (int i = 0; i < 2000; ++i)
        input += "{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::number(i) + ",\"method\":\"ping\"}\n";
    const ProgramRun run = runProgram(input, support.path());
    ASSERT_EQ(run.lines.size(), 2000);
    // The ids are the loop's own numbers, so a lost, doubled or swapped reply shows at its index.
    // ASSERT stops at the first one rather than reporting every reply after it.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(object(run.lines[i]), pong(i));
    EXPECT_EQ(run.exitCode, 0);
}

namespace {

// Ends with its LF, so it can be passed to runProgram as it is.
const QByteArray searchCall =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"search_notes\",\"arguments\":{\"query\":\"garden\"}}}\n";

// Saves settings that name the fixture vault and leave the rest at their defaults. Tests calling
// this share that vault on disk and may only read from it.
void nameVault(const QString &support)
{
    zelk::AIAccess access;
    access.vaultPath = zelk::test::fixturePath(QStringLiteral("vault"));
    access.save(support);
}

} // namespace

TEST_F(ProgramTest, WithoutTheVariableTheApplicationsSupportDirectoryIsUsed)
{
    // The test main points the user's data folder at a temporary one.
    const QString shared = zelk::AIAccess::defaultDirectory();
    // These checks come before anything is written: nameVault saves into this folder and the end
    // of the test deletes it with all it holds, so the test stops if the path is not the one
    // expected.
    ASSERT_TRUE(shared.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << shared.toStdString();
    ASSERT_TRUE(shared.endsWith(QStringLiteral("/Zelk")));
    nameVault(shared);
    const ProgramRun run = runProgram(searchCall, std::nullopt);
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_FALSE(run.lines[0].contains("isError")) << run.lines[0].toStdString();
    // The log entry shows that the program worked in this same folder, not only that it found a
    // vault somewhere.
    EXPECT_EQ(zelk::AIActionLog(shared).recent(10).size(), 1u);
    EXPECT_EQ(run.errors, QByteArray());
    // This folder is not the fixture's own, so it is removed here. A second run with the same data
    // folder would otherwise find the old entry and count two.
    QDir(shared).removeRecursively();
}

// Started read-only (as meeting and mail runs start it), the program lists and answers only the
// reading tools; a changing call is refused with a clear text and neither changes the vault nor
// waits for approval, whatever the permissions allow.
TEST_F(ProgramTest, ReadOnlyAnswersOnlyTheReadingTools)
{
    // Works on a copy, since a refusal that failed would create or trash a note in the fixture
    // vault shared with other tests.
    zelk::test::TempFolder temp;
    const QString vault = temp.file(QStringLiteral("vault"));
    zelk::test::copyFolder(zelk::test::fixturePath(QStringLiteral("vault")), vault);
    const QByteArray calls =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"create_note\",\"arguments\":{\"title\":\"Planted\",\"body\":\"x\"}}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"trash_note\",\"arguments\":{\"note\":\"Inbox/Idea.md\"}}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"search_notes\",\"arguments\":{\"query\":\"garden\"}}}\n";
    const QString refusal =
        QStringLiteral("Zelk started this server read-only, so it can't change anything. Only the reading tools are available.");
    // Set in the test process and inherited by the program through runProgram. It has to be unset
    // again after the loop, or later tests in this process would start read-only servers as well.
    qputenv(zelk::MCPServer::readOnlyVariable, "1");
    for (zelk::ApprovalLevel level : {zelk::ApprovalLevel::trusted, zelk::ApprovalLevel::always}) {
        zelk::AIAccess access;
        access.vaultPath = vault;
        access.approval = level;
        // Both permissions are granted, so the refusal can come only from the read-only start and
        // not from a missing permission.
        access.canCreateNotes = access.canTrash = true;
        access.save(support.path());
        const ProgramRun run = runProgram(calls, support.path());
        ASSERT_EQ(run.lines.size(), 4) << run.output.toStdString();
        QStringList listed;
        for (const QJsonValue &tool : object(run.lines[0]).value(QStringLiteral("result")).toObject().value(QStringLiteral("tools")).toArray())
            listed << tool.toObject().value(QStringLiteral("name")).toString();
        // Compares the order as well as the names, so the program has to list its tools in the
        // same order as readOnlyToolNames.
        EXPECT_EQ(listed, zelk::MCPServer::readOnlyToolNames());
        // Replies 1 and 2 belong to create_note and trash_note; 0 is the tool list and 3 the
        // search.
        for (int changing : {1, 2}) {
            const QJsonObject result = object(run.lines[changing]).value(QStringLiteral("result")).toObject();
            EXPECT_TRUE(result.value(QStringLiteral("isError")).toBool()) << run.lines[changing].toStdString();
            EXPECT_EQ(result.value(QStringLiteral("content")).toArray().first().toObject().value(QStringLiteral("text")).toString(), refusal);
        }
        EXPECT_FALSE(object(run.lines[3]).value(QStringLiteral("result")).toObject().contains(QStringLiteral("isError")))
            << run.lines[3].toStdString();
        EXPECT_EQ(run.errors, QByteArray());
    }
    qunsetenv(zelk::MCPServer::readOnlyVariable);
    EXPECT_FALSE(QFile::exists(vault + QStringLiteral("/Inbox/Planted.md")));
    EXPECT_TRUE(QFile::exists(vault + QStringLiteral("/Inbox/Idea.md")));
    EXPECT_FALSE(QFile::exists(support.file(QStringLiteral("proposals.json"))));
    // Only the two searches were logged.
    EXPECT_EQ(zelk::AIActionLog(support.path()).recent(10).size(), 2u);
}

TEST_F(ProgramTest, AnEmptyVariableStillDecidesAndMeansTheWorkingDirectory)
{
    nameVault(support.path());
    // QString() sets the variable to an empty value instead of removing it. The settings are then
    // found only because the working directory, the third argument, is the folder nameVault wrote
    // to.
    const ProgramRun run = runProgram(searchCall, QString(), support.path());
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_FALSE(run.lines[0].contains("isError")) << run.lines[0].toStdString();
    EXPECT_EQ(zelk::AIActionLog(support.path()).recent(10).size(), 1u);
}

namespace {

struct Exchange
{
    // Becomes part of the test's name through the lambda at the end of the list, so it must be
    // unique there and hold only letters, digits and underscores.
    const char *name;
    QByteArray request;
    QByteArray reply; // byte for byte
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// Exchange. It makes failures show the case's name instead of a dump of the struct.
void PrintTo(const Exchange &exchange, std::ostream *os) { *os << exchange.name; }

class ExactReplies : public ::testing::TestWithParam<Exchange>
{
protected:
    zelk::test::TempFolder support;
};

} // namespace

TEST_P(ExactReplies, AnsweredByteForByte)
{
    const ProgramRun run = runProgram(GetParam().request + '\n', support.path());
    ASSERT_EQ(run.lines.size(), 1) << run.output.toStdString();
    // Compares bytes and not parsed objects: parsing both sides would hide a changed digit, escape
    // or key order. The expected replies therefore keep their keys in alphabetical order.
    EXPECT_EQ(run.lines[0], GetParam().reply);
    EXPECT_EQ(run.errors, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ExactReplies,
    ::testing::Values(
        // Ids come back as the exact text they came in, whatever a double would make of them.
        Exchange{"IntegerPastTwoToThe64", "{\"jsonrpc\":\"2.0\",\"id\":12345678901234567890,\"method\":\"ping\"}",
                 "{\"id\":12345678901234567890,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"IntegerOf30Digits", "{\"id\":100000000000000000000000000000,\"method\":\"ping\"}",
                 "{\"id\":100000000000000000000000000000,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"NegativeZero", "{\"id\":-0,\"method\":\"ping\"}", "{\"id\":-0,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"Exponent", "{\"id\":1E2,\"method\":\"nope\"}",
                 "{\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":1E2,\"jsonrpc\":\"2.0\"}"},
        Exchange{"EscapedString", "{ \"id\" : \"a\\/b\\u00e9\" , \"method\":\"ping\"}",
                 "{\"id\":\"a\\/b\\u00e9\",\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"RepeatedIdTakesTheLast", "{\"id\":1,\"method\":\"ping\",\"id\":2}",
                 "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        // Valid JSON holding a value no reader gives back: an error the client can match.
        Exchange{"LoneSurrogateInParams",
                 "{\"jsonrpc\":\"2.0\",\"id\":13,\"method\":\"tools/call\",\"params\":{\"name\":\"search_notes\",\"arguments\":{\"query\":\"x\\ud83d\"}}}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value \\\\ud83d can't be used (a lone surrogate names no character).\"},\"id\":13,\"jsonrpc\":\"2.0\"}"},
        Exchange{"LoneSurrogateInTheId", "{\"id\":\"\\udc00\",\"method\":\"ping\"}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value \\\\udc00 can't be used (a lone surrogate names no character).\"},\"id\":\"\\udc00\",\"jsonrpc\":\"2.0\"}"},
        Exchange{"HighSurrogateBeforeAnotherEscape", "{\"id\":\"x\",\"method\":\"ping\",\"params\":{\"a\":\"\\ud83d\\u0041\"}}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value \\\\ud83d can't be used (a lone surrogate names no character).\"},\"id\":\"x\",\"jsonrpc\":\"2.0\"}"},
        Exchange{"NumberBeyondDoubleRange", "{\"id\":7,\"method\":\"ping\",\"params\":{\"limit\":1e309}}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value 1e309 can't be used (the number is beyond the range of numbers).\"},\"id\":7,\"jsonrpc\":\"2.0\"}"},
        Exchange{"NegativeNumberBeyondDoubleRange", "{\"id\":8,\"method\":\"ping\",\"params\":[-2e400]}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value -2e400 can't be used (the number is beyond the range of numbers).\"},\"id\":8,\"jsonrpc\":\"2.0\"}"},
        // At the small end: a number that only rounds to zero, in the id or anywhere else.
        Exchange{"IdTooSmallForADouble", "{\"jsonrpc\":\"2.0\",\"id\":1e-400,\"method\":\"ping\"}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value 1e-400 can't be used (the number is beyond the range of numbers).\"},\"id\":1e-400,\"jsonrpc\":\"2.0\"}"},
        Exchange{"NegativeNumberTooSmallForADouble", "{\"id\":9,\"method\":\"ping\",\"params\":{\"a\":[-1E-400]}}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value -1E-400 can't be used (the number is beyond the range of numbers).\"},\"id\":9,\"jsonrpc\":\"2.0\"}"},
        Exchange{"BelowTheSmallestDouble", "{\"id\":10,\"method\":\"ping\",\"params\":[2.4e-324]}",
                 "{\"error\":{\"code\":-32602,\"message\":\"Invalid params: the value 2.4e-324 can't be used (the number is beyond the range of numbers).\"},\"id\":10,\"jsonrpc\":\"2.0\"}"},
        // The ends of the range themselves are numbers like any other.
        Exchange{"SmallestDouble", "{\"id\":4.9e-324,\"method\":\"ping\",\"params\":[-4.9e-324]}",
                 "{\"id\":4.9e-324,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"LargestDouble", "{\"id\":1.7976931348623157e308,\"method\":\"ping\",\"params\":[-1.7976931348623157e308]}",
                 "{\"id\":1.7976931348623157e308,\"jsonrpc\":\"2.0\",\"result\":{}}"},
        Exchange{"ZeroWithAHugeExponent", "{\"id\":0e-400,\"method\":\"ping\",\"params\":[0.000e999]}",
                 "{\"id\":0e-400,\"jsonrpc\":\"2.0\",\"result\":{}}"}),
    [](const ::testing::TestParamInfo<Exchange> &info) { return std::string(info.param.name); });

TEST_F(ProgramTest, UnusableValuesInANotificationGetNoReply)
{
    const ProgramRun run = runProgram("{\"method\":\"notifications/x\",\"params\":{\"a\":\"\\ud800\",\"b\":1e999}}\n"
                                      "{\"id\":1,\"method\":\"ping\"}\n",
                                      support.path());
    // Either value would bring an error reply if the message had an id. The single line here must
    // be the ping's, which also shows that reading went on after the notification.
    ASSERT_EQ(run.lines.size(), 1) << run.output.toStdString();
    EXPECT_EQ(object(run.lines[0]), pong(1));
}

TEST_F(ProgramTest, ALineOverTheLimitIsRefusedAndTheNextOneAnswered)
{
    // 64 MB and one byte of blanks before a request: refused without being held whole.
    QByteArray input(qsizetype(64) << 20, ' ');
    // The first line holds 67108864 blanks and the 24 bytes of a request, so it passes the limit
    // although its content would be valid.
    input += "{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"ping\"}\n";
    const ProgramRun run = runProgram(input, support.path());
    ASSERT_EQ(run.lines.size(), 2) << run.output.left(500).toStdString();
    // The id is null although the line carried 1, as the request in a refused line is not read.
    // The rest of that line is skipped up to its LF, so the second request is met at its own
    // start.
    EXPECT_EQ(run.lines[0], "{\"error\":{\"code\":-32600,\"message\":\"Invalid Request: a request line may hold at most 64 MB.\"},\"id\":null,\"jsonrpc\":\"2.0\"}");
    EXPECT_EQ(object(run.lines[1]), pong(2));
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);

    // Just under the limit, the line is read and answered.
    QByteArray under(zelk::MCPServer::lineLimit - 30, ' ');
    // The request is 24 bytes, so the line ends 6 bytes below the limit. A longer request here
    // must stay within the 30 bytes left free.
    under += "{\"id\":3,\"method\":\"ping\"}\n";
    const ProgramRun answered = runProgram(under, support.path());
    ASSERT_EQ(answered.lines.size(), 1);
    EXPECT_EQ(object(answered.lines[0]), pong(3));
}

// Under a limit on the program's memory (250 MB of address space; the program needs about a
// tenth of that to start).
constexpr qint64 memoryLimit = qint64(250) << 20;

// Gives one compact line without its LF, which callers add. Building it through QJsonDocument
// escapes the text, so the params can't break the line.
QByteArray requestWithText(int id, const char *method, const QJsonObject &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("method"), QString::fromLatin1(method)},
                                     {QStringLiteral("params"), params}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(ProgramTest, AHugeLineCostsASmallMultipleOfItsSize)
{
#ifdef ZELK_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    // 50 MB on the wire, below the 64 MB line limit, so the line is read and not refused. The same
    // text takes 100 MB as a QString: the line and two such copies would already use up the 250
    // MB, so the program has to get by with less.
    const QString pad(50 << 20, QLatin1Char('x'));
    const ProgramRun run = runProgram(requestWithText(1, "ping", {{QStringLiteral("pad"), pad}}) + '\n', support.path(),
                                      QString(), memoryLimit);
    ASSERT_EQ(run.lines.size(), 1) << run.errors.toStdString();
    EXPECT_EQ(object(run.lines[0]), pong(1));
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, RunningOutOfMemoryFailsThatRequestAlone)
{
#ifdef ZELK_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    // A vault with one note, so that the search gets past the check for an open vault and has
    // something to work on.
    zelk::test::TempFolder vault;
    vault.write(QStringLiteral("Note.md"), "# Note\n");
    zelk::AIAccess access;
    access.vaultPath = vault.path();
    access.save(support.path());
    // A search for 50 MB of text needs more than the limit leaves.
    const QString query(50 << 20, QLatin1Char('x'));
    const QJsonObject params{{QStringLiteral("name"), QStringLiteral("search_notes")},
                             {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("query"), query}}}};
    // The ping follows in the same run, so it is answered only if the program gives back what the
    // failed request held and carries on.
    const ProgramRun run = runProgram(requestWithText(1, "tools/call", params) + "\n{\"id\":2,\"method\":\"ping\"}\n",
                                      support.path(), QString(), memoryLimit);
    ASSERT_EQ(run.lines.size(), 2) << run.errors.toStdString();
    // The reply still carries id 1, so the id has to outlive the failed allocation, and writing
    // this error must itself succeed with little memory left.
    EXPECT_EQ(run.lines[0], "{\"error\":{\"code\":-32603,\"message\":\"Out of memory: the request is too large to answer.\"},\"id\":1,\"jsonrpc\":\"2.0\"}");
    EXPECT_EQ(object(run.lines[1]), pong(2));
    EXPECT_EQ(run.errors, QByteArray());
    EXPECT_EQ(run.exitCode, 0);
}
