/*
 * Holds the current settings, saves each change, and passes the log level and the connection
 * time-out on to the logger and the engine. A setter goes through update(), which publishes the
 * new record, applies what differs and writes the whole record to the box. A readable stored
 * record replaces the state either inside the constructor or on a later turn of the event loop,
 * depending on whether the box is open already. Until the box is there, changes live in memory
 * only. A failed save is reported through debugLine() and does not undo the change.
 */
#include "settingsnotifier.h"

#include "base/lifetimes/qmlsingleton.h"
#include "base/logging/debugline.h"
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "engine/transferengine.h"

#include <QFutureWatcher>
#include <QJSEngine>
#include <QTimer>

namespace {
const QString kKey = QStringLiteral("app_settings");
} // namespace

SettingsNotifier::SettingsNotifier(Lazy<Box> openBox, bool boxOpen, std::shared_ptr<Logger> logger,
                                   Lazy<TransferEngine> engine)
    : m_openBox(std::move(openBox)), m_logger(std::move(logger)), m_engine(std::move(engine))
{
    // Start-up opens box "settings" before anything looks settings up; when
    // it is open, the stored record is the first state.
    if (boxOpen) {
        // No signal is emitted on this path, since nothing can be connected to an object that is
        // still being constructed.
        auto box = m_openBox();
        m_box = box;
        loadFrom(box);
    } else {
        // The zero timer fires only after the constructor has returned and the event loop runs, so
        // receivers can connect before the signals come. With this as its context, the call is
        // dropped if the notifier is destroyed first.
        QTimer::singleShot(0, this, [this] {
            try {
                auto box = m_openBox();
                // Set before loading, so that a missing or unreadable record still leaves a box
                // for the next change to be written to.
                m_box = box;
                if (loadFrom(box)) {
                    applyLoggerLevel();
                    applyConnectionTimeout();
                    Q_EMIT changed();
                    Q_EMIT themeModeChanged();
                    Q_EMIT localeChanged();
                }
            } catch (const std::exception &e) {
                debugLine(QStringLiteral("[Settings] Failed to open settings box, using defaults: ") +
                          QString::fromUtf8(e.what()));
            }
        });
    }
    // Runs on both paths: with a deferred load, the logger and the engine work with the initial
    // values until the stored ones arrive.
    applyLoggerLevel();
    applyConnectionTimeout();
}

// Returns true only when m_state was replaced. The assignment happens after the text has been
// parsed completely, so a missing key or a bad record leaves the state as it was.
bool SettingsNotifier::loadFrom(const std::shared_ptr<Box> &box)
{
    if (!box->containsKey(kKey)) return false;
    const QVariant stored = box->get(kKey);
    try {
        // Thrown into the catch below, so a stored value of the wrong type is reported like a text
        // that does not parse.
        if (stored.typeId() != QMetaType::QString) throw SettingsFormatError("the stored settings are not a text");
        m_state = SettingsModel::fromJsonText(stored.toString().toUtf8());
        return true;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Settings] Failed to parse saved settings, using defaults: ") +
                  QString::fromUtf8(e.what()));
        return false;
    }
}

void SettingsNotifier::applyLoggerLevel() { m_logger->setLevel(logLevelForSettings(m_state)); }

void SettingsNotifier::applyConnectionTimeout()
{
    // Failures end here so that they stop neither the constructor nor update(), which still has to
    // write the record. ApiError has its own handler because its message comes from text().
    try {
        m_engine()->setConnectionTimeout(static_cast<quint32>(m_state.connectionTimeout));
    } catch (const ApiError &e) {
        debugLine(QStringLiteral("[Settings] Connection timeout not applied: ") + e.text());
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Settings] Connection timeout not applied: ") + QString::fromUtf8(e.what()));
    }
}

void SettingsNotifier::publish(SettingsModel next)
{
    // The old record is kept for the comparisons, and m_state is replaced before the first signal,
    // so directly connected slots already read the new values. changed() is emitted even for an
    // equal record, the other two only on a difference.
    const SettingsModel previous = m_state;
    m_state = std::move(next);
    Q_EMIT changed();
    if (previous.themeMode != m_state.themeMode) Q_EMIT themeModeChanged();
    if (previous.locale != m_state.locale) Q_EMIT localeChanged();
}

