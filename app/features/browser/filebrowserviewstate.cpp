/*
 * Holds the browser screen's own state and turns it into what the screen shows. Each setter
 * returns early on an equal value, so change signals follow real changes. Selection edits that
 * change the set go through afterSelectionChange(), which tells the row filter before the
 * listeners. Key presses, menus, paths and rename checks are decided by static functions that see
 * only their arguments; the member functions feed them the current state. Two proxy models split
 * the servers into favorites and others, and counts read from the proxies are compared with the
 * last announced value before a signal goes out.
 */
#include "filebrowserviewstate.h"

#include "browsernamerules.h"
#include "filerowsfilter.h"
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"

#include <algorithm>

namespace {

// One sidebar section: the servers whose isFavorite role equals `favorites`.
class FavoriteFilter : public QSortFilterProxyModel
{
public:
    FavoriteFilter(bool favorites, QObject *parent) : QSortFilterProxyModel(parent), m_favorites(favorites)
    {
        // Re-filters when a source row's data changes, so a server whose isFavorite flips leaves
        // one section and appears in the other.
        setDynamicSortFilter(true);
    }

    void setSourceModel(QAbstractItemModel *source) override
    {
        // The base call resets the proxy while m_role still belongs to the previous source. Rows
        // filtered by a listener during that reset may be judged by the wrong role, so the role is
        // looked up next and the filter invalidated.
        QSortFilterProxyModel::setSourceModel(source);
        m_role = source ? source->roleNames().key("isFavorite", -1) : -1;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // Without an isFavorite role nothing counts as a favorite: the favorites section stays
        // empty and the others section takes every row.
        if (m_role < 0) return !m_favorites;
        return sourceModel()->data(sourceModel()->index(row, 0, parent), m_role).toBool() == m_favorites;
    }

private:
    bool m_favorites;
    int m_role = -1;
};

// Returns -1 for a null model or an unknown role name, so callers test for a negative number
// before using the role.
int roleNamed(const QAbstractItemModel *model, const QByteArray &name)
{
    return model ? model->roleNames().key(name, -1) : -1;
}

} // namespace

// m_selection is declared before m_rows, so it is already constructed when the filter receives it.
// The three proxies are children of this object and are deleted with it.
FileBrowserViewState::FileBrowserViewState(QObject *parent)
    : QObject(parent),
      m_rows(new FileRowsFilter(m_selection, this)),
      m_favorites(new FavoriteFilter(true, this)),
      m_others(new FavoriteFilter(false, this))
{
    // Several model signals can arrive without the number of rows changing, a re-sort for example,
    // so the count is compared first. It is stored before emitting, so a handler that alters the
    // rows again is compared with the new count.
    const auto countMaybeChanged = [this] {
        const int count = resultCount();
        if (count == m_lastResultCount) return;
        m_lastResultCount = count;
        Q_EMIT resultCountChanged();
        Q_EMIT resultsTextChanged();
    };
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, countMaybeChanged);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, countMaybeChanged);
    connect(m_rows, &QAbstractItemModel::modelReset, this, countMaybeChanged);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, countMaybeChanged);
    watchServerCounts();
    // A new language changes no count, query or path, so the translated properties have to be
    // announced here for bindings to read them again.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, [this] {
        Q_EMIT resultsTextChanged();
        Q_EMIT textsChanged();
    });
}

FileBrowserViewState::~FileBrowserViewState() = default;

// --- rules ------------------------------------------------------------------

FileBrowserViewState::KeyAction FileBrowserViewState::decideKey(int key, Qt::KeyboardModifiers modifiers,
                                                                bool searchVisible,
                                                                const std::optional<Row> &singleRow)
{
    // Only Control matters for the letter keys; no other modifier is examined.
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Space:
        if (!searchVisible && singleRow && !singleRow->isFolder && browsernames::isPreviewableName(singleRow->name))
            return PreviewRow;
        return NoAction;
    case Qt::Key_I: return control && singleRow ? PropertiesRow : NoAction;
    case Qt::Key_F: return control ? ShowSearch : NoAction;
    case Qt::Key_R: return control ? Refresh : NoAction;
    case Qt::Key_N: return control ? NewFile : NoAction;
    // Escape undoes one thing at a time: the first press closes a visible search and keeps the
    // selection, the next one clears the selection.
    case Qt::Key_Escape: return searchVisible ? HideSearch : ClearSelection;
    case Qt::Key_Return:
    case Qt::Key_Enter: return singleRow ? OpenRow : NoAction;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: return !searchVisible && singleRow ? DeleteRow : NoAction;
    default: return NoAction;
    }
}

