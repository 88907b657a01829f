#pragma once
#include <QString>

// One diagnostic line to the debug output, e.g. "[Trust] Could not load the
// known hosts: ...". Components that are not services write these instead of
// going through the shared logger.
void debugLine(const QString &line);
