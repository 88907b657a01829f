#pragma once
// One real sshd for the suite, whose sessions find the pinned PM2 on their
// PATH (installed once per machine with npm into a folder of its own), the
// real engine, and a registry with that server open.
#include "core/servers/serversession.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "peers.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

#include <QProcess>
#include <filesystem>
#include <unistd.h>

namespace remoteshell {

inline const char *kPm2Version = "6.0.14";
inline std::string pm2Prefix() { return std::string("/opt/varnex-test-tools/pm2-") + kPm2Version; }
inline std::string pm2Bin() { return pm2Prefix() + "/node_modules/.bin"; }

// Installs PM2 at the pinned version unless it is there; false when npm could not.
inline bool ensurePm2()
{
    if (::access((pm2Bin() + "/pm2").c_str(), X_OK) == 0) return true;
    std::filesystem::create_directories("/opt/varnex-test-tools");
    QProcess npm;
    // flock: test processes running at once install it once.
    npm.start(QStringLiteral("flock"),
              {QStringLiteral("/opt/varnex-test-tools/.lock"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("[ -x \"$1/node_modules/.bin/pm2\" ] || npm install --no-audit --no-fund --prefix "
                              "\"$1\" \"pm2@$2\""),
               QStringLiteral("sh"), QString::fromStdString(pm2Prefix()), QLatin1String(kPm2Version)});
    npm.waitForFinished(300000);
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("a+rX"), QString::fromStdString(pm2Prefix())});
    return ::access((pm2Bin() + "/pm2").c_str(), X_OK) == 0;
}

class RemoteShellTest : public RegistryTest
{
protected:
    static void SetUpTestSuite()
    {
        const EngineLoadResult loaded =
            loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()});
        engine = loaded.engine;
        pm2Installed = ensurePm2();
        varnex::testpeers::SshOptions options;
        if (::access("/usr/bin/fish", X_OK) == 0)
            options.extraUsers.push_back(varnex::testpeers::shellAccount("/usr/bin/fish").user);
        options.configLines.push_back("SetEnv PATH=" + pm2Bin() + ":/usr/local/bin:/usr/bin:/bin");
        server = std::make_unique<varnex::testpeers::SshServer>(options);
    }
    static void TearDownTestSuite()
    {
        engine.reset();
        server.reset();
    }

    // Opens the server as `account` (the default test account when null).
    void SetUp() override { RegistryTest::SetUp(); }
    void openAs(const varnex::testpeers::TestAccount &account)
    {
        ASSERT_TRUE(engine);
        registry.set(transferEngineProvider, engine);
        testing_support::await(engine->trustHost(QString::fromStdString(server->host()), server->port(),
                                                 QStringLiteral("ssh"),
                                                 QString::fromStdString(server->hostKeyFingerprint())));
        ServerModel s =
            ServerModel::create(QStringLiteral("Shell"), QString::fromStdString(server->host()), server->port(),
                                QString::fromStdString(account.user), Protocol::sftp, AuthMethod::password);
        s.id = QStringLiteral("n1");
        secrets->values.insert(QStringLiteral("varnex_server_n1"), QString::fromStdString(account.password));
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
    }
    ConnectionParams params() { return registry.get(serverSessionProvider)->params(); }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<varnex::testpeers::SshServer> server;
    static inline bool pm2Installed = false;
};

} // namespace remoteshell
