// The update check: present only with both a feed and a key; feeds signed with Ed25519 by
// openssl, checked before they are read; a real HTTPS server on loopback whose certificate comes
// from a test CA made here (the certificate checks stay on).
#include "TestSupport.h"
#include "model/AppUpdater.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// One combination of feed address and key. Both are plain Latin-1 texts, and an empty text stands
// for a setting that is not there.
struct PresenceCase
{
    const char *name;
    // Googletest finds this through the argument's type and prints the name; otherwise a failure
    // would show the row's raw bytes.
    friend void PrintTo(const PresenceCase &c, std::ostream *os) { *os << c.name; }
    const char *feed;
    const char *key;
    bool present;
};

class UpdaterPresence : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(UpdaterPresence, ExistsExactlyWithFeedAndKey)
{
    AppUpdater updater({QString::fromLatin1(GetParam().feed), QString::fromLatin1(GetParam().key)});
    EXPECT_EQ(updater.controller() != nullptr, GetParam().present);
}

// The address is on loopback, so an updater made from the last row has no outside server to ask.
INSTANTIATE_TEST_SUITE_P(Cases, UpdaterPresence, ::testing::Values(
    PresenceCase{"neither", "", "", false},
    PresenceCase{"feedOnly", "https://127.0.0.1:9/feed", "", false},
    PresenceCase{"keyOnly", "", "MCowBQYDK2VwAyEA", false},
    PresenceCase{"both", "https://127.0.0.1:9/feed", "MCowBQYDK2VwAyEA", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs openssl inside `folder`, so the arguments can use bare file names, and returns its standard
// output. The arguments go over as a list without a shell, so none need quoting. Failures are only
// recorded with EXPECT, because ASSERT needs a function that returns void; the caller then still
// gets whatever was printed.
QByteArray run(const QStringList &arguments, const QString &folder, const QByteArray &input = {})
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral(ZELK_OPENSSL), arguments);
    openssl.write(input);
    // Tells openssl that its input has ended; a command reading standard input would otherwise
    // wait for more until the timeout.
    openssl.closeWriteChannel();
    EXPECT_TRUE(openssl.waitForFinished(60000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    return openssl.readAllStandardOutput();
}

// An Ed25519 key made by openssl, which also signs the feeds.
class Signer
{
public:
    // The private key stays in signing.pem, where feed() needs it again for each signature; only
    // the public half is read into memory.
    Signer()
    {
        run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"), QStringLiteral("-out"),
             QStringLiteral("signing.pem")}, m_folder.path());
        const QByteArray der = run({QStringLiteral("pkey"), QStringLiteral("-in"), QStringLiteral("signing.pem"),
                                    QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER")},
                                   m_folder.path());
        // The DER form of an Ed25519 public key is 44 bytes: 12 that name the algorithm, then the
        // 32 of the key itself. The last 32 are the raw key.
        m_publicKey = der.right(32);
    }
    // The raw bytes, as UpdateCheck::evaluate takes them; AppUpdater gets them as base64 text
    // instead.
    QByteArray publicKey() const { return m_publicKey; }
    // The feed: the signature's base64, a line end, the signed body.
    QByteArray feed(const QByteArray &body) const
    {
        // The body is signed from a file, which the next call overwrites.
        m_folder.write(QStringLiteral("body"), body);
        // "-rawin" says that the input is the message itself and not a digest made from it.
        const QByteArray signature = run({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                                          QStringLiteral("-inkey"), QStringLiteral("signing.pem"), QStringLiteral("-in"),
                                          QStringLiteral("body")}, m_folder.path());
        // An Ed25519 signature has 64 bytes, which makes 88 base64 characters. The line end is
        // thus at index 88 and the body starts at 89, whatever the body holds.
        EXPECT_EQ(signature.size(), 64);
        return signature.toBase64() + '\n' + body;
    }

private:
    // Holds signing.pem, so it has to live as long as feed() may be called.
    test::TempFolder m_folder;
    QByteArray m_publicKey;
};

// One step above the "0.3" that the table below compares with. The HTTPS tests expect it to be
// newer than the updater's own version as well.
const QByteArray newer = R"({"version": "0.3.1", "url": "https://zelk.example/download/0.3.1"})";

struct FeedCase
{
    const char *name;
    friend void PrintTo(const FeedCase &c, std::ostream *os) { *os << c.name; }
    // A function and not the bytes, because the table is built before the signer and its key
    // exist.
    std::function<QByteArray(const Signer &)> feed;
    UpdateCheck::Result::Outcome outcome;
    // The full sentence expected from describe().
    const char *text;
};

class UpdaterFeed : public ::testing::TestWithParam<FeedCase> {};

TEST_P(UpdaterFeed, IsReadOnlyWhenItsSignatureIsGood)
{
    // Shared by the rows run in one process, since making a key starts openssl twice. The rows
    // only sign with it, so they cannot affect each other.
    static const Signer signer;
    const UpdateCheck::Result result = UpdateCheck::evaluate(GetParam().feed(signer), signer.publicKey(), QStringLiteral("0.3"));
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.describe(), QString::fromLatin1(GetParam().text));
}

// Changes the lowest bit of one byte, so the result differs from the original in exactly that
// place. `at` must lie inside the feed; the caller's bytes stay as they are, since the feed is
// passed by value.
QByteArray flipped(QByteArray feed, qsizetype at)
{
    feed[at] = char(feed[at] ^ 1);
    return feed;
}

// "0.3.0" counts as equal to "0.3". In "bodyChanged" the third byte from the end is the last "1"
// of the address, which turns into "0": the JSON still parses, so only the signature can give the
// change away. Signing twice there is harmless, as the size is the same each time. The last three
// rows are signed well but have unusable content, and get the other message.
INSTANTIATE_TEST_SUITE_P(Cases, UpdaterFeed, ::testing::Values(
    FeedCase{"newer", [](const Signer &s) { return s.feed(newer); }, UpdateCheck::Result::newer,
             "Zelk 0.3.1 is available at https://zelk.example/download/0.3.1."},
    FeedCase{"same", [](const Signer &s) { return s.feed(R"({"version": "0.3.0", "url": "https://zelk.example/"})"); },
             UpdateCheck::Result::upToDate, "Zelk is up to date."},
    FeedCase{"older", [](const Signer &s) { return s.feed(R"({"version": "0.2.9", "url": "https://zelk.example/"})"); },
             UpdateCheck::Result::upToDate, "Zelk is up to date."},
    FeedCase{"bodyChanged", [](const Signer &s) { return flipped(s.feed(newer), s.feed(newer).size() - 3); },
             UpdateCheck::Result::failed, "The update feed's signature is not valid."},
    FeedCase{"signatureChanged", [](const Signer &s) { return flipped(s.feed(newer), 10); },
             UpdateCheck::Result::failed, "The update feed's signature is not valid."},
    FeedCase{"unsigned", [](const Signer &) { return QByteArray("\n") + newer; },
             UpdateCheck::Result::failed, "The update feed's signature is not valid."},
    FeedCase{"noLineEnd", [](const Signer &) { return newer; },
             UpdateCheck::Result::failed, "The update feed's signature is not valid."},
    FeedCase{"signedButNoJSON", [](const Signer &s) { return s.feed("version 9"); },
             UpdateCheck::Result::failed, "The update feed could not be read."},
    FeedCase{"signedBadVersion", [](const Signer &s) { return s.feed(R"({"version": "1.x", "url": "https://a.example/"})"); },
             UpdateCheck::Result::failed, "The update feed could not be read."},
    FeedCase{"plainHttpPage", [](const Signer &s) { return s.feed(R"({"version": "9.0", "url": "http://zelk.example/"})"); },
             UpdateCheck::Result::failed, "The update feed could not be read."}),
    [](const auto &info) { return std::string(info.param.name); });

// One byte short of the 32 needed. The feed has no signature either, yet the key is the problem
// named, so the key's size is checked first.
TEST(UpdaterFeed, AKeyOfTheWrongSizeIsRefused)
{
    const UpdateCheck::Result result = UpdateCheck::evaluate(newer, QByteArray(31, 'k'), QStringLiteral("0.1"));
    EXPECT_EQ(result.outcome, UpdateCheck::Result::failed);
    EXPECT_EQ(result.problem, QStringLiteral("The update signing key of this build is not valid."));
}

TEST(UpdaterVersion, ComparesDottedNumbers)
{
    // Parts compare as numbers: 10 is above 9, although "0.10" sorts before "0.9" as text.
    EXPECT_EQ(UpdateCheck::compareVersions(QStringLiteral("0.10"), QStringLiteral("0.9")), 1);
    // A missing part counts as 0.
    EXPECT_EQ(UpdateCheck::compareVersions(QStringLiteral("1.0"), QStringLiteral("1")), 0);
    EXPECT_EQ(UpdateCheck::compareVersions(QStringLiteral("1.0"), QStringLiteral("1.0.1")), -1);
    // No value means that the texts cannot be compared, which is kept apart from 0 for equal. "-1"
    // would pass as an integer but is no version part.
    EXPECT_EQ(UpdateCheck::compareVersions(QStringLiteral("1.-1"), QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(UpdateCheck::compareVersions(QStringLiteral(""), QStringLiteral("1")), std::nullopt);
}

// A one-file HTTPS server on loopback with a certificate for 127.0.0.1 from a fresh test CA.
class UpdaterHttps : public ::testing::Test
{
protected:
    // The steps build on each other: the CA first, then the server's key and request, then the
    // certificate the CA signs for it. The server gets its certificate before it listens, so the
    // first connection already finds it.
    void SetUp() override
    {
        const QString dir = m_folder.path();
        m_folder.write(QStringLiteral("server.ext"), "subjectAltName=IP:127.0.0.1\n");
        // "-nodes" leaves the key without a passphrase; openssl would otherwise ask for one and
        // the test would hang.
        run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Zelk Test CA")}, dir);
        run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1")}, dir);
        // The address entry is added here, when the CA signs, and not in the request.
        run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
             QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}, dir);

        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(QSslCertificate(m_folder.read(QStringLiteral("server.pem"))));
        // The algorithm has to be given and must match the "ec" keys made above.
        server.setPrivateKey(QSslKey(m_folder.read(QStringLiteral("server.key")), QSsl::Ec));
        m_server.setSslConfiguration(server);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            // One signal may stand for several connections, so all that are waiting are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // With no port given the system picks a free one, which feedAddress() reads back. Test
        // runs side by side thus do not collide.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
        // Kept for TearDown, because trustTestCA() changes a setting of the whole process.
        m_defaults = QSslConfiguration::defaultConfiguration();
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(m_defaults); }

    // Adds the CA to the process's default configuration. It must run before the updater connects,
    // and a test that leaves it out gets a server its client does not trust.
    void trustTestCA()
    {
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificates(QSslCertificate::fromData(m_folder.read(QStringLiteral("ca.pem"))));
        QSslConfiguration::setDefaultConfiguration(client);
    }

    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request can arrive in several pieces, so they are gathered per socket until the
            // empty line that ends the headers. The first access creates an empty entry.
            QByteArray &request = m_requests[socket];
            request.append(socket->readAll());
            if (!request.contains("\r\n\r\n"))
                return;
            // Counts only complete requests, so 0 means that no HTTP request came through, even if
            // a connection was tried.
            ++requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the waiting bytes are sent, so the answer is not cut short.
            socket->disconnectFromHost();
        });
        // Deleted later and not at once, since the socket is still emitting this signal.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Uses the number and not "localhost", which the certificate does not name.
    QString feedAddress() const { return QStringLiteral("https://127.0.0.1:%1/feed").arg(m_server.serverPort()); }

    // Runs one whole check. Waiting on the signal runs the event loop, which drives both the
    // updater and the server, as they share this thread. `body` therefore has to be set before the
    // call.
    UpdateCheck::Result check(const Signer &signer)
    {
        AppUpdater updater({feedAddress(), QString::fromLatin1(signer.publicKey().toBase64())});
        EXPECT_NE(updater.controller(), nullptr);
        // The check at start runs by itself.
        QSignalSpy finished(updater.controller(), &UpdateCheck::finished);
        EXPECT_TRUE(finished.wait(30000));
        // The signal's second argument tells whether a user asked. If no signal came, value()
        // gives empty defaults instead of reading past the end.
        EXPECT_FALSE(finished.value(0).value(1).toBool()) << "the check at start is no interactive one";
        // A missing result becomes a default one, so the caller's checks fail instead of crashing.
        return updater.controller()->lastResult().value_or(UpdateCheck::Result{});
    }

    test::TempFolder m_folder;
    QSslServer m_server;
    QSslConfiguration m_defaults;
    QHash<QTcpSocket *, QByteArray> m_requests;
    QByteArray body;
    int requests = 0;
};

TEST_F(UpdaterHttps, ANewerSignedVersionIsNamed)
{
    const Signer signer;
    trustTestCA();
    body = signer.feed(newer);
    const UpdateCheck::Result result = check(signer);
    EXPECT_EQ(result.outcome, UpdateCheck::Result::newer) << result.problem.toStdString();
    EXPECT_EQ(result.version, QStringLiteral("0.3.1"));
    EXPECT_EQ(result.page, QUrl(QStringLiteral("https://zelk.example/download/0.3.1")));
    // The check at start asks exactly once.
    EXPECT_EQ(requests, 1);
}

TEST_F(UpdaterHttps, ABadSignatureIsRefused)
{
    const Signer signer;
    const Signer stranger;
    trustTestCA();
    // Well formed and correctly signed, but with another key than the one the updater holds.
    body = stranger.feed(newer);
    const UpdateCheck::Result result = check(signer);
    EXPECT_EQ(result.outcome, UpdateCheck::Result::failed);
    EXPECT_EQ(result.problem, QStringLiteral("The update feed's signature is not valid."));
}

TEST_F(UpdaterHttps, AnUntrustedServerIsRefused)
{
    const Signer signer;
    // The feed itself is good and only trustTestCA() is left out, so the certificate is the one
    // reason to fail.
    body = signer.feed(newer);
    const UpdateCheck::Result result = check(signer);
    EXPECT_EQ(result.outcome, UpdateCheck::Result::failed);
    // Only the start is compared, as the rest depends on the network error.
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("Could not check for updates: "))) << result.problem.toStdString();
    // The client gives up during the TLS handshake, before it sends a request.
    EXPECT_EQ(requests, 0);
}

TEST_F(UpdaterHttps, AnOversizedFeedIsCutOff)
{
    const Signer signer;
    trustTestCA();
    // 200 * 1024 is 204800 spaces. They are signed along with the body and are legal after JSON,
    // so the size alone can be the reason for the refusal.
    body = signer.feed(newer + QByteArray(200 * 1024, ' '));
    // Cut off while it arrives, or refused once it is in: never read.
    const UpdateCheck::Result result = check(signer);
    EXPECT_EQ(result.outcome, UpdateCheck::Result::failed);
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("Could not check for updates: "))
                || result.problem == QStringLiteral("The update feed could not be read."))
        << result.problem.toStdString();
}

TEST_F(UpdaterHttps, APlainHttpFeedIsNeverAsked)
{
    const Signer signer;
    // The right port with the wrong scheme, so a request that did go out would reach this server.
    AppUpdater updater({QStringLiteral("http://127.0.0.1:%1/feed").arg(m_server.serverPort()),
                        QString::fromLatin1(signer.publicKey().toBase64())});
    ASSERT_NE(updater.controller(), nullptr);
    QSignalSpy finished(updater.controller(), &UpdateCheck::finished);
    updater.controller()->checkForUpdates();
    // Checked without waiting: the refusal is reported inside the call itself. The event loop has
    // not run, so the check at start has added no signal.
    ASSERT_EQ(finished.size(), 1);
    const auto result = finished.last().value(0).value<UpdateCheck::Result>();
    EXPECT_EQ(result.outcome, UpdateCheck::Result::failed);
    EXPECT_EQ(result.problem, QStringLiteral("The update feed must use a secure (https) address."));
    EXPECT_EQ(requests, 0);
}

} // namespace
