/*
 * Implements the engine operations by throwing ApiError::notInitialized(), in two ways. Methods
 * returning a task are coroutines, so the error is kept in the task and thrown where the caller
 * awaits it. Methods with a plain return type throw straight from the call. Batched listing and
 * the many-file calls have no version here: the base class runs them through listDirectory,
 * uploadFile and downloadFile, and so they meet the same error.
 */
#include "unavailableengine.h"

// Leaves out the semicolon, which each use supplies.
#define VARNEX_FAIL throw ApiError::notInitialized()

QCoro::Task<QList<ApiFileEntry>> UnavailableEngine::listDirectory(ConnectionParams, QString)
{
    VARNEX_FAIL;
    // Never reached, yet needed: co_return is what makes the function a coroutine. Without it the
    // throw would leave the call itself, before the caller had a task to await. The same holds for
    // the co_return lines below.
    co_return {};
}
QCoro::Task<QString> UnavailableEngine::getCurrentDirectory(ConnectionParams)
{
    VARNEX_FAIL;
    co_return {};
}
QCoro::Task<engine::ConnectionTestResult> UnavailableEngine::testConnection(ConnectionParams)
{
    VARNEX_FAIL;
    co_return {};
}
QCoro::Task<engine::ConnectionTestResult> UnavailableEngine::testConnectionWithKey(QString, quint16, QString, QString,
                                                                                   std::optional<QString>)
{
    VARNEX_FAIL;
    co_return {};
}
// No coroutine, so a caller must have the call itself inside its try block.
void UnavailableEngine::setConnectionTimeout(quint32) { VARNEX_FAIL; }
QCoro::Task<void> UnavailableEngine::createDirectory(ConnectionParams, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<void> UnavailableEngine::deleteFile(ConnectionParams, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<void> UnavailableEngine::deleteDirectory(ConnectionParams, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<void> UnavailableEngine::renameItem(ConnectionParams, QString, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<std::uint64_t> UnavailableEngine::uploadFile(ConnectionParams, QString, QString)
{
    VARNEX_FAIL;
    co_return std::uint64_t{0};
}
QCoro::Task<std::uint64_t> UnavailableEngine::downloadFile(ConnectionParams, QString, QString)
{
    VARNEX_FAIL;
    co_return std::uint64_t{0};
}
QCoro::Task<std::uint64_t> UnavailableEngine::uploadFileTracked(ConnectionParams, QString, QString, std::uint64_t,
                                                                QString)
{
    VARNEX_FAIL;
    co_return std::uint64_t{0};
}
QCoro::Task<std::uint64_t> UnavailableEngine::downloadFileTracked(ConnectionParams, QString, QString, std::uint64_t,
                                                                  QString)
{
    VARNEX_FAIL;
    co_return std::uint64_t{0};
}
QCoro::Task<std::optional<std::uint64_t>> UnavailableEngine::getRemoteFileSize(ConnectionParams, QString)
{
    VARNEX_FAIL;
    // The caller never sees this empty value, so a missing engine can't be mistaken for a file
    // without a known size.
    co_return std::nullopt;
}
// Throws instead of returning an empty optional, so code that polls for progress has to expect an
// ApiError here.
std::optional<TransferProgress> UnavailableEngine::getTransferProgress(QString) { VARNEX_FAIL; }
// Throws too, rather than answering false; needs no return statement because the throw always
// leaves.
bool UnavailableEngine::isExtractSupported(QString) { VARNEX_FAIL; }
QCoro::Task<ExtractResult> UnavailableEngine::extractArchive(ConnectionParams, QString, std::optional<QString>)
{
    VARNEX_FAIL;
    co_return {};
}
QCoro::Task<SshCommandResult> UnavailableEngine::executeSshCommand(ConnectionParams, QString)
{
    VARNEX_FAIL;
    co_return {};
}
QCoro::Task<SshCommandResult> UnavailableEngine::executeSshScript(ConnectionParams, QString, QStringList)
{
    VARNEX_FAIL;
    co_return {};
}
QCoro::Task<void> UnavailableEngine::trustHost(QString, quint16, QString, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<void> UnavailableEngine::forgetTrustedHost(QString, quint16, QString)
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<void> UnavailableEngine::clearTrustedHosts()
{
    VARNEX_FAIL;
    co_return;
}
QCoro::Task<quint32> UnavailableEngine::loadTrustedHosts(QList<TrustedHostEntry>)
{
    VARNEX_FAIL;
    // The zero only fits the return type; the awaiting caller gets the error, not a count of no
    // entries taken.
    co_return quint32{0};
}
