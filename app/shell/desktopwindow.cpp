#include "desktopwindow.h"

#include "base/store/box.h"
#include "base/utils/signalwait.h"
#include "windowbounds.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

QCoro::Task<void> setUpDesktopWindow(QQuickWindow *window, std::shared_ptr<Box> settingsBox)
{
    using namespace WindowGeometry;
    QPointer<QQuickWindow> guard(window);
    // 2. The saved frame, when the preference and the bounds allow it.
    const std::optional<QRectF> frame = readSavedWindowBounds(*settingsBox);

    // 3. Size, minimum, title; centred only without a saved frame.
    window->setTitle(QStringLiteral("Varnex"));
    window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    if (frame) {
        window->setFramePosition(frame->topLeft().toPoint());
        window->resize(frame->size().toSize());
    } else {
        window->resize(defaultWidth, defaultHeight);
        if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window->setPosition(area.center() - QPoint(defaultWidth / 2, defaultHeight / 2));
        }
    }

    // 4. Show once the first frame is drawn: until then the window is fully
    // transparent, so no half-built screen flashes up.
    window->setOpacity(0.0);
    // frameSwapped fires on every frame, from the render thread: waited for once.
    auto firstFrame = SignalWait::nextEmission(window, &QQuickWindow::frameSwapped, std::chrono::seconds(5));
    window->show();
    co_await firstFrame;
    if (!guard) co_return;
    window->setOpacity(1.0);
    if (frame) {
        // The saved frame is the outer one: place it again now that the
        // decoration is known.
        const QMargins m = window->frameMargins();
        if (!m.isNull()) {
            window->resize(qRound(frame->width()) - m.left() - m.right(),
                           qRound(frame->height()) - m.top() - m.bottom());
            window->setFramePosition(frame->topLeft().toPoint());
        }
    }
    window->requestActivate();

    // 5. Keep the frame saved from now on.
    WindowBoundsSaver::install(window, std::move(settingsBox));
}
