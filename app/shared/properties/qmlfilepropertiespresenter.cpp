#include "qmlfilepropertiespresenter.h"

#include "filepropertiesstate.h"

#include <QQmlEngine>
#include <memory>

QmlFilePropertiesPresenter::QmlFilePropertiesPresenter(QmlDialogHost::WindowProvider windowProvider)
    : m_host(std::move(windowProvider))
{}

QCoro::Task<void> QmlFilePropertiesPresenter::show(PropertiesEntry entry, std::optional<qint64> itemCount,
                                                   PermissionAction onPermissionsChanged)
{
    // The state stays until the dialog has answered (closed), and goes after
    // it: the dialog's own deletion is queued first.
    std::shared_ptr<FilePropertiesState> state(
        new FilePropertiesState(std::move(entry), itemCount, std::move(onPermissionsChanged)),
        [](FilePropertiesState *s) { s->deleteLater(); });
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    const QVariantMap properties{{QStringLiteral("details"), QVariant::fromValue<QObject *>(state.get())}};
    auto shown = m_host.run(QStringLiteral("FilePropertiesDialog.qml"), properties);
    co_await std::move(shown);
}
