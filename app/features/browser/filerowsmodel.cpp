/*
 * Keeps the full listing in m_files and maps view rows onto it. While nothing is left out, a row
 * number is the index into m_files and m_visible stays empty; once an entry is left out, m_visible
 * holds the index for each shown row. setFiles and setShowHidden rebuild that mapping inside a
 * model reset, while appendFiles extends it with inserted rows. data and names both reach entries
 * through entryAt, so they follow the same mapping.
 */
#include "filerowsmodel.h"

#include "base/utils/byteformat.h"
#include "base/utils/remotename.h"
#include "formatmodifieddate.h"
#include "vxfileitemdata.h"

FileRowsModel::FileRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void FileRowsModel::reset(const std::function<void()> &change)
{
    const int before = rowCount();
    beginResetModel();
    // The change has to run inside the reset and before the index is built, because the loop below
    // reads the new m_files and m_showHidden.
    change();
    m_visible.clear();
    m_filtered = false;
    if (!m_showHidden) {
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            if (!m_files.at(i).isHidden) continue;
            // With a, .b, c and .b hidden, startIndex adds 0 and the loop adds 2, so row 1 leads
            // to c. A listing without hidden entries never gets here and needs no index.
            startIndex(i, m_files.size());
            for (qsizetype j = i + 1; j < m_files.size(); ++j)
                if (!m_files.at(j).isHidden) m_visible.append(j);
            break;
        }
    }
    endResetModel();
    if (rowCount() != before) Q_EMIT countChanged();
}

void FileRowsModel::startIndex(qsizetype firstHidden, qsizetype capacity)
{
    // The first hidden entry starts the index; the rows before it are all shown.
    m_filtered = true;
    m_visible.reserve(capacity);
    for (qsizetype j = 0; j < firstHidden; ++j) m_visible.append(j);
}

void FileRowsModel::setFiles(QList<FileItemModel> files, QDateTime now)
{
    reset([&] {
        m_files = std::move(files);
        m_now = std::move(now);
    });
}

void FileRowsModel::appendFiles(const QList<FileItemModel> &files)
{
    // Positions in m_files as they will be after the append, so they must be computed while its
    // size is still the old one.
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (m_showHidden || !files.at(i).isHidden) shown.append(m_files.size() + i);
    const bool filtering = m_filtered || shown.size() != files.size();
    // Starting the index here leaves rowCount unchanged, which the insert below relies on. Three
    // shown files followed by a hidden and a visible one give 0, 1, 2 from startIndex, first = 3
    // and shown = {4}; m_visible ends as 0, 1, 2, 4.
    if (filtering && !m_filtered) startIndex(m_files.size(), m_files.size() + files.size());
    const int first = rowCount();
    if (!shown.isEmpty()) beginInsertRows({}, first, first + int(shown.size()) - 1);
    m_files.append(files);
    if (filtering) m_visible.append(shown);
    // A batch of only hidden entries still grows m_files but signals nothing, as no row was added.
    if (!shown.isEmpty()) {
        endInsertRows();
        Q_EMIT countChanged();
    }
}

void FileRowsModel::setShowHidden(bool show)
{
    if (show == m_showHidden) return;
    reset([&] { m_showHidden = show; });
}

const FileItemModel &FileRowsModel::entryAt(int row) const { return m_files.at(source(row)); }

int FileRowsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return int(m_filtered ? m_visible.size() : m_files.size());
}

QVariant FileRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const FileItemModel &item = entryAt(index.row());
    switch (role) {
    case NameRole: return item.name;
    case DisplayNameRole: return remotename::forDisplay(item.name);
    case CategoryRole: return int(_mapFileType(item));
    case IconRole: return vxFileTypeIcon(_mapFileType(item));
    case SizeRole: return item.size.value_or(-1);
    case SizeTextRole: return item.size ? ByteFormat::size(double(*item.size)) : QString();
    case ModifiedTextRole: return item.modifiedAt ? formatModifiedDate(*item.modifiedAt, m_now) : QString();
    case ModifiedAtRole: return item.modifiedAt.value_or(QDateTime());
    case IsHiddenRole: return item.isHidden;
    case IsFolderRole: return item.type == FileItemType::directory;
    default: return {};
    }
}

QHash<int, QByteArray> FileRowsModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {DisplayNameRole, "displayName"},
        {CategoryRole, "category"},
        {IconRole, "icon"},
        {SizeRole, "size"},
        {SizeTextRole, "sizeText"},
        {ModifiedTextRole, "modifiedText"},
        {ModifiedAtRole, "modifiedAt"},
        {IsHiddenRole, "isHidden"},
        {IsFolderRole, "isFolder"},
    };
}

QVariantMap FileRowsModel::row(int index) const
{
    QVariantMap out;
    if (index < 0 || index >= rowCount()) return out;
    const QModelIndex at = this->index(index);
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it) out.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return out;
}

QStringList FileRowsModel::names() const
{
    QStringList out;
    out.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) out.append(entryAt(i).name);
    return out;
}
