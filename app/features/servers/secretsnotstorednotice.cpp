#include "secretsnotstorednotice.h"

#include "l10n/l10n.h"
#include "serversnotifier.h"
#include "shared/controls/vxsnackbar.h"

namespace {
// Longer than the usual transient message: it asks the user to act.
constexpr int noticeDurationMs = 8000;
} // namespace

void announceSecretsNotStored(ServersNotifier &notifier)
{
    QObject::connect(
        &notifier, &ServersNotifier::secretsNotStored, &notifier, [](const QString &, bool storeUnavailable) {
            const char *key = storeUnavailable ? "addServer_passwordStoreUnavailable" : "addServer_passwordNotStored";
            VXSnackbar::instance()->show(l10n::text(key), VXSnackbar::Warning, noticeDurationMs);
        });
}
