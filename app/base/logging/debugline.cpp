/*
 * Sends a line to Qt's debug stream without added quotes or escapes.
 */
#include "debugline.h"

#include <QDebug>

void debugLine(const QString &line) { qDebug().noquote() << line; }
