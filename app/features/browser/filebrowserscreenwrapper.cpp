/*
 * Connects the browser page to its controller: reads and transfer actions go to the state object,
 * file actions to BrowserFileActions once the state allows them. Each change of the state first
 * rebuilds the transfer rows and then emits changed(); a change of a transfer group rebuilds the
 * rows alone. Transfer actions take a panel row's id and are repeated for each transfer behind
 * that row.
 */
#include "filebrowserscreenwrapper.h"

#include "core/transfers/transfergroups.h"
#include "filerowsmodel.h"
#include "shared/transfers/transferitemsmodel.h"

#include <QUrl>

// The initialisers run in the order the members are declared, and m_actions is given *m_state, so
// m_state has to stay declared before it.
FileBrowserScreenWrapper::FileBrowserScreenWrapper(FileBrowserScreenWrapperState::Inputs inputs,
                                                   FileBrowserScreenWrapperState::Uses uses,
                                                   BrowserFileActions::Uses actions,
                                                   std::shared_ptr<TransferGroups> groups, QObject *parent)
    : QObject(parent), m_state(new FileBrowserScreenWrapperState(std::move(inputs), std::move(uses), this)),
      m_transfers(new TransferItemsModel(this)), m_groups(std::move(groups)),
      m_actions(std::make_unique<BrowserFileActions>(std::move(actions), *m_state))
{
    // The rows are rebuilt before changed() goes out, so whoever reacts to it finds the panel in
    // step with the state.
    connect(m_state, &FileBrowserScreenWrapperState::changed, this, [this] {
        updateTransfers();
        Q_EMIT changed();
    });
    connect(m_state->rows(), &FileRowsModel::countChanged, this, &FileBrowserScreenWrapper::countChanged);
    connect(m_transfers, &TransferItemsModel::countChanged, this, &FileBrowserScreenWrapper::transferCountChanged);
    // Groups are optional and shared, so they may outlive this object; passing this as receiver
    // ends the connection with it.
    if (m_groups) connect(m_groups.get(), &TransferGroups::groupChanged, this, &FileBrowserScreenWrapper::updateTransfers);
    // Fills the panel with what exists already, for which no signal will come.
    updateTransfers();
}

FileBrowserScreenWrapper::~FileBrowserScreenWrapper()
{
    // Actions in flight stop at their next step and touch nothing of ours.
    m_actions.reset();
}

QString FileBrowserScreenWrapper::pageState() const
{
    // The texts are what QML compares with, so renaming an enum value must not change them.
    // "browser" is also the result for a value outside the cases.
    switch (m_state->pageState()) {
    case FileBrowserScreenWrapperState::PageState::loadingServers: return QStringLiteral("loadingServers");
    case FileBrowserScreenWrapperState::PageState::serversFailed: return QStringLiteral("serversFailed");
    case FileBrowserScreenWrapperState::PageState::connecting: return QStringLiteral("connecting");
    case FileBrowserScreenWrapperState::PageState::browser: break;
    }
    return QStringLiteral("browser");
}

int FileBrowserScreenWrapper::count() const { return m_state->rows()->rowCount(); }

int FileBrowserScreenWrapper::transferCount() const { return m_transfers->rowCount(); }

QVariantMap FileBrowserScreenWrapper::row(int index) const { return m_state->rows()->row(index); }

void FileBrowserScreenWrapper::updateTransfers()
{
    // Stays empty without a groups object or when no group belongs to this server; the model is
    // still given the list, which replaces the earlier groups.
    QList<TransferItemGroup> groups;
    if (m_groups) {
        const QList<TransferGroup> all = m_groups->groups();
        for (const TransferGroup &g : all)
            if (g.serverId == m_state->serverId()) groups.append({g.id, g.name, g.direction, g.transferIds});
    }
    m_transfers->setGroups(std::move(groups));
    m_transfers->setItems(m_state->transferRows());
}

