// The queue's state in box "transfers": key "transfers" holds every record
// (active, waiting, waiting for a retry, paused, then the history, newest
// first) as one JSON array text; "transfers_paused_by_system" the ids of the
// paused transfers that the user did not pause. Written 500 ms after the last
// change (and at most 2 s after the first change not written). At start every unfinished transfer comes back paused;
// those the user had not paused are marked as paused by the system.
//
// A stored element that cannot be read is not dropped with the rest: its
// text is kept under "transfers_unreadable_<ms>_<n>" and logged, before the
// rewrite removes it from the list.
#include "base/logging/logger.h"
#include "base/store/box.h"
#include "localtarget.h"
#include "transferqueueservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>

// Delays the write so that a burst of changes ends in one call of persistNow. The timer is made on
// first use and then reused. After dispose, or without a box, nothing is scheduled, which is why
// the changes made by dispose's own cancelAll do not reach the box.
void TransferQueueService::_schedulePersist()
{
    if (m_disposed || !m_uses.box) return;
    if (!m_persistTimer) {
        m_persistTimer = new QTimer(this);
        m_persistTimer->setSingleShot(true);
        connect(m_persistTimer, &QTimer::timeout, this, [this] { persistNow(); });
    }
    // Every request restarts the delay, up to the longest wait.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Set by the first change after a write and left alone by later ones, until persistNow puts it
    // back to -1.
    if (m_persistFirstRequestMs < 0) m_persistFirstRequestMs = now;
    const qint64 left = m_persistFirstRequestMs + m_uses.timing.persistMaxWaitMs - now;
    // With the default timing, a change at 0 ms starts 500 ms. If changes keep coming and one
    // arrives at 1800 ms, left is 200, so the timer runs 200 ms and the write happens at 2000. A
    // negative left becomes 0 and fires on the next pass of the event loop.
    m_persistTimer->start(int(std::clamp<qint64>(left, 0, m_uses.timing.persistDebounceMs)));
}

