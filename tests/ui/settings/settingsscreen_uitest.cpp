// The settings screen as users meet it, signed out and signed in, on a real X
// server: the real route table and router, the real settings record in a box
// store on disk, the theme and the catalogue following it live, and a session
// restored from the account-service stand-in. Controls are found by
// objectName and clicked; what they wrote is read back from the settings
// record and from the stored text. Screenshots, wide and compact, in both
// themes, go to the test artefacts.
#include "base/logging/logger.h"
#include "base/store/box.h"
#include "base/store/boxstore.h"
#include "core/router/approuter.h"
#include "core/settings/settingsnotifier.h"
#include "core/theme/vxfonts.h"
#include "fakeaccountservice.h"
#include "fakeengine.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/apiservice.h"
#include "features/auth/authnotifier.h"
#include "l10n/applocalizations.h"
#include "memorysecurestore.h"
#include "shared/encryption/encryptionservice.h"
#include "shell/approutes.h"
#include "shell/appshell.h"
#include "shell/compositionroot.h"
#include "shell/sessionrouting.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The Binding carries the resolved theme into VXTheme, so a changed theme mode repaints the scene
// without a reload. isDark() lets the C++ side ask which palette is in force. The snackbar host
// sits beside the router view because the "Check Now" step reads its message from there.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1100; height: 860
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function isDark() { return VXTheme.isDarkMode }
    Binding { target: VXTheme; property: "isDarkMode"; value: ThemeResolution.dark }
    RouterView { anchors.fill: parent }
    VXSnackbarHost {}
}
)";

// Depth-first search that stops at the first invisible item, so nothing inside a hidden section is
// found. A null result therefore means "missing or hidden", and where a name occurs twice the
// first match in child order wins. isVisible() is the effective visibility, which includes that of
// the parents.
QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, name)) return found;
    return nullptr;
}

// Finds an item whether shown or not (to tell a hidden section from a missing one).
QQuickItem *findAny(QQuickItem *item, const QString &name)
{
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findAny(child, name)) return found;
    return nullptr;
}

