/*
 * Answers engine calls from scripted fields and an in-memory trust set, without contacting a
 * server. A typical coroutine operation runs in a fixed order: record() logs the call, settle()
 * yields to the event loop and may throw a scripted error, trustFailure() compares the server's
 * identity with the trust set, and then the scripted result is returned. Failed calls therefore
 * still show up in the call log. The trust operations skip the identity check and change the map
 * that it reads. Three plain functions, for the timeout, progress and extract support, only log
 * and touch fields, so scripted failures never reach them.
 */
#include "fakeengine.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Wraps loose host, port and user values in a ConnectionParams so that calls without a full
// connection can be logged in the same Call shape; the remaining fields keep their defaults.
ConnectionParams hostOnly(const QString &host, quint16 port, const QString &username)
{
    ConnectionParams p;
    p.host = host;
    p.port = port;
    p.username = username;
    return p;
}
} // namespace

void FakeEngine::failNext(const QString &operation, ApiError error)
{
    // Failures queue up per operation: two failNext() calls for one name make the next two calls
    // fail in that order, and the third goes on to the failAlways() check.
    m_failNext[operation].push_back(std::move(error));
}

void FakeEngine::failAlways(const QString &operation, ApiError error)
{
    // Inserting replaces an earlier error for the same operation, so one standing failure is kept
    // per name.
    m_failAlways.insert(operation, std::move(error));
}

void FakeEngine::clearFailures()
{
    m_failNext.clear();
    m_failAlways.clear();
}

void FakeEngine::setIdentity(const QString &host, quint16 port, Identity identity)
{
    // The host is lower-cased here and again at lookup in trustFailure(), so "NAS" and "nas" are
    // one server. A second identity for the same host and port replaces the first.
    m_identities.insert({host.toLower(), port}, std::move(identity));
}

QList<FakeEngine::Call> FakeEngine::callsTo(const QString &operation) const
{
    QList<Call> out;
    for (const Call &c : calls)
        if (c.operation == operation) out.append(c);
    return out;
}

FakeEngine::Key FakeEngine::keyOf(const QString &kind, const QString &host, quint16 port)
{
    // Every access to m_trusted by key goes through this, which keeps host matching free of letter
    // case. Kind is compared exactly, so an "ssh" and a "tls" entry can exist side by side for one
    // host and port.
    return {kind, host.toLower(), port};
}

QList<TrustedHostEntry> FakeEngine::trusted() const
{
    QList<TrustedHostEntry> out;
    // The key order is (kind, host, port), while TrustedHostEntry takes host, port, kind; hence
    // the shuffled tuple indexes. Hosts come back in lower case.
    for (const auto &[key, fingerprint] : m_trusted)
        out.append(TrustedHostEntry{std::get<1>(key), std::get<2>(key), std::get<0>(key), fingerprint});
    return out;
}

std::optional<QString> FakeEngine::trustedFingerprint(const QString &kind, const QString &host, quint16 port) const
{
    const auto it = m_trusted.find(keyOf(kind, host, port));
    if (it == m_trusted.end()) return std::nullopt;
    return it->second;
}

// Compares the identity a server presents with the fingerprint accepted for it. No accepted entry
// gives an "unknown" or "untrusted" error, a different one gives a "mismatch". For example, an ssh
// identity "B" with "A" in the trust set yields HOST_KEY_MISMATCH with "fingerprint" B and
// "expected" A in the details.
std::optional<ApiError> FakeEngine::trustFailure(const QString &host, quint16 port) const
{
    const auto it = m_identities.constFind({host.toLower(), port});
    // A server without a scripted identity passes, so tests that don't deal with trust need no
    // setup.
    if (it == m_identities.constEnd()) return std::nullopt;
    const Identity &id = *it;
    // The lookup uses the identity's own kind, so accepting a "tls" fingerprint does nothing for a
    // server that presents an "ssh" key.
    const std::optional<QString> accepted = trustedFingerprint(id.kind, host, port);
    if (accepted && *accepted == id.fingerprint) return std::nullopt;

    // Any kind other than "ssh" takes the certificate branch.
    const bool ssh = id.kind == QLatin1String("ssh");
    QJsonObject details{{"host", host}, {"port", port}, {"fingerprint", id.fingerprint}};
    // "expected" is present only for a mismatch, which lets a reader of the details tell a changed
    // identity from a new one.
    if (accepted) details.insert("expected", *accepted);
    if (ssh) {
        details.insert("keyType", id.keyType);
    } else {
        if (!id.subject.isEmpty()) details.insert("subject", id.subject);
        if (!id.issuer.isEmpty()) details.insert("issuer", id.issuer);
        if (!id.reason.isEmpty()) details.insert("reason", id.reason);
    }
    const QString code = ssh ? (accepted ? QStringLiteral("HOST_KEY_MISMATCH") : QStringLiteral("HOST_KEY_UNKNOWN"))
                             : (accepted ? QStringLiteral("CERT_MISMATCH") : QStringLiteral("CERT_UNTRUSTED"));
    const QString message = ssh ? (accepted ? QStringLiteral("The server's host key has changed")
                                            : QStringLiteral("The server's host key is not trusted yet"))
                                : (accepted ? QStringLiteral("The server's certificate has changed")
                                            : QStringLiteral("The server's certificate is not trusted"));
    return ApiError(code, message, QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)));
}

