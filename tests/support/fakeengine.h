#pragma once
// A scriptable in-memory TransferEngine for unit tests of logic.
//  - Every call is recorded (operation name, connection, arguments).
//  - Results are scripted per operation; failNext()/failAlways() make an
//    operation throw an ApiError instead.
//  - It keeps a trusted-host set like the real engine (kind, host without
//    letter case, port). Servers given an identity with setIdentity() are
//    checked against it: connection tests then report HOST_KEY_UNKNOWN /
//    HOST_KEY_MISMATCH / CERT_UNTRUSTED / CERT_MISMATCH with JSON details,
//    and every other operation on that server throws the same as ApiError.
//  - Results arrive on a later turn of the event loop, as the real engine's do
//    (set completeAtOnce to finish synchronously instead).
#include "engine/transferengine.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>

class FakeEngine : public TransferEngine
{
public:
    struct Call
    {
        QString operation;
        ConnectionParams conn; // host/port/username (+ password) also for the calls without a full connection
        QStringList args;
    };

    // The identity a server presents: kind "ssh" or "tls".
    struct Identity
    {
        QString kind = QStringLiteral("ssh");
        QString fingerprint;
        QString keyType = QStringLiteral("ssh-ed25519");
        QString subject;
        QString issuer;
        QString reason;
    };

    // --- scripting ---------------------------------------------------------
    void failNext(const QString &operation, ApiError error);
    void failAlways(const QString &operation, ApiError error);
    void clearFailures();

    void setIdentity(const QString &host, quint16 port, Identity identity);

    // Connection tests: queued results first, then the default.
    std::deque<engine::ConnectionTestResult> testResults;
    engine::ConnectionTestResult defaultTestResult{true, QStringLiteral("Connection successful"), 7, std::nullopt,
                                                   std::nullopt};
    QHash<QString, QList<ApiFileEntry>> listings; // path -> entries
    // Listings handed over in batches: each waits until batchesAllowed
    // exceeds the batches delivered so far; a path in failAfterBatches then
    // fails with that error. batchesDelivered counts what went out.
    QHash<QString, QList<QList<ApiFileEntry>>> batchedListings;
    QHash<QString, ApiError> failAfterBatches;
    int batchesAllowed = 1 << 30;
    int batchesDelivered = 0;
    // Contents of remote files: downloadFile writes them to the local path
    // (when known); uploadFile stores what the local file held.
    QHash<QString, QByteArray> remoteFiles;
    QList<QPair<QString, QByteArray>> uploads; // remote path, bytes, in call order
    // Paths that are real folders: deleteFile on them fails as the real
    // engine's does (INVALID_ARGUMENT, "it is a folder").
    QSet<QString> folders;
    QString currentDirectory = QStringLiteral("/");
    SshCommandResult commandResult;
    ExtractResult extractResult{true, QStringLiteral("Extracted"), QString()};
    bool extractSupported = true;
    std::uint64_t transferredBytes = 0;
    std::optional<std::uint64_t> remoteFileSize;
    QHash<QString, TransferProgress> progress; // transfer id -> progress
    bool completeAtOnce = false;

    // --- inspection ----------------------------------------------------------
    QList<Call> calls;
    QList<Call> callsTo(const QString &operation) const;
    int callCount(const QString &operation) const { return callsTo(operation).size(); }
    // The trusted set, ordered by (kind, host, port).
    QList<TrustedHostEntry> trusted() const;
    std::optional<QString> trustedFingerprint(const QString &kind, const QString &host, quint16 port) const;
    quint32 connectionTimeout = 0;

    // --- TransferEngine --------------------------------------------------------
    QCoro::Task<QList<ApiFileEntry>> listDirectory(ConnectionParams conn, QString path) override;
    QCoro::Task<void> listDirectoryInBatches(ConnectionParams conn, QString path, ListingBatch onBatch) override;
    QCoro::Task<QString> getCurrentDirectory(ConnectionParams conn) override;
    QCoro::Task<engine::ConnectionTestResult> testConnection(ConnectionParams conn) override;
    QCoro::Task<engine::ConnectionTestResult> testConnectionWithKey(QString host, quint16 port, QString username,
                                                                    QString keyPath,
                                                                    std::optional<QString> passphrase) override;
    void setConnectionTimeout(quint32 seconds) override;
    QCoro::Task<void> createDirectory(ConnectionParams conn, QString path) override;
    QCoro::Task<void> deleteFile(ConnectionParams conn, QString path) override;
    QCoro::Task<void> deleteDirectory(ConnectionParams conn, QString path) override;
    QCoro::Task<void> renameItem(ConnectionParams conn, QString oldPath, QString newPath) override;
    QCoro::Task<std::uint64_t> uploadFile(ConnectionParams conn, QString localPath, QString remotePath) override;
    QCoro::Task<std::uint64_t> downloadFile(ConnectionParams conn, QString remotePath, QString localPath) override;
    QCoro::Task<std::uint64_t> uploadFileTracked(ConnectionParams conn, QString localPath, QString remotePath,
                                                 std::uint64_t offset, QString transferId) override;
    QCoro::Task<std::uint64_t> downloadFileTracked(ConnectionParams conn, QString remotePath, QString localPath,
                                                   std::uint64_t offset, QString transferId) override;
    QCoro::Task<std::optional<std::uint64_t>> getRemoteFileSize(ConnectionParams conn, QString path) override;
    std::optional<TransferProgress> getTransferProgress(QString transferId) override;
    bool isExtractSupported(QString protocol) override;
    QCoro::Task<ExtractResult> extractArchive(ConnectionParams conn, QString archivePath,
                                              std::optional<QString> destination) override;
    QCoro::Task<SshCommandResult> executeSshCommand(ConnectionParams conn, QString command) override;
    // Recorded as "executeSshScript" with args = [script, value 1, value 2, ...]; answers commandResult.
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams conn, QString script, QStringList args) override;
    QCoro::Task<void> trustHost(QString host, quint16 port, QString kind, QString fingerprint) override;
    QCoro::Task<void> forgetTrustedHost(QString host, quint16 port, QString kind) override;
    QCoro::Task<void> clearTrustedHosts() override;
    QCoro::Task<quint32> loadTrustedHosts(QList<TrustedHostEntry> hosts) override;

private:
    using Key = std::tuple<QString, QString, quint16>; // kind, lower-case host, port
    static Key keyOf(const QString &kind, const QString &host, quint16 port);

    // Records the call and gives its operation name.
    QString record(const QString &operation, const ConnectionParams &conn, const QStringList &args);
    // Waits a turn unless completeAtOnce, then throws a scripted failure.
    // (Separate from record(): g++ 12 rejects literals inside co_await arguments.)
    QCoro::Task<void> settle(QString operation);
    // The trust failure the server would raise for this connection, if any.
    std::optional<ApiError> trustFailure(const QString &host, quint16 port) const;

    QHash<QString, std::deque<ApiError>> m_failNext;
    QHash<QString, ApiError> m_failAlways;
    QMap<std::tuple<QString, quint16>, Identity> m_identities; // lower-case host, port
    std::map<Key, QString> m_trusted;
};