QStringList FileBrowserScreenWrapper::transferIdsOf(const QString &rowId) const
{
    // A group row with members a and b gives {a, b}. A row without members stands for itself, so
    // its own id is passed on, even if the panel does not know it.
    const QStringList ids = m_transfers->memberIds(rowId);
    return ids.isEmpty() ? QStringList{rowId} : ids;
}

void FileBrowserScreenWrapper::transferPause(const QString &id)
{
    // The loop runs over its own list of ids, so a rebuild of the panel rows set off by one call
    // does not disturb the remaining ones. The other transfer actions work the same way.
    for (const QString &transferId : transferIdsOf(id)) m_state->transferPause(transferId);
}

void FileBrowserScreenWrapper::transferResume(const QString &id)
{
    for (const QString &transferId : transferIdsOf(id)) m_state->transferResume(transferId);
}

void FileBrowserScreenWrapper::transferCancel(const QString &id)
{
    for (const QString &transferId : transferIdsOf(id)) m_state->transferCancel(transferId);
}

void FileBrowserScreenWrapper::transferRetry(const QString &id)
{
    for (const QString &transferId : transferIdsOf(id)) m_state->transferRetry(transferId);
}

void FileBrowserScreenWrapper::transferRemove(const QString &id)
{
    for (const QString &transferId : transferIdsOf(id)) m_state->transferRemove(transferId);
}

// --- file actions: only while connected ---------------------------------------------

void FileBrowserScreenWrapper::fileOpen(const QString &name) { fileDownload(name); }

void FileBrowserScreenWrapper::fileDownload(const QString &name)
{
    // The connection is checked at the moment of the call; when it is gone the request ends here
    // without a signal or an error. fileOpen takes this path too.
    if (m_state->isConnected()) m_actions->download(name);
}

void FileBrowserScreenWrapper::fileRename(const QString &name, const QString &newName)
{
    if (m_state->isConnected()) m_actions->rename(name, newName);
}

void FileBrowserScreenWrapper::fileDelete(const QString &name)
{
    if (m_state->isConnected()) m_actions->remove(name);
}

void FileBrowserScreenWrapper::fileExtract(const QString &name)
{
    // Asks for the archive ability instead of the plain connection that the other file actions
    // check.
    if (m_state->canExtractArchives()) m_actions->extract(name);
}

void FileBrowserScreenWrapper::fileEdit(const QString &name)
{
    if (m_state->isConnected()) m_actions->edit(name);
}

void FileBrowserScreenWrapper::filePreview(const QString &name)
{
    if (m_state->isConnected()) m_actions->preview(name);
}

void FileBrowserScreenWrapper::fileProperties(const QString &name)
{
    if (m_state->isConnected()) m_actions->properties(name);
}

void FileBrowserScreenWrapper::upload()
{
    if (m_state->isConnected()) m_actions->upload();
}

void FileBrowserScreenWrapper::filesDropped(const QVariant &urls)
{
    if (!m_state->isConnected()) return;
    const QStringList paths = localPathsOf(urls);
    // A drop with no local file among its URLs starts no action.
    if (!paths.isEmpty()) m_actions->filesDropped(paths);
}

void FileBrowserScreenWrapper::newFolder()
{
    if (m_state->isConnected()) m_actions->newFolder();
}

void FileBrowserScreenWrapper::newFile()
{
    if (m_state->isConnected()) m_actions->newFile();
}

QStringList FileBrowserScreenWrapper::localPathsOf(const QVariant &urls)
{
    QList<QUrl> list;
    // Only an exact QList<QUrl> is taken whole; a value that is merely convertible goes through
    // the item-by-item branch, where URLs and texts may be mixed.
    if (urls.canConvert<QList<QUrl>>() && urls.metaType() == QMetaType::fromType<QList<QUrl>>()) {
        list = urls.value<QList<QUrl>>();
    } else {
        const QVariantList items = urls.toList();
        for (const QVariant &item : items)
            list.append(item.metaType() == QMetaType::fromType<QUrl>() ? item.toUrl() : QUrl(item.toString()));
    }
    QStringList paths;
    for (const QUrl &url : list)
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}
