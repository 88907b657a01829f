#pragma once
// How the browser shows a remote name: control characters drawn visibly, so
// a name cannot fake another line or reorder what is shown around it.
#include <QString>

QString displayName(const QString &name);
