#pragma once
// The system's file and folder pickers, as C++ flows wait for them: the app
// shows QtQuick.Dialogs' pickers (QmlFilePicker); tests answer from a script
// (tests/support/scriptedfilepicker.h).
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class FilePicker
{
public:
    virtual ~FilePicker() = default;

    // Local paths of the chosen files (several may be chosen); empty when cancelled.
    virtual QCoro::Task<QStringList> pickFiles(QString title) = 0;

    // The chosen folder's local path, or nothing when cancelled. An empty
    // startFolder leaves the start to the picker.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) = 0;
};
