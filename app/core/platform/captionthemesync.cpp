#include "captionthemesync.h"

#include "hostbridge.h"

#include <QGuiApplication>

namespace {
// The host's setDarkCaption, with the display connection the window lives on.
void sendToHost(QWindow *window, bool dark)
{
    const VarnexHostApi *api = HostBridge::api();
    if (!api || !api->set_dark_caption || !window) return;
    void *display = nullptr;
#if QT_CONFIG(xcb)
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) display = x11->connection();
    if (!display) return; // not on X11: nothing to tell
#endif
    api->set_dark_caption(display, static_cast<uint64_t>(window->winId()), dark ? 1 : 0);
}
} // namespace

CaptionThemeSync::CaptionThemeSync(QObject *parent) : QObject(parent), m_sender(&sendToHost) {}

void CaptionThemeSync::setWindow(QWindow *window)
{
    if (m_window == window) return;
    m_window = window;
    Q_EMIT windowChanged();
    sync();
}

void CaptionThemeSync::setDark(bool dark)
{
    const bool changed = m_dark != dark;
    m_dark = dark;
    if (changed) Q_EMIT darkChanged();
    sync();
}

void CaptionThemeSync::sync()
{
    if (!m_window) return;
    if (m_lastSent == m_dark) return;
    m_lastSent = m_dark;
    // A failure of the host call is ignored.
    m_sender(m_window, m_dark);
}
