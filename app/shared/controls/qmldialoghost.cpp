/*
 * Creates a QML dialog in a chosen window, opens it and suspends the caller until the dialog
 * answers or disappears. run() picks the window, finds the engine behind it, builds the dialog and
 * connects it to an AnswerCatcher before calling show(). The catcher turns both endings into one
 * finished() signal, which the coroutine awaits, and its answer field tells them apart afterwards.
 */
#include "qmldialoghost.h"

#include "base/utils/signalwait.h"
#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "varnex.dialogs")

// Receives the dialog's answered(var) signal, or notices that the dialog
// went away, and reports either through finished().
class AnswerCatcher : public QObject
{
    Q_OBJECT
public:
    // Stays empty when the dialog goes away unanswered; run() returns it as it is.
    std::optional<QVariant> answer;
    bool done = false;

public Q_SLOTS:
    void onAnswered(const QVariant &result)
    {
        // The first event wins: an answered dialog is destroyed later, and that must not count as
        // a second ending.
        if (done) return;
        answer = result;
        done = true;
        Q_EMIT finished();
    }
    void onGone()
    {
        if (done) return;
        done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

// Depth-first search for the first item with an engine. An item made in C++ rather than QML, as a
// window's content item can be, may have none of its own.
QQmlEngine *engineBelow(QQuickItem *item)
{
    if (!item) return nullptr;
    if (QQmlEngine *engine = qmlEngine(item)) return engine;
    for (QQuickItem *child : item->childItems())
        if (QQmlEngine *engine = engineBelow(child)) return engine;
    return nullptr;
}

} // namespace

QmlDialogHost::QmlDialogHost(WindowProvider windowProvider) : m_windowProvider(std::move(windowProvider)) {}

QQuickWindow *QmlDialogHost::currentWindow() const
{
    // A provider has the last word: when it returns null there is no fallback to the focused or
    // visible window.
    if (m_windowProvider) return m_windowProvider();
    if (auto *focused = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow())) return focused;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible()) return quick;
    }
    return nullptr;
}

QQmlEngine *QmlDialogHost::engineOf(QQuickWindow *window)
{
    if (!window) return nullptr;
    if (QQmlEngine *engine = qmlEngine(window)) return engine;
    return engineBelow(window->contentItem());
}

QCoro::Task<std::optional<QVariant>> QmlDialogHost::run(QString qmlFile, QVariantMap properties) const
{
    QPointer<QQuickWindow> window = currentWindow();
    QQmlEngine *engine = engineOf(window);
    if (!window || !engine) {
        qCWarning(lcDialogs) << "no window to show" << qmlFile << "in";
        co_return std::nullopt;
    }

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Varnex/Shared/") + qmlFile));
    QObject *dialog = component.createWithInitialProperties(properties, engine->rootContext());
    if (!dialog) {
        qCWarning(lcDialogs) << "cannot create" << qmlFile << component.errorString();
        co_return std::nullopt;
    }
    // Set before newQObject() below, which would otherwise leave the dialog to the JavaScript
    // garbage collector.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // As a child of the content item the dialog is destroyed with the window, which ends the wait
    // through onGone().
    dialog->setParent(window->contentItem());
    // A popup opens in the window of its parent item.
    QQmlProperty::write(dialog, QStringLiteral("parent"), QVariant::fromValue(window->contentItem()));
    // After the answer, the dialog goes once its closing transition is over.
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));

    // Answers arrive queued, so the caller resumes from the event loop rather
    // than inside the dialog's own signal handler.
    auto *catcher = new AnswerCatcher;
    // deleteLater() rather than delete, because the coroutine may be resumed from inside the
    // catcher's own finished() signal.
    const auto dropCatcher = qScopeGuard([catcher] { catcher->deleteLater(); });
    const QMetaObject *meta = dialog->metaObject();
    const int signalIndex = meta->indexOfSignal("answered(QVariant)");
    if (signalIndex < 0) {
        qCWarning(lcDialogs) << qmlFile << "has no answered(var) signal";
        delete dialog;
        co_return std::nullopt;
    }
    QObject::connect(dialog, meta->method(signalIndex), catcher,
                     catcher->metaObject()->method(catcher->metaObject()->indexOfSlot("onAnswered(QVariant)")),
                     Qt::QueuedConnection);
    // Queued like the answer, so an answer given before the dialog is destroyed is also delivered
    // before it.
    QObject::connect(dialog, &QObject::destroyed, catcher, &AnswerCatcher::onGone, Qt::QueuedConnection);

    QJSValue self = engine->newQObject(dialog);
    QJSValue result = self.property(QStringLiteral("show")).callWithInstance(self);
    if (result.isError()) {
        qCWarning(lcDialogs) << qmlFile << "show() failed:" << result.toString();
        delete dialog;
        co_return std::nullopt;
    }

    // finished() is emitted once, so waiting for it after the catcher is done would never end.
    if (!catcher->done) co_await SignalWait::nextEmission(catcher, &AnswerCatcher::finished);
    co_return catcher->answer;
}

#include "qmldialoghost.moc"
