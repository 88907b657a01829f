/*
 * Runs one visit to a server's browser page as a set of QCoro coroutines and signal handlers over
 * shared services. Each of them changes plain member state and then calls publish(), which pushes
 * that state into the three display models and emits changed(). Opening goes from start() through
 * _initializeConnection() to the link, whose connected event sets the connected flag and begins
 * the first listing. Listings carry a serial number so that a newer one silences the older, and
 * file lists carry a generation number so that the rows model is reset only when needed. While no
 * connection is up, the accessors and publish() mask path, files, tree and transfers instead of
 * relying on the members being cleared.
 */
#include "filebrowserscreenwrapperstate.h"

#include "browserserversmodel.h"
#include "core/router/approuter.h"
#include "core/settings/settingsnotifier.h"
#include "core/transfers/transferqueue.h"
#include "core/trust/runwithtrustprompt.h"
#include "core/trust/trustchallengeexception.h"
#include "engine/apierror.h"
#include "fileoperationsservice.h"
#include "filerowsmodel.h"
#include "foldertree.h"
#include "foldertreemodel.h"
#include "l10n/l10n.h"
#include "shared/controls/dialogpresenter.h"
#include "shared/controls/vxsnackbar.h"

#include <QPointer>
#include <algorithm>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <utility>

namespace {

constexpr int disconnectedMessageMs = 2000;
constexpr int requiresSftpMessageMs = 4000;

// The pointer form of dynamic_cast gives null for other exception types instead of throwing, so
// anything that is not an ApiError falls through to what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

// A path segment or query value of a route location.
QString encoded(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// These two predicates, the paused test and isFinished() split the transfers into the sections
// built by transferRows(). transferPauseAll() uses the running one too, so a change here also
// changes what gets paused.
bool isRunning(TransferStatus s) { return s == TransferStatus::connecting || s == TransferStatus::transferring; }
bool isWaiting(TransferStatus s) { return s == TransferStatus::pending || s == TransferStatus::queued; }

} // namespace

// The three models are children of this object and are deleted with it, so views must not keep
// them longer than the controller.
FileBrowserScreenWrapperState::FileBrowserScreenWrapperState(Inputs inputs, Uses uses, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_uses(std::move(uses)), m_rows(new FileRowsModel(this)),
      m_treeModel(new FolderTreeModel(this)), m_serversModel(new BrowserServersModel(this))
{
    // Set before the first publish(), so the rows model already filters by the current setting
    // when it receives its first list.
    m_rows->setShowHidden(m_uses.settings->state().showHiddenFiles);
    connect(m_uses.settings.get(), &SettingsNotifier::changed, this, [this] {
        m_rows->setShowHidden(m_uses.settings->state().showHiddenFiles);
        Q_EMIT changed(); // confirmDelete
    });
    // This and the next two connections go straight to publish(), because names, sign-in and
    // connection marks are read from the link each time serverItems() builds its list; no copy of
    // them is kept here.
    connect(m_uses.link.get(), &BrowserServerLink::serversChanged, this, &FileBrowserScreenWrapperState::publish);
    connect(m_uses.link.get(), &BrowserServerLink::signedInChanged, this, &FileBrowserScreenWrapperState::publish);
    // Every server's entry shows whether it is connected, not only this one's.
    connect(m_uses.link.get(), &BrowserServerLink::connectionEvent, this, &FileBrowserScreenWrapperState::publish);
    publish();
    // After the first frame.
    QTimer::singleShot(0, this, &FileBrowserScreenWrapperState::start);
}

// isShown() reads this flag. The coroutines of this class do not use it after a wait; they test a
// QPointer, which can still be asked once the object is gone.
FileBrowserScreenWrapperState::~FileBrowserScreenWrapperState() { m_disposed = true; }

VXSnackbar *FileBrowserScreenWrapperState::snackbar() const
{
    return m_uses.snackbar ? m_uses.snackbar : VXSnackbar::instance();
}

void FileBrowserScreenWrapperState::start()
{
    // Without autoConnect nothing is opened here and the page stays in its welcome state until
    // refresh() connects.
    if (m_inputs.autoConnect) {
        if (m_uses.link->listStatus() == BrowserServerLink::ListStatus::loading) {
            // Opened before the list was read (a start on this route): "not
            // found" would be wrong for a profile that is about to appear.
            auto pending = std::make_shared<QMetaObject::Connection>();
            *pending = connect(m_uses.link.get(), &BrowserServerLink::serversChanged, this, [this, pending] {
                // serversChanged may come while the list is still loading, so the wait goes on
                // until the status is a value or an error.
                if (m_uses.link->listStatus() == BrowserServerLink::ListStatus::loading) return;
                // Ends the wait before connecting, otherwise every later change of the server list
                // would start another connection attempt. The handle lives behind a shared pointer
                // because connect() returns it only after the lambda has been made.
                disconnect(*pending);
                _initializeConnection();
            });
        } else {
            _initializeConnection();
        }
    }
    _subscribeToTransfers();
}

// --- values ------------------------------------------------------------------

FileBrowserScreenWrapperState::PageState FileBrowserScreenWrapperState::pageState() const
{
    // The state of the server list comes first: while it loads or has failed, the page shows that
    // even if a connection is being opened. Failed connections are part of the browser state and
    // are told apart by error().
    switch (m_uses.link->listStatus()) {
    case BrowserServerLink::ListStatus::loading: return PageState::loadingServers;
    case BrowserServerLink::ListStatus::error: return PageState::serversFailed;
    case BrowserServerLink::ListStatus::value: break;
    }
    return m_isConnecting ? PageState::connecting : PageState::browser;
}

QString FileBrowserScreenWrapperState::pageError() const
{
    if (m_uses.link->listStatus() != BrowserServerLink::ListStatus::error) return {};
    return l10n::text("router_error", {{QStringLiteral("message"), m_uses.link->listError()}});
}

QString FileBrowserScreenWrapperState::currentPath() const
{
    // m_currentPath may still hold the last folder here, since a disconnected or error event does
    // not reset it.
    return m_isConnected ? m_currentPath : QStringLiteral("/");
}

bool FileBrowserScreenWrapperState::showWelcome() const { return !m_isConnected && !m_isConnecting && !m_error; }

std::optional<QString> FileBrowserScreenWrapperState::error() const
{
    // A failed listing leaves m_error set while the connection is up. Hiding it here keeps the
    // page on the folder shown and makes canRetry() false; recordedError() still gives the text.
    if (m_isConnected) return std::nullopt;
    return m_error;
}

bool FileBrowserScreenWrapperState::isSshSupported() const
{
    if (!m_isConnected) return false;
    const std::optional<ServerModel> server = profile(m_inputs.serverId);
    return server && protocolName(server->protocol).toLower() == QLatin1String("sftp");
}

bool FileBrowserScreenWrapperState::confirmDelete() const
{
    return !m_isConnected || m_uses.settings->state().confirmDelete;
}

std::optional<ServerModel> FileBrowserScreenWrapperState::profile(const QString &id) const
{
    const QList<ServerModel> servers = m_uses.link->servers();
    for (const ServerModel &s : servers)
        if (s.id == id) return s;
    return std::nullopt;
}

QList<TransferItemData> FileBrowserScreenWrapperState::transferRows() const
{
    // Relies on every id in m_transferOrder having a record in m_transfers, as the lookups are
    // dereferenced unchecked. With A completed, B running, C paused, D completed and E running,
    // stored in that order, the result is B, E, C, D, A.
    QList<TransferItemData> rows;
    if (!m_isConnected) return rows;
    rows.reserve(m_transferOrder.size());
    const std::function<bool(TransferStatus)> groups[] = {isRunning, isWaiting,
                                                          [](TransferStatus s) { return s == TransferStatus::paused; }};
    for (const auto &inGroup : groups)
        for (const QString &id : m_transferOrder) {
            const TransferModel &record = *m_transfers.constFind(id);
            if (inGroup(record.status)) rows.append(toTransferItemData(record));
        }
    // Walked backwards because ids are stored oldest first, while finished transfers are shown
    // newest first.
    for (auto it = m_transferOrder.crbegin(); it != m_transferOrder.crend(); ++it) {
        const TransferModel &record = *m_transfers.constFind(*it);
        if (isFinished(record.status)) rows.append(toTransferItemData(record));
    }
    return rows;
}

QList<BrowserServerItem> FileBrowserScreenWrapperState::serverItems() const
{
    QList<BrowserServerItem> items;
    if (!m_uses.link->isSignedIn()) return items;
    const QList<ServerModel> servers = m_uses.link->servers();
    items.reserve(servers.size());
    for (const ServerModel &s : servers) {
        BrowserServerItem item;
        item.id = s.id;
        item.name = s.name;
        item.protocol = protocolName(s.protocol);
        item.isConnected = m_uses.link->isConnected(s.id);
        item.isFavorite = s.isFavorite;
        // Only the visited server has a tree in this controller, so the entries of other servers
        // keep their default one, even when the link reports them connected.
        if (s.id == m_inputs.serverId && m_isConnected) item.folderTree = m_folderTree;
        items.append(std::move(item));
    }
    return items;
}

// Raises the generation so that the next publish() resets the rows model. It does not publish
// itself, which lets callers change path and flags first and show everything in one step.
void FileBrowserScreenWrapperState::setFiles(QList<FileItemModel> files)
{
    m_files = std::move(files);
    ++m_filesGeneration;
}

QString FileBrowserScreenWrapperState::folderToList() const { return m_listingPath.value_or(m_currentPath); }

void FileBrowserScreenWrapperState::appendFiles(QList<FileItemModel> files)
{
    // The rows model can be extended directly only if it shows this very list. If not, for
    // instance because publish() emptied it while disconnected, only m_files grows and the next
    // publish() with a connection hands over the whole list. The generation stays as it is, since
    // a new one would cause the reset this method avoids.
    const bool inStep = m_shownGeneration == m_filesGeneration;
    // Must come before the next line, which moves the batch away.
    if (inStep) m_rows->appendFiles(files);
    m_files.append(std::move(files));
}

void FileBrowserScreenWrapperState::publish()
{
    // Asked again at each publish(), and a service that throws counts as not supporting
    // extraction. While disconnected the old answer stays, but canExtractArchives() also tests the
    // connection.
    if (m_isConnected) {
        // The session belongs to this server: ask which actions its protocol allows.
        try {
            m_canExtract = m_uses.files->isExtractSupported();
        } catch (const std::exception &) {
            m_canExtract = false;
        }
    }
    // The rows model is reset only when what it shows changed.
    const quint64 shown = m_isConnected ? m_filesGeneration : ~quint64(0) - 1;
    // "Not connected" has its own value, one below the largest, which differs from the initial
    // largest value, so the first publish() always fills the model. Example: generation 7 is
    // shown, an error event empties the rows, and when the connection returns 7 differs from the
    // marker, so m_files is shown again.
    if (shown != m_shownGeneration) {
        m_shownGeneration = shown;
        m_rows->setFiles(m_isConnected ? m_files : QList<FileItemModel>{});
    }
    m_treeModel->setTree(m_isConnected ? m_folderTree : QList<FolderTreeItem>{}, currentPath());
    m_serversModel->setItems(serverItems(), m_inputs.serverId);
    Q_EMIT changed();
}

// --- connection ---------------------------------------------------------------

QCoro::Task<void> FileBrowserScreenWrapperState::_initializeConnection()
{
    // These locals live in the coroutine frame and stay valid if the controller is destroyed
    // during a wait. After each co_await, shown has to be tested before any member is touched.
    const QPointer<FileBrowserScreenWrapperState> shown(this);
    const std::shared_ptr<BrowserServerLink> link = m_uses.link;
    const std::shared_ptr<TrustPromptPresenter> trustPrompt = m_uses.trustPrompt;
    const QString serverId = m_inputs.serverId;

    // 1. Only one server is open at a time.
    const std::optional<QString> other = link->connectedServerId();
    if (other && *other != serverId) link->closeServer(*other);

    // 2. Already open (back from another screen): show it again.
    if (link->isConnected(serverId)) {
        // Also here, so that a later disconnect of this server reaches the page.
        followConnectionEvents();
        // Set by hand because the session was opened earlier, so no connected event will come to
        // do it.
        m_isConnected = true;
        m_isConnecting = false;
        publish();
        bool loaded = true;
        try {
            QCoro::Task<void> loading = _loadInitialDirectory();
            co_await std::move(loading);
        } catch (const std::exception &) {
            loaded = false;
        }
        if (!shown) co_return;
        // Reached when asking for the home directory throws, a sign that the session no longer
        // works. A folder that merely fails to list does not end here, because _loadDirectory()
        // records that itself.
        if (!loaded) {
            m_isConnected = false;
            publish();
        }
        // The flag is false after the failure above, and also when a disconnect arrived during the
        // wait. In both cases the steps below open the connection anew.
        if (m_isConnected) co_return;
    }

    // 3. The profile.
    const std::optional<ServerModel> server = profile(serverId);
    if (!server) {
        m_isConnecting = false;
        m_error = qtTrId("router_serverNotFound");
        publish();
        co_return;
    }

    // 4. The stored password is read by the connection itself, once, when it opens.

    // 5. Follow this server's connection events from now on.
    m_isConnecting = true;
    // Clearing the old error before the first wait of this path also makes canRetry() false, so
    // pressing retry twice does not open twice.
    m_error.reset();
    followConnectionEvents();
    publish();

    // 6. Open it, asking about its identity when needed.
    enum class Outcome { opened, failed, refused };
    // The result is only noted inside the try block and acted on after the check of shown, so that
    // neither handler touches a controller that may be gone.
    Outcome outcome = Outcome::failed;
    try {
        // The action captures copies of the link and the profile and not this, so it stays valid
        // however long the prompt keeps it.
        const ServerModel s = *server;
        const std::function<QCoro::Task<bool>()> action = [link, s] { return link->openServer(s); };
        QCoro::Task<bool> opening = runWithTrustPrompt<bool>(QPointer<QObject>(this), action, trustPrompt);
        const bool opened = co_await std::move(opening);
        outcome = opened ? Outcome::opened : Outcome::failed;
    } catch (const TrustChallengeException &) {
        outcome = Outcome::refused;
    } catch (const std::exception &) {
        outcome = Outcome::failed;
    }
    if (!shown) co_return;
    switch (outcome) {
    case Outcome::opened: break; // the events have updated the state
    case Outcome::failed:
        // The error event of this failure is still on its way: the general
        // text comes after it, so it is the one left on the page.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The controller is the context object of this queued call, so Qt drops the call
                // if the controller is destroyed before it is delivered.
                m_isConnecting = false;
                m_error = qtTrId("router_failedToConnect");
                publish();
            },
            Qt::QueuedConnection);
        break;
    case Outcome::refused:
        m_isConnecting = false;
        m_error = qtTrId("trust_connectionRefused");
        publish();
        break;
    }
}

