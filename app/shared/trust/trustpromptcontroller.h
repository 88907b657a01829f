#pragma once
// The logic behind TrustPromptDialog, one per shown challenge: what the
// dialog shows and what accepting does. accept() records the identity
// (TrustedHostsService::trust) and then answers true; if recording fails the
// dialog shows failureText and offers only Close, which answers false, so
// the caller receives the first run's error. decline() answers false. The
// answer is given once. Every text the dialog shows comes from here, in the
// UI language (re-read when it changes).
#include "core/trust/trustchallenge.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class TrustedHostsService;

class TrustPromptController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the trust prompt presenter")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    // A changed host key or certificate (rather than an unknown one).
    Q_PROPERTY(bool isChange READ isChange CONSTANT)
    // host + ":" + port
    Q_PROPERTY(QString hostPort READ hostPort CONSTANT)
    Q_PROPERTY(QString fingerprint READ fingerprint CONSTANT)
    // The fingerprint accepted before; "" when none.
    Q_PROPERTY(QString expected READ expected CONSTANT)
    Q_PROPERTY(QString keyType READ keyType CONSTANT)
    Q_PROPERTY(QString subject READ subject CONSTANT)
    Q_PROPERTY(QString issuer READ issuer CONSTANT)
    Q_PROPERTY(QString reason READ reason CONSTANT)
    // The identity is the jump host's the connection goes through.
    Q_PROPERTY(bool isBastion READ isBastion CONSTANT)
    // Says which host of a connection through a bastion is asked about; "" otherwise.
    Q_PROPERTY(QString hostRole READ hostRole NOTIFY textsChanged)
    // The acceptance is being recorded: both buttons are disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why recording the acceptance failed; "" otherwise.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
    Q_PROPERTY(bool answered READ isAnswered NOTIFY answeredChanged)
    // The dialog's texts for this kind of challenge.
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    // The heading of the presented fingerprint.
    Q_PROPERTY(QString fingerprintTitle READ fingerprintTitle NOTIFY textsChanged)
    // The hint (unknown identity) or warning (changed identity) under the fingerprints.
    Q_PROPERTY(QString note READ note NOTIFY textsChanged)
    Q_PROPERTY(QString acceptLabel READ acceptLabel NOTIFY textsChanged)
    // failureText as shown to the user; "" while there is none.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureTextChanged)

public:
    enum Kind { UnknownHostKey, ChangedHostKey, UntrustedCertificate, ChangedCertificate };
    Q_ENUM(Kind)

    TrustPromptController(TrustChallenge challenge, std::shared_ptr<TrustedHostsService> trustedHosts,
                          QObject *parent = nullptr);

    const TrustChallenge &challenge() const { return m_challenge; }
    Kind kind() const;
    bool isChange() const { return m_challenge.isChange(); }
    QString hostPort() const;
    QString fingerprint() const { return m_challenge.fingerprint; }
    QString expected() const { return m_challenge.expected.value_or(QString()); }
    QString keyType() const { return m_challenge.keyType.value_or(QString()); }
    QString subject() const { return m_challenge.subject.value_or(QString()); }
    QString issuer() const { return m_challenge.issuer.value_or(QString()); }
    QString reason() const { return m_challenge.reason.value_or(QString()); }
    bool isBastion() const { return m_challenge.bastion; }
    QString hostRole() const;
    bool busy() const { return m_busy; }
    QString failureText() const { return m_failureText; }
    bool isAnswered() const { return m_answer.has_value(); }
    QString title() const;
    QString body() const;
    QString fingerprintTitle() const;
    QString note() const;
    QString acceptLabel() const;
    QString failureMessage() const;

    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    // Puts the text on the clipboard.
    Q_INVOKABLE void copyToClipboard(const QString &text) const;
    // The dialog showing this controller; it may outlive the answer (closing
    // transition), so whoever owns the controller keeps it until the view is gone.
    Q_INVOKABLE void attachView(QObject *view) { m_view = view; }
    QObject *view() const { return m_view; }

    // Records the acceptance; true when it was recorded (and answered true).
    QCoro::Task<bool> acceptAndRecord();
    // Waits for the answer.
    QCoro::Task<bool> result();

Q_SIGNALS:
    void busyChanged();
    void failureTextChanged();
    void answeredChanged();
    // The UI language changed (failureTextChanged follows when there is a failure).
    void textsChanged();
    // Given once: true after a recorded acceptance, false otherwise.
    void finished(bool accepted);

private:
    void answer(bool accepted);

    TrustChallenge m_challenge;
    std::shared_ptr<TrustedHostsService> m_trustedHosts;
    bool m_busy = false;
    QString m_failureText;
    std::optional<bool> m_answer;
    QPointer<QObject> m_view;
};
