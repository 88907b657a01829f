#pragma once
// Transient messages at the bottom of the window ("Fingerprint copied",
// "Error deleting: ..."). Screens and C++ flows post them here; the one
// VXSnackbarHost in the window shows them, 4 seconds unless told otherwise.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class VXSnackbar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Tone { Info, Success, Warning, Error };
    Q_ENUM(Tone)
    static constexpr int defaultDurationMs = 4000;

    // The process-wide instance (also what QML's VXSnackbar is).
    static VXSnackbar *instance();
    static VXSnackbar *create(QQmlEngine *, QJSEngine *);

    // Posts a message and returns its id. A non-empty actionLabel adds a
    // button; pressing it emits actionTriggered(id). A newer message replaces
    // the one on screen.
    Q_INVOKABLE int show(const QString &text, int tone = Info, int durationMs = defaultDurationMs,
                         const QString &actionLabel = QString());
    // A message with a small spinner before the text ("Loading x..."), shown
    // until hide(id) or its time runs out.
    Q_INVOKABLE int showBusy(const QString &text, int durationMs);
    // Removes message `id` at once if it is the one on screen; an older one
    // (already replaced) is left alone.
    Q_INVOKABLE void hide(int id);
    // Called by the host when the action button of message `id` is pressed.
    Q_INVOKABLE void triggerAction(int id);

Q_SIGNALS:
    void messagePosted(int id, const QString &text, int tone, int durationMs, const QString &actionLabel, bool busy);
    void messageHidden(int id);
    void actionTriggered(int id);

private:
    // Private, so that QML uses create() (a default-constructible type would be
    // built anew per engine instead).
    explicit VXSnackbar(QObject *parent) : QObject(parent) {}
    int m_lastId = 0;
};
