/*
 * Connects the settings screen to the settings record, the account, the router and the updater
 * passed in as m_uses. Getters read from these sources on each call instead of caching, so a
 * change shows once changed() is emitted and the bindings read again. Setters write to the
 * notifier, whose own signal comes back through the constructor's connection. The longer flows are
 * coroutines that wait for dialogs or services; because the screen can go away during a wait, they
 * carry what they need in local copies. One flag, m_deleting, marks a running account deletion.
 */
#include "settingsscreenwrapper.h"

#include "core/router/approuter.h"
#include "core/settings/settingsnotifier.h"
#include "core/updates/updatecheck.h"
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"
#include "shared/controls/dialogpresenter.h"
#include "shared/controls/filepicker.h"
#include "shared/controls/signoutflow.h"
#include "shared/controls/vxsnackbar.h"

#include <QDir>

using namespace settingsrules;

namespace {

constexpr int syncMessageMs = 4000;
constexpr int deletedMessageMs = 2000;
constexpr int deleteFailedMessageMs = 3000;
constexpr int checkingMessageMs = 10000;
constexpr int checkResultMessageMs = 3000;

const QString loginLocation = QStringLiteral("/login");

QString textOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The delete confirmation's text: the question in bold, what goes, the account in italics.
QString deleteConfirmationText(const QString &email)
{
    // Escaped because the message is shown as styled text: a "<" or "&" in a translation must not
    // be read as markup.
    const auto escaped = [](const char *key) { return qtTrId(key).toHtmlEscaped(); };
    QString text = QStringLiteral("<b>") + escaped("settings_accountManagement_deleteConfirm") +
                   QStringLiteral("</b><br><br>") + escaped("settings_accountManagement_deleteWarning") +
                   QStringLiteral("<br>\u2022 ") + escaped("settings_accountManagement_deleteItem1") +
                   QStringLiteral("<br>\u2022 ") + escaped("settings_accountManagement_deleteItem2");
    if (!email.isEmpty()) {
        // The email is put in first and the whole line escaped after, so characters in the address
        // are shown as typed. The italic tags are added outside the escaping.
        text += QStringLiteral("<br><br><i>") +
                l10n::text("settings_accountManagement_deleteAccountLabel", {{QStringLiteral("email"), email}})
                    .toHtmlEscaped() +
                QStringLiteral("</i>");
    }
    return text;
}

} // namespace

QUrl SettingsScreenWrapper::defaultTermsPage()
{
    return webPage(QStringLiteral(VARNEX_SETTINGS_WEB_URL), QStringLiteral("/terms"));
}

QUrl SettingsScreenWrapper::defaultPrivacyPage()
{
    return webPage(QStringLiteral(VARNEX_SETTINGS_WEB_URL), QStringLiteral("/privacy"));
}

SettingsScreenWrapper::SettingsScreenWrapper(Uses uses, QObject *parent) : QObject(parent), m_uses(std::move(uses))
{
    SettingsNotifier *settings = m_uses.settings.get();
    // Builds a write function for one int field of the record. update() is given a function that
    // takes the model, changes that field and returns it, so the other fields pass through as they
    // were. The raw notifier pointer is captured, so the notifier must outlive the NumberSetting
    // objects.
    const auto write = [settings](int SettingsModel::*field) {
        return [settings, field](int value) {
            settings->update([field, value](SettingsModel model) {
                model.*field = value;
                return model;
            });
        };
    };
    // Looks the field up at each call, so a NumberSetting never holds a number of its own that
    // could fall behind the record.
    const auto read = [settings](int SettingsModel::*field) {
        return [settings, field] { return settings->state().*field; };
    };
    // The wrapper is the QObject parent of the selectors and so deletes them. The concurrency and
    // history rows write through the notifier's own setters, the other two through update().
    m_maxConcurrent = new NumberSetting(
        settingsrules::maxConcurrentTransfers, read(&SettingsModel::maxConcurrentTransfers),
        [settings](int value) { settings->setMaxConcurrentTransfers(value); }, this);
    m_maxRetries = new NumberSetting(settingsrules::maxRetryAttempts, read(&SettingsModel::maxRetryAttempts),
                                     write(&SettingsModel::maxRetryAttempts), this);
    m_syncInterval = new NumberSetting(settingsrules::syncIntervalMinutes, read(&SettingsModel::syncIntervalMinutes),
                                       write(&SettingsModel::syncIntervalMinutes), this);
    m_clearHistory = new NumberSetting(
        settingsrules::clearHistoryAfterDays, read(&SettingsModel::clearHistoryAfterDays),
        [settings](int value) { settings->setClearHistoryAfterDays(value); }, this);

    // The selectors have a changed signal of their own, which the wrapper's signal does not reach,
    // so each is refreshed as well.
    connect(settings, &SettingsNotifier::changed, this, [this] {
        for (NumberSetting *number : {m_maxConcurrent, m_maxRetries, m_syncInterval, m_clearHistory}) number->refresh();
        Q_EMIT changed();
    });
    // Texts made here follow the language, and "Last sync" the clock.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, &SettingsScreenWrapper::changed);
    // "Last sync" counts whole minutes, so at 30 seconds the text is behind by about half a minute
    // at most.
    m_minuteTimer.setInterval(std::chrono::seconds(30));
    connect(&m_minuteTimer, &QTimer::timeout, this, &SettingsScreenWrapper::changed);
    m_minuteTimer.start();
}

