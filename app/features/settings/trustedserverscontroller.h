#pragma once
// The logic of TrustedServersScreen: the accepted identities (newest first),
// forgetting one or all of them after a confirmation, and reloading the list.
// Usable without a window: tests hand it a scripted DialogPresenter.
#include "core/trust/trustedhost.h"
#include "trustedhostlistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class DialogPresenter;
class TrustedHostsService;

class TrustedServersController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the route of the trusted servers screen")
    // True until the first list has been read.
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    // One row per identity (roles: host, port, kind, isCertificate, title, label, fingerprint).
    Q_PROPERTY(TrustedHostListModel *entries READ entries CONSTANT)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)

public:
    // Confirmations go through `dialogs` (the kit's dialogs in the app, a script in tests).
    TrustedServersController(std::shared_ptr<TrustedHostsService> trustedHosts,
                             std::shared_ptr<DialogPresenter> dialogs, QObject *parent = nullptr);
    ~TrustedServersController() override;

    bool isLoading() const { return !m_hosts.has_value(); }
    bool isEmpty() const { return m_hosts && m_hosts->isEmpty(); }
    TrustedHostListModel *entries() const { return m_entries; }
    const std::optional<QList<TrustedHost>> &hosts() const { return m_hosts; }

    // Leaving the screen: what the route gave (the router's back), else nothing.
    void setBackAction(std::function<void()> back) { m_back = std::move(back); }
    Q_INVOKABLE void back()
    {
        if (m_back) m_back();
    }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void forget(int index);
    Q_INVOKABLE void forgetAll();

    QCoro::Task<void> reloadNow();
    // After a confirmation: forget, then reload. False when dismissed. An
    // error of the service propagates; the list then stays as it was.
    QCoro::Task<bool> forgetHost(TrustedHost host);
    QCoro::Task<bool> forgetEveryHost();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> report(QCoro::Task<bool> action);

    std::optional<QList<TrustedHost>> m_hosts;
    TrustedHostListModel *m_entries;
    std::shared_ptr<TrustedHostsService> m_trustedHosts;
    std::shared_ptr<DialogPresenter> m_dialogs;
    std::function<void()> m_back;
};
