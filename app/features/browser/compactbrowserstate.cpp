/*
 * Derives what the compact browser shows and decides what a tap, long press, back or escape means.
 * Most answers are computed on demand from the view state's models and selection plus a few flags
 * set from outside, so the main work of the setters and connections is to send the right change
 * signals. The static decide functions hold the order of precedence; tapRow() and back() feed them
 * the current state, carry out the part that concerns selection or search, and return the action
 * so that the caller can do the rest.
 */
#include "compactbrowserstate.h"

#include "browsernamerules.h"
#include "compactrowsmodel.h"
#include "filebrowserviewstate.h"
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// Finds a role number by its name, so the code here need not know the model's own enum. A null
// model or an unknown name gives -1, which callers must check before reading data.
int roleNamed(const QAbstractItemModel *model, const QByteArray &name)
{
    return model ? model->roleNames().key(name, -1) : -1;
}

} // namespace

CompactBrowserState::CompactBrowserState(QObject *parent) : QObject(parent), m_rows(new CompactRowsModel(this))
{
    // The lambda shares ownership of the timer, which keeps it alive as long as m_clock or a copy
    // of it exists. Times are milliseconds since construction, not time of day.
    const auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };

    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_rows, signal, this, &CompactBrowserState::rowCountChanged);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &CompactBrowserState::rowCountChanged);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &CompactBrowserState::rowCountChanged);
    // selectedText(), the fallback of title() and emptyText() hold translated words too, so the
    // signals for selection, title and row count go out along with textsChanged.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT selectionChanged();
        Q_EMIT titleChanged();
        Q_EMIT rowCountChanged();
    });
}

CompactBrowserState::~CompactBrowserState() = default;

// --- rules ------------------------------------------------------------------

std::optional<QString> CompactBrowserState::parentRemotePath(const QString &path)
{
    // "/a/b/" loses its trailing slash and gives "/a"; "/a" has its last slash at 0 and gives "/".
    // The size check keeps "/" from being cut to nothing. The root, an empty path and a name
    // without a slash have no parent.
    QString at = path;
    if (at.size() > 1 && at.endsWith(QLatin1Char('/'))) at.chop(1);
    if (at.isEmpty() || at == QLatin1String("/")) return std::nullopt;
    const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    if (slash == 0) return QStringLiteral("/");
    return at.left(slash);
}