class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs its own X server";
        ASSERT_TRUE(dataDir.isValid());
        ServiceRegistry::setInstance(&registry);
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(std::make_shared<FakeEngine>()));
        store = std::make_shared<BoxStore>(dataDir.path());
        registry.set(boxStoreProvider, store);
        store->openBox(SettingsNotifier::boxName); // as start-up does
        registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
        // Each group gets its own store object, and the fixture keeps a pointer to each. That lets
        // restoreSession() put tokens into one and the vault key into another after they have been
        // handed to the registry.
        registry.set(secureStoreProvider, SecureStoreGroups::defaultGroup, std::shared_ptr<SecureStore>(defaults));
        registry.set(secureStoreProvider, SecureStoreGroups::encryption, std::shared_ptr<SecureStore>(vaultStore));
        registry.set(secureStoreProvider, SecureStoreGroups::credentials, std::shared_ptr<SecureStore>(credentials));
        registry.set(accountServiceConfigProvider,
                     std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(account.baseUrl())));
        // The catalogue is a process-wide singleton that outlives the fixture. The locale is set
        // here and again in TearDown, so a test that ends in French does not change the texts the
        // next one compares.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    }
    void TearDown() override
    {
        if (window) window->close();
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        // Waits for pending writes before the temporary folder goes away with the fixture.
        store->flush().waitForFinished();
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
    }

    // A session a restart finds: tokens the service knows and an unlocked vault key.
    void restoreSession()
    {
        // Must run before open(), which requests the auth service and waits for it to settle on a
        // status. The service side and the stored side have to agree: both token strings appear
        // once in `account` and once in `defaults`, tied to the same email.
        const QString email = QStringLiteral("ann@example.com");
        account.accounts.insert(email, FakeAccountService::Account{email});
        account.accessTokens.insert(QStringLiteral("stored-access"), email);
        account.refreshTokens.insert(QStringLiteral("stored-refresh"), email);
        defaults->values.insert(ApiService::accessTokenKey, QStringLiteral("stored-access"));
        defaults->values.insert(ApiService::refreshTokenKey, QStringLiteral("stored-refresh"));
        defaults->values.insert(ApiService::lastUserEmailKey, email);
        // The key is stored as Base64 text: 32 bytes of 'v' become 44 characters.
        vaultStore->values.insert(EncryptionService::symmetricKeyKey,
                                  QString::fromLatin1(QByteArray(32, 'v').toBase64()));
    }

    // Brings the application up to a settled settings screen. The order matters: the session
    // status first, then theme and language wiring, then the routes, then the window, and the
    // first navigation last. Its ASSERTs leave only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void open(AuthStatus expected)
    {
        auto auth = registry.get(authProvider);
        // The status is compared only after the restore has finished; before that it would not yet
        // tell signed in from signed out.
        testing_support::await(auth->ready());
        ASSERT_EQ(auth->status(), expected);
        settings = registry.get(settingsProvider);
        // Connected before the scene loads, so the first frame already follows the settings
        // record.
        AppShell::instance()->followSettings(settings.get());
        VXFonts::install();
        router = registry.get(appRouterProvider);
        // The route table and the session hook must be in place before start(), which has to
        // resolve "/settings".
        registerAppRoutes(*router, registry);
        connectRouterToSession(*router, registry);
        // Registers the QML engine with the catalogue so that a language change reaches texts
        // already on screen; the French title check depends on it.
        AppLocalizations::instance().addEngine(&qml);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/settings-test/Scene.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        router->start(QStringLiteral("/settings"));
        ASSERT_TRUE(showScreen(QStringLiteral("settingsScreen")));
    }

    // Null for a hidden item as well as for a missing one, so a test can use it directly as a "the
    // user sees this" check.
    QQuickItem *item(const QString &name) const { return findBelow(window->contentItem(), name); }
    // An absent or hidden item gives an empty string, so a comparison inside a polling lambda
    // simply fails and is tried again.
    QString text(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString();
    }
    // Waits in two stages: first for the screen to exist, then for the router view to be idle and
    // the screen's left edge to reach scene x = 0. A click sent during a slide would land where
    // the control no longer is. Items are looked up again on each poll instead of being held
    // across a transition.
    bool showScreen(const QString &name)
    {
        if (!waitUntil([&] { return item(name) != nullptr; })) return false;
        return waitUntil([&] {
            QQuickItem *view = item(QStringLiteral("routerView"));
            QQuickItem *screen = item(name);
            return view && screen && !QQmlProperty::read(view, QStringLiteral("busy")).toBool() &&
                   qFuzzyIsNull(screen->mapToScene(QPointF(0, 0)).x());
        });
    }
    // Scrolls the settings list so that `i` is in view.
    void reveal(QQuickItem *i)
    {
        QQuickItem *flick = item(QStringLiteral("settingsFlick"));
        // Without a visible settings list there is nothing to scroll, so click() also works on
        // such pages.
        if (!flick || !i) return;
        auto *content = qvariant_cast<QQuickItem *>(QQmlProperty::read(flick, QStringLiteral("contentItem")));
        // Measured inside the scrolled content, so the value does not depend on the current scroll
        // position.
        const double y = i->mapToItem(content, QPointF(0, 0)).y();
        const double maxY =
            std::max(0.0, QQmlProperty::read(flick, QStringLiteral("contentHeight")).toDouble() - flick->height());
        // Places the item a third of the way down the view, within the scroll range. With a view
        // 600 high and content 2000 high, maxY is 1400: an item at 1000 scrolls to 800, one at 100
        // gives -100 and stays at 0, and one at 1900 gives 1700 and stops at 1400.
        QQmlProperty::write(flick, QStringLiteral("contentY"), std::clamp(y - flick->height() / 3, 0.0, maxY));
        testing_support::spin(std::chrono::milliseconds(50));
    }
    // Sends a real mouse press and release to the centre of the control. The centre is computed
    // after reveal(), because scrolling moves the control in the scene. The ASSERT ends only this
    // function: the failure is recorded and the calling test goes on.
    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        reveal(i);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
        // The pointer leaves, so no tooltip or hover stays over the next control.
        QTest::mouseMove(window, QPoint(2, window->height() - 2));
    }
    // A missing or hidden control counts as not enabled.
    bool enabled(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i && i->isEnabled();
    }
    bool dark() const
    {
        // Functions declared in QML without types return a QVariant to C++, so the result is
        // received as one and converted afterwards.
        QVariant result;
        QMetaObject::invokeMethod(window, "isDark", Q_RETURN_ARG(QVariant, result));
        return result.toBool();
    }
    // Parses the text kept in the box rather than asking the notifier, so a check on it covers the
    // write as well as the state in memory. Without a stored text the object is empty, and its
    // values read as false, 0 or undefined.
    QJsonObject stored() const
    {
        const QString text = store->openBox(SettingsNotifier::boxName)->get(QStringLiteral("app_settings")).toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    void shot(const QString &name)
    {
        // Gives theme and scroll changes time to be drawn before the window is grabbed.
        testing_support::spin(std::chrono::milliseconds(350));
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(name)));
    }
    // Wide and compact, light and dark, through the screen's own theme choice.
    void screenshots(const QString &prefix)
    {
        // The theme goes through the real settings, so it is remembered here and put back at the
        // end together with the width; the checks after the screenshots start from where they
        // were.
        const AppThemeMode before = settings->state().themeMode;
        for (const int width : {1100, 420}) {
            window->setWidth(width);
            for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
                settings->setThemeMode(mode);
                QQuickItem *flick = item(QStringLiteral("settingsFlick"));
                // One call writes eight pictures: two widths, two themes, top and end of the list.
                // The last for "settings_signedout" is settings_signedout_compact_dark_end.png.
                const QString name = prefix + (width > 600 ? QStringLiteral("_wide") : QStringLiteral("_compact")) +
                                     (mode == AppThemeMode::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
                QQmlProperty::write(flick, QStringLiteral("contentY"), 0);
                shot(name + QStringLiteral(".png"));
                // The end of the list: sync, updates, legal and the account's deletion.
                const double end =
                    QQmlProperty::read(flick, QStringLiteral("contentHeight")).toDouble() - flick->height();
                // If the content is shorter than the view, `end` is negative and the list stays at
                // the top.
                QQmlProperty::write(flick, QStringLiteral("contentY"), std::max(0.0, end));
                shot(name + QStringLiteral("_end.png"));
                QQmlProperty::write(flick, QStringLiteral("contentY"), 0);
            }
        }
        window->setWidth(1100);
        settings->setThemeMode(before);
    }

    QTemporaryDir dataDir;
    ServiceRegistry registry;
    FakeAccountService account;
    std::shared_ptr<BoxStore> store;
    std::shared_ptr<MemorySecureStore> defaults = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> vaultStore = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> credentials = std::make_shared<MemorySecureStore>();
    std::shared_ptr<SettingsNotifier> settings;
    std::shared_ptr<AppRouter> router;
    QQmlApplicationEngine qml;
    // Belongs to `qml`, which owns the root objects it loads; it stays null until open() has
    // loaded the scene.
    QQuickWindow *window = nullptr;
};

} // namespace

