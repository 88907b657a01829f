#pragma once
// Shows one of the module's QML dialogs in the current window and waits for
// its answer. The pattern every awaited dialog follows: the QML file has a
// show(...) function that opens it and a signal answered(var result) emitted
// once; this host creates it on the window's overlay, calls show(args...),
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

    // `qmlFile`: a file of the Varnex module, e.g. "VXConfirmDialog.qml".
    // `initialProperties` are set before show() runs. Returns the answer, or
    // nothing when there was no window, the dialog could not be created, or
    // it went away without answering (its window closed).
    QCoro::Task<std::optional<QVariant>> run(QString qmlFile, QVariantList showArguments,
                                            QVariantMap initialProperties = {}) const;

    QQuickWindow *currentWindow() const;

    // The QML engine that drives `window`.
    static QQmlEngine *engineOf(QQuickWindow *window);

private:
    WindowProvider m_windowProvider;
};
