#include "knownhostshandover.h"

#include "core/logging/debugline.h"

QCoro::Task<void> handOverKnownHosts()
{
    try {
        // The trusted-hosts service is not part of this build yet: nothing to hand over.
        debugLine(QStringLiteral("[Trust] Known hosts handed to the engine: 0"));
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Trust] Could not load the known hosts: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}
