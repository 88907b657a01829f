#pragma once
// Keeps the computer awake while transfers run. start() and stop() return at
// once; what they set up happens in the background, and stop() before the
// set-up finished still releases it.
#include <QString>

class KeepAlive
{
public:
    virtual ~KeepAlive() = default;
    // body: the text a platform may show while it is kept awake.
    virtual void start(const QString &body) = 0;
    virtual void stop() = 0;
};
