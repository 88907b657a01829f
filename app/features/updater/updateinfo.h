#pragma once
// The updater's records: what the feed offers (UpdateInfo), how far a
// download got (UpdateProgress), and the state the banner and the dialog
// show (UpdateStatus, UpdateState).
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

struct UpdateInfo
{
    QString version;
    QString currentVersion; // the running version, not from the feed
    QString downloadUrl;
    QDateTime releaseDate;
    std::optional<QString> releaseNotes;
    std::optional<QString> releaseNotesHtml; // kept, not shown
    bool isMandatory = false;
    std::optional<qint64> fileSizeBytes;
    std::optional<QString> sha256Checksum;
    std::optional<QString> minimumOsVersion; // kept, not checked

    bool operator==(const UpdateInfo &) const = default;

    // From the feed's answer object; a required key missing or of the wrong
    // type, or a release date that does not parse, throws UpdateFailure.
    static UpdateInfo fromFeed(const QJsonObject &feed, const QString &currentVersion);
};

struct UpdateProgress
{
    qint64 bytesReceived = 0;
    qint64 totalBytes = 0;

    bool operator==(const UpdateProgress &) const = default;
    // 0 .. 1; 0 while the total is unknown.
    double fraction() const;
    // "42%"; "0%" while the total is unknown.
    QString percentText() const;
};

enum class UpdateStatus { idle, checking, available, downloading, readyToInstall, installing, error, upToDate };
QString updateStatusName(UpdateStatus status);

struct UpdateState
{
    UpdateStatus status = UpdateStatus::idle;
    std::optional<UpdateInfo> updateInfo;
    std::optional<UpdateProgress> progress;
    std::optional<QString> error;

    bool operator==(const UpdateState &) const = default;

    // A copy with another status; the error is cleared unless given.
    UpdateState with(UpdateStatus next, std::optional<QString> nextError = std::nullopt) const;
};

// Negative, zero or positive as a is older than, equal to or newer than b:
// every character other than digits and "." is dropped, the rest split at
// ".", and the first three parts compared as whole numbers (missing or
// unreadable: 0). "v1.3.0-beta" is 1.3.0.
int compareVersions(const QString &a, const QString &b);

// Offered unless older than the running version; an equal version is
// offered (a newer build of the same version).
bool isOffered(const UpdateInfo &info);

// The running version as the feed is told it: "0.0.0" when empty.
QString runningVersionOr000(const QString &text);

// The local file name of a download: the last non-empty path segment of the
// URL, or "Varnex-Setup.exe" when it has none or the segment could name
// anything other than one file inside the updates folder.
QString updateFileName(const QUrl &downloadUrl);

// https, or plain http to a loopback host (the tests' own servers).
bool isAllowedUpdateAddress(const QUrl &url);
