// The editor screen's state without a window: protocol changes and their
// defaults, validation blocking test and save, the test banner's outcomes
// (success, failure with and without a message, a declined identity, AUTO),
// what save hands on, and filling the form from an OpenSSH entry.
#include "core/trust/trustchallengeexception.h"
#include "features/servers/connectiontestresult.h"
#include "features/servers/servereditorform.h"
#include "l10n/applocalizations.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Gives the form callbacks that record what it hands out instead of saving or connecting. Tests
// drive the setters, then look at saved, tested and cancelled to see what got past validation, and
// at the form's own state for what the user would see.
class ServerEditorFormTest : public ::testing::Test
{
protected:
    // The tests compare literal English texts, so the locale must not depend on the machine.
    void SetUp() override { AppLocalizations::instance().setPreferredLocale(QStringLiteral("en")); }

    // The callbacks capture the fixture, so a form must not outlive it; the tests keep their forms
    // in local variables. Passing an initial value puts the form in edit mode.
    std::unique_ptr<ServerEditorForm> makeForm(std::optional<ServerFormData> initial = std::nullopt,
                                               std::optional<SshConfigReader> ssh = std::nullopt)
    {
        ServerEditorForm::Actions actions;
        actions.save = [this](ServerFormData d) { saved.push_back(d); };
        actions.cancel = [this] { ++cancelled; };
        // Records the data as soon as it is called, then returns the task of testResult. That
        // member is looked up on each call, so a test can swap the result without building other
        // actions.
        actions.test = [this](ServerFormData d) -> QCoro::Task<bool> {
            tested.push_back(d);
            return testResult(d);
        };
        return std::make_unique<ServerEditorForm>(initial, true, actions, ssh);
    }
    // The spaces around each value show which fields are trimmed: name, host and user name lose
    // them, the password keeps them.
    void fill(ServerEditorForm &f)
    {
        f.setName(QStringLiteral("  Prod "));
        f.setHost(QStringLiteral(" files.example.org "));
        f.setUsername(QStringLiteral(" ann "));
        f.setPassword(QStringLiteral(" pw "));
    }

    std::function<QCoro::Task<bool>(ServerFormData)> testResult = [](ServerFormData) -> QCoro::Task<bool> {
        co_return true;
    };
    std::vector<ServerFormData> saved, tested;
    int cancelled = 0;
};

} // namespace

TEST_F(ServerEditorFormTest, ProtocolChangesSetTheirPortAndFtpTakesThePassword)
{
    auto f = makeForm();
    EXPECT_EQ(f->protocol(), int(FormProtocol::sftp));
    EXPECT_EQ(f->port(), "22");
    // A port typed by hand does not survive a protocol change: the first step below expects 21,
    // not 2222.
    f->setPort(QStringLiteral("2222"));
    f->selectAuthMethod(int(FormAuth::sshKey));

    // The steps run in order on one form, so each starts from the state the last one left. The SSH
    // key method survives FTPS, FTP replaces it with the password, and the later return to SFTP
    // does not bring the key back.
    struct Step
    {
        FormProtocol protocol;
        const char *port;
        FormAuth method;
        bool showsMethod;
    };
    const Step steps[] = {
        {FormProtocol::ftps, "21", FormAuth::sshKey, false},
        {FormProtocol::ftp, "21", FormAuth::password, false},
        {FormProtocol::sftp, "22", FormAuth::password, true}, // back to SFTP keeps the password method
        {FormProtocol::automatic, "22", FormAuth::password, false},
    };
    for (const Step &s : steps) {
        f->selectProtocol(int(s.protocol));
        EXPECT_EQ(f->port(), QLatin1String(s.port)) << int(s.protocol);
        EXPECT_EQ(f->authMethod(), int(s.method)) << int(s.protocol);
        EXPECT_EQ(f->showAuthMethod(), s.showsMethod) << int(s.protocol);
    }
}