SettingsScreenWrapper::~SettingsScreenWrapper() = default;

// ---- what the screen shows ------------------------------------------------------------

int SettingsScreenWrapper::themeIndex() const { return static_cast<int>(m_uses.settings->state().themeMode); }

QStringList SettingsScreenWrapper::languageLabels() const
{
    QStringList labels;
    for (const LanguageOption &option : languageOptions()) labels << option.label;
    return labels;
}

int SettingsScreenWrapper::languageIndex() const
{
    return settingsrules::languageIndex(m_uses.settings->state().locale);
}

QString SettingsScreenWrapper::languageLabel() const
{
    return settingsrules::languageLabel(m_uses.settings->state().locale);
}

bool SettingsScreenWrapper::showHiddenFiles() const { return m_uses.settings->state().showHiddenFiles; }
bool SettingsScreenWrapper::confirmDelete() const { return m_uses.settings->state().confirmDelete; }
bool SettingsScreenWrapper::confirmOverwrite() const { return m_uses.settings->state().confirmOverwrite; }

bool SettingsScreenWrapper::autoRetryFailedTransfers() const
{
    return m_uses.settings->state().autoRetryFailedTransfers;
}

QString SettingsScreenWrapper::downloadFolderText() const
{
    // The optional may be dereferenced only because downloadFolderSet() has found a value in it;
    // an empty path counts as not set.
    return downloadFolderSet() ? QDir::toNativeSeparators(*m_uses.settings->state().defaultDownloadPath)
                               : qtTrId("common_notSet");
}

bool SettingsScreenWrapper::downloadFolderSet() const
{
    const std::optional<QString> &path = m_uses.settings->state().defaultDownloadPath;
    return path && !path->isEmpty();
}

bool SettingsScreenWrapper::askDownloadLocation() const { return m_uses.settings->state().askDownloadLocation; }

bool SettingsScreenWrapper::showTransferNotifications() const
{
    return m_uses.settings->state().showTransferNotifications;
}

bool SettingsScreenWrapper::rememberWindowPosition() const { return m_uses.settings->state().rememberWindowPosition; }
bool SettingsScreenWrapper::autoSyncOnStartup() const { return m_uses.settings->state().autoSyncOnStartup; }

QString SettingsScreenWrapper::lastSyncText() const
{
    return l10n::text("settings_sync_lastSync", {{QStringLiteral("when"), syncWhenText(account().lastSyncAt, now())}});
}

QString SettingsScreenWrapper::pendingText() const
{
    const int pending = account().pendingOperations;
    return pending > 0 ? l10n::text("settings_sync_pending", {{QStringLiteral("count"), pending}}) : QString();
}

bool SettingsScreenWrapper::isSyncing() const { return account().isSyncing; }

// Without an updater the section is still shown, and checkNowTask() answers with the failure
// message.
bool SettingsScreenWrapper::updatesShown() const { return !m_uses.updates || m_uses.updates->updatesSectionShown(); }
bool SettingsScreenWrapper::checkForUpdates() const { return m_uses.settings->state().checkForUpdates; }
QStringList SettingsScreenWrapper::updateChannelLabels() const { return settingsrules::updateChannelLabels(); }

int SettingsScreenWrapper::updateChannelIndex() const
{
    // Gives -1 for a stored channel that is not in the list; updateChannelLabel() then shows the
    // stored text itself.
    return updateChannels().indexOf(m_uses.settings->state().updateChannel);
}

