#pragma once
// The log viewer of one process: its entries filtered by level, auto-scroll,
// copy all and refresh. Holds the process's ProcessLogsNotifier while shown.
#include "nodejsnotifiers.h"
#include "processlistmodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class LogViewerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the dashboard")
    // "Logs: name" and "PID: 1234".
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString pidText READ pidText CONSTANT)
    // 0 loading, 1 failed, 2 loaded.
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The shown entries (levels in the shown set).
    Q_PROPERTY(LogEntryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    // "No logs available" or "No logs match the filter" when nothing is shown.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // "{count} log entries": every entry, shown or not; 0 while loading or failed.
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY changed)
    // Bit i set: level i (info, warn, error, debug) is shown.
    Q_PROPERTY(int shownLevels READ shownLevels NOTIFY changed)

public:
    LogViewerController(ProcessInfo process, std::shared_ptr<ProcessLogsNotifier> logs, QObject *parent = nullptr);

    QString title() const;
    QString displayName() const { return m_process.displayName(); }
    QString pidText() const;
    int state() const;
    QString errorText() const;
    LogEntryListModel *entries() const { return m_entries; }
    int shownCount() const { return m_entries->rowCount(); }
    QString emptyText() const;
    QString footerText() const;
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    int shownLevels() const { return m_shownLevels; }
    int totalCount() const;

    Q_INVOKABLE bool isLevelShown(int level) const { return m_shownLevels & (1 << level); }
    Q_INVOKABLE void toggleLevel(int level);
    Q_INVOKABLE void refresh();
    // Copies every entry (hidden ones too); false while loading or failed.
    Q_INVOKABLE bool copyAll();
    // The text copyAll places on the clipboard.
    QString allText() const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    ProcessInfo m_process;
    std::shared_ptr<ProcessLogsNotifier> m_logs;
    LogEntryListModel *m_entries;
    bool m_autoScroll = true;
    int m_shownLevels = 0xF;
};