// Until the fields are valid, neither action is called. After that first refusal the errors are
// worked out again on each edit, with no further save needed.
TEST_F(ServerEditorFormTest, InvalidFieldsBlockTestAndSaveAndErrorsFollowEdits)
{
    auto f = makeForm();
    // One above the highest port; 65535 is accepted further down.
    f->setPort(QStringLiteral("65536"));
    testing_support::await(f->runTest());
    f->save();
    EXPECT_TRUE(tested.empty());
    EXPECT_TRUE(saved.empty());
    // A blocked save must not leave the form in its saving state, where it would look busy with
    // nothing under way.
    EXPECT_FALSE(f->saving());
    EXPECT_EQ(f->nameError(), "Please enter a name");
    EXPECT_EQ(f->hostError(), "Please enter a host");
    EXPECT_EQ(f->portError(), "Invalid");
    EXPECT_EQ(f->usernameError(), "Please enter a username");

    f->setPort(QString());
    EXPECT_EQ(f->portError(), "Required");
    f->setPort(QStringLiteral("65535"));
    EXPECT_EQ(f->portError(), "");
    fill(*f);
    EXPECT_EQ(f->nameError(), "");
    f->save();
    ASSERT_EQ(saved.size(), 1u);
    // The recording callback does nothing to end the save, so the form still counts as saving
    // after the call returns.
    EXPECT_TRUE(f->saving());
    EXPECT_EQ(saved[0].name, "Prod");
    EXPECT_EQ(saved[0].host, "files.example.org");
    EXPECT_EQ(saved[0].username, "ann");
    EXPECT_EQ(saved[0].password, " pw "); // never trimmed
    EXPECT_EQ(saved[0].port, 65535);
}

// Whatever the test action does, return true or false or throw, runTest must finish normally with
// an outcome and a banner text, and with both progress flags cleared.
TEST_F(ServerEditorFormTest, TheBannerShowsEachOutcome)
{
    struct Case
    {
        const char *what;
        std::function<QCoro::Task<bool>(ServerFormData)> result;
        ServerEditorForm::Outcome outcome;
        const char *banner;
    };
    // Captured by value in the case below, so the lambda carries its own copy of the challenge.
    const TrustChallenge challenge = *TrustChallenge::fromParts(
        QStringLiteral("HOST_KEY_UNKNOWN"), QStringLiteral(R"({"host":"h","port":22,"fingerprint":"SHA256:x"})"));
    const Case cases[] = {
        {"success", [](ServerFormData) -> QCoro::Task<bool> { co_return true; }, ServerEditorForm::Outcome::success,
         "Connection successful!"},
        {"failed without message", [](ServerFormData) -> QCoro::Task<bool> { co_return false; },
         ServerEditorForm::Outcome::failed, "Connection failed. Please check your settings."},
        {"failed with message",
         [](ServerFormData) -> QCoro::Task<bool> {
             throw ConnectionTestFailure(QStringLiteral("Authentication failed (AUTH_FAILED)"));
             // Never reached, but it makes the lambda a coroutine. Without it the exception would
             // leave the call itself instead of coming out where the task is awaited.
             co_return false;
         },
         ServerEditorForm::Outcome::failed, "Authentication failed (AUTH_FAILED)"},
        {"identity declined",
         [challenge](ServerFormData) -> QCoro::Task<bool> {
             throw TrustChallengeException(challenge, QStringLiteral("Host key not trusted"));
             co_return false;
         },
         ServerEditorForm::Outcome::failed, "Connection refused: the server's identity was not accepted."},
    };
    for (const Case &c : cases) {
        // The member keeps the closure alive while its coroutine runs. That matters for the lambda
        // with a capture, since the coroutine reads challenge through the closure and not from a
        // copy in its own frame.
        testResult = c.result;
        // A new form for each case, so that no outcome or banner is left over from the one before.
        auto f = makeForm();
        fill(*f);
        testing_support::await(f->runTest());
        EXPECT_EQ(f->outcome(), c.outcome) << c.what;
        EXPECT_EQ(f->bannerText(), QString::fromUtf8(c.banner)) << c.what;
        EXPECT_FALSE(f->testing()) << c.what;
        EXPECT_FALSE(f->detecting()) << c.what;
    }
}

TEST_F(ServerEditorFormTest, AutoEndsWithNoProtocolDetectedAndSavesAsSftp)
{
    auto f = makeForm();
    fill(*f);
    f->selectProtocol(int(FormProtocol::automatic));
    testing_support::await(f->runTest());
    // With AUTO the test action is not called here, so its default result of true cannot turn into
    // a success banner.
    EXPECT_TRUE(tested.empty());
    EXPECT_EQ(f->bannerText(), "No protocol could be detected");
    // A detection that found nothing does not block saving; the profile made from the data then
    // falls back to SFTP.
    f->save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(serverform::newProfile(saved[0]).protocol, Protocol::sftp);
}