QString FakeEngine::record(const QString &operation, const ConnectionParams &conn, const QStringList &args)
{
    // QCoro tasks start running when called, so the entry is in the log before the caller awaits
    // the task.
    calls.append(Call{operation, conn, args});
    return operation;
}

// Takes the name by value so that it lives in the coroutine frame across the suspension. Failures
// are looked up after the wait, so one scripted between the call and the next event loop turn
// still applies.
QCoro::Task<void> FakeEngine::settle(QString operation)
{
    // A zero-length sleep still returns to the event loop once, so callers see a real suspension.
    if (!completeAtOnce) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Queued one-time failures go before the standing one. The empty check is needed because a
    // drained queue stays in the hash.
    if (auto it = m_failNext.find(operation); it != m_failNext.end() && !it->empty()) {
        // Copied out first, because pop_front() destroys the element that front() refers to.
        ApiError error = it->front();
        it->pop_front();
        throw error;
    }
    if (auto it = m_failAlways.constFind(operation); it != m_failAlways.constEnd()) throw *it;
}

QCoro::Task<QList<ApiFileEntry>> FakeEngine::listDirectory(ConnectionParams conn, QString path)
{
    const QString op = record(QStringLiteral("listDirectory"), conn, {path});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    // A path without a scripted listing gives an empty list, not an error.
    co_return listings.value(path);
}

QCoro::Task<void> FakeEngine::listDirectoryInBatches(ConnectionParams conn, QString path, ListingBatch onBatch)
{
    // Paths without scripted batches use the base class implementation, which receives the
    // callback.
    if (!batchedListings.contains(path)) {
        QCoro::Task<void> whole = TransferEngine::listDirectoryInBatches(conn, path, std::move(onBatch));
        co_await std::move(whole);
        co_return;
    }
    // Logged under "listDirectory", so failNext() and callsTo() with that name cover batched
    // listings too.
    const QString op = record(QStringLiteral("listDirectory"), conn, {path});
    co_await settle(op);
    // A local copy keeps the loop valid if the test changes batchedListings while this coroutine
    // is suspended.
    const QList<QList<ApiFileEntry>> batches = batchedListings.value(path);
    // Polls every millisecond until the test raises batchesAllowed. With batchesAllowed at 2 and
    // nothing delivered yet, two batches go out and the third waits until the limit is at least 3.
    // The counter runs on across paths and calls, so a later listing starts from the earlier
    // total.
    for (const QList<ApiFileEntry> &batch : batches) {
        while (batchesDelivered >= batchesAllowed) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Counted before the callback runs, so the callback already sees its own batch in
        // batchesDelivered.
        ++batchesDelivered;
        // A false answer from the callback ends the listing normally, and the error in
        // failAfterBatches is then not raised.
        if (!onBatch(batch)) co_return;
    }
    if (auto failure = failAfterBatches.constFind(path); failure != failAfterBatches.constEnd()) throw *failure;
}

QCoro::Task<QString> FakeEngine::getCurrentDirectory(ConnectionParams conn)
{
    const QString op = record(QStringLiteral("getCurrentDirectory"), conn, {});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return currentDirectory;
}

