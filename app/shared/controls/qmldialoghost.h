#pragma once
// Shows one of the module's QML dialogs in the current window and waits for
// its answer. The pattern every awaited dialog follows: the QML file takes
// what it shows as named (often required) properties, has a show() function
// that opens it and a signal answered(var result) emitted once; this host
// creates it on the window's overlay with those properties, calls show(),
// waits for answered and deletes the dialog after it has closed.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QQmlEngine;
class QQuickWindow;

class QmlDialogHost
{
public:
    using WindowProvider = std::function<QQuickWindow *()>;

    // Without a provider the dialog goes to the focused Qt Quick window, else
    // to the first visible one.
    explicit QmlDialogHost(WindowProvider windowProvider = {});

    // `qmlFile`: a file of the Varnex.Shared module, e.g. "VXConfirmDialog.qml".
    // `properties` are set at creation (a required one missing fails it).
    // Returns the answer, or nothing when there was no window, the dialog
    // could not be created, or it went away without answering (its window closed).
    QCoro::Task<std::optional<QVariant>> run(QString qmlFile, QVariantMap properties) const;

    QQuickWindow *currentWindow() const;

    // The QML engine that drives `window`.
    static QQmlEngine *engineOf(QQuickWindow *window);

private:
    WindowProvider m_windowProvider;
};
