// The framing of mail conversations on scripted connections: the buffer, literal
// announcements, the value reader, tagged completions and the replies of hostile servers.
#include "MailFailure.h"
#include "ScriptedConnection.h"

#include "mail/IMAPClient.h"
#include "mail/IMAPValue.h"
#include "mail/MailBuffer.h"
#include "mail/MailError.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Plays scripted server chunks to a real IMAPClient and checks what it returns, which MailError it
// throws, or the exact bytes it sent. The client numbers its commands Z1, Z2 and so on, so
// scripted replies must carry the tags in the order of the commands: after a plain start, LOGIN
// and CAPABILITY have used two and the command under test is Z3. An empty optional among the
// chunks plays silence up to the time limit. The shortened idle times keep the waiting tests fast.
IMAPLimits quick()
{
    IMAPLimits limits;
    limits.idleSlice = 0.01;
    limits.idleFallback = 0.01;
    return limits;
}

const QByteArray greeting = "* OK ready\r\n";
// Fits only a start without STARTTLS, which would take Z1 for itself and move LOGIN to Z2.
const QByteArray loggedIn = "Z1 OK logged in\r\n";
// Offers IDLE, MOVE and UIDPLUS; tests of the fallbacks send their own line instead. The
// lower-case "move" makes the client's case folding count.
const QByteArray capabilities = "* CAPABILITY IMAP4rev1 IDLE move UIDPLUS\r\nZ2 OK done\r\n";

} // namespace

TEST(MailBuffer, HandsOutWholeLinesAndExactRuns)
{
    MailBuffer buffer;
    buffer.append("* OK hel");
    // Without a line feed there is no line yet, and the partial bytes stay in the buffer for the
    // next append.
    EXPECT_EQ(buffer.takeLine(), std::nullopt);
    buffer.append("lo\r\nA\nB");
    EXPECT_EQ(buffer.takeLine(), QByteArray("* OK hello\r\n"));
    // A bare line feed ends a line too, and the line end is handed out with the line.
    EXPECT_EQ(buffer.takeLine(), QByteArray("A\n"));
    EXPECT_EQ(buffer.takeLine(), std::nullopt);
    buffer.append("CDE");
    // Only "BCDE" is buffered, so a run of five is not available; the size below shows that the
    // failed attempt removed nothing.
    EXPECT_EQ(buffer.take(5), std::nullopt);
    EXPECT_EQ(buffer.size(), 4);
    // An empty run is complete at once, so it is an empty array and not a missing one.
    EXPECT_EQ(buffer.take(0), QByteArray(""));
    EXPECT_EQ(buffer.take(4), QByteArray("BCDE"));
    EXPECT_TRUE(buffer.isEmpty());
}

struct LiteralCase
{
    const char *name;
    QByteArray line;
    // Empty when the line announces no literal.
    std::optional<qint64> length;
};

class LiteralAnnouncement : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralAnnouncement, IsReadFromTheLineEnd)
{
    EXPECT_EQ(IMAPClient::literalLength(GetParam().line), GetParam().length);
}

// The count must stand in braces at the very end, before whatever carriage returns and line feeds
// follow. The largest accepted value is the top of qint64; one more is treated as no announcement
// instead of wrapping to a negative length.
INSTANTIATE_TEST_SUITE_P(
    Lines, LiteralAnnouncement,
    ::testing::Values(LiteralCase{"crlf", "* 1 FETCH (BODY[] {12}\r\n", 12},
                      LiteralCase{"twoLineFeeds", "* 1 FETCH (BODY[] {12}\n\n", 12},
                      LiteralCase{"bareCarriageReturn", "x {7}\r", 7},
                      LiteralCase{"noDigits", "x {}\r\n", std::nullopt},
                      LiteralCase{"nonSynchronising", "x {5+}\r\n", std::nullopt},
                      LiteralCase{"plainLine", "Z4 OK done\r\n", std::nullopt},
                      LiteralCase{"onlyLineEnd", "\r\n", std::nullopt},
                      LiteralCase{"braceOnly", "}\r\n", std::nullopt},
                      LiteralCase{"largest", "x {9223372036854775807}\r\n", 9223372036854775807LL},
                      LiteralCase{"overflowing", "x {9223372036854775808}\r\n", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IMAPValueReader, ReadsListsStringsLiteralsAndNil)
{
    // The two bytes after "{2}" and its line end are taken as data, so "xy" becomes a string and
    // the ")" after it still closes the list. NIL counts in any case but only as a whole word,
    // which is why NILS stays an atom.
    const QList<IMAPValue> values = IMAPValue::values("(\\Seen \"a\\\"b\" NIL nil {2}\r\nxy) NILS Nil\r\n");
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], IMAPValue::list({IMAPValue::atom(QStringLiteral("\\Seen")), IMAPValue::string("a\"b"),
                                         IMAPValue::null(), IMAPValue::null(), IMAPValue::string("xy")}));
    EXPECT_EQ(values[1], IMAPValue::atom(QStringLiteral("NILS")));
    EXPECT_EQ(values[2], IMAPValue::null());
}

