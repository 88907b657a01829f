// The server list and the server editor as a signed-in user meets them, on a
// real X server: the real route table and router, the real engine against
// OpenSSH sshd and vsftpd (explicit FTPS) on 127.0.0.1, the real trust prompt
// and confirmation dialogs, a session restored from the account-service
// stand-in. Controls are found by objectName and clicked or typed into.
//
// The peers' own logs prove that no password reached a server before its
// identity was accepted in the prompt. Screenshots of each screen in both
// themes go to the test artefacts.
#include "base/logging/logger.h"
#include "base/store/box.h"
#include "base/store/boxstore.h"
#include "core/router/approuter.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversrepository.h"
#include "core/theme/vxfonts.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "fakeaccountservice.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/apiservice.h"
#include "features/auth/authnotifier.h"
#include "features/servers/serversnotifier.h"
#include "l10n/applocalizations.h"
#include "memorysecurestore.h"
#include "peers.h"
#include "shared/encryption/encryptionservice.h"
#include "shell/approutes.h"
#include "shell/compositionroot.h"
#include "shell/sessionrouting.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using namespace varnex::testpeers;
using testing_support::waitUntil;

namespace {

// Drives the server list and the editor by mouse and keyboard inside one QML window, against sshd
// and FTPS peers that run for the length of a test. The fixture fills a service registry, restores
// a stored session, loads this scene and starts the router at the list; that order matters, since
// each step uses what the one before set up. Helpers look items up again by objectName at each
// use, because screens and cards get rebuilt. The engine is shared by the whole suite, while
// registry, stores and window belong to a single test.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1100; height: 860
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    RouterView { anchors.fill: parent }
    VXSnackbarHost {}
}
)";

// Depth-first search that returns the first match in child order. An invisible item ends the
// search of its whole subtree, so null means absent or hidden; the checks that a control is not
// offered rest on this.
QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, name)) return found;
    return nullptr;
}

// How many times sshd logged a password attempt, accepted or not.
size_t sshPasswordAttempts(const SshServer &ssh)
{
    // The log is copied once, so lines that sshd adds during the count do not matter. A log with
    // one "Failed password for" and one "Accepted password for" gives 2, as the search text is
    // common to both.
    const std::string log = ssh.log();
    size_t count = 0;
    for (size_t at = log.find("password for"); at != std::string::npos; at = log.find("password for", at + 1)) ++count;
    return count;
}

// PASS is the FTP command that carries the password. The passive mode command PASV does not match.
bool ftpLogHasPassword(const FtpServer &ftp) { return ftp.log().find("PASS") != std::string::npos; }

class ServerScreensTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the suite. A failed load leaves the pointer null, and SetUp then stops
        // each test with its own assertion.
        const EngineLoadResult loaded =
            loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()});
        engine = loaded.engine;
    }
    static void TearDownTestSuite() { engine.reset(); }

    void SetUp() override
    {
        // A failed assertion here leaves SetUp at once and skips the test body, but TearDown still
        // runs, so TearDown has to cope with a window that was never created.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs its own X server";
        ASSERT_TRUE(engine);
        ASSERT_TRUE(dataDir.isValid());
        // The global instance points at a member of this fixture, so TearDown sets it back to null
        // before the member is destroyed.
        ServiceRegistry::setInstance(&registry);
        registry.set(transferEngineProvider, engine);
        registry.set(boxStoreProvider, std::make_shared<BoxStore>(dataDir.path()));
        registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
        // Each group gets a store of its own that the fixture also holds, so the session tokens
        // and the vault key can be planted directly below.
        registry.set(secureStoreProvider, SecureStoreGroups::defaultGroup, std::shared_ptr<SecureStore>(defaults));
        registry.set(secureStoreProvider, SecureStoreGroups::encryption, std::shared_ptr<SecureStore>(vaultStore));
        registry.set(secureStoreProvider, SecureStoreGroups::credentials, std::shared_ptr<SecureStore>(credentials));
        registry.set(accountServiceConfigProvider,
                     std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(account.baseUrl())));
        // The engine outlives a single test and could still trust a host accepted earlier. Both
        // tests wait for the identity prompt, so each starts with no trusted hosts.
        testing_support::await(engine->clearTrustedHosts());

        // A session a restart finds: tokens the service knows and an unlocked vault key.
        const QString email = QStringLiteral("ann@example.com");
        account.accounts.insert(email, FakeAccountService::Account{email});
        // The same token texts go into the service and into the secure store. The restored session
        // is only accepted if both sides match, and they have to be in place before the auth
        // notifier is fetched.
        account.accessTokens.insert(QStringLiteral("stored-access"), email);
        account.refreshTokens.insert(QStringLiteral("stored-refresh"), email);
        defaults->values.insert(ApiService::accessTokenKey, QStringLiteral("stored-access"));
        defaults->values.insert(ApiService::refreshTokenKey, QStringLiteral("stored-refresh"));
        defaults->values.insert(ApiService::lastUserEmailKey, email);
        // The key is stored as Base64 text: 32 bytes become 44 characters.
        vaultStore->values.insert(EncryptionService::symmetricKeyKey,
                                  QString::fromLatin1(QByteArray(32, 'v').toBase64()));
        auto auth = registry.get(authProvider);
        // The restore is asynchronous. Waiting for it settles the session before the router is
        // connected to it.
        testing_support::await(auth->ready());
        ASSERT_EQ(auth->status(), AuthStatus::authenticated);

        // The tests compare English texts such as "Add Server", so the language must not depend on
        // the machine.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        VXFonts::install();
        router = registry.get(appRouterProvider);
        registerAppRoutes(*router, registry);
        connectRouterToSession(*router, registry);
        // Has to come before the scene is loaded, so that its import of Varnex can be looked up
        // there. The URL passed to loadData only serves as the base address of the inline text.
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/servers-test/Scene.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        // Synthetic clicks and window grabs need a window that is really on screen, so the router
        // starts only after that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        router->start(QStringLiteral("/servers"));
        ASSERT_TRUE(showScreen("serversListScreen"));
    }
    void TearDown() override
    {
        if (window) QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
        // Waits for pending writes while the temporary directory still exists; it is removed
        // later, when the fixture's members are destroyed.
        if (auto store = registry.get(boxStoreProvider)) store->flush().waitForFinished();
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
    }

    // The search starts at the root of the window. Use itemIn for names that repeat, such as the
    // testButton that each server card carries.
    QQuickItem *item(const QString &name) const { return findBelow(window->contentItem(), name); }
    QQuickItem *itemIn(QQuickItem *root, const QString &name) const { return findBelow(root, name); }
    QString text(const QString &name) const
    {
        QQuickItem *i = item(name);
        // A missing item reads as an empty string, so a wait for a certain text simply goes on
        // until the item appears.
        return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString();
    }
    // Waits for a routed screen and its transition.
    bool showScreen(const QString &name)
    {
        // Three stages: the screen exists, a fixed pause, then the router view is idle and the
        // screen's left edge is at scene x 0. A screen still sliding at x 30 keeps the wait going,
        // because a click worked out from that position would land beside its target.
        if (!waitUntil([&] { return item(name) != nullptr; })) return false;
        testing_support::spin(std::chrono::milliseconds(450));
        // Until the router view's transition has ended (slow under load).
        return waitUntil([&] {
            QQuickItem *view = item(QStringLiteral("routerView"));
            QQuickItem *screen = item(name);
            return view && screen && !QQmlProperty::read(view, QStringLiteral("busy")).toBool() &&
                   qFuzzyIsNull(screen->mapToScene(QPointF(0, 0)).x());
        });
    }
    void click(QQuickItem *i)
    {
        // An assertion in a helper returns from the helper only: the failure is recorded, but the
        // calling test carries on with its next line.
        ASSERT_TRUE(i);
        // Clicks the centre in scene coordinates: an item of 100 by 40 at (20, 60) is hit at (70,
        // 80). Whatever lies on top at that point gets the click, so dialogs and transitions have
        // to be finished first.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        click(i);
    }
    // Scrolls the editor's form until the item is in view (a short window hides its end).
    void reveal(QQuickItem *target)
    {
        QQuickItem *flick = item(QStringLiteral("formFlick"));
        if (!flick || !target) return;
        // Measured against the viewport, not the content: a negative value means the item is above
        // the visible part. An item that is already fully visible is left where it is.
        const qreal y = target->mapToItem(flick, QPointF(0, 0)).y();
        if (y >= 0 && y + target->height() <= flick->height()) return;
        const qreal contentY = QQmlProperty::read(flick, QStringLiteral("contentY")).toReal();
        const qreal most = QQmlProperty::read(flick, QStringLiteral("contentHeight")).toReal() - flick->height();
        // Aims to put the item 40 below the top, within the scroll range. With a viewport of 600,
        // content of 1000, contentY 0 and an item at 700, the aim is 660 and the clamp makes it
        // 400, which shows the item at 300. The inner max keeps the upper bound from going below
        // zero when the content is shorter than the viewport, as clamp needs ordered bounds.
        QQmlProperty::write(flick, QStringLiteral("contentY"), std::clamp(contentY + y - 40, 0.0, std::max(0.0, most)));
        testing_support::spin(std::chrono::milliseconds(100));
    }
    // Replaces the text of a kit text field by typing.
    void type(const QString &field, const QString &value)
    {
        QQuickItem *f = item(field);
        ASSERT_TRUE(f) << field.toStdString();
        reveal(f);
        // The kit field wraps the item that really takes the keys. That inner item is clicked and
        // must have focus, or the keys would go to whatever had it before.
        auto *input = qvariant_cast<QQuickItem *>(QQmlProperty::read(f, QStringLiteral("field")));
        ASSERT_TRUE(input) << field.toStdString();
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); })) << field.toStdString();
        // Selecting all and deleting clears what was there, so an empty value just empties the
        // field. Each character is sent as one Latin-1 key, so values have to stay within plain
        // characters. The text is read back from the wrapper to catch lost keys.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : value) QTest::keyClick(window, c.toLatin1());
        EXPECT_EQ(QQmlProperty::read(f, QStringLiteral("text")).toString(), value) << field.toStdString();
    }
    void shot(const QString &name, bool dark)
    {
        // The pause lets the colours settle before the grab. The theme stays as set here;
        // bothThemes takes the dark picture last and then switches back to light.
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
        testing_support::spin(std::chrono::milliseconds(400));
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(name)));
    }
    void bothThemes(const QString &screen)
    {
        shot(screen + QStringLiteral("_light.png"), false);
        shot(screen + QStringLiteral("_dark.png"), true);
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
        testing_support::spin(std::chrono::milliseconds(300));
    }
    // The card's objectName contains the server's name, so a rename changes it and two servers
    // with one name could not be told apart.
    QQuickItem *card(const QString &name) const { return item(QStringLiteral("serverCard:") + name); }
    int cardState(const QString &name) const
    {
        QQuickItem *c = card(name);
        QQuickItem *indicator = c ? itemIn(c, QStringLiteral("connectionIndicator")) : nullptr;
        // Returns -1 when the card or its indicator is missing, so a test for a state above 0 also
        // rules out a card that is not there.
        return indicator ? QQmlProperty::read(indicator, QStringLiteral("connectionState")).toInt() : -1;
    }
    QString fingerprintShown() const
    {
        QQuickItem *block = item(QStringLiteral("presentedFingerprint"));
        QQuickItem *value = block ? itemIn(block, QStringLiteral("fingerprintValue")) : nullptr;
        return value ? QQmlProperty::read(value, QStringLiteral("text")).toString() : QString();
    }

    // Fills the add form for the test account on a peer.
    void fillForm(const QString &name, const QString &protocolKey, uint16_t port)
    {
        // The protocol comes first because it decides which fields are shown and the default port,
        // for instance 21 for ftps. The peer's own port is then typed over that default.
        click(QStringLiteral("protocol_") + protocolKey);
        type(QStringLiteral("nameField"), name);
        type(QStringLiteral("hostField"), QStringLiteral("127.0.0.1"));
        type(QStringLiteral("portField"), QString::number(port));
        type(QStringLiteral("usernameField"), QString::fromStdString(testAccount().user));
        type(QStringLiteral("passwordField"), QString::fromStdString(testAccount().password));
    }
    // Clicks the card's test button; again when a list rebuild swallowed the click, or moved the
    // card under the pointer so that the click opened the server instead.
    void testCard(const QString &name)
    {
        // Up to three tries, each waiting at most five seconds for the state to leave 0 or for the
        // route to change. If the click opened the server, the location starts with /browser/, the
        // wait ends early and the next round returns to the list. Any state above 0 shows that the
        // click took; running out of tries reports nothing, so the caller has to check the state
        // it wants.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!router->location().startsWith(QStringLiteral("/servers"))) {
                router->go(QStringLiteral("/servers"));
                ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
            }
            ASSERT_TRUE(waitUntil([&] { return card(name) != nullptr; })) << name.toStdString();
            click(itemIn(card(name), QStringLiteral("testButton")));
            if (waitUntil([&] { return cardState(name) > 0 || router->location() != QStringLiteral("/servers"); },
                          std::chrono::seconds(5)) &&
                cardState(name) > 0)
                return;
        }
    }
    QString storedIdOf(const QString &name)
    {
        const QList<ServerModel> servers = testing_support::await(registry.get(serversProvider)->list());
        // The first match wins, and an unknown name gives an empty id, which the caller checks
        // for.
        for (const ServerModel &s : servers)
            if (s.name == name) return s.id;
        return {};
    }

    static inline std::shared_ptr<TransferEngine> engine;
    // Members are destroyed in reverse order, so the QML engine and its scene go before the
    // router, the stores and the registry, and the directory goes after all of them. The window is
    // owned by the QML engine and must not be deleted here.
    QTemporaryDir dataDir;
    ServiceRegistry registry;
    FakeAccountService account;
    std::shared_ptr<MemorySecureStore> defaults = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> vaultStore = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> credentials = std::make_shared<MemorySecureStore>();
    std::shared_ptr<AppRouter> router;
    QQmlApplicationEngine qml;
    QQuickWindow *window = nullptr;
};

} // namespace

