#pragma once
// The main window's saved frame (key "window_bounds" of box "settings"): read
// at start when the preference allows, saved 500 ms after the last move or
// resize whatever the preference says.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <memory>
#include <optional>

class Box;
class QWindow;

namespace WindowGeometry {
inline constexpr int defaultWidth = 1280;
inline constexpr int defaultHeight = 800;
inline constexpr int minimumWidth = 900;
inline constexpr int minimumHeight = 600;
inline constexpr double minimumOrigin = -200;
inline constexpr double maximumOrigin = 20000;
inline constexpr int saveDelayMs = 500;
} // namespace WindowGeometry

// The saved frame when there is one the window may use; none otherwise.
std::optional<QRectF> readSavedWindowBounds(const Box &settingsBox);

// The JSON text stored for a frame: {"x":..,"y":..,"width":..,"height":..}.
QString windowBoundsJson(const QRectF &frame);

// Listens to the window's moves and resizes and saves its frame once they
// settle. install() creates the single instance on first call.
class WindowBoundsSaver : public QObject
{
    Q_OBJECT
public:
    static WindowBoundsSaver *install(QWindow *window, std::shared_ptr<Box> settingsBox);
    static WindowBoundsSaver *instance();

    WindowBoundsSaver(QWindow *window, std::shared_ptr<Box> settingsBox, int delayMs = WindowGeometry::saveDelayMs);

    // A window move or resize: restarts the save delay.
    void windowChanged();
    bool isSavePending() const { return m_timer.isActive(); }

private:
    void save();

    QPointer<QWindow> m_window;
    std::shared_ptr<Box> m_box;
    QTimer m_timer;
};