QString SettingsScreenWrapper::updateChannelLabel() const
{
    const int index = updateChannelIndex();
    return index >= 0 ? settingsrules::updateChannelLabels().at(index) : m_uses.settings->state().updateChannel;
}

bool SettingsScreenWrapper::debugMode() const { return m_uses.settings->state().debugMode; }
QStringList SettingsScreenWrapper::logLevels() const { return settingsrules::logLevels(); }
QString SettingsScreenWrapper::logLevel() const { return m_uses.settings->state().logLevel; }
bool SettingsScreenWrapper::signedIn() const { return account().signedIn; }

QString SettingsScreenWrapper::accountName() const
{
    const QString email = account().email;
    return email.isEmpty() ? qtTrId("settings_account_user") : email;
}

SettingsAccountState SettingsScreenWrapper::account() const
{
    // A missing state function reads as signed out, with nothing pending and no last sync, so the
    // getters above need no test of their own.
    return m_uses.account.state ? m_uses.account.state() : SettingsAccountState{};
}

QDateTime SettingsScreenWrapper::now() const { return m_uses.clock ? m_uses.clock() : QDateTime::currentDateTimeUtc(); }

void SettingsScreenWrapper::accountChanged() { Q_EMIT changed(); }

// ---- preferences ----------------------------------------------------------------------

void SettingsScreenWrapper::reset() { m_uses.settings->resetToDefaults(); }

void SettingsScreenWrapper::setThemeIndex(int index)
{
    // The index is the enum's numeric value, so the screen has to list the themes in enum order.
    // Values outside 0 to dark are dropped before the cast.
    if (index < 0 || index > static_cast<int>(AppThemeMode::dark)) return;
    m_uses.settings->setThemeMode(static_cast<AppThemeMode>(index));
}

void SettingsScreenWrapper::setLanguageIndex(int index)
{
    const QList<LanguageOption> options = languageOptions();
    if (index < 0 || index >= options.size()) return;
    // Index 0 carries no code, so choosing "System" clears the stored locale instead of storing a
    // language.
    const std::optional<QString> code = options.at(index).code;
    m_uses.settings->update([code](SettingsModel model) {
        model.locale = code;
        return model;
    });
}

void SettingsScreenWrapper::setShowHiddenFiles(bool value) { m_uses.settings->setShowHiddenFiles(value); }
void SettingsScreenWrapper::setConfirmDelete(bool value) { m_uses.settings->setConfirmDelete(value); }
void SettingsScreenWrapper::setConfirmOverwrite(bool value) { m_uses.settings->setConfirmOverwrite(value); }

void SettingsScreenWrapper::setAutoRetryFailedTransfers(bool value)
{
    m_uses.settings->setAutoRetryFailedTransfers(value);
}

void SettingsScreenWrapper::setAskDownloadLocation(bool value) { m_uses.settings->setAskDownloadLocation(value); }

void SettingsScreenWrapper::setShowTransferNotifications(bool value)
{
    m_uses.settings->setShowTransferNotifications(value);
}

void SettingsScreenWrapper::setRememberWindowPosition(bool value) { m_uses.settings->setRememberWindowPosition(value); }

void SettingsScreenWrapper::setAutoSyncOnStartup(bool value)
{
    m_uses.settings->update([value](SettingsModel model) {
        model.autoSyncOnStartup = value;
        return model;
    });
}

void SettingsScreenWrapper::setCheckForUpdates(bool value) { m_uses.settings->setCheckForUpdates(value); }

void SettingsScreenWrapper::setUpdateChannelIndex(int index)
{
    const QStringList channels = updateChannels();
    // Refuses -1, which a selector can hold when the stored channel is not in the list.
    if (index < 0 || index >= channels.size()) return;
    m_uses.settings->setUpdateChannel(channels.at(index));
}

void SettingsScreenWrapper::setDebugMode(bool value) { m_uses.settings->setDebugMode(value); }

void SettingsScreenWrapper::setLogLevel(const QString &value)
{
    // Only the offered levels are stored, compared by exact spelling: "INFO" passes and "info" is
    // ignored.
    if (!settingsrules::logLevels().contains(value)) return;
    m_uses.settings->setLogLevel(value);
}

// ---- navigation -----------------------------------------------------------------------

void SettingsScreenWrapper::back() { m_uses.router->popOr(QStringLiteral("/servers")); }
void SettingsScreenWrapper::manageTrustedServers() { m_uses.router->push(QStringLiteral("/settings/trusted-servers")); }
void SettingsScreenWrapper::signIn() { m_uses.router->push(loginLocation); }
void SettingsScreenWrapper::changePassword() { m_uses.router->push(QStringLiteral("/change-password")); }
void SettingsScreenWrapper::recoveryKey() { m_uses.router->push(QStringLiteral("/recovery-key-setup")); }