// The stored port wins over the protocol's default, so FTPS opens with 2121 and not 21. A password
// in the initial data is dropped, which leaves the field empty.
TEST_F(ServerEditorFormTest, EditingStartsFromTheProfileWithAnEmptyPassword)
{
    ServerFormData initial;
    initial.name = QStringLiteral("Prod");
    initial.host = QStringLiteral("h");
    initial.port = 2121;
    initial.protocol = FormProtocol::ftps;
    initial.username = QStringLiteral("ann");
    initial.password = QStringLiteral("never shown");
    auto f = makeForm(initial);
    EXPECT_TRUE(f->editMode());
    EXPECT_EQ(f->title(), "Edit Server");
    EXPECT_EQ(f->port(), "2121");
    EXPECT_EQ(f->protocol(), int(FormProtocol::ftps));
    EXPECT_TRUE(f->password().isEmpty());
    EXPECT_FALSE(f->sshImportAvailable());
    f->cancel();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(ServerEditorFormTest, AnOpenSshEntryFillsANewSftpServer)
{
    // Stands in for the home directory: the reader expands "~/keys/deploy" against it, so the
    // expected key path is the directory's path plus "/keys/deploy".
    QTemporaryDir home;
    QFile config(home.filePath(QStringLiteral("config")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("Host jump\n  HostName 192.0.2.7\n  Port 2200\n  User deploy\n  IdentityFile ~/keys/deploy\n"
                 "  ProxyJump bastion\n");
    // QFile buffers its writes, so the file has to be closed before the reader opens it by name.
    config.close();
    auto f = makeForm(std::nullopt, SshConfigReader(config.fileName(), home.path(), QStringLiteral("me")));
    ASSERT_TRUE(f->sshImportAvailable());
    // Starting from FTP shows that applying an entry switches back to SFTP, and that the entry's
    // port 2200 wins over the default that a protocol change sets.
    f->selectProtocol(int(FormProtocol::ftp));
    // Must come before applySshHost, whose argument is an index into the list loaded here.
    f->loadSshHosts();
    ASSERT_EQ(f->sshHosts().size(), 1);
    EXPECT_EQ(f->sshHosts()[0].toMap().value("summary").toString(), "deploy@192.0.2.7:2200");
    f->applySshHost(0);
    EXPECT_EQ(f->protocol(), int(FormProtocol::sftp));
    EXPECT_EQ(f->name(), "jump");
    EXPECT_EQ(f->host(), "192.0.2.7");
    EXPECT_EQ(f->port(), "2200");
    EXPECT_EQ(f->username(), "deploy");
    EXPECT_EQ(f->authMethod(), int(FormAuth::sshKey));
    EXPECT_EQ(f->keyPath(), home.path() + "/keys/deploy");
    // The entry says nothing about an agent, yet applying it turns the agent on.
    EXPECT_TRUE(f->useAgent());
    EXPECT_EQ(f->proxyJump(), "bastion");
    EXPECT_EQ(f->sshImportNotice(), "");
    EXPECT_EQ(f->sshImportMessage(), "");
}

// A bastion is checked only where it is used. The same "j1,j2", two hosts where one is allowed,
// blocks an SFTP save but passes validation over FTP.
TEST_F(ServerEditorFormTest, AJumpHostThatDoesNotReadBlocksSaveOverSftpOnly)
{
    auto f = makeForm();
    fill(*f);
    f->selectProtocol(int(FormProtocol::sftp));
    f->setProxyJump(QStringLiteral("j1,j2"));
    f->save();
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(f->proxyJumpError(), "Enter one host as user@host:port");
    // The edit alone clears the error, and the surrounding spaces are gone from the saved value.
    f->setProxyJump(QStringLiteral(" ops@jump:2200 "));
    EXPECT_EQ(f->proxyJumpError(), "");
    f->setUseAgent(true);
    f->save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].proxyJump, "ops@jump:2200");
    EXPECT_TRUE(saved[0].useAgent);

    // Over FTP the field is not shown and not checked.
    auto ftp = makeForm();
    fill(*ftp);
    ftp->selectProtocol(int(FormProtocol::ftp));
    ftp->setProxyJump(QStringLiteral("j1,j2"));
    EXPECT_TRUE(ftp->validate());
    EXPECT_FALSE(ftp->showAuthMethod());
}