TEST(IMAPValueReader, NeverFailsOnMalformedInput)
{
    // An unterminated string takes the rest; a stray ")" and a "{" without digits are atoms.
    EXPECT_EQ(IMAPValue::values("\"abc\r\n"), QList<IMAPValue>{IMAPValue::string("abc\r\n")});
    // The parentheses around the expected list keep the macro from splitting it at its commas.
    EXPECT_EQ(IMAPValue::values(") {x y"),
              (QList<IMAPValue>{IMAPValue::atom(QStringLiteral(")")), IMAPValue::atom(QStringLiteral("{")),
                                IMAPValue::atom(QStringLiteral("x")), IMAPValue::atom(QStringLiteral("y"))}));
    // A literal announcing more than is left gives what is there; an overflowing count is no literal.
    EXPECT_EQ(IMAPValue::values("{10}\r\nabcd"), QList<IMAPValue>{IMAPValue::string("abcd")});
    EXPECT_EQ(IMAPValue::values("{99999999999999999999}\r\nab").first(),
              IMAPValue::atom(QStringLiteral("{")));
    // A response code reads as two atoms, an item name with brackets as one.
    EXPECT_EQ(IMAPValue::words("* OK [UIDVALIDITY 42] BODY[]<0>\r\n"),
              (QStringList{QStringLiteral("*"), QStringLiteral("OK"), QStringLiteral("[UIDVALIDITY"),
                           QStringLiteral("42]"), QStringLiteral("BODY[]<0>")}));
}

TEST(IMAPFraming, AssemblesALiteralSplitAcrossChunks)
{
    // The cuts fall in the worst places: inside the item name, between the carriage return and
    // line feed of the announcement, and inside the three literal bytes. The closing line ends in
    // a bare line feed.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities,
                                          QByteArray("* 1 FETCH (UID 7 BO"), QByteArray("DY[]<0> {3}\r"),
                                          QByteArray("\na"), QByteArray("bc"), QByteArray(")\n"),
                                          QByteArray("Z3 OK done\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    const QList<IMAPMessage> messages = client.bodies({7}, 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].uid, 7u);
    EXPECT_EQ(messages[0].body, QByteArray("abc"));
}

TEST(IMAPFraming, TimesOutInTheMiddleOfAResponse)
{
    // Only 9 of the 30 announced bytes arrive before the silence. The fetch must fail and not hand
    // back a shortened body.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities,
                                          QByteArray("* 1 FETCH (UID 7 BODY[] {30}\r\nonly part"), std::nullopt});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    EXPECT_EQ(failureOf([&] { client.bodies({7}, std::nullopt); }), MailError::Kind::timedOut);
}

struct CompletionCase
{
    const char *name;
    QByteArray reply;
    std::optional<MailError> error; // nothing: the command succeeds
};

class TaggedCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(TaggedCompletion, DecidesByStatusAndResponseCode)
{
    // The reply under test answers SELECT, the third command after LOGIN and CAPABILITY.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, GetParam().reply});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    if (!GetParam().error) {
        EXPECT_NO_THROW(client.select(QStringLiteral("INBOX"), false));
        return;
    }
    // Compares the whole error, so for a refusal the server's text must match as well as the kind.
    EXPECT_EQ(errorOf([&] { client.select(QStringLiteral("INBOX"), false); }), *GetParam().error);
}

