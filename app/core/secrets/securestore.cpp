#include "securestore.h"

#include "keychainsecurestore.h"
#include "l10n/l10n.h"
#include "runfallbacksecurestore.h"
#include "shared/controls/vxsnackbar.h"

namespace {
// Long enough to read: it explains why the next start asks to sign in again.
constexpr int noticeDurationMs = 10000;
} // namespace

const ProviderFamily<SecureStore, QString> secureStoreProvider{
    QStringLiteral("secureStoreProvider"), Lifetime::run, [](ServiceRegistry &, const QString &group) {
        auto system = std::make_shared<KeychainSecureStore>(group);
        // Server passwords are not kept in memory: their editor already tells
        // the user that a password was not saved.
        if (group == SecureStoreGroups::credentials) return std::shared_ptr<SecureStore>(system);
        static const auto notice = std::make_shared<RunOnlyNotice>([] {
            VXSnackbar::instance()->show(l10n::text("auth_sessionNotRemembered"), VXSnackbar::Warning,
                                         noticeDurationMs);
        });
        return std::shared_ptr<SecureStore>(std::make_shared<RunFallbackSecureStore>(system, notice));
    }};