// One run through the signed-out screen, in which later steps build on earlier ones. It starts
// from an empty data folder, so the first values are the defaults of SettingsModel.
TEST_F(SettingsScreenTest, SignedOutRowsWriteThroughAndApplyLiveAndResetRestoresEverything)
{
    ASSERT_NO_FATAL_FAILURE(open(AuthStatus::unauthenticated));
    // Signed out: an invitation to sign in, Sync disabled, no account management.
    EXPECT_TRUE(item(QStringLiteral("signInRow")));
    EXPECT_FALSE(item(QStringLiteral("signedInBlock")));
    EXPECT_FALSE(enabled(QStringLiteral("syncButton")));
    // findAny() finds the section while item() does not, which proves that it is in the tree but
    // hidden.
    EXPECT_TRUE(findAny(window->contentItem(), QStringLiteral("accountManagementSection")));
    EXPECT_FALSE(item(QStringLiteral("accountManagementSection")));
    EXPECT_TRUE(item(QStringLiteral("updatesSection"))) << "shown while no updater says otherwise";
    screenshots(QStringLiteral("settings_signedout"));

    // Toggles write the record and the stored text at once.
    const struct
    {
        // Each row ties the switch to the model field it changes and to the JSON key under which
        // the field is stored.
        const char *control;
        bool SettingsModel::*field;
        const char *key;
    } toggles[] = {
        {"showHiddenRowSwitch", &SettingsModel::showHiddenFiles, "showHiddenFiles"},
        {"confirmDeleteRowSwitch", &SettingsModel::confirmDelete, "confirmDelete"},
        {"autoRetryRowSwitch", &SettingsModel::autoRetryFailedTransfers, "autoRetryFailedTransfers"},
        {"askLocationRowSwitch", &SettingsModel::askDownloadLocation, "askDownloadLocation"},
        {"autoSyncRowSwitch", &SettingsModel::autoSyncOnStartup, "autoSyncOnStartup"},
        {"debugModeRowSwitch", &SettingsModel::debugMode, "debugMode"},
    };
    for (const auto &t : toggles) {
        // The expected value is the opposite of the current one, so the loop works for settings
        // that default to on and to off alike.
        const bool before = settings->state().*t.field;
        click(QLatin1String(t.control));
        EXPECT_TRUE(waitUntil([&] { return settings->state().*t.field == !before; })) << t.control;
        // Read without a further wait: once the state has changed, the stored text must already
        // carry the new value.
        EXPECT_EQ(stored().value(QLatin1String(t.key)).toBool(), !before) << t.control;
    }

    // Number selectors: steps and bounds.
    click(QStringLiteral("maxConcurrentPlus"));
    // The default is 3, so one step gives 4.
    EXPECT_EQ(settings->state().maxConcurrentTransfers, 4);
    EXPECT_EQ(text(QStringLiteral("maxConcurrentValue")), QStringLiteral("4"));
    settings->setClearHistoryAfterDays(2);
    click(QStringLiteral("clearHistoryMinus"));
    // From 2, one click leads straight to 0, neither to 1 nor below zero. At 0 the minus button
    // must be disabled.
    EXPECT_EQ(settings->state().clearHistoryAfterDays, 0);
    EXPECT_EQ(stored().value(QStringLiteral("clearHistoryAfterDays")).toInt(), 0);
    EXPECT_FALSE(enabled(QStringLiteral("clearHistoryMinus")));
    // 10 is the upper bound, so the plus button must be disabled there.
    settings->setMaxConcurrentTransfers(10);
    EXPECT_FALSE(enabled(QStringLiteral("maxConcurrentPlus")));

    // The theme applies live.
    EXPECT_FALSE(dark());
    // Option 2 is dark; option 1 has to bring the light palette back.
    click(QStringLiteral("themeChoiceOption2"));
    EXPECT_EQ(settings->state().themeMode, AppThemeMode::dark);
    EXPECT_TRUE(waitUntil([&] { return dark(); }));
    click(QStringLiteral("themeChoiceOption1"));
    EXPECT_TRUE(waitUntil([&] { return !dark(); }));

    // The language applies live: French from the list, then back to "System".
    click(QStringLiteral("languageChoice"));
    // The entries appear only once the list is open, so the click has to wait for them.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("languageChoiceItem2")) != nullptr; }));
    click(QStringLiteral("languageChoiceItem2"));
    EXPECT_EQ(settings->state().locale, std::optional<QString>(QStringLiteral("fr")));
    EXPECT_TRUE(waitUntil([&] {
        // The bytes C3 A8 are "è" in UTF-8. The title changes without the screen being opened
        // again.
        return text(QStringLiteral("screenTitle")) == QString::fromUtf8("Param\xc3\xa8tres");
    })) << text(QStringLiteral("screenTitle")).toStdString();
    click(QStringLiteral("languageChoice"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("languageChoiceItem0")) != nullptr; }));
    click(QStringLiteral("languageChoiceItem0"));
    EXPECT_FALSE(settings->state().locale.has_value());
    // isNull() holds only for a stored JSON null; a missing key would read as undefined and fail
    // here. "System" is thus written explicitly as null.
    EXPECT_TRUE(stored().value(QStringLiteral("locale")).isNull());

    // Reset restores every default at once, theme and language included.
    click(QStringLiteral("languageChoice"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("languageChoiceItem2")) != nullptr; }));
    click(QStringLiteral("languageChoiceItem2"));
    // French and dark are set first, so the reset has a visible language and theme to undo.
    settings->setThemeMode(AppThemeMode::dark);
    ASSERT_TRUE(waitUntil([&] { return dark(); }));
    click(QStringLiteral("resetButton"));
    // Compares the whole record with a default-constructed one, so a field that reset leaves
    // behind fails the test even if no line here names it.
    EXPECT_EQ(settings->state(), SettingsModel{});
    EXPECT_TRUE(stored().value(QStringLiteral("locale")).isNull());
    EXPECT_EQ(stored().value(QStringLiteral("themeMode")).toString(), QStringLiteral("system"));
    EXPECT_TRUE(waitUntil([&] { return text(QStringLiteral("screenTitle")) == QStringLiteral("Settings"); }));
    // The controls must follow too. Hidden files went from on to off in the toggle loop and must
    // show on again; the transfer limit went from 3 to 4 to 10 and must show 3.
    EXPECT_TRUE(item(QStringLiteral("showHiddenRowSwitch")) &&
                QQmlProperty::read(item(QStringLiteral("showHiddenRowSwitch")), QStringLiteral("checked")).toBool());
    EXPECT_EQ(text(QStringLiteral("maxConcurrentValue")), QStringLiteral("3"));

    // "Sign In" opens the sign-in screen.
    click(QStringLiteral("signInButton"));
    EXPECT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/login"); }));
}

