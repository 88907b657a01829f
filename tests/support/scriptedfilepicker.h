#pragma once
// A FilePicker for tests: answers from a script and records what was asked.
//
//   ScriptedFilePicker picker;
//   picker.answerFiles({"/tmp/a.txt"});        // next pickFiles() -> these paths
//   picker.answerFolder("/home/me/Downloads"); // next pickFolder() -> this folder
//   picker.answerFolder(std::nullopt);         // next pickFolder() -> cancelled
//
// A request with no scripted answer waits until the test gives one.
#include "shared/controls/filepicker.h"

#include <QList>
#include <QObject>
#include <deque>

class ScriptedFilePicker : public QObject, public FilePicker
{
    Q_OBJECT
public:
    struct FolderRequest
    {
        QString title;
        QString startFolder;
    };

    void answerFiles(QStringList paths);
    void answerFolder(std::optional<QString> folder);

    const QStringList &fileRequests() const { return m_fileRequests; } // titles
    const QList<FolderRequest> &folderRequests() const { return m_folderRequests; }

    QCoro::Task<QStringList> pickFiles(QString title) override;
    QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startFolder) override;

Q_SIGNALS:
    void scriptChanged();

private:
    std::deque<QStringList> m_files;
    std::deque<std::optional<QString>> m_folders;
    QStringList m_fileRequests;
    QList<FolderRequest> m_folderRequests;
};
