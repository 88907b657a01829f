/*
 * Checks which engine library start-up picks and what remains when none can be used. The loading
 * tests copy fake libraries into a temporary folder and start a probe program on it, then compare
 * the lines it prints. Each probe is a fresh process, because the dynamic linker reads
 * LD_LIBRARY_PATH at process start and a library loaded earlier could affect the result. The
 * candidate list and the fallback engine are tested directly in this process.
 */
#include "engine/apierror.h"
#include "engine/engineloader.h"
#include "engine/unavailableengine.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;

namespace {
const QString kFakes = QStringLiteral(FAKE_ENGINES);

// The probe's first three output lines in order: what was loaded or why not, the result of one
// engine call, and the reported availability.
struct Probe
{
    QString load, call, availability;
};

// Runs start-up's loading for `folder` in a fresh process, optionally with a
// library search path.
Probe probe(const QString &folder, const QString &libraryPath = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited search path could supply a library that the test expects to be missing.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    if (!libraryPath.isEmpty()) env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryPath);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ENGINE_LOAD_PROBE), {folder});
    p.waitForFinished(30000);
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // value() gives an empty string for a line that is not there, so a probe that crashed or timed
    // out fails the comparisons instead of reading past the list.
    return {lines.value(0), lines.value(1), lines.value(2)};
}
} // namespace

TEST(EngineLoading, CandidatesAreTheFileBesideTheExecutableThenTheBareName)
{
    QTemporaryDir dir;
    // Without a file in the folder only the bare name is offered; the copy below adds the full
    // path in front of it.
    EXPECT_EQ(engineCandidates(dir.path()), QStringList{engineLibraryFileName()});
    QFile::copy(kFakes + QStringLiteral("/good/librelaycore.so"), dir.filePath(QStringLiteral("librelaycore.so")));
    EXPECT_EQ(engineCandidates(dir.path()),
              (QStringList{dir.filePath(QStringLiteral("librelaycore.so")), engineLibraryFileName()}));
}

TEST(EngineLoading, TheLibraryBesideTheExecutableLoads)
{
    QTemporaryDir dir;
    QFile::copy(kFakes + QStringLiteral("/good/librelaycore.so"), dir.filePath(QStringLiteral("librelaycore.so")));
    const Probe p = probe(dir.path());
    EXPECT_EQ(p.load, QStringLiteral("available ") + dir.filePath(QStringLiteral("librelaycore.so")));
    EXPECT_EQ(p.call, QStringLiteral("listing from-fake-engine"));
    EXPECT_EQ(p.availability, QStringLiteral("availability 1"));
}

TEST(EngineLoading, ALibraryFoundOnlyThroughTheSearchPathLoads)
{
    QTemporaryDir empty;
    const Probe p = probe(empty.path(), kFakes + QStringLiteral("/good"));
    // The bare name, not a full path, shows that the second candidate was the one loaded.
    EXPECT_EQ(p.load, QStringLiteral("available librelaycore.so"));
    EXPECT_EQ(p.call, QStringLiteral("listing from-fake-engine"));
}

TEST(EngineLoading, AMissingLibraryLeavesAnEngineThatFailsAtOnce)
{
    QTemporaryDir empty;
    const Probe p = probe(empty.path());
    EXPECT_TRUE(p.load.startsWith(QStringLiteral("unavailable "))) << p.load.toStdString();
    EXPECT_EQ(p.call, QStringLiteral("error NOT_INITIALIZED"));
    EXPECT_EQ(p.availability, QStringLiteral("availability 0"));
}

TEST(EngineLoading, ALibraryWithAnotherInterfaceFingerprintIsRefused)
{
    QTemporaryDir dir;
    QFile::copy(kFakes + QStringLiteral("/stale/librelaycore.so"), dir.filePath(QStringLiteral("librelaycore.so")));
    // Beside the executable a stale one, on the search path a good one: the second candidate wins.
    Probe p = probe(dir.path(), kFakes + QStringLiteral("/good"));
    EXPECT_EQ(p.load, QStringLiteral("available librelaycore.so"));
    // With the search path gone only the stale library is left, so the reason for refusing it
    // becomes visible.
    p = probe(dir.path());
    EXPECT_TRUE(p.load.contains(QStringLiteral("interface fingerprint"))) << p.load.toStdString();
    EXPECT_EQ(p.availability, QStringLiteral("availability 0"));
}

TEST(EngineLoading, EveryCallOfTheUnavailableEngineFailsWithNotInitialised)
{
    UnavailableEngine engine;
    // Returns the code of the error thrown, or an empty string if nothing was thrown, so a call
    // that wrongly succeeds fails the comparison.
    auto code = [](auto &&fn) {
        try {
            fn();
        } catch (const ApiError &e) {
            return e.code();
        }
        return QString();
    };
    const QString expected = QStringLiteral("NOT_INITIALIZED");
    EXPECT_EQ(code([&] { await(engine.testConnection({})); }), expected);
    EXPECT_EQ(code([&] { await(engine.uploadFileTracked({}, {}, {}, 0, {})); }), expected);
    EXPECT_EQ(code([&] { await(engine.loadTrustedHosts({})); }), expected);
    // These two fail directly in the call, without a result to await.
    EXPECT_EQ(code([&] { engine.setConnectionTimeout(3); }), expected);
    EXPECT_EQ(code([&] { engine.getTransferProgress(QStringLiteral("t")); }), expected);
    EXPECT_EQ(ApiError::notInitialized().text(),
              QStringLiteral("The transfer engine is not initialised (NOT_INITIALIZED)"));
    // A message of blanks counts as none: the text is then the bare code, without the parentheses
    // seen above.
    EXPECT_EQ(ApiError(QStringLiteral("X"), QStringLiteral("  ")).text(), QStringLiteral("X"));
}