FileBrowserViewState::MenuItems FileBrowserViewState::menuItemsFor(const QString &name, bool isFolder,
                                                                   bool canExtractArchives)
{
    MenuItems items;
    items.preview = !isFolder && browsernames::isPreviewableName(name);
    // A folder downloads whole, every file beneath it.
    items.download = true;
    items.extract = canExtractArchives && browsernames::isArchiveName(name);
    items.edit = !isFolder && browsernames::isEditableName(name);
    return items;
}

QString FileBrowserViewState::parentOf(const QString &path)
{
    // Empty parts are kept, so the leading slash survives the join: "/a/b" splits into "", "a",
    // "b" and gives "/a". For "/a" only "" remains, which becomes "/". Splitting "" still yields
    // one empty part, so removeLast() has something to remove. A trailing slash counts as a part:
    // "/a/b/" gives "/a/b".
    QStringList parts = path.split(QLatin1Char('/'));
    parts.removeLast();
    const QString parent = parts.join(QLatin1Char('/'));
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

QList<FileBrowserViewState::Crumb> FileBrowserViewState::crumbsOf(const QString &path)
{
    // Empty parts are dropped here, so doubled or trailing slashes add no crumbs. "/a/b" gives "/"
    // to "/", "a" to "/a" and "b" to "/a/b", with only the last one current; for "/" the root
    // crumb itself is current.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QList<Crumb> crumbs;
    crumbs.append({QStringLiteral("/"), QStringLiteral("/"), parts.isEmpty()});
    QString at;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at += QLatin1Char('/') + parts[i];
        crumbs.append({parts[i], at, i == parts.size() - 1});
    }
    return crumbs;
}

QString FileBrowserViewState::join(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QString FileBrowserViewState::renameErrorFor(const QString &text)
{
    // Trimming is used for the emptiness test only; the slash tests look at the text as given.
    // Both slash kinds are refused, so a new name cannot contain a path separator.
    if (text.trimmed().isEmpty()) return qtTrId("validation_nameRequired");
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) return qtTrId("validation_nameInvalidChars");
    return {};
}

// --- inputs -----------------------------------------------------------------

void FileBrowserViewState::setFiles(QAbstractItemModel *files)
{
    if (files == m_files) return;
    m_files = files;
    // m_files is set first because this call can change the row count and emit signals, and a
    // handler calling singleRow() then must already search the new model.
    m_rows->setSourceModel(files);
    Q_EMIT filesChanged();
}

void FileBrowserViewState::setServers(QAbstractItemModel *servers)
{
    if (servers == m_servers) return;
    m_servers = servers;
    m_favorites->setSourceModel(servers);
    m_others->setSourceModel(servers);
    Q_EMIT serversChanged();
    // Both sections have the new source by now. The handlers from watchServerCounts() may already
    // have announced a change during the switch; comparing with m_lastHasFavorites keeps it from
    // being announced twice.
    const bool has = hasFavorites();
    if (has != m_lastHasFavorites) {
        m_lastHasFavorites = has;
        Q_EMIT hasFavoritesChanged();
    }
}

void FileBrowserViewState::watchServerCounts()
{
    // Only the step between no favorites and some favorites is announced: going from 1 to 2 emits
    // nothing, from 1 to 0 does.
    const auto changed = [this] {
        const bool has = hasFavorites();
        if (has == m_lastHasFavorites) return;
        m_lastHasFavorites = has;
        Q_EMIT hasFavoritesChanged();
    };
    connect(m_favorites, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_favorites, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_favorites, &QAbstractItemModel::modelReset, this, changed);
    connect(m_favorites, &QAbstractItemModel::layoutChanged, this, changed);
}

void FileBrowserViewState::setCurrentPath(const QString &path)
{
    if (path == m_currentPath) return;
    m_currentPath = path;
    Q_EMIT currentPathChanged();
    // uploadToText contains the path but is notified through textsChanged, so both signals are
    // needed.
    Q_EMIT textsChanged();
}