void FileBrowserScreenWrapperState::followConnectionEvents()
{
    // _initializeConnection() may come here several times in one visit, by its steps 2 and 5 or by
    // a retry. Without the disconnect each call would add a handler, and one connected event would
    // start several initial listings. Disconnecting the empty handle of the first call does
    // nothing.
    disconnect(m_connectionSubscription);
    m_connectionSubscription = connect(m_uses.link.get(), &BrowserServerLink::connectionEvent, this,
                                       &FileBrowserScreenWrapperState::onConnectionEvent);
}

void FileBrowserScreenWrapperState::onConnectionEvent(const BrowserConnectionEvent &event)
{
    // The link reports events of all servers through one signal; those of the others reach only
    // the plain publish() connected in the constructor.
    if (event.serverId != m_inputs.serverId) return;
    switch (event.type) {
    case BrowserConnectionEvent::Type::connecting:
        m_isConnecting = true;
        m_error.reset();
        break;
    case BrowserConnectionEvent::Type::connected:
        m_isConnected = true;
        m_isConnecting = false;
        m_error.reset();
        // Published before the listing starts, so the page leaves its connecting state without
        // waiting for the server's first answer. The return skips the publish() below, which would
        // repeat this one.
        publish();
        _loadInitialDirectory();
        return;
    case BrowserConnectionEvent::Type::disconnected:
        m_isConnected = false;
        m_isConnecting = false;
        // Path and tree are left in place; currentPath() and publish() hide them while not
        // connected. The error event below keeps the files as well.
        setFiles({});
        break;
    case BrowserConnectionEvent::Type::error:
        m_isConnected = false;
        m_isConnecting = false;
        m_error = event.message;
        break;
    }
    publish();
}

