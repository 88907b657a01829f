#pragma once
// The route object of "/browser/:serverId": what FileBrowserScreen binds to.
// Its values and actions are those of the browser controller
// (FileBrowserScreenWrapperState); file actions go to BrowserFileActions.
// An action the current state does not offer (navigating while not
// connected, a file action in the welcome state) does nothing.
#include "browserfileactions.h"
#include "browserserversmodel.h"
#include "filebrowserscreenwrapperstate.h"
#include "filerowsmodel.h"
#include "foldertreemodel.h"
#include "shared/transfers/transferitemsmodel.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class TransferGroups;

class FileBrowserScreenWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /browser/:serverId")
    // "loadingServers", "serversFailed", "connecting" or "browser".
    Q_PROPERTY(QString pageState READ pageState NOTIFY changed)
    // "Error: {message}" while the server list cannot be read.
    Q_PROPERTY(QString pageError READ pageError NOTIFY changed)
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    // "/" while not connected.
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    // A listing or file action in progress.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // While loading, the rows are the first part of the folder being read.
    Q_PROPERTY(bool isListingIncomplete READ isListingIncomplete NOTIFY changed)
    // Not connected, not connecting, no error: the welcome panel.
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY changed)
    // The error state's text; "" for none (always "" while connected).
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool canExtractArchives READ canExtractArchives NOTIFY changed)
    Q_PROPERTY(bool isNodeJsSupported READ isSshSupported NOTIFY changed)
    Q_PROPERTY(bool isSSHConsoleSupported READ isSshSupported NOTIFY changed)
    // Ask before deleting (the setting; true while not connected).
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    // Sidebar entries (roles serverId, name, protocol, isConnected, isFavorite, isSelected, hasTree).
    Q_PROPERTY(BrowserServersModel *servers READ servers CONSTANT)
    // The visible rows of this server's folder tree.
    Q_PROPERTY(FolderTreeModel *folderTree READ folderTree CONSTANT)
    // The display rows of the folder shown, in the engine's order.
    Q_PROPERTY(FileRowsModel *files READ files CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The transfers panel's rows, in panel order.
    Q_PROPERTY(TransferItemsModel *transfers READ transfers CONSTANT)
    Q_PROPERTY(int transferCount READ transferCount NOTIFY transferCountChanged)

public:
    // actions: what BrowserFileActions uses. groups: the folder transfers
    // (may be null: each transfer is its own row).
    FileBrowserScreenWrapper(FileBrowserScreenWrapperState::Inputs inputs, FileBrowserScreenWrapperState::Uses uses,
                             BrowserFileActions::Uses actions, std::shared_ptr<TransferGroups> groups,
                             QObject *parent = nullptr);
    ~FileBrowserScreenWrapper() override;

    FileBrowserScreenWrapperState *state() const { return m_state; }

    QString pageState() const;
    QString pageError() const { return m_state->pageError(); }
    QString serverId() const { return m_state->serverId(); }
    QString currentPath() const { return m_state->currentPath(); }
    bool isConnected() const { return m_state->isConnected(); }
    bool isLoading() const { return m_state->isLoading(); }
    bool isListingIncomplete() const { return m_state->isListingIncomplete(); }
    bool showWelcome() const { return m_state->showWelcome(); }
    QString error() const { return m_state->error().value_or(QString()); }
    bool canRetry() const { return m_state->canRetry(); }
    bool canExtractArchives() const { return m_state->canExtractArchives(); }
    bool isSshSupported() const { return m_state->isSshSupported(); }
    bool confirmDelete() const { return m_state->confirmDelete(); }
    BrowserServersModel *servers() const { return m_state->serversModel(); }
    FolderTreeModel *folderTree() const { return m_state->treeModel(); }
    FileRowsModel *files() const { return m_state->rows(); }
    int count() const;
    TransferItemsModel *transfers() const { return m_transfers; }
    int transferCount() const;

    // The display row's values by role name ({} outside the rows).
    Q_INVOKABLE QVariantMap row(int index) const;

    Q_INVOKABLE void serverSelect(const QString &id) { m_state->serverSelect(id); }
    Q_INVOKABLE void serverEdit(const QString &id) { m_state->serverEdit(id); }
    Q_INVOKABLE void serverDelete(const QString &id) { m_state->serverDelete(id); }
    Q_INVOKABLE void serverDisconnect(const QString &id) { m_state->serverDisconnect(id); }
    Q_INVOKABLE void addServer() { m_state->addServer(); }
    Q_INVOKABLE void openSettings() { m_state->openSettings(); }
    Q_INVOKABLE void navigate(const QString &path) { m_state->navigate(path); }
    Q_INVOKABLE void refresh() { m_state->refresh(); }
    Q_INVOKABLE void retry() { m_state->retry(); }
    Q_INVOKABLE void folderExpand(const QString &path) { m_state->folderExpand(path); }
    Q_INVOKABLE void openNodeJs() { m_state->openNodeJs(); }
    Q_INVOKABLE void openSSHConsole() { m_state->openSSHConsole(); }
    Q_INVOKABLE void transferPause(const QString &id);
    Q_INVOKABLE void transferResume(const QString &id);
    Q_INVOKABLE void transferCancel(const QString &id);
    Q_INVOKABLE void transferRetry(const QString &id);
    Q_INVOKABLE void transferRemove(const QString &id);
    Q_INVOKABLE void transferPauseAll() { m_state->transferPauseAll(); }
    Q_INVOKABLE void clearCompleted() { m_state->clearCompleted(); }

    // File actions, by the row's name; connected only.
    Q_INVOKABLE void fileOpen(const QString &name);
    Q_INVOKABLE void fileDownload(const QString &name);
    Q_INVOKABLE void fileRename(const QString &name, const QString &newName);
    Q_INVOKABLE void fileDelete(const QString &name);
    Q_INVOKABLE void fileExtract(const QString &name);
    Q_INVOKABLE void fileEdit(const QString &name);
    Q_INVOKABLE void filePreview(const QString &name);
    Q_INVOKABLE void fileProperties(const QString &name);
    Q_INVOKABLE void upload();
    // urls: a list of file: URLs (QList<QUrl> or texts); other schemes are ignored.
    Q_INVOKABLE void filesDropped(const QVariant &urls);
    Q_INVOKABLE void newFolder();
    Q_INVOKABLE void newFile();

    // The local paths of the file: URLs among `urls`.
    static QStringList localPathsOf(const QVariant &urls);

Q_SIGNALS:
    void changed();
    void countChanged();
    void transferCountChanged();

private:
    void updateTransfers();
    // The transfer ids behind a panel row (a folder group's row stands for its files).
    QStringList transferIdsOf(const QString &rowId) const;

    FileBrowserScreenWrapperState *m_state;
    TransferItemsModel *m_transfers;
    std::shared_ptr<TransferGroups> m_groups;
    // Destroyed before the controller it acts for.
    std::unique_ptr<BrowserFileActions> m_actions;
};
