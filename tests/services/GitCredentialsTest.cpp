// Remote addresses and git's messages lose their credentials before they are shown or logged.
#include "services/GitSync.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

struct CredentialCase
{
    const char *name;
    const char *text;
    const char *shown;
};

class GitCredentials : public testing::TestWithParam<CredentialCase>
{
};

TEST_P(GitCredentials, AreRemoved)
{
    EXPECT_EQ(GitSync::withoutCredentials(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GitCredentials,
    testing::Values(
        CredentialCase{"HttpsToken", "https://alice:ghp_token@github.com/alice/notes.git", "https://github.com/alice/notes.git"},
        CredentialCase{"HttpsUserOnly", "https://alice@example.com/notes.git", "https://example.com/notes.git"},
        CredentialCase{"HttpPassword", "http://bob:pw@10.0.0.2:8080/n.git", "http://10.0.0.2:8080/n.git"},
        CredentialCase{"SshUserKept", "ssh://git@example.com/notes.git", "ssh://git@example.com/notes.git"},
        CredentialCase{"SshPasswordDropped", "ssh://git:secret@example.com/notes.git", "ssh://git@example.com/notes.git"},
        CredentialCase{"ScpFormUntouched", "git@github.com:alice/notes.git", "git@github.com:alice/notes.git"},
        CredentialCase{"LocalPathUntouched", "/srv/git/notes.git", "/srv/git/notes.git"},
        CredentialCase{"InsideGitMessage",
                       "fatal: unable to access 'https://alice:tok@host/n.git/': The requested URL returned error: 403",
                       "fatal: unable to access 'https://host/n.git/': The requested URL returned error: 403"},
        CredentialCase{"EveryAddressOfAMessage",
                       "To https://a:1@one/x.git\n ! [rejected] main -> main\nerror: failed to push to 'https://b:2@two/y.git'",
                       "To https://one/x.git\n ! [rejected] main -> main\nerror: failed to push to 'https://two/y.git'"},
        CredentialCase{"EmailAddressUntouched", "Author: Alice <alice@example.com>", "Author: Alice <alice@example.com>"}),
    [](const testing::TestParamInfo<CredentialCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk
