// The application's engine wrapper hands the engine's diagnostics to the
// shared logger, on the UI thread, without the secret of a failed log-in.
#include "base/logging/logger.h"
#include "engine/apierror.h"
#include "engine/engineloader.h"
#include "engine/relaycoreengine.h"
#include "engine/transferengine.h"
#include "peers.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace varnex::testpeers;

namespace {

// Connects to a closed port through the application's engine wrapper and records, for each line
// the logger's sink receives, its level, its text and whether it came on the application's thread.
// Forwarding is set up before the engine library is loaded, and the records are searched once the
// expected warning has arrived.
struct Record
{
    LogLevel level;
    QString message;
    bool onUiThread;
};

TEST(EngineLogForwarding, EngineLinesReachTheLoggerOnTheUiThreadWithoutTheSecret)
{
    // The lowest level, so that debug detail is searched for the secret too.
    auto logger = std::make_shared<Logger>(LogLevel::trace);
    std::vector<Record> records;
    logger->addSink([&](LogLevel level, const QString &message, const QString &) {
        records.push_back({level, message, QThread::currentThread() == QCoreApplication::instance()->thread()});
    });
    RelayCoreEngine::forwardLogTo(logger);

    EngineLoadResult loaded = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()});
    ASSERT_TRUE(loaded.engine) << loaded.lastError.toStdString();

    const uint16_t closed = freePort();
    const QString where = QStringLiteral("sftp://127.0.0.1:%1").arg(closed);
    const QString secret = QStringLiteral("Forwarded-Secret-8841");
    ConnectionParams conn;
    conn.host = QStringLiteral("127.0.0.1");
    conn.port = closed;
    conn.protocol = QStringLiteral("sftp");
    conn.username = QStringLiteral("nobody");
    conn.password = secret;
    EXPECT_THROW(testing_support::await(loaded.engine->listDirectory(conn, QStringLiteral("/"))), ApiError);

    // The pointer leads into the vector and holds only until the next record is added, so callers
    // look it up afresh.
    auto refusal = [&]() -> const Record * {
        for (const auto &r : records)
            if (r.message.startsWith(QStringLiteral("[Engine] ")) && r.message.contains(where) &&
                r.message.contains(QStringLiteral("CONNECTION_FAILED")))
                return &r;
        return nullptr;
    };
    // The line may reach the sink after the call has already failed, so the test waits for it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return refusal() != nullptr; }));
    EXPECT_EQ(refusal()->level, LogLevel::warning);
    for (const auto &r : records) {
        EXPECT_TRUE(r.onUiThread) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(secret)) << r.message.toStdString();
    }

    loaded.engine.reset();
    // The sink refers to the local vector, so forwarding has to end before this scope does.
    RelayCoreEngine::forwardLogTo(nullptr);
}

} // namespace
