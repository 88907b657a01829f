#pragma once
// SecureStore over QtKeychain: Secret Service on Linux, Credential Manager on
// Windows. Every job is bounded by a time-out: a locked keyring can open an
// unlock prompt that never finishes.
#include "securestore.h"

#include <chrono>

class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(15));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
