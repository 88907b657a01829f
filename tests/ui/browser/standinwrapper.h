/*
 * Gives the browser's QML a test double whose state a test writes directly and whose actions leave
 * only a text trace. A test changes state through set() or browse(), the shared changed signal
 * makes the bindings read again, and the screen's actions come back as invokable calls appended to
 * one list in order of arrival. The invokables do not touch the state, so after a navigate call
 * currentPath stays put until the test moves it. The wrapper owns its models; three take rows as
 * maps and the fourth is the application's own transfers model. The row builders at the end
 * produce maps whose keys match the role lists in the wrapper's constructor.
 */
#pragma once
// The browser route wrapper's face as the screens see it, made here for the
// browser's UI tests: its property names, list models given as maps, and
// invokables that record their calls.
#include "shared/transfers/transferitemsmodel.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <utility>

namespace browser_test {

// A list model of rows given as maps, with the role names it is built with.
class MapListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    MapListModel(QList<QByteArray> roles, QObject *parent) : QAbstractListModel(parent), m_roles(std::move(roles)) {}

    void setRows(QList<QVariantMap> rows)
    {
        // The rows must be swapped between begin and end, as attached views drop their indexes at
        // the first call and read the model afresh after the second. countChanged follows the
        // reset, so a binding on count reads the new size.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
    }
    int count() const { return int(m_rows.size()); }
    // QList::value returns an empty map for an index out of range, so row(-1) is allowed.
    Q_INVOKABLE QVariantMap row(int index) const { return m_rows.value(index); }

    // The list is flat: a valid parent names a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Role numbers start at Qt::UserRole + 1 and follow the order of the role list. In the
        // files model Qt::UserRole + 3 gives at = 2, which is "category"; a built-in role such as
        // Qt::DisplayRole gives a negative number and so an empty value.
        const int at = role - Qt::UserRole - 1;
        if (!index.isValid() || at < 0 || at >= m_roles.size()) return {};
        // A key absent from the row's map yields an invalid QVariant and no error, so the keys in
        // test rows must be spelt exactly like the roles.
        return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(at)));
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        // The offset must stay the inverse of the one in data(), or delegates would read a
        // neighbouring role.
        for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
        return names;
    }

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};

// The route wrapper's face as the screen sees it; every call is recorded as
// "name:arg1,arg2".
class StandInWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pageState MEMBER pageState NOTIFY changed)
    Q_PROPERTY(QString pageError MEMBER pageError NOTIFY changed)
    Q_PROPERTY(QString serverId MEMBER serverId NOTIFY changed)
    Q_PROPERTY(QString currentPath MEMBER currentPath NOTIFY changed)
    Q_PROPERTY(bool isConnected MEMBER isConnected NOTIFY changed)
    Q_PROPERTY(bool isLoading MEMBER isLoading NOTIFY changed)
    Q_PROPERTY(bool showWelcome MEMBER showWelcome NOTIFY changed)
    Q_PROPERTY(QString error MEMBER error NOTIFY changed)
    Q_PROPERTY(bool canRetry MEMBER canRetry NOTIFY changed)
    Q_PROPERTY(bool canExtractArchives MEMBER canExtractArchives NOTIFY changed)
    Q_PROPERTY(bool isNodeJsSupported MEMBER isNodeJsSupported NOTIFY changed)
    Q_PROPERTY(bool isSSHConsoleSupported MEMBER isSSHConsoleSupported NOTIFY changed)
    Q_PROPERTY(bool confirmDelete MEMBER confirmDelete NOTIFY changed)
    Q_PROPERTY(QObject *servers READ serversModel CONSTANT)
    Q_PROPERTY(QObject *folderTree READ folderTreeModel CONSTANT)
    Q_PROPERTY(QObject *files READ filesModel CONSTANT)
    Q_PROPERTY(QObject *transfers READ transfersModel CONSTANT)
    Q_PROPERTY(int transferCount READ transferCount NOTIFY changed)