// --- listings -----------------------------------------------------------------

QCoro::Task<void> FileBrowserScreenWrapperState::_loadInitialDirectory()
{
    if (!m_isConnected) co_return;
    const QPointer<FileBrowserScreenWrapperState> shown(this);
    const std::shared_ptr<FileOperationsService> files = m_uses.files;
    QCoro::Task<QString> asking = files->getCurrentDirectory();
    const QString home = co_await std::move(asking);
    if (!shown) co_return;
    // Set before the listing, so that home is already the folder shown if its listing fails.
    m_currentPath = home;
    publish();
    bool listed = true;
    try {
        QCoro::Task<void> loading = _loadDirectory(home);
        co_await std::move(loading);
    } catch (const std::exception &) {
        listed = false;
    }
    if (listed || !shown) co_return;
    QCoro::Task<void> loadingRoot = _loadDirectory(QStringLiteral("/"));
    co_await std::move(loadingRoot);
}

QCoro::Task<void> FileBrowserScreenWrapperState::_loadDirectory(QString path)
{
    // The path parameter is taken by value because the coroutine goes on after its caller has
    // returned, when a reference could dangle.
    if (!m_isConnected) co_return;
    const QPointer<FileBrowserScreenWrapperState> shown(this);
    const std::shared_ptr<FileOperationsService> files = m_uses.files;
    // Starting a listing outdates all earlier ones. If folder A runs as number 4 and the user
    // opens B as number 5, A's next batch is answered with false and A's end changes nothing.
    const quint64 serial = ++m_listingSerial;
    // Kept apart from m_currentPath until the first batch arrives, so a refresh in between lists
    // the folder the user is going to.
    m_listingPath = path;
    m_isLoading = true;
    m_listingIncomplete = false;
    m_error.reset();
    publish();

    // The first batch takes the place of the folder shown, later ones are
    // appended; the folder shown before comes back if the listing fails.
    struct Before
    {
        // Shared between the batch callback and the code after the wait: the callback saves the
        // old folder here, the failure branch takes it back.
        bool replaced = false;
        QList<FileItemModel> files;
        QString path;
    };
    auto before = std::make_shared<Before>();
    auto onBatch = [this, shown, serial, path, before](QList<FileItemModel> batch) {
        // The order matters: m_listingSerial is a member and may be read only once shown has
        // proved that the controller exists.
        if (!shown || serial != m_listingSerial) return false;
        if (before->replaced) {
            appendFiles(std::move(batch));
            return true;
        }
        before->replaced = true;
        // The old files and path are moved out, not copied. m_files is empty until setFiles()
        // below, and no publish() may run in between.
        before->files = std::exchange(m_files, {});
        before->path = std::exchange(m_currentPath, path);
        m_listingIncomplete = true;
        setFiles(std::move(batch));
        // Only the first batch is published, as it changes path, flags and rows together. Later
        // batches reach the rows through appendFiles().
        publish();
        return true;
    };

    std::optional<QString> failure;
    try {
        QCoro::Task<void> listingTask = files->listDirectoryInBatches(path, onBatch);
        co_await std::move(listingTask);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // An outdated listing leaves the loading flags and m_listingPath alone, since they now
    // describe the newer one.
    if (!shown || serial != m_listingSerial) co_return;
    m_listingPath.reset();
    m_isLoading = false;
    m_listingIncomplete = false;
    if (failure) {
        // The previous listing stays.
        if (before->replaced) {
            m_currentPath = before->path;
            setFiles(std::move(before->files));
        }
        m_error = l10n::text("router_failedToLoadDirectory", {{QStringLiteral("error"), *failure}});
    } else {
        // A listing that succeeds without any batch is an empty folder. Without this line the
        // files of the previous folder would appear under the new path, and the assignment of
        // m_currentPath below is needed for the same case.
        if (!before->replaced) setFiles({});
        // Built from m_files, which by now holds all batches, and from the set of expanded
        // folders, so it has to wait until the listing is complete.
        const QList<FolderTreeItem> nodes = foldertree::nodesOf(m_files, m_expandedFolders);
        m_folderTree = foldertree::afterListing(m_folderTree, path, nodes);
        m_currentPath = path;
    }
    publish();
}

QCoro::Task<void> FileBrowserScreenWrapperState::_handleFolderExpand(QString path)
{
    if (!m_isConnected) co_return;
    // Membership in the set decides the direction of the toggle. Closing needs no request to the
    // server and ends here.
    if (m_expandedFolders.contains(path)) {
        m_expandedFolders.remove(path);
        m_folderTree = foldertree::changeNode(m_folderTree, path, [](const FolderTreeItem &node) {
            return node.copyWith(std::nullopt, std::nullopt, false);
        });
        publish();
        co_return;
    }
    const QPointer<FileBrowserScreenWrapperState> shown(this);
    const std::shared_ptr<FileOperationsService> files = m_uses.files;
    // Inserted before the wait, so a second toggle during the listing takes the closing branch
    // above instead of sending another request.
    m_expandedFolders.insert(path);
    m_folderTree = foldertree::changeNode(m_folderTree, path,
                                          [](const FolderTreeItem &node) { return node.copyWith(std::nullopt, true, true); });
    publish();

    std::optional<QList<FileItemModel>> listing;
    try {
        QCoro::Task<QList<FileItemModel>> listingTask = files->listDirectory(path);
        listing = co_await std::move(listingTask);
    } catch (const std::exception &) {
        listing.reset();
    }
    if (!shown) co_return;
    // The tree and the expanded set are read again after the wait, so changes made by other
    // listings in the meantime are built upon and not overwritten.
    if (listing) {
        m_folderTree =
            foldertree::replaceChildren(m_folderTree, path, foldertree::nodesOf(*listing, m_expandedFolders));
    } else {
        // It stays marked open, so that the next toggle lists it again.
        m_folderTree = foldertree::changeNode(
            m_folderTree, path, [](const FolderTreeItem &node) { return node.copyWith(std::nullopt, false); });
        m_expandedFolders.remove(path);
    }
    publish();
}

void FileBrowserScreenWrapperState::setLoading(bool loading)
{
    // File actions and listings share this one flag and nothing counts overlapping users: the last
    // write decides, so the end of a listing also clears a flag set here.
    m_isLoading = loading;
    publish();
}

QCoro::Task<void> FileBrowserScreenWrapperState::reload() { return _loadDirectory(folderToList()); }

// --- transfers ------------------------------------------------------------------

void FileBrowserScreenWrapperState::storeTransfer(const TransferModel &record)
{
    // A known id keeps its place when its record is updated, so rows do not jump within a section.
    // Order and records must always change together, because transferRows() looks ids up
    // unchecked.
    if (!m_transfers.contains(record.id)) m_transferOrder.append(record.id);
    m_transfers.insert(record.id, record);
}

void FileBrowserScreenWrapperState::_subscribeToTransfers()
{
    // Stores oldest first. A history of H3, H2, H1 is reversed to H1, H2, H3, which transferRows()
    // later walks backwards. If an id is in several lists, the record from the later list wins but
    // keeps its first position.
    const TransferQueue &queue = *m_uses.queue;
    QList<TransferModel> history = queue.historyTransfers(); // newest first
    std::reverse(history.begin(), history.end());
    for (const QList<TransferModel> &list :
         {history, queue.pausedTransfers(), queue.queuedTransfers(), queue.activeTransfers()})
        for (const TransferModel &record : list)
            if (record.serverId == m_inputs.serverId) storeTransfer(record);
    m_transferSubscription = connect(m_uses.queue.get(), &TransferQueue::transferUpdated, this,
                                     &FileBrowserScreenWrapperState::onTransferUpdated);
    publish();
}

void FileBrowserScreenWrapperState::onTransferUpdated(const TransferModel &record)
{
    if (record.serverId != m_inputs.serverId) return;
    // Stored even while not connected, so the panel is up to date once a connection makes it
    // visible again.
    storeTransfer(record);
    // Every finished upload or download may have changed the folder shown.
    if (record.status == TransferStatus::completed && m_isConnected) _loadDirectory(folderToList());
    publish();
}

void FileBrowserScreenWrapperState::_handleClearCompleted()
{
    // The queue's history and the local copy are cleared separately; clearing only the queue would
    // leave the finished rows in the panel.
    m_uses.queue->clearHistory(m_inputs.serverId);
    for (auto it = m_transferOrder.begin(); it != m_transferOrder.end();) {
        // The record goes first, because erase() destroys the id that *it refers to. erase()
        // returns the following element, so the iterator advances only in the other branch.
        if (isFinished(m_transfers[*it].status)) {
            m_transfers.remove(*it);
            it = m_transferOrder.erase(it);
        } else {
            ++it;
        }
    }
    publish();
}

// --- server actions ---------------------------------------------------------------

QCoro::Task<void> FileBrowserScreenWrapperState::_handleServerDisconnect(QString id)
{
    // Requests for other servers are ignored, since all the state reset below belongs to the
    // visited one.
    if (id != m_inputs.serverId) co_return;
    m_uses.link->closeServer(id);
    m_isConnected = false;
    m_isConnecting = false;
    m_currentPath = QStringLiteral("/");
    setFiles({});
    m_folderTree.clear();
    m_error.reset();
    publish();
    snackbar()->show(qtTrId("router_disconnected"), VXSnackbar::Info, disconnectedMessageMs);
}

QCoro::Task<bool> FileBrowserScreenWrapperState::_handleServerDelete(QString id)
{
    // Looked up first because the dialog needs the name; an unknown id ends without asking.
    const std::optional<ServerModel> server = profile(id);
    if (!server) co_return false;
    const QPointer<FileBrowserScreenWrapperState> shown(this);
    const std::shared_ptr<BrowserServerLink> link = m_uses.link;
    const std::shared_ptr<DialogPresenter> dialogs = m_uses.dialogs;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("delete");
    request.title = qtTrId("dialog_deleteServer_title");
    request.message = l10n::text("dialog_deleteServer_messageWithWarning", {{QStringLiteral("name"), server->name}});
    request.confirmLabel = qtTrId("common_delete");
    QCoro::Task<bool> confirmation = dialogs->confirm(request);
    const bool confirmed = co_await std::move(confirmation);
    if (!confirmed || !shown) co_return false;
    // A deleted profile does not stay open.
    if (link->isConnected(id)) link->closeServer(id);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> removal = link->removeServer(id);
        co_await std::move(removal);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The removal has been carried out or has failed whether or not the page remains, so the
    // caller still gets the true result, but without a snackbar or a change of route.
    if (!shown) co_return !failure;
    if (failure) {
        snackbar()->show(l10n::text("router_errorDeleting", {{QStringLiteral("error"), *failure}}), VXSnackbar::Error);
        co_return false;
    }
    // Deleting another server leaves this page where it is. Deleting the visited one leads to the
    // first remaining profile, or to the server list when none remains, as this route would no
    // longer have a profile.
    if (id == m_inputs.serverId) {
        const QList<ServerModel> remaining = link->servers();
        if (remaining.isEmpty())
            m_uses.router->go(QStringLiteral("/servers"));
        else
            m_uses.router->go(QStringLiteral("/browser/") + encoded(remaining.first().id));
    }
    co_return true;
}

void FileBrowserScreenWrapperState::_handleOpenSSHConsole()
{
    // Both this page's flag and the link have to agree, which covers a session that has closed
    // without its event having been handled here yet.
    if (!m_isConnected || !m_uses.link->isConnected(m_inputs.serverId)) return;
    const std::optional<ServerModel> server = profile(m_inputs.serverId);
    // The comparison ignores case. The folder travels percent-encoded in the query: "/srv/a b"
    // becomes "%2Fsrv%2Fa%20b".
    if (server && protocolName(server->protocol).toLower() == QLatin1String("sftp")) {
        // Pushed: the browser stays beneath and is there again when it closes.
        m_uses.router->push(QStringLiteral("/console/") + encoded(m_inputs.serverId) +
                            QStringLiteral("?path=") + encoded(m_currentPath));
        return;
    }
    snackbar()->show(qtTrId("ssh_requiresSftp"), VXSnackbar::Info, requiresSftpMessageMs);
}

// --- the contract's actions ------------------------------------------------------

void FileBrowserScreenWrapperState::serverSelect(const QString &id)
{
    // Encoding keeps an id within a single path segment: "a/b" gives "/browser/a%2Fb" and not two
    // segments.
    m_uses.router->go(QStringLiteral("/browser/") + encoded(id));
}

void FileBrowserScreenWrapperState::serverEdit(const QString &id)
{
    m_uses.router->push(QStringLiteral("/servers/") + encoded(id) + QStringLiteral("/edit"));
}

// The task is dropped, not awaited: a QCoro task starts at once and continues by itself. Its
// result is of use only to callers that await the underscore method directly.
void FileBrowserScreenWrapperState::serverDelete(const QString &id) { _handleServerDelete(id); }

void FileBrowserScreenWrapperState::serverDisconnect(const QString &id) { _handleServerDisconnect(id); }

void FileBrowserScreenWrapperState::addServer() { m_uses.router->push(QStringLiteral("/servers/add")); }

void FileBrowserScreenWrapperState::openSettings() { m_uses.router->push(QStringLiteral("/settings")); }

void FileBrowserScreenWrapperState::navigate(const QString &path)
{
    if (m_isConnected) _loadDirectory(path);
}

void FileBrowserScreenWrapperState::refresh()
{
    // While connecting or showing an error neither branch applies and the call does nothing;
    // leaving the error state is the job of retry().
    if (m_isConnected)
        _loadDirectory(folderToList());
    else if (showWelcome())
        _initializeConnection();
}

void FileBrowserScreenWrapperState::retry()
{
    if (canRetry()) _initializeConnection();
}

void FileBrowserScreenWrapperState::folderExpand(const QString &path)
{
    if (m_isConnected) _handleFolderExpand(path);
}

void FileBrowserScreenWrapperState::openNodeJs()
{
    if (isSshSupported()) m_uses.router->go(QStringLiteral("/nodejs/") + encoded(m_inputs.serverId));
}

void FileBrowserScreenWrapperState::openSSHConsole() { _handleOpenSSHConsole(); }

// This and the next three calls only forward the id. The stored record, and with it the row,
// changes when the queue's transferUpdated signal delivers a new one.
void FileBrowserScreenWrapperState::transferPause(const QString &id) { m_uses.queue->pause(id); }

void FileBrowserScreenWrapperState::transferResume(const QString &id) { m_uses.queue->resume(id); }

void FileBrowserScreenWrapperState::transferCancel(const QString &id) { m_uses.queue->cancel(id); }

void FileBrowserScreenWrapperState::transferRetry(const QString &id) { m_uses.queue->retry(id); }

void FileBrowserScreenWrapperState::transferRemove(const QString &id)
{
    // Unknown ids and transfers that are not finished are ignored, so a running transfer cannot
    // vanish from the panel while the queue still works on it.
    const auto it = m_transfers.constFind(id);
    if (it == m_transfers.cend() || !isFinished(it->status)) return;
    m_uses.queue->removeFromHistory(id);
    // The queue announces nothing for it.
    m_transfers.remove(id);
    m_transferOrder.removeOne(id);
    publish();
}

void FileBrowserScreenWrapperState::transferPauseAll()
{
    // A copy, because pause() may emit transferUpdated and storeTransfer() can then append to
    // m_transferOrder during the loop. The status is looked up afresh at each step; waiting
    // transfers are left alone.
    const QList<QString> ids = m_transferOrder;
    for (const QString &id : ids)
        if (isRunning(m_transfers.value(id).status)) m_uses.queue->pause(id);
}

void FileBrowserScreenWrapperState::clearCompleted()
{
    if (m_isConnected) _handleClearCompleted();
}
