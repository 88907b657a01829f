#pragma once
// What the compact (single-column) browser keeps for itself and decides, on
// top of the desktop view's state, which it shares so that the selection and
// the search survive a switch between the two: the rows folders first, the
// multi-selection mode, what a tap or a long press on a row does, the bulk
// actions, the items of the overflow menu and of a row's action sheet, and
// where the back action leads.
//
// Multi-selection mode is "the selection is not empty": leaving the mode
// empties the selection, and a selection made in the wide view shows here
// as that mode.
#include "filebrowserviewstate.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class CompactRowsModel;

class CompactBrowserState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Inputs.
    // The view state shared with the wide view (selection, search, rows).
    Q_PROPERTY(FileBrowserViewState *viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    // Connected: the listing and the file actions are offered.
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY offersChanged)
    // The welcome state: Refresh connects.
    Q_PROPERTY(bool welcome READ welcome WRITE setWelcome NOTIFY offersChanged)
    Q_PROPERTY(bool sshConsoleSupported READ sshConsoleSupported WRITE setSshConsoleSupported NOTIFY offersChanged)
    Q_PROPERTY(bool nodeJsSupported READ nodeJsSupported WRITE setNodeJsSupported NOTIFY offersChanged)

    // Derived.
    // The rows to draw: searched, folders first, with isSelected and detailText.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)
    Q_PROPERTY(bool multiSelect READ multiSelect NOTIFY selectionChanged)
    // "{count} selected".
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    // The bulk actions: shown while connected in multi-selection, enabled when
    // a row they act on is selected among the rows of the folder shown.
    Q_PROPERTY(bool bulkActionsShown READ bulkActionsShown NOTIFY bulkChanged)
    Q_PROPERTY(bool canDownloadSelected READ canDownloadSelected NOTIFY bulkChanged)
    Q_PROPERTY(bool canDeleteSelected READ canDeleteSelected NOTIFY bulkChanged)
    // The browsed server's name, or "Servers" when it is not in the list.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // Overflow menu: {refresh, newFolder, newFile, sshConsole, nodeJs, divider} -> shown.
    Q_PROPERTY(QVariantMap overflowItems READ overflowItems NOTIFY offersChanged)
    // Menu labels without their key hints ("Refresh (Ctrl+R)" -> "Refresh").
    Q_PROPERTY(QString refreshLabel READ refreshLabel NOTIFY textsChanged)
    Q_PROPERTY(QString newFolderLabel READ newFolderLabel NOTIFY textsChanged)
    Q_PROPERTY(QString newFileLabel READ newFileLabel NOTIFY textsChanged)
    Q_PROPERTY(QString searchToolTip READ searchToolTip NOTIFY textsChanged)
    // With no rows to draw: the folder is empty, or nothing matches the query.
    Q_PROPERTY(bool noMatches READ noMatches NOTIFY rowCountChanged)
    // The folder shown has no rows at all (before the search).
    Q_PROPERTY(bool folderEmpty READ folderEmpty NOTIFY rowCountChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowCountChanged)
    // Where the back action's step up leads ("" at the root).
    Q_PROPERTY(QString upPath READ upPath NOTIFY upPathChanged)

