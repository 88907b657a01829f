#pragma once
// The state of the server editor screen (add and edit): the fields, the
// protocol and authentication choices, the field errors, the busy flags and
// the connection test banner. The screen binds to it; the route wrapper hands
// it what saving, cancelling and testing do. Usable without a window.
//
// Field errors appear once a test or save was asked for, and follow every
// change after that. Texts come from the catalogue.
#include "serverform.h"
#include "sshconfigreader.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ServerEditorForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the server editor's route wrapper")

    // Editing a stored profile (else adding one).
    Q_PROPERTY(bool editMode READ editMode CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY fieldsChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    // The password, or the key pass phrase with the SSH key method. Never filled from storage.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString keyPath READ keyPath WRITE setKeyPath NOTIFY fieldsChanged)
    // SFTP: offer the ssh-agent's keys first.
    Q_PROPERTY(bool useAgent READ useAgent WRITE setUseAgent NOTIFY fieldsChanged)
    // SFTP: the one bastion to go through, "[user@]host[:port]"; "" for none.
    Q_PROPERTY(QString proxyJump READ proxyJump WRITE setProxyJump NOTIFY fieldsChanged)
    // The key file's own name, for the compact layout.
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY fieldsChanged)

    // 0 auto, 1 SFTP, 2 FTPS, 3 FTP; change it with selectProtocol().
    Q_PROPERTY(int protocol READ protocol NOTIFY fieldsChanged)
    // 0 password, 1 SSH key; change it with selectAuthMethod().
    Q_PROPERTY(int authMethod READ authMethod NOTIFY fieldsChanged)
    // The authentication choice is offered for SFTP only.
    Q_PROPERTY(bool showAuthMethod READ showAuthMethod NOTIFY fieldsChanged)

    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString hostError READ hostError NOTIFY errorsChanged)
    Q_PROPERTY(QString portError READ portError NOTIFY errorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY errorsChanged)
    Q_PROPERTY(QString proxyJumpError READ proxyJumpError NOTIFY errorsChanged)

    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool detecting READ detecting NOTIFY busyChanged)
    Q_PROPERTY(bool picking READ picking NOTIFY busyChanged)
    // 0 none, 1 success, 2 failed.
    Q_PROPERTY(int testOutcome READ testOutcome NOTIFY bannerChanged)
    // The banner's text ("" when there is no banner).
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)

    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)

    // OpenSSH import (adding only): whether it is offered, the entries found
    // (maps: alias, summary), the message when there are none or the file is
    // malformed, and the notice after an entry was applied.
    Q_PROPERTY(bool sshImportAvailable READ sshImportAvailable CONSTANT)
    Q_PROPERTY(QVariantList sshHosts READ sshHosts NOTIFY sshImportChanged)
    Q_PROPERTY(QString sshImportMessage READ sshImportMessage NOTIFY sshImportChanged)
    Q_PROPERTY(QString sshImportNotice READ sshImportNotice NOTIFY sshImportChanged)