QCoro::Task<engine::ConnectionTestResult> FakeEngine::testConnection(ConnectionParams conn)
{
    const QString op = record(QStringLiteral("testConnection"), conn, {});
    co_await settle(op);
    // A trust problem is returned as an unsuccessful result, whereas a failure scripted for
    // settle() is thrown. Returning here leaves the testResults queue untouched for the next test.
    if (auto failure = trustFailure(conn.host, conn.port))
        co_return engine::ConnectionTestResult{false, failure->message(), std::nullopt, failure->code(),
                                               failure->details()};
    // The queue is shared with testConnectionWithKey(), so results are used up in the order in
    // which both kinds of test reach this point.
    if (!testResults.empty()) {
        engine::ConnectionTestResult r = testResults.front();
        testResults.pop_front();
        co_return r;
    }
    co_return defaultTestResult;
}

QCoro::Task<engine::ConnectionTestResult> FakeEngine::testConnectionWithKey(QString host, quint16 port,
                                                                            QString username, QString keyPath,
                                                                            std::optional<QString> passphrase)
{
    // Rebuilds a connection from the separate arguments so that a test can inspect protocol, key
    // path and passphrase in the logged call.
    ConnectionParams conn = hostOnly(host, port, username);
    conn.protocol = QStringLiteral("sftp");
    conn.keyPath = keyPath;
    conn.keyPassphrase = passphrase;
    const QString op = record(QStringLiteral("testConnectionWithKey"), conn, {keyPath});
    co_await settle(op);
    if (auto failure = trustFailure(host, port))
        co_return engine::ConnectionTestResult{false, failure->message(), std::nullopt, failure->code(),
                                               failure->details()};
    if (!testResults.empty()) {
        engine::ConnectionTestResult r = testResults.front();
        testResults.pop_front();
        co_return r;
    }
    co_return defaultTestResult;
}

void FakeEngine::setConnectionTimeout(quint32 seconds)
{
    calls.append(Call{QStringLiteral("setConnectionTimeout"), {}, {QString::number(seconds)}});
    connectionTimeout = seconds;
}

QCoro::Task<void> FakeEngine::createDirectory(ConnectionParams conn, QString path)
{
    const QString op = record(QStringLiteral("createDirectory"), conn, {path});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
}

QCoro::Task<void> FakeEngine::deleteFile(ConnectionParams conn, QString path)
{
    const QString op = record(QStringLiteral("deleteFile"), conn, {path});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    // Checked last, so a scripted failure or trust error takes precedence. Deleting does not
    // change remoteFiles or listings.
    if (folders.contains(path))
        throw ApiError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Cannot delete ") + path +
                                                               QStringLiteral(": it is a folder"));
}

QCoro::Task<void> FakeEngine::deleteDirectory(ConnectionParams conn, QString path)
{
    const QString op = record(QStringLiteral("deleteDirectory"), conn, {path});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
}

// Only logs the two paths; listings, folders and remoteFiles keep their old names.
QCoro::Task<void> FakeEngine::renameItem(ConnectionParams conn, QString oldPath, QString newPath)
{
    const QString op = record(QStringLiteral("renameItem"), conn, {oldPath, newPath});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
}

QCoro::Task<std::uint64_t> FakeEngine::uploadFile(ConnectionParams conn, QString localPath, QString remotePath)
{
    const QString op = record(QStringLiteral("uploadFile"), conn, {localPath, remotePath});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    QFile source(localPath);
    // An unreadable local file is no error here: nothing is stored, and the call still succeeds.
    if (source.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = source.readAll();
        uploads.append({remotePath, bytes});
        // Makes the bytes available to a later downloadFile() of the same path, while uploads
        // keeps the history, including repeated uploads.
        remoteFiles.insert(remotePath, bytes);
    }
    // The count is the scripted value, not the size of the file: with the default, a 5-byte upload
    // still returns 0.
    co_return transferredBytes;
}

QCoro::Task<std::uint64_t> FakeEngine::downloadFile(ConnectionParams conn, QString remotePath, QString localPath)
{
    const QString op = record(QStringLiteral("downloadFile"), conn, {remotePath, localPath});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    // Without known contents the local path is not touched; otherwise an existing file is replaced
    // entirely.
    if (remoteFiles.contains(remotePath)) {
        QFile target(localPath);
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate)) target.write(remoteFiles.value(remotePath));
    }
    co_return transferredBytes;
}

// Moves no bytes, unlike uploadFile(). The offset is logged as decimal text, so 1024 appears as
// "1024" in the third argument.
QCoro::Task<std::uint64_t> FakeEngine::uploadFileTracked(ConnectionParams conn, QString localPath, QString remotePath,
                                                         std::uint64_t offset, QString transferId)
{
    const QString op =
        record(QStringLiteral("uploadFileTracked"), conn, {localPath, remotePath, QString::number(offset), transferId});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return transferredBytes;
}

