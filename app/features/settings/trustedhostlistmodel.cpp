/*
 * Serves a list of trusted hosts to item views as flat, read-only rows: setHosts swaps in a whole
 * new list, after which views query the row count and read each row's fields by role.
 */
#include "trustedhostlistmodel.h"

TrustedHostListModel::TrustedHostListModel(QObject *parent) : QAbstractListModel(parent) {}

void TrustedHostListModel::setHosts(QList<TrustedHost> hosts)
{
    // The swap has to sit between begin and end, so that views drop their indexes into the old
    // rows before reading the new ones.
    beginResetModel();
    m_hosts = std::move(hosts);
    endResetModel();
}

int TrustedHostListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hosts.size());
}

QVariant TrustedHostListModel::data(const QModelIndex &index, int role) const
{
    // Keeps at() below in range: with 3 rows, row 3 yields an empty QVariant, as does a foreign
    // index.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TrustedHost &h = m_hosts.at(index.row());
    switch (role) {
    case HostRole: return h.host;
    case PortRole: return h.port;
    case KindRole: return trustKindWireName(h.kind);
    case IsCertificateRole: return h.kind == TrustKind::certificate;
    case TitleRole: return h.host + QLatin1Char(':') + QString::number(h.port);
    case LabelRole: return h.label.value_or(QString());
    case FingerprintRole: return h.fingerprint;
    default: return {};
    }
}

QHash<int, QByteArray> TrustedHostListModel::roleNames() const
{
    return {{HostRole, "host"},
            {PortRole, "port"},
            {KindRole, "kind"},
            {IsCertificateRole, "isCertificate"},
            {TitleRole, "title"},
            {LabelRole, "label"},
            {FingerprintRole, "fingerprint"}};
}