public:
    enum class Outcome { none, success, failed };

    struct Actions
    {
        std::function<void(ServerFormData)> save;
        std::function<void()> cancel;
        // true: the test passed. May throw (a failure with a message, a
        // declined trust prompt, an engine error): the text is shown.
        std::function<QCoro::Task<bool>(ServerFormData)> test;
        std::function<void()> signIn;
        std::function<void()> createAccount;
    };

    // initial: the profile's form when editing, none when adding.
    // sshConfig: where the OpenSSH import reads from (adding only); none: no import.
    ServerEditorForm(std::optional<ServerFormData> initial, bool signedIn, Actions actions,
                     std::optional<SshConfigReader> sshConfig = std::nullopt, QObject *parent = nullptr);

    bool editMode() const { return m_editMode; }
    QString title() const;
    QString saveLabel() const;

    QString name() const { return m_name; }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString keyPath() const { return m_keyPath; }
    QString keyLabel() const { return serverform::keyLabel(m_keyPath); }
    void setName(const QString &v);
    void setHost(const QString &v);
    void setPort(const QString &v);
    void setUsername(const QString &v);
    void setPassword(const QString &v);
    void setKeyPath(const QString &v);
    bool useAgent() const { return m_useAgent; }
    void setUseAgent(bool v);
    QString proxyJump() const { return m_proxyJump; }
    void setProxyJump(const QString &v);

    int protocol() const { return int(m_protocol); }
    int authMethod() const { return int(m_auth); }
    bool showAuthMethod() const { return m_protocol == FormProtocol::sftp; }

    QString nameError() const { return m_nameError; }
    QString hostError() const { return m_hostError; }
    QString portError() const { return m_portError; }
    QString usernameError() const { return m_usernameError; }
    QString proxyJumpError() const { return m_proxyJumpError; }

    bool testing() const { return m_testing; }
    bool saving() const { return m_saving; }
    bool detecting() const { return m_detecting; }
    bool picking() const { return m_picking; }
    int testOutcome() const { return int(m_outcome); }
    Outcome outcome() const { return m_outcome; }
    QString bannerText() const;
    std::optional<QString> testMessage() const { return m_testMessage; }
    bool signedIn() const { return m_signedIn; }

    bool sshImportAvailable() const { return m_sshConfig.has_value(); }
    QVariantList sshHosts() const;
    QString sshImportMessage() const { return m_sshImportMessage; }
    QString sshImportNotice() const { return m_sshImportNotice; }

    // What the form hands on now.
    ServerFormData data() const;

    // Sets the protocol and its default port (replacing what was typed); FTP
    // takes the password method.
    Q_INVOKABLE void selectProtocol(int protocol);
    Q_INVOKABLE void selectAuthMethod(int method);
    // Validates; false shows the errors.
    Q_INVOKABLE bool validate();
    Q_INVOKABLE void test();
    Q_INVOKABLE void save();
    // Saving failed: the form can be saved again.
    void endSaving();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void createAccount();

    // The key file picker: begin before opening it (false: one is already
    // open), then chosen or ended.
    Q_INVOKABLE bool beginPickKeyFile();
    Q_INVOKABLE void keyFileChosen(const QUrl &file);
    Q_INVOKABLE void keyFilePickEnded();
    Q_INVOKABLE void keyFilePickFailed();

    // Reads the OpenSSH configuration again (when the import menu opens).
    Q_INVOKABLE void loadSshHosts();
    // Fills the form from an entry as a new SFTP server.
    Q_INVOKABLE void applySshHost(int index);

    // The test as awaited steps (test() starts it).
    QCoro::Task<void> runTest();

Q_SIGNALS:
    void textsChanged();
    void fieldsChanged();
    void errorsChanged();
    void busyChanged();
    void bannerChanged();
    void sshImportChanged();
    // A test has ended: the compact layout scrolls its banner into view.
    void testFinished();

private:
    void fieldEdited();
    void setOutcome(Outcome outcome, std::optional<QString> message);
    void setBusy(bool &flag, bool value);

    bool m_editMode;
    bool m_signedIn;
    Actions m_actions;
    std::optional<SshConfigReader> m_sshConfig;

    QString m_name, m_host, m_port = QStringLiteral("22"), m_username, m_password, m_keyPath;
    FormProtocol m_protocol = FormProtocol::sftp;
    FormAuth m_auth = FormAuth::password;
    bool m_validated = false;
    bool m_useAgent = false;
    QString m_proxyJump;
    QString m_nameError, m_hostError, m_portError, m_usernameError, m_proxyJumpError;
    bool m_testing = false, m_saving = false, m_detecting = false, m_picking = false;
    Outcome m_outcome = Outcome::none;
    std::optional<QString> m_testMessage;

    QList<SshConfigHost> m_sshHosts;
    QString m_sshImportMessage;
    QString m_sshImportNotice;
};