// A known response code picks the error; otherwise the text after the status is passed on, with an
// unknown code such as [NONEXISTENT] left in it. A bare BAD gives an empty reason. The status is
// read in any case, the tag only exactly.
INSTANTIATE_TEST_SUITE_P(
    Replies, TaggedCompletion,
    ::testing::Values(
        CompletionCase{"authenticationFailed", "Z3 NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)\r\n",
                       MailError::wrongPassword()},
        CompletionCase{"authorizationFailed", "Z3 NO [AUTHORIZATIONFAILED] Not allowed\r\n", MailError::wrongPassword()},
        CompletionCase{"unavailable", "Z3 NO [UNAVAILABLE] Try again later\r\n", MailError::cantConnect()},
        CompletionCase{"privacyRequired", "Z3 NO [PRIVACYREQUIRED] Use TLS\r\n", MailError::insecureServer()},
        // The word alone is no reason to blame the password.
        CompletionCase{"textMentioningAuth", "Z3 NO Mailbox AUTHORS is locked\r\n",
                       MailError::refused(QStringLiteral("Mailbox AUTHORS is locked"))},
        CompletionCase{"noSuchMailbox", "Z3 NO [NONEXISTENT] No such mailbox\r\n",
                       MailError::refused(QStringLiteral("[NONEXISTENT] No such mailbox"))},
        CompletionCase{"badAlone", "Z3 BAD\r\n", MailError::refused(QString())},
        CompletionCase{"okInLowerCase", "Z3 ok Done\r\n", std::nullopt},
        // Another tag, or the tag in other letters, is untagged data: the command goes on.
        CompletionCase{"longerTagAndLowerTag", "Z30 OK no\r\nz3 OK no\r\n* 2 EXISTS\r\nZ3 OK done\r\n", std::nullopt},
        CompletionCase{"lineFeedsOnly", "* 2 EXISTS\nZ3 OK done\n", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IMAPFraming, SilenceAfterAnUntaggedLineTimesOut)
{
    // An untagged line is data and completes nothing, so the client keeps waiting for Z3 until the
    // time limit.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, QByteArray("* 1 EXISTS\r\n"), std::nullopt});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    EXPECT_EQ(failureOf([&] { client.select(QStringLiteral("INBOX"), false); }), MailError::Kind::timedOut);
}

TEST(IMAPHostileServer, RefusesALiteralFarBeyondTheRequestedLimit)
{
    // The server announces 2 GB for a body asked to be at most 100 bytes: the client stops at
    // the announcement instead of buffering until memory runs out.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities,
                                          QByteArray("* 1 FETCH (UID 7 BODY[]<0> {2000000000}\r\n"),
                                          QByteArray(4096, 'x')});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    EXPECT_EQ(failureOf([&] { client.bodies({7}, 100); }), MailError::Kind::cantConnect);
    EXPECT_EQ(script->chunks.size(), 1); // the announced bytes were never waited for
}

TEST(IMAPHostileServer, RefusesALiteralOutsideABodyFetch)
{
    // No body length was requested here, yet 5,000,000 bytes inside a folder list are still
    // refused. A script that runs out counts as a hang-up and gives closed, as hangUpAfterGreeting
    // shows, so cantConnect points to the announcement itself.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities,
                                          QByteArray("* LIST () \"/\" {5000000}\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    EXPECT_EQ(failureOf([&] { client.folders(); }), MailError::Kind::cantConnect);
}

TEST(IMAPHostileServer, RepliesInjectedBeforeStartTLSAreRefused)
{
    // A man in the middle appends a reply to the go-ahead; it must not pass as if it had come
    // through TLS, and the password is never sent.
    auto [script, connection] = scripted({greeting, QByteArray("Z1 OK Begin TLS\r\nZ2 OK injected\r\n")});
    // Both replies come in one chunk, so the second is already buffered when the client reads the
    // go-ahead. Bytes left over at that moment must end the start.
    IMAPClient client(std::move(connection), quick());
    EXPECT_EQ(failureOf([&] { client.start(QStringLiteral("me"), QStringLiteral("secret"), MailSecurity::startTLS); }),
              MailError::Kind::cantConnect);
    // Stays at -1 as long as TLS has not begun.
    EXPECT_EQ(script->tlsAt, -1);
    EXPECT_FALSE(script->sent.contains("secret"));
}

struct StartCase
{
    const char *name;
    MailSecurity::Value security;
    // What the server plays from the greeting on; an empty optional is silence, and the end of the
    // list is a hang-up.
    QList<std::optional<QByteArray>> chunks;
    MailError error;
};

class StartFailure : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartFailure, ReportsWhatWentWrong)
{
    auto script = std::make_shared<Script>();
    script->chunks = GetParam().chunks;
    IMAPClient client(std::make_unique<ScriptedConnection>(script), quick());
    EXPECT_EQ(errorOf([&] { client.start(QStringLiteral("me"), QStringLiteral("pw"), GetParam().security); }),
              GetParam().error);
    // A failed start must not leave the client looking usable.
    EXPECT_FALSE(client.isLoggedIn());
}

