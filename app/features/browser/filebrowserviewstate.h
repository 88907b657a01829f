#pragma once
// What the desktop browser view keeps for itself and decides: selection,
// search, list or grid, the collapsed sidebar and panel, which keys do what,
// where "up" leads, the breadcrumb, and which menu items a row offers. It
// holds nothing of the server: the screen binds the route wrapper's values
// into the inputs below and calls the wrapper with what this object decides.
//
// The selection holds names. It survives new listings and is not cleared
// when the folder changes; a name selects the row of that name in whatever
// folder is shown. "The single selected row" is the row of the one selected
// name among the controller's rows (search does not hide it).
#include <QAbstractItemModel>
#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class FileRowsFilter;

class FileBrowserViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Inputs from the route wrapper.
    // The controller's rows (roles name, displayName, isFolder ...).
    Q_PROPERTY(QAbstractItemModel *files READ files WRITE setFiles NOTIFY filesChanged)
    // The sidebar's servers (roles serverId, isFavorite ...).
    Q_PROPERTY(QAbstractItemModel *servers READ servers WRITE setServers NOTIFY serversChanged)
    Q_PROPERTY(QString currentPath READ currentPath WRITE setCurrentPath NOTIFY currentPathChanged)
    Q_PROPERTY(bool canExtractArchives READ canExtractArchives WRITE setCanExtractArchives NOTIFY
                   canExtractArchivesChanged)

    // Presentation state.
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed WRITE setSidebarCollapsed NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(bool panelExpanded READ panelExpanded WRITE setPanelExpanded NOTIFY panelExpandedChanged)
    // The browsed server's folder tree is shown under its sidebar entry.
    Q_PROPERTY(bool serverTreeExpanded READ serverTreeExpanded WRITE setServerTreeExpanded NOTIFY
                   serverTreeExpandedChanged)
    Q_PROPERTY(ListMode listMode READ listMode WRITE setListMode NOTIFY listModeChanged)
    // Files from the system's file manager are being dragged over the window.
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY draggingChanged)
    Q_PROPERTY(bool searchVisible READ searchVisible NOTIFY searchVisibleChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QStringList selectedNames READ selectedNames NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)

    // Derived.
    // The rows to draw: filtered by the query, with the extra role isSelected.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultCountChanged)
    // "{count} result(s) for "{query}"" by the UI language's plural rules.
    Q_PROPERTY(QString resultsText READ resultsText NOTIFY resultsTextChanged)
    // What an empty list says: no match for the query, or an empty folder.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY resultsTextChanged)
    Q_PROPERTY(QString uploadToText READ uploadToText NOTIFY textsChanged)
    // Go Back and Go Up: enabled away from "/", both lead to parentPath.
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY currentPathChanged)
    Q_PROPERTY(QString parentPath READ parentPath NOTIFY currentPathChanged)
    // [{label, path, isCurrent}] from "/" to the current folder.
    Q_PROPERTY(QVariantList breadcrumb READ breadcrumb NOTIFY currentPathChanged)
    Q_PROPERTY(QSortFilterProxyModel *favoriteServers READ favoriteServers CONSTANT)
    Q_PROPERTY(QSortFilterProxyModel *otherServers READ otherServers CONSTANT)
    Q_PROPERTY(bool hasFavorites READ hasFavorites NOTIFY hasFavoritesChanged)
    // Key hints shown in menus and tooltips, in the system's key names.
    Q_PROPERTY(QString previewKeyText READ previewKeyText NOTIFY textsChanged)
    Q_PROPERTY(QString propertiesKeyText READ propertiesKeyText NOTIFY textsChanged)
    Q_PROPERTY(QString newFileToolTip READ newFileToolTip NOTIFY textsChanged)