public:
    // What a tap on a row asks the view to do.
    enum TapAction {
        Toggled,    // multi-selection: the row's name was toggled
        OpenFolder, // navigate to folderPath(name)
        Preview,    // onFilePreview(row)
        OpenSheet,  // the row's action sheet
    };
    Q_ENUM(TapAction)

    // What the back action did or asks for.
    enum BackAction {
        LeftMultiSelect,
        ClosedSearch,
        GoUp,          // navigate to upPath
        ShowLeaveHint, // "Press back again to leave this server"
        Leave,         // leave the browser
    };
    Q_ENUM(BackAction)

    // A second back press at the root within this time leaves.
    static constexpr qint64 leaveWindowMs = 2000;

    explicit CompactBrowserState(QObject *parent = nullptr);
    ~CompactBrowserState() override;

    // The rules, without a view.
    // The parent of a remote path: one trailing "/" dropped; none for "", "/"
    // or a path without "/".
    static std::optional<QString> parentRemotePath(const QString &path);
    // A label without a trailing key hint such as " (Ctrl+R)".
    static QString stripShortcut(const QString &label);
    static TapAction decideTap(bool multiSelect, bool isFolder, bool previewable);
    // lastRootPress: when the last back press at the root was (ms), if any.
    static BackAction decideBack(bool multiSelect, bool searchVisible, const QString &currentPath,
                                 std::optional<qint64> lastRootPress, qint64 now);

    // The clock for the back presses (ms, monotonic); tests set their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    FileBrowserViewState *viewState() const { return m_viewState; }
    void setViewState(FileBrowserViewState *state);
    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    bool welcome() const { return m_welcome; }
    void setWelcome(bool welcome);
    bool sshConsoleSupported() const { return m_ssh; }
    void setSshConsoleSupported(bool supported);
    bool nodeJsSupported() const { return m_nodeJs; }
    void setNodeJsSupported(bool supported);

    QAbstractItemModel *rows() const;
    int rowCount() const;
    bool multiSelect() const;
    QString selectedText() const;
    bool bulkActionsShown() const { return m_connected && multiSelect(); }
    bool canDownloadSelected() const;
    bool canDeleteSelected() const;
    QString title() const;
    QVariantMap overflowItems() const;
    QString refreshLabel() const;
    QString newFolderLabel() const;
    QString newFileLabel() const;
    QString searchToolTip() const;
    bool noMatches() const;
    bool folderEmpty() const;
    QString emptyText() const;
    QString upPath() const;

    // A tap on a row (a TapAction); in multi-selection it toggles the row,
    // and un-selecting the last row leaves the mode.
    Q_INVOKABLE int tapRow(const QString &name, bool isFolder);
    // A long press: outside multi-selection, enters it with this row selected.
    // True when it did.
    Q_INVOKABLE bool longPressRow(const QString &name);
    // Adds every row shown (after the search) to the selection.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void leaveMultiSelect();
    // The selected files of the folder shown, in the controller's order
    // (folders are skipped): what "Download selected" downloads.
    Q_INVOKABLE QStringList selectedFilesToDownload() const;
    // The selected rows of the folder shown, folders included, in the
    // controller's order: what "Delete selected" deletes.
    Q_INVOKABLE QStringList selectedRowsToDelete() const;
    // "Delete {count} selected items?" for the rows that would be deleted.
    Q_INVOKABLE QString deleteSelectedMessage() const;
    // {preview, download, edit, extract} for a row's action sheet.
    Q_INVOKABLE QVariantMap sheetItems(const QString &name, bool isFolder) const;
    // The back action (a BackAction). Leaving multi-selection and closing
    // the search happen here; the rest is the view's to do.
    Q_INVOKABLE int back();
    // Escape: leaves multi-selection or closes the search; false when there
    // was neither.
    Q_INVOKABLE bool escape();

Q_SIGNALS:
    void viewStateChanged();
    void serverIdChanged();
    void offersChanged();
    void rowCountChanged();
    void selectionChanged();
    void bulkChanged();
    void titleChanged();
    void textsChanged();
    void upPathChanged();

private:
    void watchModels();
    // The controller's rows, in order, as (name, isFolder).
    QList<std::pair<QString, bool>> folderRows() const;

    QPointer<FileBrowserViewState> m_viewState;
    QString m_serverId;
    bool m_connected = false;
    bool m_welcome = false;
    bool m_ssh = false;
    bool m_nodeJs = false;
    CompactRowsModel *m_rows;
    std::optional<qint64> m_lastRootPress;
    std::function<qint64()> m_clock;
    QList<QMetaObject::Connection> m_viewConnections;
    QList<QMetaObject::Connection> m_modelConnections;
};
