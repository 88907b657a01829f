#pragma once
#include <QCoroTask>

class TrustedHostsService;

// Start-up step: hands every accepted server identity to the engine. Never
// fails; a failure is one debug line and start-up goes on.
QCoro::Task<void> handOverKnownHosts(TrustedHostsService &trustedHosts);
