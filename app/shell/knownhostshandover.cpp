/*
 * Awaits the load of the known hosts inside the try block, so an exception raised after a
 * suspension is logged here too and does not reach start-up.
 */
#include "knownhostshandover.h"

#include "base/logging/debugline.h"
#include "core/trust/trustedhostsservice.h"

QCoro::Task<void> handOverKnownHosts(TrustedHostsService &trustedHosts)
{
    try {
        const quint32 taken = co_await trustedHosts.loadIntoEngine();
        debugLine(QStringLiteral("[Trust] Known hosts handed to the engine: ") + QString::number(taken));
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Trust] Could not load the known hosts: ") + QString::fromUtf8(e.what()));
    }
}