void SettingsScreenWrapper::openTerms()
{
    // An empty QUrl is not valid, so a page left unset makes this do nothing, as does a missing
    // openUrl function.
    if (m_uses.openUrl && m_uses.termsPage.isValid()) m_uses.openUrl(m_uses.termsPage);
}

void SettingsScreenWrapper::openPrivacy()
{
    if (m_uses.openUrl && m_uses.privacyPage.isValid()) m_uses.openUrl(m_uses.privacyPage);
}

// ---- flows ----------------------------------------------------------------------------

void SettingsScreenWrapper::pickDownloadFolder() { pickDownloadFolderNow(); }
void SettingsScreenWrapper::signOut() { signOutNow(); }
void SettingsScreenWrapper::deleteAccount() { deleteAccountNow(); }
void SettingsScreenWrapper::syncNow() { syncNowTask(); }
void SettingsScreenWrapper::checkNow(QObject *context) { checkNowTask(context); }

QCoro::Task<bool> SettingsScreenWrapper::pickDownloadFolderNow()
{
    if (!m_uses.picker) co_return false;
    // Kept alive by the flow, whatever happens to the screen meanwhile.
    const auto picker = m_uses.picker;
    const auto settings = m_uses.settings;
    const auto remember = m_uses.rememberFolder;
    const QString title = qtTrId("settings_downloads_pickFolderTitle");
    const QString start = settings->state().defaultDownloadPath.value_or(QString());
    // Tasks are made apart from their co_await: g++ 12 may destroy temporaries of
    // a co_await's full-expression twice.
    QCoro::Task<std::optional<QString>> picking = picker->pickFolder(title, start);
    const std::optional<QString> folder = co_await std::move(picking);
    // Cancelling and an empty choice both leave the stored folder as it was.
    if (!folder || folder->isEmpty()) co_return false;
    settings->setDefaultDownloadPath(*folder);
    // Runs after the setting is stored and is optional; the task finishes only when it is done.
    if (remember) {
        QCoro::Task<void> remembering = remember(*folder);
        co_await std::move(remembering);
    }
    co_return true;
}

QCoro::Task<bool> SettingsScreenWrapper::signOutNow()
{
    // Not a coroutine itself: it passes on the task of the shared flow, which is handed everything
    // it works with and does not get this object.
    return signoutflow::confirmAndSignOut(m_uses.dialogs, m_uses.router, m_uses.account.signOut);
}

