/*
 * Numbers messages and announces them as signals; nothing is displayed or stored here. C++ and QML
 * share one instance, so ids are unique across both.
 */
#include "vxsnackbar.h"

#include <QQmlEngine>

VXSnackbar *VXSnackbar::instance()
{
    static VXSnackbar *object = new VXSnackbar(nullptr);
    return object;
}

VXSnackbar *VXSnackbar::create(QQmlEngine *, QJSEngine *)
{
    VXSnackbar *object = instance();
    // Without this the QML engine would own the singleton and delete it while C++ still uses
    // instance().
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

int VXSnackbar::show(const QString &text, int tone, int durationMs, const QString &actionLabel)
{
    // Ids start at 1. The signal goes out before the id is returned, so a directly connected
    // receiver learns it before the caller does.
    const int id = ++m_lastId;
    Q_EMIT messagePosted(id, text, tone, durationMs > 0 ? durationMs : defaultDurationMs, actionLabel, false);
    return id;
}

int VXSnackbar::showBusy(const QString &text, int durationMs)
{
    const int id = ++m_lastId;
    // A duration of 0 or less means the default 4000 ms here too, not an endless message.
    Q_EMIT messagePosted(id, text, Info, durationMs > 0 ? durationMs : defaultDurationMs, QString(), true);
    return id;
}

void VXSnackbar::hide(int id) { Q_EMIT messageHidden(id); }

void VXSnackbar::triggerAction(int id) { Q_EMIT actionTriggered(id); }
