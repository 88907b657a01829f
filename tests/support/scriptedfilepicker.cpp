/*
 * Resolves file and folder requests from two queues, in the order the answers were given. A
 * request is recorded first and then waits until its own queue has an entry. Both queues share one
 * signal, so a folder answer wakes a waiting pickFiles() only to wait again.
 */
#include "scriptedfilepicker.h"

#include "base/utils/signalwait.h"

void ScriptedFilePicker::answerFiles(QStringList paths)
{
    m_files.push_back(std::move(paths));
    Q_EMIT scriptChanged();
}

void ScriptedFilePicker::answerFolder(std::optional<QString> folder)
{
    m_folders.push_back(std::move(folder));
    Q_EMIT scriptChanged();
}

QCoro::Task<QStringList> ScriptedFilePicker::pickFiles(QString title)
{
    m_fileRequests.append(title);
    while (m_files.empty()) co_await SignalWait::nextEmission(this, &ScriptedFilePicker::scriptChanged);
    QStringList answer = m_files.front();
    m_files.pop_front();
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedFilePicker::pickFolder(QString title, QString startFolder)
{
    m_folderRequests.append({title, startFolder});
    while (m_folders.empty()) co_await SignalWait::nextEmission(this, &ScriptedFilePicker::scriptChanged);
    std::optional<QString> answer = m_folders.front();
    m_folders.pop_front();
    co_return answer;
}
