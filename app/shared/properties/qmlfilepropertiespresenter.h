#pragma once
// FilePropertiesPresenter over FilePropertiesDialog.qml of Varnex.Shared,
// shown in the current window.
#include "filepropertiespresenter.h"
#include "shared/controls/qmldialoghost.h"

class QmlFilePropertiesPresenter : public FilePropertiesPresenter
{
public:
    explicit QmlFilePropertiesPresenter(QmlDialogHost::WindowProvider windowProvider = {});

    QCoro::Task<void> show(PropertiesEntry entry, std::optional<qint64> itemCount,
                           PermissionAction onPermissionsChanged) override;

private:
    QmlDialogHost m_host;
};
