/*
 * Turns edits, tests and saves into one form state that a screen can bind to. Setters ignore
 * unchanged values and store the raw text; trimming and number parsing wait until data() builds
 * what the actions receive. The first validation switches on live checking, after which edits that
 * go through fieldEdited() refresh the errors. A test or save starts with that validation. The
 * test reports through the outcome and the banner, whereas a save leaves its busy flag on until
 * the owner calls endSaving().
 */
#include "servereditorform.h"

#include "connectiontestresult.h"
#include "core/trust/trustchallengeexception.h"
#include "engine/apierror.h"
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"
#include "shared/controls/vxsnackbar.h"

#include <QPointer>

namespace {

constexpr int keyImportFailedMs = 3000;

QString errorText(std::optional<const char *> key) { return key ? qtTrId(*key) : QString(); }

// Tries the specific failure types before falling back to the plain what() text, read as UTF-8, so
// a type that brings its own message is not reduced to the general one.
QString textOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const ConnectionTestFailure *>(&e)) return failure->message();
    // Declined (or met again after an acceptance): the user knows why nothing was sent.
    if (dynamic_cast<const TrustChallengeException *>(&e)) return qtTrId("trust_connectionRefused");
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

QString problemText(const SshConfigProblem &p)
{
    switch (p.kind) {
    case SshConfigProblem::Kind::unreadable:
        return l10n::text("addServer_importSshUnreadable", {{QStringLiteral("file"), p.file}});
    case SshConfigProblem::Kind::tooDeep:
        return l10n::text("addServer_importSshTooDeep", {{QStringLiteral("file"), p.file}});
    // Leaves the switch for the shared return below, which also names the line and the keyword.
    case SshConfigProblem::Kind::malformed: break;
    }
    return l10n::text(
        "addServer_importSshMalformed",
        {{QStringLiteral("file"), p.file}, {QStringLiteral("line"), p.line}, {QStringLiteral("keyword"), p.detail}});
}

} // namespace

// The m_sshConfig initialiser reads m_editMode, so m_editMode must stay declared before it in the
// class. When editing, a reader that was passed in is dropped, which makes sshImportAvailable()
// false.
ServerEditorForm::ServerEditorForm(std::optional<ServerFormData> initial, bool signedIn, Actions actions,
                                   std::optional<SshConfigReader> sshConfig, QObject *parent)
    : QObject(parent), m_editMode(initial.has_value()), m_signedIn(signedIn), m_actions(std::move(actions)),
      m_sshConfig(m_editMode ? std::nullopt : std::move(sshConfig))
{
    if (initial) {
        m_name = initial->name;
        m_host = initial->host;
        m_port = QString::number(initial->port);
        m_username = initial->username;
        m_protocol = initial->protocol;
        m_auth = initial->authMethod;
        m_keyPath = initial->keyPath;
        m_useAgent = initial->useAgent;
        m_proxyJump = initial->proxyJump;
    }
    // Field errors are stored already translated, so a language change has to run the validation
    // again to rebuild them. Titles and the fixed banner texts are looked up on each read and need
    // only the signal.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        if (m_validated) validate();
        Q_EMIT bannerChanged();
    });
}

QString ServerEditorForm::title() const { return qtTrId(m_editMode ? "addServer_titleEdit" : "addServer_titleAdd"); }

QString ServerEditorForm::saveLabel() const { return qtTrId(m_editMode ? "common_save" : "common_addServer"); }

void ServerEditorForm::fieldEdited()
{
    Q_EMIT fieldsChanged();
    if (m_validated) validate();
}

void ServerEditorForm::setName(const QString &v)
{
    if (v == m_name) return;
    m_name = v;
    fieldEdited();
}

void ServerEditorForm::setHost(const QString &v)
{
    if (v == m_host) return;
    m_host = v;
    fieldEdited();
}

void ServerEditorForm::setPort(const QString &v)
{
    if (v == m_port) return;
    m_port = v;
    fieldEdited();
}

void ServerEditorForm::setUsername(const QString &v)
{
    if (v == m_username) return;
    m_username = v;
    fieldEdited();
}

void ServerEditorForm::setPassword(const QString &v)
{
    if (v == m_password) return;
    m_password = v;
    // No check covers the password, so the plain signal is enough and the validation is not run
    // again.
    Q_EMIT fieldsChanged();
}

void ServerEditorForm::setUseAgent(bool v)
{
    if (v == m_useAgent) return;
    m_useAgent = v;
    Q_EMIT fieldsChanged();
}

void ServerEditorForm::setProxyJump(const QString &v)
{
    if (v == m_proxyJump) return;
    m_proxyJump = v;
    fieldEdited();
}

