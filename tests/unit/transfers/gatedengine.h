#pragma once
// A FakeEngine whose tracked transfers run until the test ends them: each
// call is kept as an operation the test finishes or fails; progress comes
// from FakeEngine::progress. A download can write its bytes to the path the
// engine was given (writeOnFinish) through a file it opened when it started,
// as the real engine does.
#include "fakeengine.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <memory>
#include <optional>

class GatedEngine : public FakeEngine
{
public:
    struct Operation
    {
        bool upload = false;
        QString localPath;
        QString remotePath;
        std::uint64_t offset = 0;
        QString id;
        ConnectionParams conn;
        std::shared_ptr<QPromise<void>> gate;
        std::optional<std::uint64_t> bytes;
        std::optional<ApiError> error;
        bool ended = false;
        std::shared_ptr<QFile> file; // a download's target, open from the start as the real engine's
    };

    QList<std::shared_ptr<Operation>> operations;
    bool writeOnFinish = true;

    // Operations still running.
    int running() const
    {
        int n = 0;
        for (const auto &op : operations) n += op->ended ? 0 : 1;
        return n;
    }
    std::shared_ptr<Operation> last(const QString &id) const
    {
        for (auto it = operations.rbegin(); it != operations.rend(); ++it)
            if ((*it)->id == id) return *it;
        return nullptr;
    }
    void finish(const std::shared_ptr<Operation> &op, std::uint64_t bytes)
    {
        if (!op->upload && writeOnFinish && op->file->isOpen()) {
            op->file->seek(0);
            op->file->write(QByteArray(qsizetype(bytes), 'x'));
        }
        if (op->file) op->file->close();
        op->bytes = bytes;
        op->ended = true;
        op->gate->finish();
    }
    void fail(const std::shared_ptr<Operation> &op, const ApiError &error)
    {
        op->error = error;
        op->ended = true;
        if (op->file) op->file->close();
        op->gate->finish();
    }

    QCoro::Task<std::uint64_t> uploadFileTracked(ConnectionParams conn, QString localPath, QString remotePath,
                                                 std::uint64_t offset, QString transferId) override
    {
        co_return co_await run(true, conn, localPath, remotePath, offset, transferId);
    }
    QCoro::Task<std::uint64_t> downloadFileTracked(ConnectionParams conn, QString remotePath, QString localPath,
                                                   std::uint64_t offset, QString transferId) override
    {
        co_return co_await run(false, conn, localPath, remotePath, offset, transferId);
    }

private:
    QCoro::Task<std::uint64_t> run(bool upload, ConnectionParams conn, QString localPath, QString remotePath,
                                   std::uint64_t offset, QString id)
    {
        auto op = std::make_shared<Operation>();
        op->upload = upload;
        op->localPath = localPath;
        op->remotePath = remotePath;
        op->offset = offset;
        op->id = id;
        op->conn = conn;
        if (!upload) {
            op->file = std::make_shared<QFile>(localPath);
            op->file->open(QIODevice::ReadWrite);
        }
        op->gate = std::make_shared<QPromise<void>>();
        op->gate->start();
        operations.append(op);
        co_await op->gate->future();
        if (op->error) throw *op->error;
        co_return *op->bytes;
    }
};