void FileBrowserViewState::setCanExtractArchives(bool can)
{
    if (can == m_canExtract) return;
    m_canExtract = can;
    Q_EMIT canExtractArchivesChanged();
}

// --- presentation state -----------------------------------------------------

void FileBrowserViewState::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == m_sidebarCollapsed) return;
    m_sidebarCollapsed = collapsed;
    Q_EMIT sidebarCollapsedChanged();
}

void FileBrowserViewState::setPanelExpanded(bool expanded)
{
    if (expanded == m_panelExpanded) return;
    m_panelExpanded = expanded;
    Q_EMIT panelExpandedChanged();
}

void FileBrowserViewState::setServerTreeExpanded(bool expanded)
{
    if (expanded == m_serverTreeExpanded) return;
    m_serverTreeExpanded = expanded;
    Q_EMIT serverTreeExpandedChanged();
}

void FileBrowserViewState::setListMode(ListMode mode)
{
    if (mode == m_listMode) return;
    m_listMode = mode;
    Q_EMIT listModeChanged();
}

void FileBrowserViewState::toggleListMode() { setListMode(m_listMode == List ? Grid : List); }

void FileBrowserViewState::setDragging(bool dragging)
{
    if (dragging == m_dragging) return;
    m_dragging = dragging;
    Q_EMIT draggingChanged();
}

void FileBrowserViewState::setSearchQuery(const QString &query)
{
    if (query == m_query) return;
    // Stored before the filter runs, because a changed row count emits resultsTextChanged at once
    // and resultsText() reads m_query.
    m_query = query;
    m_rows->setQuery(query);
    Q_EMIT searchQueryChanged();
    // The query is part of the text, so it changes even when the number of matches stays the same.
    // When the count changes too, this signal goes out twice.
    Q_EMIT resultsTextChanged();
}

void FileBrowserViewState::showSearch()
{
    if (m_searchVisible) return;
    m_searchVisible = true;
    Q_EMIT searchVisibleChanged();
}

void FileBrowserViewState::hideSearch()
{
    // Runs before the visibility check, so a query set while the search was hidden is cleared as
    // well.
    setSearchQuery(QString());
    if (!m_searchVisible) return;
    m_searchVisible = false;
    Q_EMIT searchVisibleChanged();
}

QStringList FileBrowserViewState::selectedNames() const
{
    QStringList names(m_selection.cbegin(), m_selection.cend());
    // QSet has no defined order; sorting gives the same list for the same selection.
    names.sort();
    return names;
}

void FileBrowserViewState::toggleSelected(const QString &name)
{
    // remove() returns false when the name was not in the set, and that is the case in which it
    // must be added.
    if (!m_selection.remove(name)) m_selection.insert(name);
    afterSelectionChange();
}

void FileBrowserViewState::clearSelection()
{
    if (m_selection.isEmpty()) return;
    m_selection.clear();
    afterSelectionChange();
}

void FileBrowserViewState::addToSelection(const QStringList &names)
{
    // Names are only inserted here, so an equal size proves that nothing changed: duplicates and
    // names already selected cause no signal.
    const qsizetype before = m_selection.size();
    for (const QString &name : names) m_selection.insert(name);
    if (m_selection.size() != before) afterSelectionChange();
}

void FileBrowserViewState::afterSelectionChange()
{
    // The filter hears first, so listeners of selectionChanged find it already notified.
    m_rows->selectionChanged();
    Q_EMIT selectionChanged();
}

// Looks the selected name up in the unfiltered m_files by a linear scan and returns the first
// match. A name selected in another folder and absent from this one gives nullopt, even though
// selectedCount() is still 1.
std::optional<FileBrowserViewState::Row> FileBrowserViewState::singleRow() const
{
    if (m_selection.size() != 1 || !m_files) return std::nullopt;
    const QString name = *m_selection.cbegin();
    const int nameRole = roleNamed(m_files, "name");
    const int folderRole = roleNamed(m_files, "isFolder");
    const int displayRole = roleNamed(m_files, "displayName");
    // Only the name role is required. Without isFolder the row counts as a file, and without
    // displayName the plain name is shown.
    if (nameRole < 0) return std::nullopt;
    const int count = m_files->rowCount();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_files->index(row, 0);
        if (m_files->data(index, nameRole).toString() == name)
            return Row{name, folderRole >= 0 && m_files->data(index, folderRole).toBool(),
                       displayRole >= 0 ? m_files->data(index, displayRole).toString() : name};
    }
    return std::nullopt;
}

