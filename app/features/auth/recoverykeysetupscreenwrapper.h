#pragma once
// The recovery-key set-up screen's route object ("/recovery-key-setup"):
// asks for the current password (the service accepts a new key only with its
// proof, and a restored session does not hold the password), generates the
// key and shows it once. The key lives only in this object: leaving the
// screen deletes it. Continue needs the "I have saved it" box ticked; Skip
// is always there. Both lead to the first server or to adding one.
#include "authscreenwrapper.h"

#include <chrono>

class RecoveryKeySetupScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")
    // "password" (asking for it), "generating", "failed" or "ready".
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    // The generated key, "" until ready.
    Q_PROPERTY(QString recoveryKey READ recoveryKey NOTIFY changed)
    // The "I have saved my recovery key" box.
    Q_PROPERTY(bool confirmed READ isConfirmed WRITE setConfirmed NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    // True for 2 seconds after the key was copied.
    Q_PROPERTY(bool copied READ isCopied NOTIFY changed)

public:
    enum class Phase { password, generating, failed, ready };

    using CopyText = std::function<void(const QString &)>;

    // home: where done leads; copy: puts a text on the clipboard.
    RecoveryKeySetupScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, ServersHome home,
                                  CopyText copy, QObject *parent = nullptr);
    ~RecoveryKeySetupScreenWrapper() override;

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    QString recoveryKey() const { return m_key; }
    bool isConfirmed() const { return m_confirmed; }
    void setConfirmed(bool confirmed);
    bool canContinue() const { return m_phase == Phase::ready && m_confirmed; }
    bool isCopied() const { return m_copied; }

    // The password step's button, Enter, and "Retry" after a failure.
    Q_INVOKABLE void submit(const QString &currentPassword);
    Q_INVOKABLE void copyKey();
    // "Continue" (only while confirmed).
    Q_INVOKABLE void continueOn();
    // "Skip (not recommended)".
    Q_INVOKABLE void skip();

    // False without a request when busy, already done, or the password is empty.
    QCoro::Task<bool> generate(QString currentPassword);
    // Reads where to go, then goes there if this screen is still shown.
    QCoro::Task<void> done();

    void setCopiedDuration(std::chrono::milliseconds duration) { m_copiedDuration = duration; }

private:
    void setPhase(Phase phase);

    ServersHome m_home;
    CopyText m_copy;
    Phase m_phase = Phase::password;
    QString m_key;
    bool m_confirmed = false;
    bool m_copied = false;
    bool m_leaving = false;
    quint64 m_copies = 0;
    std::chrono::milliseconds m_copiedDuration{2000};
};
