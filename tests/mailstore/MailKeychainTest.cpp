// Passwords against a real Secret Service (gnome-keyring on a bus of the test's own), read back
// by secret-tool; and a bus without one, where saving must fail and leave the password nowhere.
#include "SecretService.h"
#include "TestSupport.h"

#include "mail/MailError.h"
#include "mailstore/MailKeychain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace zelk;
using namespace zelk::test;

namespace {

// Files below `root` whose bytes hold `secret`.
int filesHolding(const QString &root, const QString &secret)
{
    int count = 0;
    // Without Hidden the iterator would also skip directories whose names start with a dot, such
    // as a settings folder under a home, so a password written there would go uncounted. Links to
    // directories are not followed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The comparison is on UTF-8 bytes, so text stored in another encoding or escaped is not
        // found. A file that cannot be opened counts as not holding the secret, and an empty
        // secret would match every file that opens.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
            ++count;
    }
    return count;
}

// Runs one keychain step in a child of this program on the service's bus; its printed outcome.
QString step(const SecretService &service, const QString &name, const QString &account, const QString &secret = QString())
{
    // The child starts with the service's own environment, so the step meets that service's bus
    // and home instead of those of the test run. The step's input travels in three more variables,
    // and its result comes back on standard output.
    QProcessEnvironment environment = service.environment();
    environment.insert(QStringLiteral("ZELK_KEYCHAIN_STEP"), name);
    environment.insert(QStringLiteral("ZELK_KEYCHAIN_ACCOUNT"), account);
    environment.insert(QStringLiteral("ZELK_KEYCHAIN_PASSWORD"), secret);
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child is this same test program narrowed to one test. Renaming MailKeychainChild.Step
    // without changing this filter would leave the child with nothing to run and the outcome
    // empty.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MailKeychainChild.Step")});
    // A function that returns a value cannot use ASSERT, so after a timeout the failure is
    // recorded and the code goes on with whatever output there is.
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QString out;
    // Google Test prints its own progress on the same stream, so just the lines marked "step "
    // count. "step saved" and "step copies 0" come back as "saved\ncopies 0". A password with a
    // line break would lose everything after its first line.
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"step "))
            out += line.mid(5) + u'\n';
    return out.trimmed();
}

// Letters outside ASCII and double quotes show whether the text survives the environment, the
// keyring and the printed outcome unchanged.
const QString secret = str("pässwörd \"with\" quotes");

} // namespace

// This is the child's side of step(). In an ordinary run of the whole program no step is named, so
// no branch is taken and the test passes without touching a keychain.
TEST(MailKeychainChild, Step)
{
    const QString name = qEnvironmentVariable("ZELK_KEYCHAIN_STEP");
    const QString account = qEnvironmentVariable("ZELK_KEYCHAIN_ACCOUNT");
    const QString password = qEnvironmentVariable("ZELK_KEYCHAIN_PASSWORD");
    QString out;
    if (name == u"save") {
        // Just MailError becomes a printed refusal. Another exception fails this test, which gives
        // the child a nonzero exit code that step() reports.
        try {
            MailKeychain::save(password, account);
            out = QStringLiteral("saved");
        } catch (const MailError &error) {
            out = QStringLiteral("refused ") + error.reply() + QStringLiteral(" | ") + error.description();
        }
        // A fallback would have written it below this program's own home.
        out += QStringLiteral("\nstep copies %1").arg(filesHolding(QDir::homePath(), password));
    } else if (name == u"password") {
        const auto stored = MailKeychain::password(account);
        out = stored ? QStringLiteral("password ") + *stored : QStringLiteral("none");
    } else if (name == u"password-on-a-thread") {
        // As the sync engine asks: from a thread of its own, with no event loop running there.
        std::optional<QString> stored;
        std::thread reader([&] { stored = MailKeychain::password(account); });
        // The join must come before the result is read: the thread writes `stored` through a
        // reference, and nothing else orders the two.
        reader.join();
        out = stored ? QStringLiteral("password ") + *stored : QStringLiteral("none");
    } else if (name == u"remove") {
        MailKeychain::remove(account);
        out = QStringLiteral("removed");
    }
    std::printf("step %s\n", out.toUtf8().constData());
}