TEST_F(SettingsScreenTest, SignedInShowsTheAccountAndOpensTrustedServers)
{
    // Has to come before open(), which starts the session restore.
    restoreSession();
    ASSERT_NO_FATAL_FAILURE(open(AuthStatus::authenticated));
    EXPECT_FALSE(item(QStringLiteral("signInRow")));
    EXPECT_EQ(text(QStringLiteral("accountEmail")), QStringLiteral("ann@example.com"));
    EXPECT_TRUE(item(QStringLiteral("accountManagementSection")));
    EXPECT_TRUE(item(QStringLiteral("deleteAccountButton")));
    EXPECT_TRUE(enabled(QStringLiteral("syncButton")));
    screenshots(QStringLiteral("settings_signedin"));

    // "Check Now" runs the real updater's manual check; the stand-in has no
    // update feed, so the check fails and the screen says so.
    click(QStringLiteral("checkNowButton"));
    EXPECT_TRUE(waitUntil([&] {
        return text(QStringLiteral("snackbarText")) == QStringLiteral("Could not check for updates");
    })) << text(QStringLiteral("snackbarText")).toStdString();

    // "Manage" opens the trusted servers as a page on top; its back returns here.
    click(QStringLiteral("manageTrustedButton"));
    EXPECT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/settings/trusted-servers"); }));
    // Either the empty notice or the list will do, since both show that the page has loaded.
    ASSERT_TRUE(waitUntil([&] {
        return item(QStringLiteral("emptyText")) != nullptr || item(QStringLiteral("trustedList")) != nullptr;
    }));
    // The page may exist while its transition still runs; the back button is clicked only when the
    // view is idle.
    ASSERT_TRUE(waitUntil([&] { return !QQmlProperty::read(item(QStringLiteral("routerView")), "busy").toBool(); }));
    click(QStringLiteral("backButton"));
    EXPECT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/settings"); }));
    // One entry left shows that back removed the page on top and did not push a second settings
    // page.
    EXPECT_EQ(router->stackNames().size(), 1);

    // The screen's back leaves it.
    ASSERT_TRUE(showScreen(QStringLiteral("settingsScreen")));
    click(QStringLiteral("backButton"));
    // Checks only that "/settings" is left, not which location follows.
    EXPECT_TRUE(waitUntil([&] { return router->location() != QStringLiteral("/settings"); }));
}
