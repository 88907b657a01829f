#pragma once
// FilePicker over QtQuick.Dialogs' FileDialog and FolderDialog (the native
// pickers where the platform has them), shown for the current window.
#include "filepicker.h"
#include "qmldialoghost.h"

class QmlFilePicker : public FilePicker
{
public:
    explicit QmlFilePicker(QmlDialogHost::WindowProvider windowProvider = {});

    QCoro::Task<QStringList> pickFiles(QString title) override;
    QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) override;

private:
    QmlDialogHost m_host;
};
