#pragma once
// The browser controller of one route visit ("/browser/:serverId"): opens the
// connection to that server (behind the trust prompt), lists its folders,
// keeps the sidebar's folder tree and server entries, follows the server's
// transfers in the queue and answers the sidebar's server actions. The views
// read its values through FileBrowserScreenWrapper; file actions run in
// BrowserFileActions against this object (BrowserActionContext).
//
// Everything runs on the UI thread. Listings, tree expansions and transfer
// updates may overlap: the listing started last decides which folder is
// shown (an earlier one still under way is dropped); of the others, the last
// to complete decides. A large folder shows while it is being read. A flow
// that waited checks afterwards that the controller still exists (the screen
// is still shown) before it changes anything; otherwise it drops its result.
// The connection stays open when the screen goes away.
#include "browseractioncontext.h"
#include "browserserveritem.h"
#include "browserserverlink.h"
#include "core/transfers/transferitemdata.h"
#include "core/transfers/transfermodel.h"
#include "fileitemmodel.h"
#include "foldertreeitem.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class AppRouter;
class BrowserServersModel;
class DialogPresenter;
class FileOperationsService;
class FileRowsModel;
class FolderTreeModel;
class SettingsNotifier;
class TransferQueue;
class TrustPromptPresenter;
class VXSnackbar;

class FileBrowserScreenWrapperState : public QObject, public BrowserActionContext
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString serverId;
        // false only for "?autoConnect=false": the screen then waits in its welcome state.
        bool autoConnect = true;
    };
    struct Uses
    {
        std::shared_ptr<BrowserServerLink> link;
        std::shared_ptr<FileOperationsService> files;
        std::shared_ptr<TransferQueue> queue;
        std::shared_ptr<SettingsNotifier> settings;
        std::shared_ptr<TrustPromptPresenter> trustPrompt;
        std::shared_ptr<DialogPresenter> dialogs;
        AppRouter *router = nullptr;
        VXSnackbar *snackbar = nullptr; // null: VXSnackbar::instance()
    };
    // What the page shows, decided from the state at every change.
    enum class PageState { loadingServers, serversFailed, connecting, browser };

    // Starts on the next turn of the event loop (after the first frame):
    // connects when autoConnect, and follows the transfers in any case.
    FileBrowserScreenWrapperState(Inputs inputs, Uses uses, QObject *parent = nullptr);
    ~FileBrowserScreenWrapperState() override;

    // --- values of the view contract ---------------------------------------
    PageState pageState() const;
    // "Error: {message}" while the server list failed, else "".
    QString pageError() const;
    QString serverId() const override { return m_inputs.serverId; }
    // The folder shown; "/" while not connected.
    QString currentPath() const override;
    bool isConnected() const { return m_isConnected; }
    bool isConnecting() const { return m_isConnecting; }
    // A listing or a file action is in progress; false while not connected.
    bool isLoading() const { return m_isConnected && m_isLoading; }
    // While loading: the rows shown are the first part of the folder being
    // read, not the previous folder's.
    bool isListingIncomplete() const { return isLoading() && m_listingIncomplete; }
    // Neither connected, nor connecting, nor failed.
    bool showWelcome() const;
    // The failure shown in the error state; none while connected.
    std::optional<QString> error() const;
    // The last failure as recorded, also while connected (a failed listing).
    std::optional<QString> recordedError() const { return m_error; }
    bool canRetry() const { return error().has_value(); }
    bool canExtractArchives() const { return m_isConnected && m_canExtract; }
    // Node.js and the SSH console: an SFTP profile while connected.
    bool isSshSupported() const;
    // The setting; true while not connected.
    bool confirmDelete() const;

    // The listing of currentPath, hidden entries included, in the engine's order.
    QList<FileItemModel> files() const override { return m_files; }
    const QList<FolderTreeItem> &folderTree() const { return m_folderTree; }
    const QSet<QString> &expandedFolders() const { return m_expandedFolders; }
    // The panel's rows: running, then waiting, then paused, each in the order
    // first stored; then the finished ones, newest first. Empty while not connected.
    QList<TransferItemData> transferRows() const;
    // One entry per profile in list order; empty while signed out.
    QList<BrowserServerItem> serverItems() const;

    // Display models, kept in step with the values above.
    FileRowsModel *rows() const { return m_rows; }
    FolderTreeModel *treeModel() const { return m_treeModel; }
    BrowserServersModel *serversModel() const { return m_serversModel; }

    // --- actions of the view contract (ignored while not offered) ----------
    void serverSelect(const QString &id);
    void serverEdit(const QString &id);
    void serverDelete(const QString &id);
    void serverDisconnect(const QString &id);
    void addServer();
    void openSettings();
    // Lists a folder; connected only.
    void navigate(const QString &path);
    // Connected: lists the folder again. Welcome state: connects.
    void refresh();
    // Error state: connects again.
    void retry();
    void folderExpand(const QString &path);
    void openNodeJs();
    void openSSHConsole();
    void transferPause(const QString &id);
    void transferResume(const QString &id);
    void transferCancel(const QString &id);
    // The panel's own controls: retry a failed or cancelled transfer, remove
    // a finished one from the history, pause every running one of this server.
    void transferRetry(const QString &id);
    void transferRemove(const QString &id);
    void transferPauseAll();
    void clearCompleted();

    // --- BrowserActionContext ------------------------------------------------
    bool isShown() const override { return !m_disposed; }
    void setLoading(bool loading) override;
    QCoro::Task<void> reload() override;

    // --- the algorithms, awaitable for tests -------------------------------
    QCoro::Task<void> _initializeConnection();
    QCoro::Task<void> _loadInitialDirectory();
    QCoro::Task<void> _loadDirectory(QString path);
    QCoro::Task<void> _handleFolderExpand(QString path);
    QCoro::Task<void> _handleServerDisconnect(QString id);
    // false: not confirmed, no such profile, or the removal failed.
    QCoro::Task<bool> _handleServerDelete(QString id);
    void _handleOpenSSHConsole();
    void _handleClearCompleted();