void SettingsNotifier::update(const std::function<SettingsModel(SettingsModel)> &transform)
{
    // publish() overwrites m_state, so the old record is copied first. Directly connected slots
    // run inside publish(), before the logger, the engine and the box have received the new
    // values.
    const SettingsModel previous = m_state;
    publish(transform(m_state));
    if (previous.debugMode != m_state.debugMode || previous.logLevel != m_state.logLevel) applyLoggerLevel();
    // The engine's time-out is global: a change applies to the next connection, without a restart.
    if (previous.connectionTimeout != m_state.connectionTimeout) applyConnectionTimeout();
    write();
}

void SettingsNotifier::write()
{
    if (!m_box) return; // the box never opened
    try {
        auto *watcher = new QFutureWatcher<void>(this);
        // Connected before setFuture(), so that a write which finishes at once is not missed.
        connect(watcher, &QFutureWatcher<void>::finished, this, [watcher] {
            try {
                watcher->waitForFinished(); // rethrows a failed write
            } catch (const std::exception &e) {
                debugLine(QStringLiteral("[Settings] Failed to save settings: ") + QString::fromUtf8(e.what()));
            }
            // Deletion is deferred because this code runs inside the watcher's own signal.
            watcher->deleteLater();
        });
        // The record is turned into text at this moment, so later changes do not alter a write
        // already under way.
        watcher->setFuture(m_box->put(kKey, QString::fromUtf8(m_state.toJson())));
    } catch (const std::exception &e) {
        // Catches what put() throws before there is a future; errors of the write itself arrive in
        // the handler above.
        debugLine(QStringLiteral("[Settings] Failed to save settings: ") + QString::fromUtf8(e.what()));
    }
}

void SettingsNotifier::resetToDefaults()
{
    // Read first, because publish() replaces the record.
    const int previousTimeout = m_state.connectionTimeout;
    // Resets every field, including those that have no setter below.
    publish(SettingsModel{});
    applyLoggerLevel();
    if (previousTimeout != m_state.connectionTimeout) applyConnectionTimeout();
    write();
}

// Each setter copies the record, changes one field and hands the copy to update(), so setting the
// current value again still emits changed() and writes. The argument can be captured by reference
// because update() calls the lambda before it returns.
#define VARNEX_SETTER(Name, Type, field)                                                                               \
    void SettingsNotifier::Name(Type value)                                                                            \
    {                                                                                                                  \
        update([&](SettingsModel s) {                                                                                  \
            s.field = value;                                                                                           \
            return s;                                                                                                  \
        });                                                                                                            \
    }
VARNEX_SETTER(setThemeMode, AppThemeMode, themeMode)
VARNEX_SETTER(setShowHiddenFiles, bool, showHiddenFiles)
VARNEX_SETTER(setConfirmDelete, bool, confirmDelete)
VARNEX_SETTER(setConfirmOverwrite, bool, confirmOverwrite)
VARNEX_SETTER(setMaxConcurrentTransfers, int, maxConcurrentTransfers)
VARNEX_SETTER(setAutoRetryFailedTransfers, bool, autoRetryFailedTransfers)
VARNEX_SETTER(setAskDownloadLocation, bool, askDownloadLocation)
VARNEX_SETTER(setShowTransferNotifications, bool, showTransferNotifications)
VARNEX_SETTER(setRememberWindowPosition, bool, rememberWindowPosition)
VARNEX_SETTER(setClearHistoryAfterDays, int, clearHistoryAfterDays)
VARNEX_SETTER(setCheckForUpdates, bool, checkForUpdates)
VARNEX_SETTER(setUpdateChannel, const QString &, updateChannel)
VARNEX_SETTER(setDebugMode, bool, debugMode)
VARNEX_SETTER(setLogLevel, const QString &, logLevel)
VARNEX_SETTER(setDefaultDownloadPath, const QString &, defaultDownloadPath)
#undef VARNEX_SETTER

SettingsNotifier *SettingsNotifier::create(QQmlEngine *, QJSEngine *)
{
    // Both engine arguments are ignored; the instance comes from QmlSingleton.
    return QmlSingleton<SettingsNotifier>::create();
}
