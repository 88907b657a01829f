#pragma once
// Finding and loading the transfer engine at start-up.
#include <QString>
#include <QStringList>
#include <memory>

class TransferEngine;

// Whether the transfer engine library was loaded. Fixed for the run; start-up sets it.
struct EngineAvailability
{
    bool available = true;
};

struct EngineLoadResult
{
    std::shared_ptr<TransferEngine> engine; // null when no candidate loaded
    QString loadedFrom;                     // the candidate that loaded
    QString lastError;                      // why the last candidate failed
    QStringList errors;                     // why each failed candidate failed, in order
};

// The candidates in order: the library file beside the executable when it
// exists, then the bare name for the system's library search.
QStringList engineCandidates(const QString &executableFolder);

// Tries each candidate in order; the first that loads (fingerprint included) wins.
EngineLoadResult loadEngine(const QStringList &candidates);

// The engine library's file name on this platform.
QString engineLibraryFileName();
