/*
 * Shows the trust dialog for one challenge and returns whether it was accepted. A controller
 * holding the challenge is created per call, passed to the dialog as a property, and kept alive
 * until the dialog's view is destroyed.
 */
#include "qmltrustpromptpresenter.h"

#include "shared/controls/qmldialoghost.h"
#include "trustpromptcontroller.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

QmlTrustPromptPresenter::QmlTrustPromptPresenter(std::shared_ptr<TrustedHostsService> trustedHosts)
    : m_trustedHosts(std::move(trustedHosts))
{}

QCoro::Task<bool> QmlTrustPromptPresenter::show(QPointer<QObject> context, TrustChallenge challenge)
{
    QPointer<QQuickWindow> window;
    // A null context or one that is not an item leaves window null, which selects the empty
    // provider below.
    if (auto *item = qobject_cast<QQuickItem *>(context.data())) window = item->window();
    // The lambda holds a QPointer, so it yields null if the window is deleted.
    const QmlDialogHost host(window ? QmlDialogHost::WindowProvider([window] { return window.data(); })
                                    : QmlDialogHost::WindowProvider());

    // Kept until the dialog has answered and gone.
    auto controller = std::make_unique<TrustPromptController>(challenge, m_trustedHosts);
    // Keeps the QML engine from collecting an object that C++ owns.
    QQmlEngine::setObjectOwnership(controller.get(), QQmlEngine::CppOwnership);
    const QString file = QStringLiteral("TrustPromptDialog.qml");
    const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}};
    const auto answer = co_await host.run(file, properties);
    // The dialog still runs its closing transition bound to the controller.
    if (QObject *view = controller->view()) {
        // Ownership passes from the unique_ptr to the view's destroyed signal; otherwise the
        // controller would die when this coroutine ends.
        TrustPromptController *kept = controller.release();
        QObject::connect(view, &QObject::destroyed, kept, &QObject::deleteLater);
    }
    // A dialog that closes without an answer counts as a refusal.
    co_return answer.has_value() && answer->toBool();
}