// The steps build on each other and must stay in this order. Each one runs in a new process, so a
// password read back can't come from memory left by the save.
TEST(MailKeychain, RoundTripsThroughTheSecretService)
{
    SecretService service(SecretService::Keyring::running);
    ASSERT_TRUE(service.failure().isEmpty()) << service.failure().toStdString();
    const QString account = QStringLiteral("0F8A3C2E-1B7D-4E5F-9A6B-2C3D4E5F6A7B");

    EXPECT_EQ(step(service, QStringLiteral("password"), account), QStringLiteral("none"));
    EXPECT_EQ(step(service, QStringLiteral("save"), account, QStringLiteral("first")),
              QStringLiteral("saved\ncopies 0"));
    // The second save for the same account must replace the first. The search further down counts
    // the items and would show a duplicate.
    EXPECT_EQ(step(service, QStringLiteral("save"), account, secret), QStringLiteral("saved\ncopies 0"));
    EXPECT_EQ(step(service, QStringLiteral("password"), account), QStringLiteral("password ") + secret);
    EXPECT_EQ(step(service, QStringLiteral("password-on-a-thread"), account), QStringLiteral("password ") + secret);
    EXPECT_EQ(step(service, QStringLiteral("password"), QStringLiteral("OTHER")), QStringLiteral("none"));

    // An independent reader finds one item, under the service and the account, holding the text.
    bool failed = false;
    const QString lookup = service.run(QStringLiteral("secret-tool"),
                                       {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("app.zelk.mail"),
                                        QStringLiteral("user"), account},
                                       &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(lookup, secret);
    // A lookup prints one secret even where several items match, so the search asks for all of
    // them and the account's attribute line must occur exactly once.
    const QString search = service.run(QStringLiteral("secret-tool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                                        QStringLiteral("app.zelk.mail")});
    EXPECT_EQ(search.count(QStringLiteral("attribute.user = ") + account), 1) << search.toStdString();

    EXPECT_EQ(step(service, QStringLiteral("remove"), account), QStringLiteral("removed"));
    EXPECT_EQ(step(service, QStringLiteral("password"), account), QStringLiteral("none"));
    service.run(QStringLiteral("secret-tool"),
                {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("app.zelk.mail"),
                 QStringLiteral("user"), account},
                &failed);
    // secret-tool exits with an error when it finds no match, so here the failure is the proof
    // that the item is gone.
    EXPECT_TRUE(failed);
    // Removing what is not there is no failure.
    EXPECT_EQ(step(service, QStringLiteral("remove"), account), QStringLiteral("removed"));
}

TEST(MailKeychain, WithoutASecretServiceSavingFailsAndKeepsThePasswordNowhere)
{
    SecretService service(SecretService::Keyring::absent);
    ASSERT_TRUE(service.failure().isEmpty()) << service.failure().toStdString();
    const QString account = QStringLiteral("ACCOUNT-WITHOUT-KEYRING");

    const QString outcome = step(service, QStringLiteral("save"), account, secret);
    // The first line shows that the error reached the caller, the second that no file below the
    // child's home holds the password.
    EXPECT_EQ(outcome, QStringLiteral("refused Keychain 7 | The mail server refused: Keychain 7\ncopies 0"));
    // Reading on the same bus reports no password instead of throwing, since an exception would
    // have failed the child.
    EXPECT_EQ(step(service, QStringLiteral("password"), account), QStringLiteral("none"));
    // The search starts one level above the home, so files written beside it are covered too,
    // which the child's own count does not reach.
    EXPECT_EQ(filesHolding(service.environment().value(QStringLiteral("HOME")) + QStringLiteral("/.."), secret), 0);
}