void ServerEditorForm::setKeyPath(const QString &v)
{
    if (v == m_keyPath) return;
    m_keyPath = v;
    Q_EMIT fieldsChanged();
}

void ServerEditorForm::selectProtocol(int protocol)
{
    // The range test relies on automatic and ftp being the first and last enum values; a number
    // outside them changes nothing.
    if (protocol < int(FormProtocol::automatic) || protocol > int(FormProtocol::ftp)) return;
    m_protocol = FormProtocol(protocol);
    // There is no test for an unchanged protocol: with SFTP chosen and 2222 typed, selecting SFTP
    // again puts the port back to 22.
    m_port = QString::number(serverform::defaultPort(m_protocol));
    if (m_protocol == FormProtocol::ftp) m_auth = FormAuth::password;
    fieldEdited();
}

void ServerEditorForm::selectAuthMethod(int method)
{
    if (method != int(FormAuth::password) && method != int(FormAuth::sshKey)) return;
    m_auth = FormAuth(method);
    Q_EMIT fieldsChanged();
}

// Trims the text fields but not the password, where blanks may be part of the secret. Text that is
// no number would become port 22, but test and save validate first and so do not get that far with
// it.
ServerFormData ServerEditorForm::data() const
{
    ServerFormData d;
    d.name = m_name.trimmed();
    d.host = m_host.trimmed();
    d.port = serverform::parsePort(m_port);
    d.protocol = m_protocol;
    d.username = m_username.trimmed();
    d.authMethod = m_auth;
    d.password = m_password;
    d.keyPath = m_keyPath.trimmed();
    d.useAgent = m_useAgent;
    d.proxyJump = m_proxyJump.trimmed();
    return d;
}

// Runs all the checks instead of stopping at the first failure, so the user sees every wrong field
// at once.
bool ServerEditorForm::validate()
{
    m_validated = true;
    m_nameError = errorText(serverform::nameError(m_name));
    m_hostError = errorText(serverform::hostError(m_host));
    m_portError = errorText(serverform::portError(m_port));
    m_usernameError = errorText(serverform::usernameError(m_username));
    // Checked only where the field is shown (SFTP): no hidden error blocks a save.
    m_proxyJumpError = showAuthMethod() ? errorText(serverform::proxyJumpError(m_proxyJump)) : QString();
    Q_EMIT errorsChanged();
    return m_nameError.isEmpty() && m_hostError.isEmpty() && m_portError.isEmpty() && m_usernameError.isEmpty() &&
           m_proxyJumpError.isEmpty();
}

// Works on whichever busy member is passed by reference. They all share busyChanged, and setting
// the value a flag already has stays silent.
void ServerEditorForm::setBusy(bool &flag, bool value)
{
    if (flag == value) return;
    flag = value;
    Q_EMIT busyChanged();
}

void ServerEditorForm::setOutcome(Outcome outcome, std::optional<QString> message)
{
    m_outcome = outcome;
    m_testMessage = std::move(message);
    Q_EMIT bannerChanged();
}

QString ServerEditorForm::bannerText() const
{
    // A running detection takes precedence over whatever outcome is stored.
    if (m_detecting) return qtTrId("addServer_detecting");
    switch (m_outcome) {
    case Outcome::none: return {};
    case Outcome::success: return qtTrId("addServer_connectionSuccess");
    case Outcome::failed: break;
    }
    // An empty message counts as none, so a failure without details still shows the general text.
    return m_testMessage && !m_testMessage->isEmpty() ? *m_testMessage : qtTrId("addServer_connectionFailed");
}

void ServerEditorForm::test() { runTest(); }

QCoro::Task<void> ServerEditorForm::runTest()
{
    if (!validate()) co_return;
    // The form can be destroyed while the test is suspended, so after the co_await the guard is
    // checked before any member is touched, on the normal path and in the handler.
    const QPointer<ServerEditorForm> guard(this);
    setBusy(m_testing, true);
    // Clears the last result, so an old success or failure is not shown while the new test runs.
    setOutcome(Outcome::none, std::nullopt);
    if (m_protocol == FormProtocol::automatic) {
        // No detection is wired: it ends at once.
        setBusy(m_detecting, true);
        setBusy(m_detecting, false);
        setOutcome(Outcome::failed, qtTrId("addServer_noProtocolDetected"));
    } else {
        try {
            // g++ 12 may destroy temporaries of a co_await's full-expression twice:
            // the task is made in a statement of its own.
            bool ok = false;
            // Without a test action ok stays false and the test ends as failed.
            if (m_actions.test) {
                // data() is evaluated before the suspension, so the test uses the values of this
                // moment even if the user goes on typing.
                QCoro::Task<bool> task = m_actions.test(data());
                ok = co_await std::move(task);
            }
            if (!guard) co_return;
            setOutcome(ok ? Outcome::success : Outcome::failed, std::nullopt);
        } catch (const std::exception &e) {
            if (!guard) co_return;
            setBusy(m_detecting, false);
            setOutcome(Outcome::failed, textOf(e));
        }
    }
    setBusy(m_testing, false);
    Q_EMIT bannerChanged();
    // Comes last, so that listeners find the outcome set and the testing flag already off.
    Q_EMIT testFinished();
}