Q_SIGNALS:
    // Any value of the contract may have changed.
    void changed();

private:
    void start();
    void _subscribeToTransfers();
    // Replaces the connection subscription: only events of this server count.
    void followConnectionEvents();
    void onConnectionEvent(const BrowserConnectionEvent &event);
    void onTransferUpdated(const TransferModel &record);
    void storeTransfer(const TransferModel &record);
    std::optional<ServerModel> profile(const QString &id) const;
    // Applies the state to the models and tells the views.
    void publish();
    void setFiles(QList<FileItemModel> files);
    // The folder a refresh lists: the one being listed (where the user is
    // going), else the one shown. A refresh never undoes a navigation.
    QString folderToList() const;
    // More of the listing being read: to the rows without a reset.
    void appendFiles(QList<FileItemModel> files);
    VXSnackbar *snackbar() const;

    Inputs m_inputs;
    Uses m_uses;

    QString m_currentPath = QStringLiteral("/");
    bool m_isLoading = false;
    // Counts listings started; a batch or result of an older one is dropped.
    quint64 m_listingSerial = 0;
    std::optional<QString> m_listingPath; // the folder of the listing under way
    bool m_listingIncomplete = false;
    bool m_isConnecting = false;
    std::optional<QString> m_error;
    QList<FileItemModel> m_files;
    QList<FolderTreeItem> m_folderTree;
    QSet<QString> m_expandedFolders;
    // This server's transfers by id, with the order in which ids were first stored.
    QHash<QString, TransferModel> m_transfers;
    QList<QString> m_transferOrder;
    bool m_isConnected = false;
    bool m_canExtract = false;
    bool m_disposed = false;
    QMetaObject::Connection m_connectionSubscription;
    QMetaObject::Connection m_transferSubscription;

    FileRowsModel *m_rows;
    FolderTreeModel *m_treeModel;
    BrowserServersModel *m_serversModel;
    // What the rows model shows now: the listing generation and whether connected.
    quint64 m_filesGeneration = 0;
    quint64 m_shownGeneration = ~quint64(0);
};
