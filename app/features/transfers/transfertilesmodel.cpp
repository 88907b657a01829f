/*
 * Serves the screen's tiles to QML as a flat list model. A refresh hands over a complete new list,
 * which is matched against the old rows by key, so a tile's key decides whether it counts as the
 * same row. Views read values through the roles, while row() gathers the same values into one map.
 */
#include "transfertilesmodel.h"

TransferTilesModel::TransferTilesModel(QObject *parent) : KeyedListModel(parent) {}

void TransferTilesModel::setTiles(QList<TransferTile> tiles)
{
    // Taken before applyRows changes the list. If one tile leaves as another arrives, the size is
    // equal and countChanged stays silent.
    const qsizetype before = m_tiles.size();
    // The same transfer in another section is another row (its header changes).
    applyRows(m_tiles, std::move(tiles), [](const TransferTile &tile) {
        // The middle part keeps a group and a transfer with equal ids apart: "active:g:7" and
        // "active:t:7" are two rows.
        return transferSectionName(tile.section) + (tile.isGroup ? QStringLiteral(":g:") : QStringLiteral(":t:"))
               + tile.id;
    });
    if (m_tiles.size() != before) Q_EMIT countChanged();
}

// The pointer leads into the model's own list, so use it at once and do not keep it across a
// setTiles call.
const TransferTile *TransferTilesModel::tile(const QString &id) const
{
    for (const TransferTile &tile : m_tiles)
        if (tile.id == id) return &tile;
    return nullptr;
}

QVariantMap TransferTilesModel::row(int index) const
{
    QVariantMap map;
    // An index out of range gives an empty map.
    if (index < 0 || index >= m_tiles.size()) return map;
    const QModelIndex at = this->index(index);
    const QHash<int, QByteArray> names = roleNames();
    // Walking roleNames() means a new role shows up in this map without a change here, once data()
    // answers it.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return map;
}

// A list has no nested rows, so a valid parent has no children.
int TransferTilesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tiles.size()); }

QVariant TransferTilesModel::data(const QModelIndex &index, int role) const
{
    // A valid index never has a negative row, so only the upper end needs checking.
    if (!index.isValid() || index.row() >= m_tiles.size()) return {};
    const TransferTile &t = m_tiles[index.row()];
    switch (role) {
    case IdRole: return t.id;
    case SectionRole: return transferSectionName(t.section);
    case FileNameRole: return t.fileName;
    case DirectionRole: return t.direction;
    case StatusRole: return t.status;
    case ToneRole: return t.tone;
    case StatusLineRole: return t.statusLine;
    case ShowsProgressRole: return t.showsProgress;
    case ProgressRole: return t.progress;
    case PercentRole: return t.percent;
    case DetailRole: return t.detail;
    case DetailIsErrorRole: return t.detailIsError;
    case FirstActionRole: return t.firstAction;
    case SecondActionRole: return t.secondAction;
    case IsGroupRole: return t.isGroup;
    case FileCountRole: return int(t.memberIds.size());
    default: return {};
    }
}

QHash<int, QByteArray> TransferTilesModel::roleNames() const
{
    // These names are what QML binds to, so renaming one breaks its delegates. A new role needs an
    // entry both here and in data().
    return {
        {IdRole, "id"},
        {SectionRole, "section"},
        {FileNameRole, "fileName"},
        {DirectionRole, "direction"},
        {StatusRole, "status"},
        {ToneRole, "tone"},
        {StatusLineRole, "statusLine"},
        {ShowsProgressRole, "showsProgress"},
        {ProgressRole, "progress"},
        {PercentRole, "percent"},
        {DetailRole, "detail"},
        {DetailIsErrorRole, "detailIsError"},
        {FirstActionRole, "firstAction"},
        {SecondActionRole, "secondAction"},
        {IsGroupRole, "isGroup"},
        {FileCountRole, "fileCount"},
    };
}