QCoro::Task<bool> SettingsScreenWrapper::deleteAccountNow()
{
    // A call made while a deletion request is running ends here, as does one without a delete
    // function.
    if (m_deleting || !m_uses.account.deleteAccount) co_return false;
    // The screen may be destroyed during any wait below. What the flow needs later is therefore
    // copied into locals first, and after a wait members are touched only once guard has been
    // tested.
    const QPointer<SettingsScreenWrapper> guard(this);
    const auto dialogs = m_uses.dialogs;
    const auto deleteAction = m_uses.account.deleteAccount;
    AppRouter *router = m_uses.router;
    const QString email = account().email;

    ChoiceDialogRequest question;
    question.icon = QStringLiteral("delete_forever");
    question.title = qtTrId("settings_accountManagement_deleteTitle");
    question.message = deleteConfirmationText(email);
    // Needed for the tags that deleteConfirmationText() puts in the message.
    question.styledMessage = true;
    question.buttons = QStringList{qtTrId("common_cancel"), qtTrId("common_delete")};
    question.filledIndex = 1;
    question.danger = true;
    QCoro::Task<std::optional<int>> choosing = dialogs->choose(question);
    const std::optional<int> answer = co_await std::move(choosing);
    // 1 is the position of the delete button in the list above. Cancel gives 0 and a closed dialog
    // no value, and both differ from 1, so reordering the buttons means changing this test and
    // filledIndex too.
    if (answer != 1) co_return false;

    InputDialogRequest passwordRequest;
    passwordRequest.title = qtTrId("settings_accountManagement_deleteTitle");
    passwordRequest.hint = qtTrId("auth_login_passwordHint");
    passwordRequest.confirmLabel = qtTrId("common_delete");
    passwordRequest.obscureText = true;
    // Returning a text rejects the input with that message; returning nothing accepts it.
    passwordRequest.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty()) return qtTrId("validation_passwordRequired");
        return std::nullopt;
    };
    QCoro::Task<std::optional<QString>> asking = dialogs->input(passwordRequest);
    const std::optional<QString> password = co_await std::move(asking);
    // Members are used from here on, so a screen that has gone ends the flow before anything is
    // sent. An empty password is refused here as well, independent of the dialog's validator.
    if (!password || password->isEmpty() || !guard) co_return false;

    // Set before the request starts and cleared after it, both on a normal return and when a
    // std::exception is caught. Each change emits changed() so that bindings follow it.
    m_deleting = true;
    Q_EMIT changed();
    bool deleted = false;
    try {
        QCoro::Task<bool> deleting = deleteAction(*password);
        deleted = co_await std::move(deleting);
    } catch (const std::exception &e) {
        // The snackbar is a shared instance and not part of the screen, so the error is shown even
        // when the screen has gone; only the flag needs the guard.
        VXSnackbar::instance()->show(textOf(e), VXSnackbar::Error, deleteFailedMessageMs);
        if (guard) {
            m_deleting = false;
            Q_EMIT changed();
        }
        co_return false;
    }
    if (guard) {
        m_deleting = false;
        Q_EMIT changed();
    }
    // false means the deletion was refused or failed without an exception; the user then stays
    // where they are. After a success the login page is opened whether or not this screen still
    // exists.
    if (deleted) {
        router->go(loginLocation);
        VXSnackbar::instance()->show(qtTrId("settings_accountManagement_deleteSuccess"), VXSnackbar::Success,
                                     deletedMessageMs);
    } else {
        VXSnackbar::instance()->show(qtTrId("settings_accountManagement_deleteFailed"), VXSnackbar::Error,
                                     deleteFailedMessageMs);
    }
    co_return deleted;
}

QCoro::Task<bool> SettingsScreenWrapper::syncNowTask()
{
    // Nothing is shown when signed out or without a sync function; the false result is the only
    // sign.
    if (!m_uses.account.syncNow || !signedIn()) co_return false;
    // The copy lives in this coroutine's frame. If the function is a lambda coroutine, its
    // captures stay valid through the wait even when m_uses is destroyed. No member is used after
    // the wait, so no guard is needed.
    const auto syncAction = m_uses.account.syncNow;
    QCoro::Task<SettingsSyncOutcome> syncing = syncAction();
    const SettingsSyncOutcome outcome = co_await std::move(syncing);
    if (!outcome.success) VXSnackbar::instance()->show(syncFailureText(outcome), VXSnackbar::Error, syncMessageMs);
    co_return outcome.success;
}

// The context is taken as a QPointer by value, so it turns null if the window is deleted during
// the check.
QCoro::Task<bool> SettingsScreenWrapper::checkNowTask(QPointer<QObject> context)
{
    VXSnackbar *messages = VXSnackbar::instance();
    // The updater is tracked in the same way and is tested again after the wait.
    const QPointer<UpdateCheck> updates = m_uses.updates;
    if (!updates) {
        messages->show(qtTrId("settings_updateCheckFailed"), VXSnackbar::Error, checkResultMessageMs);
        co_return false;
    }
    // The returned number identifies this message, so the later hide() names this one rather than
    // whichever is showing by then.
    const int checking = messages->showBusy(qtTrId("settings_checkingForUpdates"), checkingMessageMs);
    bool offered = false;
    try {
        QCoro::Task<bool> check = updates->checkManually();
        offered = co_await std::move(check);
    } catch (const std::exception &) {
        // The updater keeps the failure in its error state, read below.
        offered = false;
    }
    // Comes before the test of updates, so the busy message is taken down even when the updater
    // has gone in the meantime.
    messages->hide(checking);
    if (!updates) co_return offered;
    if (offered) {
        // Without a window to open it over (the screen has gone), the banner still offers it.
        if (context) updates->openDialog(context.data());
        co_return true;
    }
    // A false result covers both "failed" and "up to date"; the error state tells them apart. It
    // is cleared once read, as this flow reports the failure itself.
    if (updates->inErrorState()) {
        updates->clearError();
        messages->show(qtTrId("settings_updateCheckFailed"), VXSnackbar::Error, checkResultMessageMs);
    } else {
        messages->show(qtTrId("settings_latestVersion"), VXSnackbar::Success, checkResultMessageMs);
    }
    co_return false;
}
