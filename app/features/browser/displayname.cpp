/*
 * Passes the name to remotename::forDisplay and returns what it gives.
 */
#include "displayname.h"

#include "base/utils/remotename.h"

QString displayName(const QString &name) { return remotename::forDisplay(name); }
