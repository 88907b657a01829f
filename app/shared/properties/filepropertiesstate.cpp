/*
 * Holds what one properties dialog shows and runs its permission editor. The row texts are
 * computed on demand from the entry, while the octal, rwx and check-box forms all derive from
 * m_mode, so one stateChanged refreshes them together. Editing goes from startEditing through
 * toggle to apply or cancel, with m_baseMode as the mode to return to. While an apply is running,
 * m_saving blocks further toggles, cancels and applies. Outcomes appear as a message that a timer
 * clears.
 */
#include "filepropertiesstate.h"

#include "engine/apierror.h"
#include "filepropertiestexts.h"
#include "l10n/l10n.h"
#include "shared/controls/vxsnackbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

constexpr int resultMessageMs = 4000;
constexpr int copiedMessageMs = 2000;

QString errorText(const std::exception &e)
{
    // An ApiError supplies its own text, so it is tested before falling back to what(), and to a
    // generic text when that is empty.
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? qtTrId("updater_unknownError") : text;
}

} // namespace

FilePropertiesState::FilePropertiesState(PropertiesEntry entry, std::optional<qint64> itemCount,
                                         FilePropertiesPresenter::PermissionAction action, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_itemCount(itemCount), m_action(std::move(action))
{
    // Keeps the nine permission bits only: 0100644 becomes 0644. An entry without permissions
    // starts at 0, and startEditing refuses it.
    m_baseMode = m_entry.permissions.value_or(0) & 0777;
    m_mode = m_baseMode;
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        Q_EMIT messageChanged();
    });
}

QString FilePropertiesState::iconName() const { return fileprops::iconName(fileprops::categoryOf(m_entry)); }
QString FilePropertiesState::category() const { return fileprops::categoryName(fileprops::categoryOf(m_entry)); }
QString FilePropertiesState::typeText() const { return fileprops::typeText(m_entry); }
QString FilePropertiesState::sizeText() const { return fileprops::sizeText(m_entry.size); }
QString FilePropertiesState::containsText() const { return fileprops::containsText(m_itemCount); }
QString FilePropertiesState::modifiedText() const { return fileprops::modifiedText(m_entry.modifiedAt); }
QString FilePropertiesState::octalText() const { return fileprops::octalText(m_mode); }
QString FilePropertiesState::unixText() const { return fileprops::unixText(m_mode); }

QVariantList FilePropertiesState::bits() const
{
    QVariantList bits;
    for (int i = 0; i < 9; ++i) bits.append(bool(m_mode & fileprops::bitOf(i)));
    return bits;
}

void FilePropertiesState::startEditing()
{
    // Calling this again while editing does nothing, so flips already made keep their changed
    // mark.
    if (!m_action || !hasPermissions() || m_editing) return;
    m_editing = true;
    m_changed = false;
    Q_EMIT stateChanged();
}

void FilePropertiesState::toggle(int index)
{
    if (!m_editing || m_saving || index < 0 || index > 8) return;
    m_mode = fileprops::toggled(m_mode, index);
    // Marks that a box was flipped; the mode is not compared with m_baseMode.
    m_changed = true;
    Q_EMIT stateChanged();
}

void FilePropertiesState::cancel()
{
    // The running action already has its mode, and its answer will settle the state, so nothing is
    // reverted under it.
    if (m_saving) return;
    m_mode = m_baseMode;
    m_editing = false;
    m_changed = false;
    Q_EMIT stateChanged();
}

void FilePropertiesState::apply()
{
    if (!m_action || m_saving) return;
    // Set before the action is called, so a second apply is refused and m_mode stays equal to the
    // mode being sent until the answer arrives.
    m_saving = true;
    Q_EMIT stateChanged();
    // The dialog may close while the action runs: its answer then goes nowhere.
    [](QPointer<FilePropertiesState> self, FilePropertiesPresenter::PermissionAction action,
       int mode) -> QCoro::Task<void> {
        // Three outcomes: true, false, or empty when the action threw.
        std::optional<bool> answer;
        QString error;
        try {
            auto applying = action(mode);
            answer = co_await std::move(applying);
        } catch (const std::exception &e) {
            error = errorText(e);
        } catch (...) {
            error = qtTrId("updater_unknownError");
        }
        if (!self) co_return;
        // Compared with true and false explicitly, because testing the optional itself would also
        // accept an answer of false. An empty optional equals neither and reaches the last branch.
        if (answer == true) {
            // From now on cancel returns to the applied mode: after 0644 is changed to 0755, it
            // restores 0755. The other two branches leave the edited bits and editing mode in
            // place for another try.
            self->m_baseMode = mode;
            self->m_editing = false;
            self->m_changed = false;
            self->showMessage(qtTrId("fileProps_permissionsUpdated"), VXSnackbar::Success, resultMessageMs);
        } else if (answer == false) {
            self->showMessage(qtTrId("fileProps_permissionsFailed"), VXSnackbar::Error, resultMessageMs);
        } else {
            self->showMessage(l10n::text("router_error", {{QStringLiteral("message"), error}}), VXSnackbar::Error,
                              resultMessageMs);
        }
        // Cleared for each outcome and before the two signals, so their handlers already see
        // saving as over.
        self->m_saving = false;
        Q_EMIT self->stateChanged();
        Q_EMIT self->applyFinished();
    }(QPointer<FilePropertiesState>(this), m_action, m_mode);
}

void FilePropertiesState::copyPath()
{
    QGuiApplication::clipboard()->setText(m_entry.path);
    showMessage(qtTrId("fileProps_pathCopied"), VXSnackbar::Info, copiedMessageMs);
}

void FilePropertiesState::showMessage(const QString &text, int tone, int durationMs)
{
    m_message = text;
    m_messageTone = tone;
    // Starting a running timer restarts it, so a new message gets its full time: one shown for
    // 2000 ms, 3000 ms into a 4000 ms message, clears at 5000 ms, not at 4000.
    m_messageTimer.start(durationMs);
    Q_EMIT messageChanged();
}
