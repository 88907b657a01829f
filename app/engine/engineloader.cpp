/*
 * Names the engine library for the platform, lists where to look and loads the first candidate
 * that works. Failures are collected rather than thrown, so callers must test the engine for null.
 */
#include "engineloader.h"

#include "base/logging/debugline.h"
#include "relaycoreengine.h"
#include "transferengine.h"
#include "unavailableengine.h"

#include <QDir>
#include <QFileInfo>

QString engineLibraryFileName()
{
#ifdef _WIN32
    return QStringLiteral("relaycore.dll");
#elif defined(__APPLE__)
    return QStringLiteral("librelaycore.dylib");
#else
    return QStringLiteral("librelaycore.so");
#endif
}

QStringList engineCandidates(const QString &executableFolder)
{
    QStringList candidates;
    const QString beside = QDir(executableFolder).filePath(engineLibraryFileName());
    if (QFileInfo::exists(beside)) candidates << beside;
    // Added even when the file beside the executable exists, so a copy there that fails to load
    // still leaves a second attempt.
    candidates << engineLibraryFileName();
    return candidates;
}

EngineLoadResult loadEngine(const QStringList &candidates)
{
    EngineLoadResult result;
    for (const QString &candidate : candidates) {
        QString error;
        if (auto library = RelayCoreLibrary::load(candidate, &error)) {
            result.engine = std::make_shared<RelayCoreEngine>(std::move(library));
            result.loadedFrom = candidate;
            return result;
        }
        result.lastError = error;
        result.errors << error;
    }
    return result;
}
