#pragma once
// Keeps the window caption's dark or light look in step with the theme: each
// time `dark` may have changed it sends the new look to the window host, once
// per actual change.
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class CaptionThemeSync : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The window whose caption follows the theme.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The current theme is dark.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    using Sender = std::function<void(QWindow *window, bool dark)>;

    explicit CaptionThemeSync(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // The last look sent, none before the first.
    std::optional<bool> lastSent() const { return m_lastSent; }
    // Replaces the host call (tests).
    void setSender(Sender sender) { m_sender = std::move(sender); }

Q_SIGNALS:
    void windowChanged();
    void darkChanged();

private:
    void sync();

    QPointer<QWindow> m_window;
    bool m_dark = false;
    std::optional<bool> m_lastSent;
    Sender m_sender;
};
