#pragma once
// The properties dialog as the browser opens it: the app shows the QML
// dialog; tests answer from a script.
#include "propertiesentry.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class FilePropertiesPresenter
{
public:
    // Called with the new mode (the nine permission bits, 0..0777). true:
    // changed; false: not changed. An exception: not changed, and why.
    using PermissionAction = std::function<QCoro::Task<bool>(int mode)>;

    virtual ~FilePropertiesPresenter() = default;

    // Shows the dialog and completes when it closes. itemCount: folders whose
    // listing worked. Without an action the bits are shown but cannot be edited.
    virtual QCoro::Task<void> show(PropertiesEntry entry, std::optional<qint64> itemCount,
                                   PermissionAction onPermissionsChanged) = 0;
};
