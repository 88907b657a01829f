#include "displayname.h"

QString displayName(const QString &name) { return name; }
