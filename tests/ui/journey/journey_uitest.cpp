// A newcomer's whole path, on a real X server with a real keyring: the
// application built by its own start-up sequence (composition root, the root
// window, the real router and its redirects) on an empty data folder, the
// real account service, OpenSSH sshd and vsftpd (explicit FTPS) on 127.0.0.1.
// Splash, welcome, registration, recovery key, sign out from the server list,
// sign in, then an SFTP and an FTPS server added through the editor with the
// trust prompt. Every step is a click or key press on a control found by its
// objectName; the peers' logs prove no password left before the prompt was
// accepted. Screenshots of the screens in both themes go to the test artefacts.
#include "appjourney.h"

using namespace journey;

namespace {

const QString email = QStringLiteral("journey@example.org");
const QString accountPassword = QStringLiteral("journey pass phrase 1");

using NewcomerJourney = AppJourney;

} // namespace

TEST_F(NewcomerJourney, FromAnEmptyFolderToTwoTrustedServers)
{
    SshServer ssh;
    FtpServer ftps(FtpServer::Mode::Tls);

    bool splashSeen = false;
    ASSERT_NO_FATAL_FAILURE(startApp(&splashSeen));
    EXPECT_TRUE(splashSeen || item(QStringLiteral("splashScreen"))) << "the first screen is the splash";

    ASSERT_NO_FATAL_FAILURE(registerAccount(email, accountPassword));
    auto auth = registry.get(authProvider);
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);

    // No server yet: the editor; cancelled, the empty list with the account menu.
    bothThemes(QStringLiteral("server_editor_first"));
    click(QStringLiteral("cancelButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("emptyState")) != nullptr; }));
    bothThemes(QStringLiteral("servers_list_empty"));

    // Sign out through the account menu.
    click(QStringLiteral("accountButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("signOutItem")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(400)); // the menu's entry animation
    bothThemes(QStringLiteral("account_menu"));
    click(QStringLiteral("signOutItem"));
    // Asked first; confirmed.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(400));
    bothThemes(QStringLiteral("sign_out_confirm"));
    click(QStringLiteral("confirmButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("loginScreen"))) << router->location().toStdString();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);

    // Sign in again: the (empty) list.
    type(QStringLiteral("emailField"), email);
    type(QStringLiteral("passwordField"), accountPassword);
    enter();
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
    EXPECT_EQ(auth->state().email(), email);

    // --- SFTP against sshd.
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    fillForm(QStringLiteral("Journey SSH"), QStringLiteral("sftp"), ssh.port());
    bothThemes(QStringLiteral("server_editor_sftp"));
    ASSERT_EQ(sshPasswordAttempts(ssh), 0u);
    addThroughPrompt(
        QStringLiteral("Journey SSH"), ssh.hostKeyFingerprint(), [&] { return sshPasswordAttempts(ssh) == 0; },
        QStringLiteral("trust_prompt_ssh"));
    EXPECT_NE(ssh.log().find("Accepted password for " + testAccount().user), std::string::npos);
    EXPECT_TRUE(QString::fromStdString(ssh.hostKeyFingerprint()).startsWith("SHA256:"));

    // --- FTPS against vsftpd.
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    fillForm(QStringLiteral("Journey FTPS"), QStringLiteral("ftps"), ftps.port());
    ASSERT_FALSE(ftpLogHasPassword(ftps));
    addThroughPrompt(
        QStringLiteral("Journey FTPS"), ftps.certificateFingerprint(), [&] { return !ftpLogHasPassword(ftps); },
        QStringLiteral("trust_prompt_certificate"));

    // Both servers listed and reachable; the passwords never in the box store.
    // The certificate's SHA-256 as 32 hex pairs.
    EXPECT_EQ(ftps.certificateFingerprint().size(), 32u * 3 - 1);
    // The first one reachable again without a prompt, from the same list.
    testCard(QStringLiteral("Journey SSH"));
    ASSERT_TRUE(waitUntil([&] { return cardState(QStringLiteral("Journey SSH")) == 2; }, std::chrono::seconds(60)));
    EXPECT_FALSE(item(QStringLiteral("acceptButton")));
    EXPECT_EQ(testing_support::await(registry.get(serversProvider)->list()).size(), 2);
    bothThemes(QStringLiteral("servers_list"));
    registry.get(boxStoreProvider)->flush().waitForFinished();
    const QString stored = registry.get(boxStoreProvider)->openBox("servers")->get("servers_list").toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QString::fromStdString(testAccount().password)));
}