QString CompactBrowserState::stripShortcut(const QString &label)
{
    // Matches a closing parenthesis group that contains one of these key names in any letter case:
    // "Refresh (Ctrl+R)" becomes "Refresh", while "Files (12)" stays whole. The pattern is static
    // so that it is built once.
    static const QRegularExpression hint(
        QStringLiteral("\\s*\\([^)]*(?:Ctrl|Cmd|\u2318|Shift|Maj|Alt|\u2325|Option)[^)]*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString stripped = label;
    stripped.remove(hint);
    while (!stripped.isEmpty() && stripped.back().isSpace()) stripped.chop(1);
    return stripped;
}

CompactBrowserState::TapAction CompactBrowserState::decideTap(bool multiSelect, bool isFolder, bool previewable)
{
    // Selection mode comes first, so tapping a folder then toggles it instead of opening it.
    if (multiSelect) return Toggled;
    if (isFolder) return OpenFolder;
    if (previewable) return Preview;
    return OpenSheet;
}

CompactBrowserState::BackAction CompactBrowserState::decideBack(bool multiSelect, bool searchVisible,
                                                                const QString &currentPath,
                                                                std::optional<qint64> lastRootPress, qint64 now)
{
    // Each press undoes one thing, innermost first: the selection, then the search, then one
    // folder level. Only at the root does the time of the last press matter.
    if (multiSelect) return LeftMultiSelect;
    if (searchVisible) return ClosedSearch;
    if (parentRemotePath(currentPath)) return GoUp;
    // The comparison is strict: a second press exactly leaveWindowMs after the first shows the
    // hint again.
    if (lastRootPress && now - *lastRootPress < leaveWindowMs) return Leave;
    return ShowLeaveHint;
}

// --- inputs -----------------------------------------------------------------

void CompactBrowserState::setViewState(FileBrowserViewState *state)
{
    if (state == m_viewState) return;
    // Without this the previous state would go on triggering signals here after it was replaced.
    for (const auto &connection : std::as_const(m_viewConnections)) disconnect(connection);
    m_viewConnections.clear();
    m_viewState = state;
    m_rows->setSourceModel(state ? state->rows() : nullptr);
    if (state) {
        m_viewConnections << connect(state, &FileBrowserViewState::selectionChanged, this, [this] {
            // The bulk actions are worked out from the selection, so they change with it.
            Q_EMIT selectionChanged();
            Q_EMIT bulkChanged();
        });
        m_viewConnections << connect(state, &FileBrowserViewState::searchQueryChanged, this,
                                     &CompactBrowserState::rowCountChanged);
        m_viewConnections << connect(state, &FileBrowserViewState::currentPathChanged, this,
                                     &CompactBrowserState::upPathChanged);
        // The state may now hand out another model, so the connections to the old one have to be
        // renewed.
        m_viewConnections << connect(state, &FileBrowserViewState::filesChanged, this, &CompactBrowserState::watchModels);
        m_viewConnections << connect(state, &FileBrowserViewState::serversChanged, this,
                                     &CompactBrowserState::watchModels);
    }
    // Also sends the bulk, row count and title signals, which is why they are not repeated below.
    watchModels();
    Q_EMIT viewStateChanged();
    Q_EMIT selectionChanged();
    Q_EMIT upPathChanged();
}

void CompactBrowserState::watchModels()
{
    // This runs again on every model change; keeping the old connections would send each signal
    // several times.
    for (const auto &connection : std::as_const(m_modelConnections)) disconnect(connection);
    m_modelConnections.clear();
    const auto changed = [this] {
        Q_EMIT bulkChanged();
        Q_EMIT rowCountChanged();
    };
    if (QAbstractItemModel *files = m_viewState ? m_viewState->files() : nullptr) {
        m_modelConnections << connect(files, &QAbstractItemModel::modelReset, this, changed);
        m_modelConnections << connect(files, &QAbstractItemModel::rowsInserted, this, changed);
        m_modelConnections << connect(files, &QAbstractItemModel::rowsRemoved, this, changed);
        // A changed name or folder flag can alter which selected rows may be downloaded or
        // deleted, even though the number of rows stays the same.
        m_modelConnections << connect(files, &QAbstractItemModel::dataChanged, this, changed);
    }
    if (QAbstractItemModel *servers = m_viewState ? m_viewState->servers() : nullptr) {
        const auto title = [this] { Q_EMIT titleChanged(); };
        m_modelConnections << connect(servers, &QAbstractItemModel::modelReset, this, title);
        m_modelConnections << connect(servers, &QAbstractItemModel::rowsInserted, this, title);
        m_modelConnections << connect(servers, &QAbstractItemModel::rowsRemoved, this, title);
        m_modelConnections << connect(servers, &QAbstractItemModel::dataChanged, this, title);
    }
    // Called directly as well, because swapping the model is itself a change that the new model
    // does not announce.
    changed();
    Q_EMIT titleChanged();
}


void CompactBrowserState::setServerId(const QString &id)
{
    if (id == m_serverId) return;
    m_serverId = id;
    Q_EMIT serverIdChanged();
    Q_EMIT titleChanged();
}

void CompactBrowserState::setConnected(bool connected)
{
    if (connected == m_connected) return;
    m_connected = connected;
    Q_EMIT offersChanged();
    Q_EMIT bulkChanged();
}

void CompactBrowserState::setWelcome(bool welcome)
{
    if (welcome == m_welcome) return;
    m_welcome = welcome;
    Q_EMIT offersChanged();
}

void CompactBrowserState::setSshConsoleSupported(bool supported)
{
    if (supported == m_ssh) return;
    m_ssh = supported;
    Q_EMIT offersChanged();
}

void CompactBrowserState::setNodeJsSupported(bool supported)
{
    if (supported == m_nodeJs) return;
    m_nodeJs = supported;
    Q_EMIT offersChanged();
}

// --- derived ----------------------------------------------------------------

QAbstractItemModel *CompactBrowserState::rows() const { return m_rows; }

int CompactBrowserState::rowCount() const { return m_rows->rowCount(); }

// The mode is not stored: it begins with the first selected name and ends when the last one is
// deselected.
bool CompactBrowserState::multiSelect() const { return m_viewState && m_viewState->selectedCount() > 0; }

QString CompactBrowserState::selectedText() const
{
    const int count = m_viewState ? m_viewState->selectedCount() : 0;
    return l10n::text("browser_selectedCount", {{QStringLiteral("count"), QString::number(count)}});
}

QList<std::pair<QString, bool>> CompactBrowserState::folderRows() const
{
    QList<std::pair<QString, bool>> rows;
    // Reads files() rather than the rows on show, so selected entries that a search hides still
    // take part in the bulk actions.
    QAbstractItemModel *files = m_viewState ? m_viewState->files() : nullptr;
    const int nameRole = roleNamed(files, "name");
    if (nameRole < 0) return rows;
    const int folderRole = roleNamed(files, "isFolder");
    const int count = files->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = files->index(row, 0);
        // If the model has no "isFolder" role, every row counts as a file.
        rows.append({files->data(index, nameRole).toString(), folderRole >= 0 && files->data(index, folderRole).toBool()});
    }
    return rows;
}

QStringList CompactBrowserState::selectedFilesToDownload() const
{
    QStringList names;
    if (!m_viewState || m_viewState->selectedCount() == 0) return names;
    // Walking the listing gives the names in its order and skips selected names that are no longer
    // in it. With "a.txt" and the folder "docs" selected, this returns "a.txt" alone, while
    // selectedRowsToDelete() returns both.
    for (const auto &[name, folder] : folderRows())
        if (!folder && m_viewState->isSelected(name)) names << name;
    return names;
}

QStringList CompactBrowserState::selectedRowsToDelete() const
{
    QStringList names;
    if (!m_viewState || m_viewState->selectedCount() == 0) return names;
    for (const auto &[name, folder] : folderRows())
        if (m_viewState->isSelected(name)) names << name;
    return names;
}

bool CompactBrowserState::canDownloadSelected() const
{
    return bulkActionsShown() && !selectedFilesToDownload().isEmpty();
}

bool CompactBrowserState::canDeleteSelected() const { return bulkActionsShown() && !selectedRowsToDelete().isEmpty(); }

QString CompactBrowserState::deleteSelectedMessage() const
{
    // Counts the rows that would be deleted, not selectedCount(), so the number asked about
    // matches the list acted on.
    return l10n::text("browser_deleteSelectedConfirm",
                      {{QStringLiteral("count"), QString::number(selectedRowsToDelete().size())}});
}

QString CompactBrowserState::title() const
{
    QAbstractItemModel *servers = m_viewState ? m_viewState->servers() : nullptr;
    const int idRole = roleNamed(servers, "serverId");
    const int nameRole = roleNamed(servers, "name");
    if (idRole >= 0 && nameRole >= 0) {
        for (int row = 0; row < servers->rowCount(); ++row) {
            const QModelIndex index = servers->index(row, 0);
            if (servers->data(index, idRole).toString() == m_serverId) return servers->data(index, nameRole).toString();
        }
    }
    // Reached without a view state, without the needed roles, or when no row has the current
    // server id.
    return qtTrId("browser_servers");
}

QVariantMap CompactBrowserState::overflowItems() const
{
    // Refresh is also offered on the welcome view. With m_welcome set and no connection, refresh
    // and divider are true and all the other entries false.
    const bool refresh = m_connected || m_welcome;
    const bool ssh = m_connected && m_ssh;
    const bool nodeJs = m_connected && m_nodeJs;
    return {{QStringLiteral("refresh"), refresh},
            {QStringLiteral("newFolder"), m_connected},
            {QStringLiteral("newFile"), m_connected},
            {QStringLiteral("sshConsole"), ssh},
            {QStringLiteral("nodeJs"), nodeJs},
            {QStringLiteral("divider"), refresh || m_connected || ssh || nodeJs}};
}

QString CompactBrowserState::refreshLabel() const { return stripShortcut(qtTrId("browser_refresh")); }
QString CompactBrowserState::newFolderLabel() const { return stripShortcut(qtTrId("browser_newFolder")); }
QString CompactBrowserState::newFileLabel() const { return stripShortcut(qtTrId("browser_newFile")); }
QString CompactBrowserState::searchToolTip() const { return stripShortcut(qtTrId("browser_search")); }

bool CompactBrowserState::folderEmpty() const
{
    QAbstractItemModel *files = m_viewState ? m_viewState->files() : nullptr;
    return !files || files->rowCount() == 0;
}

// Tells a search without hits from an empty folder: 5 files with 0 rows shown is true, 0 files is
// false.
bool CompactBrowserState::noMatches() const { return !folderEmpty() && rowCount() == 0; }

QString CompactBrowserState::emptyText() const
{
    if (!noMatches()) return qtTrId("browser_emptyFolder");
    // noMatches() needs a files model, which comes from the view state, so m_viewState is not null
    // here.
    return l10n::text("browser_noFilesMatch", {{QStringLiteral("query"), m_viewState->searchQuery()}});
}

QString CompactBrowserState::upPath() const
{
    return m_viewState ? parentRemotePath(m_viewState->currentPath()).value_or(QString()) : QString();
}

// --- actions ------------------------------------------------------------------

int CompactBrowserState::tapRow(const QString &name, bool isFolder)
{
    // A previewable file opens the sheet instead while disconnected.
    const TapAction action =
        decideTap(multiSelect(), isFolder, m_connected && browsernames::isPreviewableName(name));
    // Toggled implies a view state, since multiSelect() is false without one. The other actions
    // are left to the caller.
    if (action == Toggled) m_viewState->toggleSelected(name);
    return action;
}

bool CompactBrowserState::longPressRow(const QString &name)
{
    // In selection mode a long press does nothing and returns false. Otherwise nothing is selected
    // yet, so the toggle below selects the row and starts the mode.
    if (!m_viewState || multiSelect()) return false;
    m_viewState->toggleSelected(name);
    return true;
}

void CompactBrowserState::selectAll()
{
    if (!m_viewState) return;
    const int nameRole = m_rows->roleNames().key("name", -1);
    if (nameRole < 0) return;
    QStringList names;
    const int count = m_rows->rowCount();
    names.reserve(count);
    // Takes the names from the rows on show, so a search limits what is added; names selected
    // earlier stay selected.
    for (int row = 0; row < count; ++row) names << m_rows->data(m_rows->index(row, 0), nameRole).toString();
    m_viewState->addToSelection(names);
}

void CompactBrowserState::leaveMultiSelect()
{
    if (m_viewState) m_viewState->clearSelection();
}

QVariantMap CompactBrowserState::sheetItems(const QString &name, bool isFolder) const
{
    // As in the wide view's menu, except that a folder is never offered for
    // extraction here.
    const FileBrowserViewState::MenuItems items =
        FileBrowserViewState::menuItemsFor(name, isFolder, m_viewState && m_viewState->canExtractArchives());
    return {{QStringLiteral("preview"), items.preview},
            {QStringLiteral("download"), items.download},
            {QStringLiteral("edit"), items.edit},
            {QStringLiteral("extract"), items.extract && !isFolder}};
}

int CompactBrowserState::back()
{
    // Read once, so that the time used for the decision is the same one stored for the next press.
    const qint64 now = m_clock();
    // Without a view state the path counts as the root, so back leads to the hint and then to
    // leaving.
    const BackAction action = decideBack(multiSelect(), m_viewState && m_viewState->searchVisible(),
                                         m_viewState ? m_viewState->currentPath() : QStringLiteral("/"),
                                         m_lastRootPress, now);
    switch (action) {
    case LeftMultiSelect: leaveMultiSelect(); break;
    case ClosedSearch: m_viewState->hideSearch(); break;
    // Nothing happens here: the caller has to open the parent folder, which upPath() gives.
    case GoUp: break;
    // Starts the window. A press at 5000 stores 5000, and the next one at the root leaves if it
    // comes before 5000 + leaveWindowMs.
    case ShowLeaveHint: m_lastRootPress = now; break;
    // Forgets the press, so that a later back at the root starts with the hint again.
    case Leave: m_lastRootPress.reset(); break;
    }
    return action;
}

bool CompactBrowserState::escape()
{
    // Same order as back(), but it stops after selection and search: false means there was nothing
    // to close.
    if (multiSelect()) {
        leaveMultiSelect();
        return true;
    }
    if (m_viewState && m_viewState->searchVisible()) {
        m_viewState->hideSearch();
        return true;
    }
    return false;
}