TEST_F(ServerScreensTest, AddTestTrustSaveEditAndDeleteSftpAndFtpsServers)
{
    SshServer ssh;
    FtpServer ftps(FtpServer::Mode::Tls);
    const QString password = QString::fromStdString(testAccount().password);

    // The empty list leads to the editor.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("emptyState")) != nullptr; }));
    bothThemes(QStringLiteral("servers_list_empty"));
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    EXPECT_EQ(text(QStringLiteral("screenTitle")), "Add Server");

    // Nothing filled in: the checks block the test.
    click(QStringLiteral("testConnectionButton"));
    EXPECT_TRUE(waitUntil([&] {
        return QQmlProperty::read(item(QStringLiteral("nameField")), QStringLiteral("errorText")).toString() ==
               "Please enter a name";
    }));
    // No prompt may appear, as the failed check has to stop the test before any server is asked
    // for its identity.
    EXPECT_FALSE(item(QStringLiteral("acceptButton")));

    // --- SFTP: test, the host key prompt, accept, save.
    fillForm(QStringLiteral("Peer SSH"), QStringLiteral("sftp"), ssh.port());
    // SFTP offers the agent and a jump host; a jump host that does not read says so.
    ASSERT_TRUE(item(QStringLiteral("useAgentSwitch")));
    // A comma separates several hops in OpenSSH's jump host syntax, while this field takes a
    // single host.
    type(QStringLiteral("proxyJumpField"), QStringLiteral("a,b"));
    click(QStringLiteral("saveButton"));
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *f = item(QStringLiteral("proxyJumpField"));
        return f && QQmlProperty::read(f, QStringLiteral("errorText")).toString() == "Enter one host as user@host:port";
    }));
    // The refused save must leave the editor open. The bad value is then cleared, or it would
    // block the later steps too.
    EXPECT_EQ(router->location(), QStringLiteral("/servers/add"));
    type(QStringLiteral("proxyJumpField"), QString());
    bothThemes(QStringLiteral("server_editor_add"));
    // Taken before the connection test, so that the count can be compared while the prompt is open
    // and again after it is accepted.
    const size_t attemptsBefore = sshPasswordAttempts(ssh);
    click(QStringLiteral("testConnectionButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("acceptButton")) != nullptr; }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(fingerprintShown().toStdString(), ssh.hostKeyFingerprint());
    EXPECT_TRUE(fingerprintShown().startsWith("SHA256:"));
    shot(QStringLiteral("server_editor_trust_prompt_ssh_light.png"), false);
    // The prompt is up: the server has been asked for its key only.
    EXPECT_EQ(sshPasswordAttempts(ssh), attemptsBefore) << ssh.log();
    click(QStringLiteral("acceptButton"));
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("testBannerText")) == "Connection successful!"; },
                          std::chrono::seconds(30)))
        << text(QStringLiteral("testBannerText")).toStdString();
    // The rise after accepting also proves that this log does show password attempts, which gives
    // the unchanged count above its meaning.
    EXPECT_GT(sshPasswordAttempts(ssh), attemptsBefore);
    EXPECT_NE(ssh.log().find("Accepted password for " + testAccount().user), std::string::npos);
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith("/browser/"); }));
    const QString sshId = storedIdOf(QStringLiteral("Peer SSH"));
    ASSERT_FALSE(sshId.isEmpty());
    EXPECT_EQ(router->location(), QStringLiteral("/browser/") + sshId);
    // The password went to the secure store, never into the box store.
    EXPECT_EQ(testing_support::await(registry.get(keychainServiceProvider)->getPassword(sshId)), password);
    registry.get(boxStoreProvider)->flush().waitForFinished();
    EXPECT_FALSE(registry.get(boxStoreProvider)->openBox("servers")->get("servers_list").toString().contains(password));

    // The saved server opens in its browser, which connects to it; back to
    // the list by its location (the browser has no way there of its own).
    ASSERT_TRUE(showScreen(QStringLiteral("fileBrowserScreen")));
    router->go(QStringLiteral("/servers"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("Peer SSH")) != nullptr; }));
    testCard(QStringLiteral("Peer SSH"));
    // Accepted already: no second prompt, and the card turns to connected.
    ASSERT_TRUE(waitUntil([&] { return cardState(QStringLiteral("Peer SSH")) == 2; }, std::chrono::seconds(30)))
        << cardState(QStringLiteral("Peer SSH"));
    EXPECT_FALSE(item(QStringLiteral("acceptButton")));

    // --- FTPS: the certificate prompt, accept, save.
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    click(QStringLiteral("protocol_ftps"));
    // Read before fillForm replaces the default with the peer's port.
    EXPECT_EQ(text(QStringLiteral("portField")), "21");
    EXPECT_FALSE(item(QStringLiteral("authSshKey"))); // the method is offered for SFTP only
    EXPECT_FALSE(item(QStringLiteral("proxyJumpField")));
    EXPECT_FALSE(item(QStringLiteral("useAgentSwitch")));
    fillForm(QStringLiteral("Peer FTPS"), QStringLiteral("ftps"), ftps.port());
    click(QStringLiteral("testConnectionButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("acceptButton")) != nullptr; }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(fingerprintShown().toStdString(), ftps.certificateFingerprint());
    EXPECT_TRUE(item(QStringLiteral("subjectRow")));
    shot(QStringLiteral("server_editor_trust_prompt_certificate_light.png"), false);
    // This peer has not been contacted before, so a plain check for any password is enough and no
    // earlier count is needed. The same check turns true after the acceptance.
    EXPECT_FALSE(ftpLogHasPassword(ftps)) << ftps.log();
    click(QStringLiteral("acceptButton"));
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("testBannerText")) == "Connection successful!"; },
                          std::chrono::seconds(30)))
        << text(QStringLiteral("testBannerText")).toStdString();
    EXPECT_TRUE(ftpLogHasPassword(ftps));
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith("/browser/"); }));
    router->go(QStringLiteral("/servers"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("Peer FTPS")) != nullptr; }));
    testCard(QStringLiteral("Peer FTPS"));
    ASSERT_TRUE(waitUntil([&] { return cardState(QStringLiteral("Peer FTPS")) == 2; }, std::chrono::seconds(30)))
        << cardState(QStringLiteral("Peer FTPS")) << " "
        << QQmlProperty::read(itemIn(card(QStringLiteral("Peer FTPS")), QStringLiteral("serverDetail")), "text")
               .toString()
               .toStdString();
    bothThemes(QStringLiteral("servers_list"));

    // --- Edit: the form starts from the profile, the password stays empty and is kept.
    click(itemIn(card(QStringLiteral("Peer SSH")), QStringLiteral("editButton")));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    EXPECT_EQ(text(QStringLiteral("screenTitle")), "Edit Server");
    EXPECT_EQ(text(QStringLiteral("nameField")), "Peer SSH");
    EXPECT_EQ(text(QStringLiteral("portField")), QString::number(ssh.port()));
    EXPECT_EQ(text(QStringLiteral("passwordField")), "");
    bothThemes(QStringLiteral("server_editor_edit"));
    type(QStringLiteral("nameField"), QStringLiteral("Renamed SSH"));
    click(QStringLiteral("saveButton"));
    // Saving an edit returns to the list, whereas saving a new server opened its browser.
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("Renamed SSH")) != nullptr; }));
    // Looked up by the id from before the rename: the id has to survive the edit, and the password
    // field left empty must not overwrite the stored password.
    EXPECT_EQ(testing_support::await(registry.get(keychainServiceProvider)->getPassword(sshId)), password);

    // A compact window: the same list, and the editor's actions in a bar at the bottom.
    window->resize(420, 820);
    testing_support::spin(std::chrono::milliseconds(300));
    bothThemes(QStringLiteral("servers_list_compact"));
    click(itemIn(card(QStringLiteral("Renamed SSH")), QStringLiteral("editButton")));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    bothThemes(QStringLiteral("server_editor_compact"));
    QQuickItem *save = item(QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    // At a height of 820 the button's top edge has to lie below 410.
    EXPECT_GT(save->mapToScene(QPointF(0, 0)).y(), window->height() / 2); // at the bottom, not in the title bar
    EXPECT_TRUE(item(QStringLiteral("keyPathField")) == nullptr);         // password method: no key field
    // With servers in the list, cancelling leads back to it.
    click(QStringLiteral("cancelButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
    window->resize(1100, 860);
    testing_support::spin(std::chrono::milliseconds(300));

    // --- Delete: cancelled first, then confirmed.
    click(itemIn(card(QStringLiteral("Peer FTPS")), QStringLiteral("deleteButton")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    shot(QStringLiteral("servers_list_delete_confirm_light.png"), false);
    click(QStringLiteral("cancelButton"));
    // The dialog has to be gone before the next click, which would otherwise reach it instead of
    // the card.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) == nullptr; }));
    EXPECT_TRUE(card(QStringLiteral("Peer FTPS")));
    click(itemIn(card(QStringLiteral("Peer FTPS")), QStringLiteral("deleteButton")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    click(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("Peer FTPS")) == nullptr; }));
    // Asks the servers notifier as well as the screen: only the renamed server may be left.
    EXPECT_EQ(testing_support::await(registry.get(serversProvider)->list()).size(), 1);

    // Opening a card goes to its browser.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) == nullptr; }));
    testing_support::spin(std::chrono::milliseconds(400));
    click(card(QStringLiteral("Renamed SSH")));
    EXPECT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/browser/") + sshId; }));
    // The browser connects and lists; the test ends once it has, so that its
    // work never outlives the test's services.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The browser screen exposes its state through the object in its wrapper property.
            // Being connected is not enough, as the listing may still be loading then.
            QQuickItem *screen = item(QStringLiteral("fileBrowserScreen"));
            QObject *w = screen ? qvariant_cast<QObject *>(screen->property("wrapper")) : nullptr;
            return w && w->property("isConnected").toBool() && !w->property("isLoading").toBool();
        },
        std::chrono::seconds(30)));
}

TEST_F(ServerScreensTest, DecliningTheHostKeySendsNoPasswordAndSaysWhy)
{
    SshServer ssh;
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    fillForm(QStringLiteral("Declined"), QStringLiteral("sftp"), ssh.port());
    click(QStringLiteral("testConnectionButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("declineButton")) != nullptr; }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(300));
    click(QStringLiteral("declineButton"));
    ASSERT_TRUE(waitUntil([&] { return !text(QStringLiteral("testBannerText")).isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(text(QStringLiteral("testBannerText")), "Connection refused: the server's identity was not accepted.");
    // The peer is new and this was the only connection to it, so the count must be exactly zero
    // rather than merely unchanged.
    EXPECT_EQ(sshPasswordAttempts(ssh), 0u) << ssh.log();
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("declineButton")) == nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    // Cancel with a list that is still empty leaves for the welcome route.
    click(QStringLiteral("cancelButton"));
    // Only leaving the editor is checked here, not which route follows.
    EXPECT_TRUE(waitUntil([&] { return router->location() != QStringLiteral("/servers/add"); }));
}
