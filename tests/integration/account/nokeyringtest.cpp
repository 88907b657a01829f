// A desktop without a Secret Service (a private session bus with no keyring
// on it): signing up and in still work against the real account service, the
// session lasts for the run only, and the user is told so once.
#include "accountdaemon.h"
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/authnotifier.h"
#include "l10n/l10n.h"
#include "shared/controls/vxsnackbar.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;

namespace {

const QString email = QStringLiteral("nora@example.org");
const QString password = QStringLiteral("a pass phrase for nora");

// One run of the application: its own registry over a data folder that
// outlives it. The secure store is the application's own (no test double).
class AppRun
{
public:
    AppRun(const QString &folder, const QString &url)
    {
        m_boxes = std::make_shared<BoxStore>(folder);
        m_registry.set(boxStoreProvider, m_boxes);
        m_registry.set(accountServiceConfigProvider,
                       std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(url)));
        m_registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
        ServiceRegistry::setInstance(&m_registry);
    }
    ~AppRun()
    {
        m_registry.clear();
        ServiceRegistry::setInstance(nullptr);
        m_boxes->flush().waitForFinished();
    }
    std::shared_ptr<AuthNotifier> auth()
    {
        auto auth = m_registry.get(authProvider);
        await(auth->ready());
        return auth;
    }

private:
    ServiceRegistry m_registry;
    std::shared_ptr<BoxStore> m_boxes;
};

} // namespace

TEST(NoKeyring, SigningInWorksForThisRunAndTheUserIsToldOnce)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "runs on its own session bus";
    AccountDaemon daemon;
    ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
    QTemporaryDir data;

    const QString notice = l10n::text("auth_sessionNotRemembered");
    QStringList posted;
    QObject::connect(VXSnackbar::instance(), &VXSnackbar::messagePosted,
                     [&](int, const QString &text) { posted << text; });
    {
        AppRun run(data.path(), daemon.url());
        auto auth = run.auth();
        EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
        EXPECT_TRUE(posted.isEmpty()) << "nothing to tell before signing in";

        ASSERT_TRUE(await(auth->registerAccount(email, QStringLiteral("Nora"), password)))
            << auth->state().errorText().toStdString();
        EXPECT_EQ(auth->status(), AuthStatus::authenticated);
        await(auth->logout());
        EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
        ASSERT_TRUE(await(auth->login(email, password))) << auth->state().errorText().toStdString();
        EXPECT_EQ(auth->status(), AuthStatus::authenticated);
        EXPECT_EQ(posted.count(notice), 1) << posted.join(QLatin1Char('|')).toStdString();
    }
    {
        // The next start: nothing was kept, so the user signs in again.
        AppRun run(data.path(), daemon.url());
        EXPECT_EQ(run.auth()->status(), AuthStatus::unauthenticated);
    }
}
