#pragma once
// The tiles of the transfers screen as one list model, section by section
// (active, queued, paused, history); the view draws a header where the
// section changes. Replaced wholesale on each refresh, applied in place.
#include "shared/transfers/keyedlistmodel.h"
#include "transfertile.h"

#include <QtQml/qqmlregistration.h>

class TransferTilesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by TransfersScreenState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // transfer id or group id
        SectionRole,               // "active", "queued", "paused", "history"
        FileNameRole,
        DirectionRole,     // "upload" or "download"
        StatusRole,        // the record's status name
        ToneRole,          // "accent", "warning", "success", "error", "tertiary"
        StatusLineRole,    // server name · status label
        ShowsProgressRole, // bool
        ProgressRole,      // 0..1
        PercentRole,       // rounded percent
        DetailRole,        // "" for none
        DetailIsErrorRole, // bool: error colour, up to 6 lines
        FirstActionRole,   // "cancel", "pause", "resume", "done", "retry"
        SecondActionRole,  // "", "cancel", "remove"
        IsGroupRole,       // bool
        FileCountRole,     // transfers behind the tile
    };
    Q_ENUM(Role)

    explicit TransferTilesModel(QObject *parent = nullptr);

    void setTiles(QList<TransferTile> tiles);
    const QList<TransferTile> &tiles() const { return m_tiles; }
    // The tile of that id, if shown.
    const TransferTile *tile(const QString &id) const;

    // The row's values by role name.
    Q_INVOKABLE QVariantMap row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<TransferTile> m_tiles;
};
