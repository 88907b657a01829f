#pragma once
// The state behind the transfers screen: the queue's four lists (active,
// queued, paused, history) as tiles, the servers' names, and the screen's
// actions. Created with the screen: it reads the lists at once, then
// refreshes on each record the queue announces. An announced record replaces
// the entry of the same id in the list matching its status (never adds one);
// then the four lists are taken over and the tiles rebuilt in place.
//
// Bulk actions: pause all (active), resume all (paused), and after a
// confirmation cancel all (active, queued, paused) and clear the whole
// history. Per tile: pause, resume, cancel, retry (afresh, from byte 0) and
// remove from the history. A folder group shows one tile per section it has
// files in (id "<groupId>@<section>"); its actions reach those files.
#include "core/transfers/transferqueue.h"
#include "shared/transfers/transferitemsmodel.h"
#include "transfertilesmodel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class DialogPresenter;

class TransfersScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /transfers")
    Q_PROPERTY(TransferTilesModel *tiles READ tiles CONSTANT)
    // Transfers (not tiles) in each list.
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(int queuedCount READ queuedCount NOTIFY changed)
    Q_PROPERTY(int pausedCount READ pausedCount NOTIFY changed)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY changed)
    // All four lists empty: the empty state.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    // The first section shown ("active", "queued", "paused", "history"; "" when empty).
    Q_PROPERTY(QString firstSection READ firstSection NOTIFY changed)
    Q_PROPERTY(bool canPauseAll READ canPauseAll NOTIFY changed)
    Q_PROPERTY(bool canResumeAll READ canResumeAll NOTIFY changed)
    Q_PROPERTY(bool canClearHistory READ canClearHistory NOTIFY changed)
    Q_PROPERTY(bool canCancelAll READ canCancelAll NOTIFY changed)

public:
    struct Uses
    {
        TransferQueue *queue = nullptr;
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<void()> back;                         // leaves the screen
        std::function<QList<TransferItemGroup>()> groups;   // empty: no folder groups
        std::function<void()> historyDropped;               // after records left the history (groups prune)
        std::function<QDateTime()> clock;                   // empty: the current time
    };

    explicit TransfersScreenState(Uses uses, QObject *parent = nullptr);

    TransferTilesModel *tiles() const { return m_tiles; }
    int activeCount() const { return int(m_active.size()); }
    int queuedCount() const { return int(m_queued.size()); }
    int pausedCount() const { return int(m_paused.size()); }
    int historyCount() const { return int(m_history.size()); }
    bool isEmpty() const;
    QString firstSection() const;
    bool canPauseAll() const { return !m_active.isEmpty(); }
    bool canResumeAll() const { return !m_paused.isEmpty(); }
    bool canClearHistory() const { return !m_history.isEmpty(); }
    bool canCancelAll() const { return !m_active.isEmpty() || !m_queued.isEmpty() || !m_paused.isEmpty(); }

    const QList<TransferModel> &active() const { return m_active; }
    const QList<TransferModel> &queued() const { return m_queued; }
    const QList<TransferModel> &paused() const { return m_paused; }
    const QList<TransferModel> &history() const { return m_history; }

    // Server id -> name, from the saved server list (the shell keeps it current).
    void setServerNames(QHash<QString, QString> names);
    // Reads the four lists; `record`, when given, replaces its entry first.
    void refresh(std::optional<TransferModel> record = std::nullopt);

    Q_INVOKABLE void back();
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void resumeAll();
    Q_INVOKABLE void cancelAll() { cancelAllConfirmed(); }
    Q_INVOKABLE void clearHistory() { clearHistoryConfirmed(); }
    // Per tile (a group tile's id acts on each of its transfers).
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void cancel(const QString &id);
    Q_INVOKABLE void retry(const QString &id);
    Q_INVOKABLE void remove(const QString &id);

    // The flows behind cancelAll and clearHistory; false when not confirmed.
    QCoro::Task<bool> cancelAllConfirmed();
    QCoro::Task<bool> clearHistoryConfirmed();

Q_SIGNALS:
    void changed();

private:
    QStringList idsOf(const QString &tileId) const;
    void rebuild();

    Uses m_uses;
    QPointer<TransferQueue> m_queue; // the run's queue; outlives screens but not tests
    TransferTilesModel *m_tiles;
    QList<TransferModel> m_active;
    QList<TransferModel> m_queued;
    QList<TransferModel> m_paused;
    QList<TransferModel> m_history;
    QHash<QString, QString> m_serverNames;
};