public:
    StandInWrapper()
    {
        // The models are children of the wrapper and their pointers do not change afterwards,
        // which is what lets the properties be CONSTANT. serverRow() supplies these same seven
        // keys.
        servers = new MapListModel({"serverId", "name", "protocol", "isConnected", "isFavorite", "isSelected", "hasTree"},
                                   this);
        folderTree = new MapListModel(
            {"name", "displayName", "path", "depth", "hasToggle", "isLoading", "isExpanded", "isCurrent"}, this);
        files = new MapListModel({"name", "displayName", "category", "icon", "size", "sizeText", "modifiedText",
                                  "isHidden", "isFolder"},
                                 this);
        transfers = new TransferItemsModel(this);
        // transferCount is computed on each read and announces itself through changed, so without
        // this link a change in the transfers model would leave QML with the old count.
        connect(transfers, &TransferItemsModel::countChanged, this, &StandInWrapper::changed);
    }

    QObject *serversModel() const { return servers; }
    QObject *folderTreeModel() const { return folderTree; }
    QObject *filesModel() const { return files; }
    QObject *transfersModel() const { return transfers; }
    int transferCount() const { return transfers->rowCount(); }

    // Connected to /srv/www with the rows given.
    void browse(const QString &path, const QList<QVariantMap> &rows)
    {
        // The fields are written directly, which emits nothing. The file views hear of their rows
        // inside setRows(), and bindings on the wrapper hear of the rest at the single emit at the
        // end.
        pageState = "browser";
        isConnected = true;
        showWelcome = false;
        error.clear();
        currentPath = path;
        files->setRows(rows);
        Q_EMIT changed();
    }
    void set(const char *name, const QVariant &value)
    {
        // The name must be a declared property: for any other name setProperty only creates a
        // dynamic property, and the fields below keep their values.
        setProperty(name, value);
        Q_EMIT changed();
    }
    // Hands the list over and leaves it empty, so an assertion covers just the calls since the
    // previous take.
    QStringList takeCalls() { return std::exchange(calls, {}); }

    Q_INVOKABLE void serverSelect(const QString &id) { record("serverSelect", {id}); }
    Q_INVOKABLE void serverEdit(const QString &id) { record("serverEdit", {id}); }
    Q_INVOKABLE void serverDelete(const QString &id) { record("serverDelete", {id}); }
    Q_INVOKABLE void serverDisconnect(const QString &id) { record("serverDisconnect", {id}); }
    Q_INVOKABLE void addServer() { record("addServer"); }
    Q_INVOKABLE void openSettings() { record("openSettings"); }
    Q_INVOKABLE void navigate(const QString &path) { record("navigate", {path}); }
    Q_INVOKABLE void fileOpen(const QString &name) { record("fileOpen", {name}); }
    Q_INVOKABLE void fileDownload(const QString &name) { record("fileDownload", {name}); }
    Q_INVOKABLE void fileRename(const QString &name, const QString &newName) { record("fileRename", {name, newName}); }
    Q_INVOKABLE void fileDelete(const QString &name) { record("fileDelete", {name}); }
    Q_INVOKABLE void fileExtract(const QString &name) { record("fileExtract", {name}); }
    Q_INVOKABLE void fileEdit(const QString &name) { record("fileEdit", {name}); }
    Q_INVOKABLE void filePreview(const QString &name) { record("filePreview", {name}); }
    Q_INVOKABLE void fileProperties(const QString &name) { record("fileProperties", {name}); }
    Q_INVOKABLE void upload() { record("upload"); }
    Q_INVOKABLE void filesDropped(const QList<QUrl> &urls)
    {
        QStringList paths;
        for (const QUrl &url : urls) paths << url.toLocalFile();
        record("filesDropped", paths);
    }
    Q_INVOKABLE void newFolder() { record("newFolder"); }
    Q_INVOKABLE void newFile() { record("newFile"); }
    Q_INVOKABLE void refresh() { record("refresh"); }
    Q_INVOKABLE void retry() { record("retry"); }
    Q_INVOKABLE void folderExpand(const QString &path) { record("folderExpand", {path}); }
    Q_INVOKABLE void openNodeJs() { record("openNodeJs"); }
    Q_INVOKABLE void openSSHConsole() { record("openSSHConsole"); }
    Q_INVOKABLE void transferPause(const QString &id) { record("transferPause", {id}); }
    Q_INVOKABLE void transferResume(const QString &id) { record("transferResume", {id}); }
    Q_INVOKABLE void transferCancel(const QString &id) { record("transferCancel", {id}); }
    Q_INVOKABLE void clearCompleted() { record("clearCompleted"); }

    // The defaults describe a browser page in its welcome state, unconnected and at the root, so a
    // test of that state needs no setup.
    QString pageState = "browser";
    QString pageError;
    QString serverId = "1";
    QString currentPath = "/";
    bool isConnected = false;
    bool isLoading = false;
    bool showWelcome = true;
    QString error;
    bool canRetry = false;
    bool canExtractArchives = true;
    bool isNodeJsSupported = false;
    bool isSSHConsoleSupported = false;
    bool confirmDelete = true;
    MapListModel *servers = nullptr;
    MapListModel *folderTree = nullptr;
    MapListModel *files = nullptr;
    TransferItemsModel *transfers = nullptr;
    // Public so that a test can wait for a call to arrive without taking it.
    QStringList calls;

Q_SIGNALS:
    void changed();

private:
    void record(const QString &name, const QStringList &args = {})
    {
        // No arguments gives the bare name, as in "refresh"; two give
        // "fileRename:access.log,access-old.log". Commas within an argument are not escaped.
        calls << (args.isEmpty() ? name : name + ":" + args.join(","));
    }
};

// For a folder the size argument is ignored: size becomes -1 and sizeText is empty. A file's
// sizeText is fixed at "1.2 KB" whatever its size, and a leading dot, as in ".env", makes the row
// hidden.
inline QVariantMap fileRow(const QString &name, bool folder, qint64 size = 1234)
{
    return {{"name", name},
            {"displayName", name},
            {"category", folder ? 0 : 1},
            {"icon", folder ? "folder_open" : "insert_drive_file"},
            {"size", folder ? qint64(-1) : size},
            {"sizeText", folder ? QString() : QString("1.2 KB")},
            {"modifiedText", QString("Today")},
            {"isHidden", name.startsWith('.')},
            {"isFolder", folder}};
}

// The flags are independent and nothing here ties selected or hasTree to connected, so the caller
// must pass a combination that makes sense.
inline QVariantMap serverRow(const QString &id, const QString &name, const QString &protocol, bool connected, bool favorite,
                      bool selected, bool hasTree)
{
    return {{"serverId", id},        {"name", name},         {"protocol", protocol}, {"isConnected", connected},
            {"isFavorite", favorite}, {"isSelected", selected}, {"hasTree", hasTree}};
}

} // namespace browser_test
