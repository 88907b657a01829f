#pragma once
// What the browser's file actions need of the controller that runs them:
// where it is, what it lists, and the means to reload and show it is busy.
#include "fileitemmodel.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class BrowserActionContext
{
public:
    virtual ~BrowserActionContext() = default;

    virtual QString serverId() const = 0;
    virtual QString currentPath() const = 0;
    // The current listing, hidden entries included, in the engine's order.
    virtual QList<FileItemModel> files() const = 0;
    // False once the screen has gone: continuations drop their results.
    virtual bool isShown() const = 0;
    virtual void setLoading(bool loading) = 0;
    // Lists currentPath() again (does nothing when not connected).
    virtual QCoro::Task<void> reload() = 0;
};