// A refused LOGIN, by NO or BAD, blames the password unless a response code names another cause.
// Silence or BYE in place of the greeting means the server can't be reached, whereas a hang-up
// after a good greeting is reported as closed. A refused STARTTLS passes on the server's own
// words.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartFailure,
    ::testing::Values(
        StartCase{"byeGreeting", MailSecurity::tls, {QByteArray("* BYE Too many connections\r\n")}, MailError::cantConnect()},
        StartCase{"silentGreeting", MailSecurity::tls, {std::nullopt}, MailError::cantConnect()},
        StartCase{"loginRefused", MailSecurity::tls, {greeting, QByteArray("Z1 NO Login failed\r\n")}, MailError::wrongPassword()},
        StartCase{"loginBad", MailSecurity::tls, {greeting, QByteArray("Z1 BAD Error in command\r\n")}, MailError::wrongPassword()},
        StartCase{"loginUnavailable", MailSecurity::tls, {greeting, QByteArray("Z1 NO [UNAVAILABLE] Busy\r\n")}, MailError::cantConnect()},
        StartCase{"loginPrivacyRequired", MailSecurity::none, {greeting, QByteArray("Z1 NO [PRIVACYREQUIRED] Use TLS\r\n")},
                  MailError::insecureServer()},
        StartCase{"startTLSRefused", MailSecurity::startTLS, {greeting, QByteArray("Z1 NO TLS not available\r\n")},
                  MailError::refused(QStringLiteral("TLS not available"))},
        StartCase{"hangUpAfterGreeting", MailSecurity::tls, {greeting}, MailError::closed()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IMAPCommands, AreTaggedQuotedAndEndedByLogout)
{
    // STARTTLS takes Z1 here, so LOGIN and CAPABILITY move to Z2 and Z3 and the shared replies
    // would not match.
    auto [script, connection] = scripted({greeting, QByteArray("Z1 OK Begin TLS\r\n"),
                                          QByteArray("Z2 OK logged in\r\n"),
                                          QByteArray("* CAPABILITY IMAP4rev1 IDLE move UIDPLUS\r\nZ3 OK done\r\n")});
    {
        // The block destroys the client before the checks, so a second LOGOUT sent on destruction
        // would show up in the record.
        IMAPClient client(std::move(connection), quick());
        client.start(QStringLiteral("a@b"), QStringLiteral("a\"b\\c"), MailSecurity::startTLS);
        // Every word of the untagged line is kept in upper case, even "*" and "CAPABILITY", so a
        // lookup must use upper case.
        EXPECT_EQ(client.capabilities(),
                  (QSet<QString>{QStringLiteral("*"), QStringLiteral("CAPABILITY"), QStringLiteral("IMAP4REV1"),
                                 QStringLiteral("IDLE"), QStringLiteral("MOVE"), QStringLiteral("UIDPLUS")}));
        // An empty UID list sends nothing, for reading as for writing: LOGOUT below gets Z4,
        // directly after Z3 CAPABILITY.
        EXPECT_TRUE(client.flags({}).isEmpty());
        client.setFlag(QStringLiteral("\\Seen"), true, {});
        client.close();
    }
    // Quotes and backslashes in the password are escaped with a backslash; left bare, the quote
    // would end the string early.
    EXPECT_EQ(script->sent, QByteArray("Z1 STARTTLS\r\n"
                                       "Z2 LOGIN \"a@b\" \"a\\\"b\\\\c\"\r\n"
                                       "Z3 CAPABILITY\r\n"
                                       "Z4 LOGOUT\r\n"));
    // TLS began right after the STARTTLS line, before any byte of the LOGIN.
    EXPECT_EQ(script->tlsAt, QByteArray("Z1 STARTTLS\r\n").size());
    EXPECT_TRUE(script->closed);
}

TEST(IMAPCommands, LineBreaksNeverReachTheServer)
{
    auto [script, connection] = scripted({greeting, loggedIn, capabilities});
    IMAPClient client(std::move(connection), quick());
    // Sent as it is, the line break would end LOGIN and the rest would be read as a command of its
    // own. The start fails before writing anything, so even the user name stays unsent.
    EXPECT_EQ(failureOf([&] { client.start(QStringLiteral("me"), QStringLiteral("pw\r\nZ9 DELETE INBOX"), MailSecurity::none); }),
              MailError::Kind::wrongPassword);
    EXPECT_TRUE(script->sent.isEmpty());
}

TEST(IMAPCommands, MoveWithoutUIDPLUSExpungesOnlyWhenNothingElseIsMarked)
{
    // Neither MOVE nor UIDPLUS is offered, so the move has to be built from COPY, STORE and
    // SEARCH.
    const QByteArray noMove = "* CAPABILITY IMAP4rev1 IDLE\r\nZ2 OK done\r\n";
    auto [script, connection] = scripted({greeting, loggedIn, noMove, QByteArray("Z3 OK copied\r\n"),
                                          QByteArray("Z4 OK stored\r\n"), QByteArray("* SEARCH 4 5 9\r\nZ5 OK\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    // The search finds 9 marked as deleted besides the moved 4 and 5. A plain EXPUNGE would remove
    // 9 as well, so the sequence ends with the search and the originals stay marked.
    client.move({5, 4}, QStringLiteral("Sent Items"));
    EXPECT_TRUE(script->sent.endsWith("Z3 UID COPY 4:5 \"Sent Items\"\r\n"
                                      "Z4 UID STORE 4:5 +FLAGS.SILENT (\\Deleted)\r\n"
                                      "Z5 UID SEARCH DELETED\r\n"))
        << script->sent.constData();
}

TEST(IMAPCommands, MoveWithUIDPLUSButNoMoveExpungesItsOwnUIDs)
{
    const QByteArray uidplus = "* CAPABILITY IMAP4rev1 UIDPLUS\r\nZ2 OK done\r\n";
    auto [script, connection] = scripted({greeting, loggedIn, uidplus, QByteArray("Z3 OK\r\n"), QByteArray("Z4 OK\r\n"),
                                          QByteArray("* 1 EXPUNGE\r\nZ5 OK\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    // UID EXPUNGE removes only the UIDs it names, so no search for other marked messages is needed
    // first.
    client.move({9}, QStringLiteral("Trash"));
    EXPECT_TRUE(script->sent.endsWith("Z3 UID COPY 9 \"Trash\"\r\n"
                                      "Z4 UID STORE 9 +FLAGS.SILENT (\\Deleted)\r\n"
                                      "Z5 UID EXPUNGE 9\r\n"))
        << script->sent.constData();
}

TEST(IMAPCommands, FetchesBodiesAsOnePartialFetch)
{
    // FLAGS comes before UID and the body is a quoted string, not a literal; the client must
    // accept items in this order and either form of string.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities,
                                          QByteArray("* 3 FETCH (FLAGS (\\Seen $Junk) UID 42 BODY[]<0> \"hi\")\r\n"
                                                     "* 4 FETCH (FLAGS ())\r\n"
                                                     "Z3 OK done\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    const QList<IMAPMessage> messages = client.bodies({43, 42}, 5242880);
    // The UIDs are sorted into one range, and PEEK keeps the fetch from marking the messages as
    // read. The partial range asks for at most 5242880 bytes from offset 0.
    EXPECT_TRUE(script->sent.endsWith("Z3 UID FETCH 42:43 (UID FLAGS BODY.PEEK[]<0.5242880>)\r\n"));
    ASSERT_EQ(messages.size(), 1); // the response without a UID is dropped
    EXPECT_EQ(messages[0].flags, (QStringList{QStringLiteral("\\Seen"), QStringLiteral("$Junk")}));
    EXPECT_TRUE(messages[0].isRead());
    EXPECT_FALSE(messages[0].isFlagged());
}

TEST(IMAPCommands, UIDSetsAreCompressed)
{
    // Sorted, the input is 3, 4, 5, 7, 9, 10; each run of neighbours becomes first:last and a lone
    // number stands alone.
    EXPECT_EQ(IMAPClient::set({7, 3, 4, 5, 9, 10}), QStringLiteral("3:5,7,9:10"));
    EXPECT_EQ(IMAPClient::set({42}), QStringLiteral("42"));
    // Duplicates are not removed: the second 5 does not follow the first by one, so it opens a new
    // run that reaches 6. The set still names the same messages.
    EXPECT_EQ(IMAPClient::set({5, 5, 6}), QStringLiteral("5,5:6"));
    // The top of quint32, where adding one would wrap to 0, still joins its neighbour.
    EXPECT_EQ(IMAPClient::set({4294967295u, 4294967294u}), QStringLiteral("4294967294:4294967295"));
}

TEST(IMAPCommands, SearchSinceTakesTheDayInUTC)
{
    // "x" is no number and 4294967296 is one too large for quint32, so both are dropped; the rest
    // comes back sorted.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, QByteArray("* SEARCH 9 3 x 4294967296\r\nZ3 OK\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    // 23:30 at five hours behind UTC is 04:30 on 6 March in UTC, hence the later day in the
    // command.
    const QDateTime evening(QDate(2025, 3, 5), QTime(23, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(client.uids(evening), (QList<quint32>{3, 9}));
    EXPECT_TRUE(script->sent.endsWith("Z3 UID SEARCH SINCE 06-Mar-2025\r\n"));
}

TEST(IMAPIdle, WakesOnNewMailAndEndsWithDone)
{
    // After the continuation come a silent slice and an untagged OK, and neither ends the wait.
    // Only EXISTS does, and then DONE must go out before the tagged reply can arrive.
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, QByteArray("+ idling\r\n"), std::nullopt,
                                          QByteArray("* OK still here\r\n"), QByteArray("* 4 EXISTS\r\n"),
                                          QByteArray("Z3 OK idle done\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    EXPECT_TRUE(client.idle(30));
    EXPECT_TRUE(script->sent.endsWith("Z3 IDLE\r\nDONE\r\n"));
}

TEST(IMAPIdle, ACancelledWaitEndsWithDone)
{
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, QByteArray("+ idling\r\n"),
                                          QByteArray("Z3 OK idle done\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    std::stop_source stop;
    // Stopped before the call, yet IDLE is still sent and properly ended, so the connection stays
    // in step.
    stop.request_stop();
    EXPECT_FALSE(client.idle(1500, stop.get_token()));
    EXPECT_TRUE(script->sent.endsWith("Z3 IDLE\r\nDONE\r\n"));
    // The tagged reply to IDLE was read as well; left over, it would meet the next command.
    EXPECT_TRUE(script->chunks.isEmpty());
}

TEST(IMAPIdle, WithoutIdlePausesThenSendsNoop)
{
    auto [script, connection] = scripted({greeting, loggedIn, QByteArray("* CAPABILITY IMAP4rev1\r\nZ2 OK\r\n"),
                                          QByteArray("Z3 OK noop\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    // The pause is the shortened idleFallback, not the 1500 seconds asked for.
    EXPECT_TRUE(client.idle(1500));
    EXPECT_TRUE(script->sent.endsWith("Z3 NOOP\r\n"));

    std::stop_source stop;
    stop.request_stop();
    // Here a cancelled wait throws, whereas a cancelled IDLE returns false.
    EXPECT_THROW(client.idle(1500, stop.get_token()), MailCancelled);
}

TEST(IMAPIdle, AnIdleWithoutContinuationIsRefused)
{
    auto [script, connection] = scripted({greeting, loggedIn, capabilities, QByteArray("Z3 NO not now\r\n")});
    IMAPClient client(std::move(connection), quick());
    client.start(QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::none);
    // The reason names the command, not the server's "not now".
    EXPECT_EQ(errorOf([&] { client.idle(30); }), MailError::refused(QStringLiteral("IDLE")));
}