void ServerEditorForm::save()
{
    if (!validate()) return;
    // Set before the action is called, so an owner that calls endSaving() from inside it still
    // leaves the flag off.
    setBusy(m_saving, true);
    if (m_actions.save) m_actions.save(data());
}

void ServerEditorForm::endSaving() { setBusy(m_saving, false); }

void ServerEditorForm::cancel()
{
    if (m_actions.cancel) m_actions.cancel();
}

void ServerEditorForm::signIn()
{
    if (m_actions.signIn) m_actions.signIn();
}

void ServerEditorForm::createAccount()
{
    if (m_actions.createAccount) m_actions.createAccount();
}

// The flag works as a lock: while it is set a second picker is refused. A true result must be
// followed by one of the chosen, ended or failed calls, since those release it.
bool ServerEditorForm::beginPickKeyFile()
{
    if (m_picking) return false;
    setBusy(m_picking, true);
    return true;
}

void ServerEditorForm::keyFileChosen(const QUrl &file)
{
    // A URL that is no local file is kept as its whole text. An empty result leaves the present
    // key path as it is.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (!path.isEmpty()) setKeyPath(path);
    setBusy(m_picking, false);
}

void ServerEditorForm::keyFilePickEnded() { setBusy(m_picking, false); }

void ServerEditorForm::keyFilePickFailed()
{
    VXSnackbar::instance()->show(qtTrId("addServer_keyImportFailed"), VXSnackbar::Error, keyImportFailedMs);
    setBusy(m_picking, false);
}

void ServerEditorForm::loadSshHosts()
{
    if (!m_sshConfig) return;
    const SshConfigResult result = m_sshConfig->read();
    m_sshHosts = result.hosts;
    // A problem outranks the message for an empty list, but hosts the reader returned along with
    // it stay on offer.
    if (result.problem)
        m_sshImportMessage = problemText(*result.problem);
    else if (m_sshHosts.isEmpty())
        m_sshImportMessage =
            l10n::text("addServer_importSshEmpty", {{QStringLiteral("path"), m_sshConfig->configPath()}});
    else
        m_sshImportMessage.clear();
    Q_EMIT sshImportChanged();
}

// Keeps the order of m_sshHosts, so a position in this list is the index applySshHost() expects.
// User ops on host name web1 without a port gives the summary "ops@web1:22".
QVariantList ServerEditorForm::sshHosts() const
{
    QVariantList list;
    for (const SshConfigHost &h : m_sshHosts) {
        QString summary = h.hostName + QLatin1Char(':') + QString::number(h.port.value_or(22));
        if (!h.user.isEmpty()) summary.prepend(h.user + QLatin1Char('@'));
        list << QVariantMap{{QStringLiteral("alias"), h.alias}, {QStringLiteral("summary"), summary}};
    }
    return list;
}

void ServerEditorForm::applySshHost(int index)
{
    // The index comes from the screen, and loadSshHosts() may have replaced the list since it was
    // shown.
    if (index < 0 || index >= m_sshHosts.size()) return;
    const SshConfigHost h = m_sshHosts.at(index);
    // Writes the members directly instead of using the setters, so the single fieldEdited() below
    // signals and validates the complete entry, not a half-filled form. The password is left as
    // typed.
    m_protocol = FormProtocol::sftp;
    m_name = h.alias;
    m_host = h.hostName;
    m_port = QString::number(h.port.value_or(serverform::defaultPort(FormProtocol::sftp)));
    m_username = h.user;
    // The entry names no method, so the presence of a key file decides it.
    m_auth = h.identityFile.isEmpty() ? FormAuth::password : FormAuth::sshKey;
    m_keyPath = h.identityFile;
    m_useAgent = h.useAgent;
    m_proxyJump = h.proxyJump;
    m_sshImportNotice = h.ignored.isEmpty()
                            ? QString()
                            : l10n::text("addServer_importSshIgnored",
                                         {{QStringLiteral("keywords"), h.ignored.join(QStringLiteral(", "))}});
    // An earlier test result belonged to the values just replaced.
    setOutcome(Outcome::none, std::nullopt);
    fieldEdited();
    Q_EMIT sshImportChanged();
}