QVariantMap FileBrowserViewState::singleSelectedRow() const
{
    const std::optional<Row> row = singleRow();
    if (!row) return {};
    return {{QStringLiteral("name"), row->name},
            {QStringLiteral("displayName"), row->displayName},
            {QStringLiteral("isFolder"), row->isFolder}};
}

// --- derived ----------------------------------------------------------------

QAbstractItemModel *FileBrowserViewState::rows() const { return m_rows; }

int FileBrowserViewState::resultCount() const { return m_rows->rowCount(); }

QString FileBrowserViewState::resultsText() const
{
    if (m_query.isEmpty()) return {};
    return l10n::plural("browser_resultsFor", resultCount(), {{QStringLiteral("query"), m_query}});
}

QString FileBrowserViewState::emptyText() const
{
    // Goes by the query alone and does not check for rows, so the caller decides when the text
    // applies.
    if (m_query.isEmpty()) return qtTrId("browser_emptyFolder");
    return l10n::text("browser_noFilesMatch", {{QStringLiteral("query"), m_query}});
}

QString FileBrowserViewState::uploadToText() const
{
    return l10n::text("browser_uploadTo", {{QStringLiteral("path"), m_currentPath}});
}

QVariantList FileBrowserViewState::breadcrumb() const
{
    QVariantList items;
    for (const Crumb &crumb : crumbsOf(m_currentPath))
        items.append(QVariantMap{{QStringLiteral("label"), crumb.label},
                                 {QStringLiteral("path"), crumb.path},
                                 {QStringLiteral("isCurrent"), crumb.isCurrent}});
    return items;
}

QString FileBrowserViewState::previewKeyText() const
{
    // NativeText gives the platform's own key names, which suit display but not storage.
    return QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText);
}

QString FileBrowserViewState::propertiesKeyText() const
{
    return QKeySequence(Qt::CTRL | Qt::Key_I).toString(QKeySequence::NativeText);
}

QString FileBrowserViewState::newFileToolTip() const
{
    return l10n::text("browser_newFileShortcut",
                      {{QStringLiteral("shortcut"), QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText)}});
}

// --- decisions for the screen ------------------------------------------------

int FileBrowserViewState::keyAction(int key, int modifiers) const
{
    // Takes and returns plain integers so that QML can pass its key event values straight in.
    // singleRow() is evaluated for each key press, so every call may scan the file list.
    return decideKey(key, Qt::KeyboardModifiers(modifiers), m_searchVisible, singleRow());
}

QVariantMap FileBrowserViewState::contextMenu(const QString &name, bool isFolder) const
{
    const MenuItems items = menuItemsFor(name, isFolder, m_canExtract);
    return {{QStringLiteral("preview"), items.preview},
            {QStringLiteral("download"), items.download},
            {QStringLiteral("extract"), items.extract},
            {QStringLiteral("edit"), items.edit}};
}

QString FileBrowserViewState::deleteTitle(bool isFolder) const
{
    return qtTrId(isFolder ? "dialog_deleteFolder_title" : "dialog_deleteFile_title");
}

QString FileBrowserViewState::deleteMessage(const QString &name, bool isFolder) const
{
    return l10n::text(isFolder ? "dialog_deleteFolder_message" : "dialog_deleteFile_message",
                      {{QStringLiteral("name"), name}});
}

QString FileBrowserViewState::renameTitle(bool isFolder) const
{
    return qtTrId(isFolder ? "dialog_renameFolder_title" : "dialog_renameFile_title");
}

QString FileBrowserViewState::renameResult(const QVariant &text, const QString &currentName) const
{
    // QML's undefined arrives as an invalid variant and its null as a Nullptr one; both mean no
    // rename.
    if (!text.isValid() || text.isNull() || text.metaType().id() == QMetaType::Nullptr) return {};
    const QString trimmed = text.toString().trimmed();
    // With current name "a.txt", " b.txt " returns "b.txt", while "a.txt ", blank text and "x/y"
    // return "".
    if (trimmed.isEmpty() || trimmed == currentName || !renameErrorFor(trimmed).isEmpty()) return {};
    return trimmed;
}
