#pragma once
// The route objects of the server editor: "/servers/add" (AddServerScreenWrapper)
// and "/servers/:id/edit" (EditServerScreenWrapper). Both hand ServerEditorScreen
// a ServerEditorForm whose save, cancel and test go to the profile list, the
// router and the connection test behind the trust prompt. The form's password
// field is the key pass phrase with the SSH key method, the password otherwise.
#include "accountlink.h"
#include "servereditorform.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppRouter;
class ConnectionService;
class ServerByIdNotifier;
class ServersNotifier;

// What both editor routes use.
struct ServerEditorUses
{
    std::shared_ptr<ServersNotifier> servers;
    std::shared_ptr<ConnectionService> connection;
    AppRouter *router = nullptr;
    AccountLink account;
    // The OpenSSH configuration offered when adding; none: no import.
    std::optional<SshConfigReader> sshConfig;
};

// Base of both: the screen binds to these properties whichever route it is on.
class ServerEditorWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the editor routes")
    // Null until there is a profile to edit (always set when adding).
    Q_PROPERTY(ServerEditorForm *form READ form NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    // "Error: {message}" or "Server not found ..."; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    using QObject::QObject;
    ServerEditorForm *form() const { return m_form; }
    virtual bool isLoading() const { return false; }
    virtual QString errorText() const { return {}; }

Q_SIGNALS:
    void changed();

protected:
    ServerEditorForm *m_form = nullptr;
};

class AddServerScreenWrapper : public ServerEditorWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /servers/add")
public:
    explicit AddServerScreenWrapper(ServerEditorUses uses, QObject *parent = nullptr);

    // Stores the new profile with its secrets, then opens it when the screen is still shown.
    QCoro::Task<void> saveNew(ServerFormData form);
    // Back to the list when there is one, else to the welcome screen.
    void leave();

private:
    ServerEditorUses m_uses;
};

class EditServerScreenWrapper : public ServerEditorWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /servers/:id/edit")
public:
    EditServerScreenWrapper(ServerEditorUses uses, std::shared_ptr<ServerByIdNotifier> server,
                            QObject *parent = nullptr);

    bool isLoading() const override;
    QString errorText() const override;

    // Stores the changed profile (an empty password field keeps the stored secret), then goes back.
    QCoro::Task<void> saveChanges(ServerFormData form);

private:
    void update();

    ServerEditorUses m_uses;
    std::shared_ptr<ServerByIdNotifier> m_server;
    std::optional<ServerModel> m_stored;
};
