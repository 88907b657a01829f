/*
 * Stands in for a working engine so that the application can hold a TransferEngine in either case
 * and handle its absence as an ordinary ApiError. It has no fields and needs no library or set-up.
 */
#pragma once
// The engine of a run whose library did not load: every call fails at once
// with NOT_INITIALIZED.
#include "transferengine.h"

// Has to override each pure virtual method of TransferEngine, or it can't be instantiated; a new
// one there needs a body here as well. movesManyFilesAtOnce() is inherited and answers false
// without throwing.
class UnavailableEngine : public TransferEngine
{
public:
    QCoro::Task<QList<ApiFileEntry>> listDirectory(ConnectionParams, QString) override;
    QCoro::Task<QString> getCurrentDirectory(ConnectionParams) override;
    QCoro::Task<engine::ConnectionTestResult> testConnection(ConnectionParams) override;
    QCoro::Task<engine::ConnectionTestResult> testConnectionWithKey(QString, quint16, QString, QString,
                                                                    std::optional<QString>) override;
    // Throws during the call, as do getTransferProgress and isExtractSupported below; the methods
    // returning tasks throw when awaited.
    void setConnectionTimeout(quint32) override;
    QCoro::Task<void> createDirectory(ConnectionParams, QString) override;
    QCoro::Task<void> deleteFile(ConnectionParams, QString) override;
    QCoro::Task<void> deleteDirectory(ConnectionParams, QString) override;
    QCoro::Task<void> renameItem(ConnectionParams, QString, QString) override;
    // The inherited uploadFiles ends at its first file through this method, because
    // NOT_INITIALIZED is among the codes that stop the loop.
    QCoro::Task<std::uint64_t> uploadFile(ConnectionParams, QString, QString) override;
    QCoro::Task<std::uint64_t> downloadFile(ConnectionParams, QString, QString) override;
    QCoro::Task<std::uint64_t> uploadFileTracked(ConnectionParams, QString, QString, std::uint64_t, QString) override;
    QCoro::Task<std::uint64_t> downloadFileTracked(ConnectionParams, QString, QString, std::uint64_t, QString) override;
    QCoro::Task<std::optional<std::uint64_t>> getRemoteFileSize(ConnectionParams, QString) override;
    std::optional<TransferProgress> getTransferProgress(QString) override;
    bool isExtractSupported(QString) override;
    QCoro::Task<ExtractResult> extractArchive(ConnectionParams, QString, std::optional<QString>) override;
    QCoro::Task<SshCommandResult> executeSshCommand(ConnectionParams, QString) override;
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams, QString, QStringList) override;
    QCoro::Task<void> trustHost(QString, quint16, QString, QString) override;
    QCoro::Task<void> forgetTrustedHost(QString, quint16, QString) override;
    QCoro::Task<void> clearTrustedHosts() override;
    QCoro::Task<quint32> loadTrustedHosts(QList<TrustedHostEntry>) override;
};
