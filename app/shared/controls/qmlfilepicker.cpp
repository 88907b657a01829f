/*
 * Runs one QML picker in file or folder mode through QmlDialogHost and converts the URLs it
 * answers with into local paths. Cancelling and a failed dialog both come back as an empty result.
 */
#include "qmlfilepicker.h"

#include <QUrl>
#include <QVariantList>

QmlFilePicker::QmlFilePicker(QmlDialogHost::WindowProvider windowProvider) : m_host(std::move(windowProvider)) {}

QCoro::Task<QStringList> QmlFilePicker::pickFiles(QString title)
{
    const QString file = QStringLiteral("VXFilePicker.qml");
    const QVariantMap properties{{QStringLiteral("title"), title}, {QStringLiteral("folderMode"), false}};
    const auto answer = co_await m_host.run(file, properties);
    QStringList paths;
    if (!answer || !answer->isValid() || answer->isNull()) co_return paths;
    for (const QVariant &value : answer->toList()) {
        // A picked entry without a local path (a remote location) is dropped.
        const QUrl url(value.toString());
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.append(url.toLocalFile());
    }
    co_return paths;
}

QCoro::Task<std::optional<QString>> QmlFilePicker::pickFolder(QString title, QString startFolder)
{
    const QString file = QStringLiteral("VXFilePicker.qml");
    QVariantMap properties{{QStringLiteral("title"), title}, {QStringLiteral("folderMode"), true}};
    // The picker gets a URL, not a path; the property is left out when there is no start folder.
    if (!startFolder.isEmpty()) properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(startFolder));
    const auto answer = co_await m_host.run(file, properties);
    if (!answer || !answer->isValid() || answer->isNull()) co_return std::nullopt;
    const QUrl url(answer->toString());
    // A folder without a local path is reported like a cancelled choice.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) co_return std::nullopt;
    co_return url.toLocalFile();
}