QCoro::Task<std::uint64_t> FakeEngine::downloadFileTracked(ConnectionParams conn, QString remotePath, QString localPath,
                                                           std::uint64_t offset, QString transferId)
{
    const QString op = record(QStringLiteral("downloadFileTracked"), conn,
                              {remotePath, localPath, QString::number(offset), transferId});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return transferredBytes;
}

QCoro::Task<std::optional<std::uint64_t>> FakeEngine::getRemoteFileSize(ConnectionParams conn, QString path)
{
    const QString op = record(QStringLiteral("getRemoteFileSize"), conn, {path});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    // One scripted answer serves all paths and is independent of remoteFiles; it is empty until a
    // test sets it.
    co_return remoteFileSize;
}

std::optional<TransferProgress> FakeEngine::getTransferProgress(QString transferId)
{
    calls.append(Call{QStringLiteral("getTransferProgress"), {}, {transferId}});
    if (!progress.contains(transferId)) return std::nullopt;
    return progress.value(transferId);
}

bool FakeEngine::isExtractSupported(QString protocol)
{
    calls.append(Call{QStringLiteral("isExtractSupported"), {}, {protocol}});
    return extractSupported;
}

QCoro::Task<ExtractResult> FakeEngine::extractArchive(ConnectionParams conn, QString archivePath,
                                                      std::optional<QString> destination)
{
    // An absent destination is logged as an empty string, so args has two items either way.
    const QString op = record(QStringLiteral("extractArchive"), conn, {archivePath, destination.value_or(QString())});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return extractResult;
}

QCoro::Task<SshCommandResult> FakeEngine::executeSshCommand(ConnectionParams conn, QString command)
{
    const QString op = record(QStringLiteral("executeSshCommand"), conn, {command});
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return commandResult;
}

QCoro::Task<SshCommandResult> FakeEngine::executeSshScript(ConnectionParams conn, QString script, QStringList args)
{
    const QString op = record(QStringLiteral("executeSshScript"), conn, QStringList{script} + args);
    co_await settle(op);
    if (auto failure = trustFailure(conn.host, conn.port)) throw *failure;
    co_return commandResult;
}

QCoro::Task<void> FakeEngine::trustHost(QString host, quint16 port, QString kind, QString fingerprint)
{
    const QString op = record(QStringLiteral("trustHost"), hostOnly(host, port, {}), {kind, fingerprint});
    co_await settle(op);
    // Runs after settle(), so a scripted failure leaves the set unchanged. No identity check comes
    // first, since this call is how an unknown server becomes accepted. An older fingerprint under
    // the same key is overwritten, which resolves a mismatch.
    m_trusted[keyOf(kind, host, port)] = fingerprint;
}

QCoro::Task<void> FakeEngine::forgetTrustedHost(QString host, quint16 port, QString kind)
{
    const QString op = record(QStringLiteral("forgetTrustedHost"), hostOnly(host, port, {}), {kind});
    co_await settle(op);
    // Erasing a key that isn't there does nothing, so forgetting an unknown host succeeds.
    m_trusted.erase(keyOf(kind, host, port));
}

QCoro::Task<void> FakeEngine::clearTrustedHosts()
{
    const QString op = record(QStringLiteral("clearTrustedHosts"), {}, {});
    co_await settle(op);
    m_trusted.clear();
}

QCoro::Task<quint32> FakeEngine::loadTrustedHosts(QList<TrustedHostEntry> hosts)
{
    QStringList args;
    // One string per entry, such as "ssh:nas:22=abc". Entries skipped below are logged too, with
    // the host spelled as given.
    for (const auto &h : hosts)
        args << h.kind + QLatin1Char(':') + h.host + QLatin1Char(':') + QString::number(h.port) + QLatin1Char('=') +
                    h.fingerprint;
    const QString op = record(QStringLiteral("loadTrustedHosts"), {}, args);
    co_await settle(op);
    // Loading replaces the whole set instead of merging into it, and only once settle() has
    // passed.
    m_trusted.clear();
    quint32 taken = 0;
    for (const auto &h : hosts) {
        if (h.host.isEmpty() || h.fingerprint.isEmpty()) continue;
        m_trusted[keyOf(h.kind, h.host, h.port)] = h.fingerprint;
        // Counts accepted entries, not distinct keys: two entries for the same kind, host and port
        // count as 2, and the later fingerprint is kept.
        ++taken;
    }
    co_return taken;
}
