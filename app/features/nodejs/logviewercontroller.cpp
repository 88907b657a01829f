/*
 * Turns the state of one process's log notifier into the texts, numbers and filtered list that a
 * log view binds to. A changed signal from the notifier runs rebuild, which refills the entry
 * model through the level mask and then emits this object's own changed. Toggling a level takes
 * the same path without a new read. A refresh just asks the notifier to read again, and its result
 * comes back through the signal. The total count and the copied text use the notifier's full list,
 * not the filtered model.
 */
#include "logviewercontroller.h"

#include "l10n/l10n.h"
#include "shared/controls/vxsnackbar.h"

#include <QClipboard>
#include <QGuiApplication>

LogViewerController::LogViewerController(ProcessInfo process, std::shared_ptr<ProcessLogsNotifier> logs,
                                         QObject *parent)
    : QObject(parent), m_process(std::move(process)), m_logs(std::move(logs)), m_entries(new LogEntryListModel(this))
{
    connect(m_logs.get(), &ProcessLogsNotifier::changed, this, &LogViewerController::rebuild);
    // The notifier may already hold a result whose signal went out before this connection existed,
    // so the model is filled once by hand.
    rebuild();
}

QString LogViewerController::title() const
{
    return l10n::text("nodejs_logsTitle", {{QStringLiteral("process"), m_process.displayName()}});
}

QString LogViewerController::pidText() const
{
    return l10n::text("nodejs_pid", {{QStringLiteral("pid"), m_process.pid}});
}

int LogViewerController::state() const
{
    switch (m_logs->status()) {
    case AsyncStatus::loading: return 0;
    case AsyncStatus::error: return 1;
    case AsyncStatus::value: return 2;
    }
    return 0;
}

QString LogViewerController::errorText() const { return m_logs->error(); }

int LogViewerController::totalCount() const
{
    return m_logs->status() == AsyncStatus::value ? int(m_logs->value().size()) : 0;
}

QString LogViewerController::emptyText() const
{
    return qtTrId(totalCount() == 0 ? "nodejs_noLogs" : "nodejs_noLogsMatchFilter");
}

QString LogViewerController::footerText() const
{
    return l10n::text("nodejs_logEntriesCount", {{QStringLiteral("count"), totalCount()}});
}

void LogViewerController::setAutoScroll(bool on)
{
    if (m_autoScroll == on) return;
    m_autoScroll = on;
    Q_EMIT changed();
}

void LogViewerController::toggleLevel(int level)
{
    // Keeps the shift below within the four level bits.
    if (level < 0 || level > 3) return;
    // From 0xF, level 3 gives 0x7 and hides that level; a second call gives 0xF again.
    m_shownLevels ^= (1 << level);
    rebuild();
}

void LogViewerController::refresh() { m_logs->refresh(); }

void LogViewerController::rebuild()
{
    // Stays empty while loading or failed, so entries of an earlier read leave the model then.
    QList<LogEntry> shown;
    if (m_logs->status() == AsyncStatus::value)
        for (const LogEntry &e : m_logs->value())
            if (isLevelShown(int(e.level))) shown.append(e);
    m_entries->setEntries(shown);
    Q_EMIT changed();
}

QString LogViewerController::allText() const
{
    QStringList lines;
    for (const LogEntry &e : m_logs->value())
        lines.append(e.formattedTimestamp() + QStringLiteral(" [") + processLogLevelLabel(e.level) +
                     QStringLiteral("] ") + e.message);
    return lines.join(QLatin1Char('\n'));
}

bool LogViewerController::copyAll()
{
    if (m_logs->status() != AsyncStatus::value) return false;
    if (auto *clipboard = QGuiApplication::clipboard()) clipboard->setText(allText());
    VXSnackbar::instance()->show(qtTrId("nodejs_logsCopied"), VXSnackbar::Info, 2000);
    return true;
}
