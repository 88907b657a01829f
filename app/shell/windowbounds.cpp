/*
 * Keeps the window's frame across runs as a small JSON text in the settings box. Moves and resizes
 * restart a timer in WindowBoundsSaver; when it runs out, save() turns the frame into text and
 * stores it. At a later start readSavedWindowBounds() parses that text and returns a frame only if
 * it passes the checks, so a caller must be ready for none.
 */
#include "windowbounds.h"

#include "base/store/box.h"
#include "core/settings/settingsmodel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>

namespace {
const QString kBoundsKey = QStringLiteral("window_bounds");
const QString kSettingsKey = QStringLiteral("app_settings");
WindowBoundsSaver *g_saver = nullptr;

std::optional<double> number(const QJsonObject &o, const char *key)
{
    // A missing key gives an undefined value, which fails the test below just as a text would.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt; // integers read as doubles too
    return v.toDouble();
}
} // namespace

std::optional<QRectF> readSavedWindowBounds(const Box &settingsBox)
{
    using namespace WindowGeometry;
    // 1. No stored settings text: go on as if the preference were true.
    const QVariant settings = settingsBox.get(kSettingsKey);
    if (settings.typeId() == QMetaType::QString) {
        try {
            // Unlike a missing text, one that cannot be parsed counts as a refusal.
            if (!SettingsModel::fromJsonText(settings.toString().toUtf8()).rememberWindowPosition) return std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    // 2. The frame as a JSON text of four numbers.
    const QVariant stored = settingsBox.get(kBoundsKey);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const auto x = number(o, "x"), y = number(o, "y"), width = number(o, "width"), height = number(o, "height");
    if (!x || !y || !width || !height) return std::nullopt;
    // 3./4. Refuse frames too small or too far off any screen.
    if (*width < minimumWidth || *height < minimumHeight) return std::nullopt;
    // The limits themselves still pass: an x of -200 is kept, -201 is refused.
    if (*x < minimumOrigin || *y < minimumOrigin || *x > maximumOrigin || *y > maximumOrigin) return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}

QString windowBoundsJson(const QRectF &frame)
{
    // Key order is part of the stored form; QJsonObject would sort the keys.
    auto real = [](double v) {
        // Whole numbers get a decimal part, so 1280 is stored as 1280.0; 17 digits let a double be
        // read back exactly.
        QString text = QString::number(v, 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
        return text;
    };
    return QStringLiteral("{\"x\":%1,\"y\":%2,\"width\":%3,\"height\":%4}")
        .arg(real(frame.x()), real(frame.y()), real(frame.width()), real(frame.height()));
}

WindowBoundsSaver *WindowBoundsSaver::install(QWindow *window, std::shared_ptr<Box> settingsBox)
{
    // Later calls return the first saver and ignore their arguments.
    if (!g_saver) g_saver = new WindowBoundsSaver(window, std::move(settingsBox));
    return g_saver;
}

WindowBoundsSaver *WindowBoundsSaver::instance() { return g_saver; }

WindowBoundsSaver::WindowBoundsSaver(QWindow *window, std::shared_ptr<Box> settingsBox, int delayMs)
    : QObject(window), m_window(window), m_box(std::move(settingsBox))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowBoundsSaver::save);
    if (window) {
        connect(window, &QWindow::xChanged, this, &WindowBoundsSaver::windowChanged);
        connect(window, &QWindow::yChanged, this, &WindowBoundsSaver::windowChanged);
        connect(window, &QWindow::widthChanged, this, &WindowBoundsSaver::windowChanged);
        connect(window, &QWindow::heightChanged, this, &WindowBoundsSaver::windowChanged);
    }
}

// Calling start() on a running timer begins the delay again: with 500 ms, moves at 0, 200 and 400
// ms lead to one save at about 900 ms.
void WindowBoundsSaver::windowChanged() { m_timer.start(); }

void WindowBoundsSaver::save()
{
    if (!m_window || !m_box) return;
    const Qt::WindowStates state = m_window->windowStates();
    // In these states the frame is not the normal one, so nothing is written and the last stored
    // frame stays.
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    try {
        // Outer frame, in logical pixels as the window system reports it.
        m_box->put(kBoundsKey, windowBoundsJson(m_window->frameGeometry()));
    } catch (const std::exception &) {
        // Ignored: the next move or resize tries again.
    }
}
