#pragma once
// The accepted server identities as TrustedServersScreen lists them, one row
// per identity in the order given (newest first).
#include "core/trust/trustedhost.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class TrustedHostListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by TrustedServersController")

public:
    enum Role {
        HostRole = Qt::UserRole + 1, // host name as the engine reported it
        PortRole,                    // int
        KindRole,                    // "ssh" or "tls"
        IsCertificateRole,           // bool: a TLS certificate rather than a host key
        TitleRole,                   // "host:port"
        LabelRole,                   // key type or certificate subject; "" when none
        FingerprintRole,
    };
    Q_ENUM(Role)

    explicit TrustedHostListModel(QObject *parent = nullptr);

    // Replaces every row.
    void setHosts(QList<TrustedHost> hosts);
    const QList<TrustedHost> &hosts() const { return m_hosts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<TrustedHost> m_hosts;
};