public:
    enum ListMode { List, Grid };
    Q_ENUM(ListMode)

    // What a key press asks for.
    enum KeyAction {
        NoAction,
        PreviewRow,     // Space
        PropertiesRow,  // Ctrl+I
        ShowSearch,     // Ctrl+F
        Refresh,        // Ctrl+R
        NewFile,        // Ctrl+N (and Ctrl+Shift+N)
        HideSearch,     // Escape while searching
        ClearSelection, // Escape otherwise
        OpenRow,        // Enter
        DeleteRow,      // Delete, Backspace
    };
    Q_ENUM(KeyAction)

    struct Row
    {
        QString name;
        bool isFolder = false;
        QString displayName; // the name as shown (control characters drawn visibly)
    };

    // Which entries a row's context menu shows besides the ones always there
    // (Rename, Properties, Delete).
    struct MenuItems
    {
        bool preview = false;
        bool download = false;
        bool extract = false;
        bool edit = false;
        bool operator==(const MenuItems &) const = default;
    };

    struct Crumb
    {
        QString label;
        QString path;
        bool isCurrent = false;
        bool operator==(const Crumb &) const = default;
    };

    explicit FileBrowserViewState(QObject *parent = nullptr);
    ~FileBrowserViewState() override;

    // The rules, without a view.
    static KeyAction decideKey(int key, Qt::KeyboardModifiers modifiers, bool searchVisible,
                               const std::optional<Row> &singleRow);
    static MenuItems menuItemsFor(const QString &name, bool isFolder, bool canExtractArchives);
    // Split at "/", drop the last part, join the rest; "" becomes "/".
    static QString parentOf(const QString &path);
    static QList<Crumb> crumbsOf(const QString &path);
    // dir + name when dir ends with "/", else dir + "/" + name.
    static QString join(const QString &dir, const QString &name);
    // "" when the text is a valid new name, else what is wrong with it.
    static QString renameErrorFor(const QString &text);

    QAbstractItemModel *files() const { return m_files; }
    void setFiles(QAbstractItemModel *files);
    QAbstractItemModel *servers() const { return m_servers; }
    void setServers(QAbstractItemModel *servers);
    QString currentPath() const { return m_currentPath; }
    void setCurrentPath(const QString &path);
    bool canExtractArchives() const { return m_canExtract; }
    void setCanExtractArchives(bool can);

    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    bool panelExpanded() const { return m_panelExpanded; }
    void setPanelExpanded(bool expanded);
    bool serverTreeExpanded() const { return m_serverTreeExpanded; }
    void setServerTreeExpanded(bool expanded);
    ListMode listMode() const { return m_listMode; }
    void setListMode(ListMode mode);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    bool searchVisible() const { return m_searchVisible; }
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString &query);
    QStringList selectedNames() const;
    int selectedCount() const { return int(m_selection.size()); }

    QAbstractItemModel *rows() const;
    int resultCount() const;
    QString resultsText() const;
    QString emptyText() const;
    QString uploadToText() const;
    bool canGoUp() const { return m_currentPath != QLatin1String("/"); }
    QString parentPath() const { return parentOf(m_currentPath); }
    QVariantList breadcrumb() const;
    QSortFilterProxyModel *favoriteServers() const { return m_favorites; }
    QSortFilterProxyModel *otherServers() const { return m_others; }
    bool hasFavorites() const { return m_favorites->rowCount() > 0; }
    QString previewKeyText() const;
    QString propertiesKeyText() const;
    QString newFileToolTip() const;

    Q_INVOKABLE void showSearch();
    // Hides the search and empties the query.
    Q_INVOKABLE void hideSearch();
    Q_INVOKABLE void toggleListMode();
    Q_INVOKABLE void toggleSidebar() { setSidebarCollapsed(!m_sidebarCollapsed); }
    Q_INVOKABLE void togglePanel() { setPanelExpanded(!m_panelExpanded); }
    Q_INVOKABLE void toggleServerTree() { setServerTreeExpanded(!m_serverTreeExpanded); }

    Q_INVOKABLE void toggleSelected(const QString &name);
    Q_INVOKABLE void clearSelection();
    // Adds the names to the selection (one change, however many).
    Q_INVOKABLE void addToSelection(const QStringList &names);
    Q_INVOKABLE bool isSelected(const QString &name) const { return m_selection.contains(name); }
    // {name, displayName, isFolder} of the single selected row, or an empty map.
    Q_INVOKABLE QVariantMap singleSelectedRow() const;
    std::optional<Row> singleRow() const;

    // The action of a key press in the current state (a KeyAction).
    Q_INVOKABLE int keyAction(int key, int modifiers) const;
    // {preview, download, extract, edit} for a row's context menu.
    Q_INVOKABLE QVariantMap contextMenu(const QString &name, bool isFolder) const;
    // Where opening a folder row leads.
    Q_INVOKABLE QString folderPath(const QString &name) const { return join(m_currentPath, name); }

    Q_INVOKABLE QString deleteTitle(bool isFolder) const;
    Q_INVOKABLE QString deleteMessage(const QString &name, bool isFolder) const;
    Q_INVOKABLE QString renameTitle(bool isFolder) const;
    Q_INVOKABLE QString renameError(const QString &text) const { return renameErrorFor(text); }
    // The trimmed text when it names something new, else "" (nothing to do).
    Q_INVOKABLE QString renameResult(const QVariant &text, const QString &currentName) const;

Q_SIGNALS:
    void filesChanged();
    void serversChanged();
    void currentPathChanged();
    void canExtractArchivesChanged();
    void sidebarCollapsedChanged();
    void panelExpandedChanged();
    void serverTreeExpandedChanged();
    void listModeChanged();
    void draggingChanged();
    void searchVisibleChanged();
    void searchQueryChanged();
    void selectionChanged();
    void resultCountChanged();
    void resultsTextChanged();
    void hasFavoritesChanged();
    void textsChanged();

private:
    void afterSelectionChange();
    void watchServerCounts();

    QAbstractItemModel *m_files = nullptr;
    QAbstractItemModel *m_servers = nullptr;
    QString m_currentPath = QStringLiteral("/");
    bool m_canExtract = false;
    bool m_sidebarCollapsed = false;
    bool m_panelExpanded = true;
    bool m_serverTreeExpanded = true;
    ListMode m_listMode = List;
    bool m_dragging = false;
    bool m_searchVisible = false;
    QString m_query;
    QSet<QString> m_selection;
    FileRowsFilter *m_rows = nullptr;
    QSortFilterProxyModel *m_favorites = nullptr;
    QSortFilterProxyModel *m_others = nullptr;
    int m_lastResultCount = 0;
    bool m_lastHasFavorites = false;
};