// Writes a full snapshot, not a difference, so one successful call covers all earlier requests.
// dispose has to call it before it sets m_disposed, as it returns without writing afterwards.
void TransferQueueService::persistNow()
{
    if (m_persistTimer) m_persistTimer->stop();
    m_persistFirstRequestMs = -1;
    if (m_disposed || !m_uses.box || !m_uses.box->isOpen()) return;
    QList<TransferModel> records = m_active.values();
    records.append(QList<TransferModel>(m_queue.begin(), m_queue.end()));
    records.append(m_retryWaiting.values());
    records.append(m_paused.values());
    records.append(m_history);
    QByteArray list("[");
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i) list += ',';
        list += records.at(i).toJson();
    }
    list += ']';
    // The ids come from m_paused, so an id left in m_pausedBySystem without a paused record is not
    // stored.
    QJsonArray system;
    for (const QString &id : m_paused.ids())
        if (m_pausedBySystem.contains(id)) system.append(id);
    // Both writes share one try: if the list fails, the id list is not written either. The
    // exception ends here, so the timer callback and dispose carry on.
    try {
        m_uses.box->put(listKey, QString::fromUtf8(list));
        m_uses.box->put(pausedBySystemKey, QString::fromUtf8(QJsonDocument(system).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &e) {
        m_uses.logger->e(QStringLiteral("Could not save the transfer queue"), QString::fromUtf8(e.what()));
    }
}

void TransferQueueService::_keepUnreadable(const QByteArray &text, const QString &error)
{
    static int counter = 0;
    // The counter keeps two elements found in the same millisecond apart: their keys end in _1 and
    // _2. It starts again with the program, where the time tells the runs apart.
    const QString key = unreadableKeyPrefix + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') +
                        QString::number(++counter);
    try {
        m_uses.box->put(key, QString::fromUtf8(text));
        m_uses.logger->e(QStringLiteral("Kept an unreadable stored transfer under ") + key, error);
    } catch (const std::exception &e) {
        m_uses.logger->e(QStringLiteral("Could not keep an unreadable stored transfer"), QString::fromUtf8(e.what()));
    }
}

// Fills m_history and m_paused from the box. The constructor calls it once, while all tables are
// still empty; nothing is put in m_queue, so no restored transfer starts by itself here.
void TransferQueueService::_loadPersisted(int clearHistoryAfterDays)
{
    if (!m_uses.box || !m_uses.box->isOpen()) return;
    const QVariant stored = m_uses.box->get(listKey);
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty()) return;
    const QByteArray text = stored.toString().toUtf8();

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        const QString why = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                         : QStringLiteral("not a JSON array");
        m_uses.logger->e(QStringLiteral("Could not restore the transfer queue"), why);
        // Kept, so that the next write does not destroy what the user had.
        _keepUnreadable(text, why);
        return;
    }

    QSet<QString> system;
    const QVariant systemValue = m_uses.box->get(pausedBySystemKey);
    if (systemValue.typeId() == QMetaType::QString && !systemValue.toString().isEmpty()) {
        QJsonParseError systemError{};
        const QJsonDocument ids = QJsonDocument::fromJson(systemValue.toString().toUtf8(), &systemError);
        // A broken id list costs a warning, not the restore: the set stays empty, and records
        // stored as paused then count as paused by the user.
        if (systemError.error != QJsonParseError::NoError)
            m_uses.logger->w(QStringLiteral("Could not read the transfers paused by the system"),
                             systemError.errorString());
        else if (ids.isArray())
            for (const QJsonValue &v : ids.array())
                if (v.isString()) system.insert(v.toString());
    }

    std::optional<qint64> cutOffUs;
    // Zero or fewer days turns the age limit off. The cast comes first so that the whole product
    // is computed in 64 bits: 7 days give 604800000000 microseconds.
    if (clearHistoryAfterDays >= 1)
        cutOffUs = IsoDateTime::now().microsecondsSinceEpoch() - qint64(clearHistoryAfterDays) * 24 * 3600 * 1000000LL;

    auto timeOf = [](const TransferModel &r) -> std::optional<qint64> {
        if (r.completedAt) return r.completedAt->microsecondsSinceEpoch();
        if (r.queuedAt) return r.queuedAt->microsecondsSinceEpoch();
        return std::nullopt;
    };

    // Counts what leaves the stored list: unreadable elements, history past the age limit and
    // history over historyLimit. Above zero, it causes a rewrite at the end.
    int pruned = 0;
    for (const QJsonValue &element : doc.array()) {
        TransferModel record;
        try {
            if (!element.isObject()) throw TransferFormatError("not a JSON object");
            record = TransferModel::fromJson(element.toObject());
        } catch (const std::exception &e) {
            m_uses.logger->w(QStringLiteral("Skipped an unreadable stored transfer"), QString::fromUtf8(e.what()));
            // QJsonDocument takes an array or an object, not a bare value. The element is
            // therefore wrapped and the outer brackets are cut off again: 42 becomes [42], then
            // 42.
            QJsonArray one{element};
            QByteArray elementText = QJsonDocument(one).toJson(QJsonDocument::Compact);
            elementText = elementText.mid(1, elementText.size() - 2);
            _keepUnreadable(elementText, QString::fromUtf8(e.what()));
            ++pruned;
            continue;
        }
        if (isFinished(record.status)) {
            const std::optional<qint64> time = timeOf(record);
            // A finished record without any time cannot be judged by age and stays; one exactly at
            // the cut-off stays too.
            if (!cutOffUs || !time || *time >= *cutOffUs)
                m_history.append(record);
            else
                ++pruned;
            continue;
        }
        // Read from the stored status, before it is overwritten below. A record stored as active
        // or queued was not paused by the user, whatever the id list says.
        const bool pausedByUser = record.status == TransferStatus::paused && !system.contains(record.id);
        TransferModel paused = _withPartialProgress(record);
        paused.status = TransferStatus::paused;
        paused.speedBytesPerSecond = 0;
        m_paused.put(paused);
        if (!pausedByUser) m_pausedBySystem.insert(record.id);
        m_restored.insert(record.id);
    }

    // Records without a time count as 0 and go last; equal times keep their stored order.
    std::stable_sort(m_history.begin(), m_history.end(), [&](const TransferModel &a, const TransferModel &b) {
        return timeOf(a).value_or(0) > timeOf(b).value_or(0);
    });
    // Has to follow the sort, so that the cut takes the oldest: of 503 records, the last 3 go.
    if (m_history.size() > historyLimit) {
        pruned += int(m_history.size() - historyLimit);
        m_history.resize(historyLimit);
    }

    QString line = QStringLiteral("Restored ") + QString::number(m_history.size()) + QStringLiteral(" finished and ") +
                   QString::number(m_paused.size()) + QStringLiteral(" interrupted transfers (") +
                   QString::number(m_pausedBySystem.size()) + QStringLiteral(" resumable automatically)");
    if (pruned > 0) line += QStringLiteral(" (") + QString::number(pruned) + QStringLiteral(" pruned)");
    m_uses.logger->i(line);
    // An interrupted record is still stored with its old status, so the list and the ids are
    // written again to match the tables.
    if (pruned > 0 || !m_pausedBySystem.isEmpty()) _schedulePersist();
}
