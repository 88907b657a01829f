/*
 * Runs the browser's file actions as coroutines over the file service, the transfer queue and the
 * dialogs, and reports mostly through the snackbar. After a suspension the screen may be gone, so
 * a QPointer to the actions object is tested before d is touched again. Editing lives in a shared
 * EditSession that the save action keeps alive: saveText() compares the server's file with it,
 * asks on a conflict, uploads, then records the result as the new base. Folder transfers create
 * the folders first and queue the files afterwards. Creating, renaming, deleting and extracting
 * reload the listing when they succeed.
 */
#include "browserfileactions.h"

#include "base/utils/privatetempfolder.h"
#include "base/utils/remotename.h"
#include "core/platform/folderaccess.h"
#include "core/settings/settingsnotifier.h"
#include "core/transfers/transfergroups.h"
#include "core/transfers/transferqueue.h"
#include "engine/apierror.h"
#include "fileoperationsservice.h"
#include "filepreviewservice.h"
#include "l10n/l10n.h"
#include "localtargetpath.h"
#include "localtreewalk.h"
#include "remotetreewalk.h"
#include "shared/controls/dialogpresenter.h"
#include "shared/controls/filepicker.h"
#include "shared/controls/vxsnackbar.h"
#include "shared/preview/previewpresenter.h"
#include "shared/properties/filepropertiespresenter.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcActions, "varnex.browser.actions")

constexpr int messageMs = 4000;
// Milliseconds. edit() and preview() hide the busy message by its id once their download ends, so
// this is just the duration handed to showBusy().
constexpr int busyMs = 30000;
constexpr int extractSuccessMs = 3000;
constexpr int extractFailureMs = 5000;
// Up to this size a save also compares the remote file's bytes with what was
// opened, so a change within the same second of the same size is noticed.
constexpr qint64 hashCompareLimit = 1024 * 1024;

// An engine error as "[code] message", anything else by its own text.
QString bracketedText(const std::exception &e)
{
    // A pointer dynamic_cast yields null instead of throwing for other exceptions. Their what() is
    // read as UTF-8, which matches the toStdString() texts thrown in this code.
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return QLatin1Char('[') + api->code() + QStringLiteral("] ") + api->message();
    return QString::fromUtf8(e.what());
}

// An engine error as its message and code, anything else by its own text.
QString plainText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

// Without a slash lastIndexOf() gives -1, so mid(0) returns the whole text. "/srv/a.txt" gives
// "a.txt" and "/srv/" gives an empty name.
QString lastComponent(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Covers both an entry directly under the root (slash at 0) and a path without a slash (-1):
    // "/etc" gives "/", while "/srv/www" has its slash at 4 and gives "/srv".
    if (slash <= 0) return QStringLiteral("/");
    return path.left(slash);
}

// Returns the translated complaint, or nothing when the text is acceptable. Both separators are
// refused so that a new entry stays in the current folder.
std::optional<QString> invalidName(const QString &text, const char *requiredKey, const char *invalidKey)
{
    if (text.isEmpty()) return qtTrId(requiredKey);
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) return qtTrId(invalidKey);
    return std::nullopt;
}

// What a file on the server looked like: enough to notice that it changed.
struct RemoteStamp
{
    // Sizes read from the server are never negative, which leaves -1 free for a stamp that must
    // match nothing (see the end of saveText()).
    qint64 size = 0;
    // Empty when the listing carries no time. Two such stamps compare equal on size alone, which
    // makes the hash comparison matter more.
    std::optional<std::int64_t> modified;
    bool operator==(const RemoteStamp &) const = default;
};

QByteArray sha256(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// Writes `bytes` to `path` in one step (never half a file under the name).
void writeFileOrThrow(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. Without a successful commit()
    // QSaveFile drops its temporary data and leaves a file already at this path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
}

// Loads the whole file into memory. An open failure becomes an exception that names the path, so
// callers can report it like an engine error.
QByteArray readFileOrThrow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
    return file.readAll();
}

void removeQuietly(const QString &path)
{
    // The path is empty when a session never got as far as choosing a local copy. The result of
    // remove() is ignored because the file may already be gone.
    if (!path.isEmpty()) QFile::remove(path);
}

// The file being edited (or created) and what the server held when it was
// opened or last saved; shared by the editor's save action, which may run
// after the screen has gone.
struct EditSession
{
    // Shared ownership keeps the file service and the dialogs usable for a save that happens after
    // the actions object is destroyed.
    std::shared_ptr<FileOperationsService> files;
    std::shared_ptr<DialogPresenter> dialogs;
    VXSnackbar *snackbar = nullptr;
    QPointer<QObject> owner; // the actions object; gone with the screen
    // May be left empty, in which case alive() looks at the owner alone.
    std::function<bool()> isShown;
    std::function<QCoro::Task<void>()> reload;
    QString folder;      // private temporary folder
    QString prefix;      // "varnex_edit_" / "varnex_new_"
    // Switches to the copy's path when a conflict is answered with "save a copy", so later saves
    // go to the copy and not to the file first opened.
    QString remotePath;
    // Also the upload source of each save: saveText() writes it anew, uploads it and deletes it
    // again.
    QString localCopy;   // the edit cycle's copy (empty for a new file)
    // Nothing on the server yet (a new file), or its stamp and bytes' hash.
    std::optional<RemoteStamp> base;
    // SHA-256 of the bytes opened or last saved; stays empty until the first save of a new file.
    QByteArray baseHash;
    // False when the server's copy could not be looked at when the file was
    // opened (its folder cannot be listed): saves then go without the check.
    bool checkable = true;
    // Set for new files, whose first save adds an entry that the listing does not show yet.
    bool reloadAfterSave = false;

    // The owner is tested before isShown is called. Reloading and the "saved as copy" message
    // depend on this; the save itself does not.
    bool alive() const { return owner && (!isShown || isShown()); }
};

} // namespace

struct BrowserFileActions::Private
{
    Uses uses;
    // Held by reference without ownership, so the context must live at least as long as the
    // actions object.
    BrowserActionContext &context;

    // A snackbar passed in through Uses takes precedence over the application-wide instance.
    VXSnackbar *snackbar() const { return uses.snackbar ? uses.snackbar : VXSnackbar::instance(); }

    // Messages are shown only while the screen is.
    void message(const QString &text, int durationMs = messageMs, int tone = VXSnackbar::Info) const
    {
        if (context.isShown()) snackbar()->show(text, tone, durationMs);
    }

    QString remotePathOf(const QString &name) const { return remotetree::join(context.currentPath(), name); }

    // The listing's entry of that name, or a stand-in with the name and path.
    FileItemModel entryFor(const QString &name) const
    {
        // Names are compared exactly, and the entry is returned by value so that it stays valid
        // when the listing is reloaded during a later co_await.
        for (const FileItemModel &item : context.files())
            if (item.name == name) return item;
        // The type decides the branch in download() and remove(), so a name missing from the
        // listing is handled there as a single file.
        FileItemModel item;
        item.name = name;
        item.path = remotePathOf(name);
        item.type = FileItemType::file;
        return item;
    }

    // The private folder for temporary copies; throws when it cannot be made safe.
    QString tempFolder() const
    {
        QString error;
        // A folder given in Uses replaces the default one, but goes through ensurePrivateFolder()
        // as well. Both helpers report failure by an empty path and fill in error.
        const QString folder = uses.tempFolder.isEmpty() ? privateTempFolder(QStringLiteral("editor"), &error)
                                                         : ensurePrivateFolder(uses.tempFolder, &error);
        if (folder.isEmpty()) throw std::runtime_error(error.toStdString());
        return folder;
    }
};

namespace {

// A temporary copy's path: prefix, the time in milliseconds, "_", the name.
QString temporaryPath(const QString &folder, const QString &prefix, const QString &remoteName)
{
    // The time in the name keeps copies of the same file from different moments apart. The remote
    // name is passed through safeLocalFileName() because the server may allow names that this
    // computer does not.
    return folder + QLatin1Char('/') + prefix + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QLatin1Char('_') + safeLocalFileName(remoteName);
}

// The file's size and time from its folder's listing; none when it is not there.
QCoro::Task<std::optional<RemoteStamp>> statRemote(std::shared_ptr<FileOperationsService> files, QString path)
{
    const QString name = lastComponent(path);
    // A folder that cannot be listed makes this throw, which is different from an empty result:
    // edit() turns the exception into checkable = false, while an empty result means the file does
    // not exist.
    auto listing = files->listEntries(parentOf(path));
    const QList<ApiFileEntry> entries = co_await std::move(listing);
    for (const ApiFileEntry &entry : entries) {
        if (entry.name != name) continue;
        // The server's size is unsigned 64-bit. Capping it before the cast keeps a huge value from
        // turning negative, where it could equal the -1 stamp.
        const auto size = static_cast<qint64>(std::min<std::uint64_t>(entry.size, std::uint64_t(std::numeric_limits<qint64>::max())));
        co_return RemoteStamp{size, entry.modified};
    }
    co_return std::nullopt;
}

// Downloads the remote file again just to hash it. The session is taken by value so that the
// coroutine holds a share of it while suspended.
QCoro::Task<QByteArray> remoteHash(std::shared_ptr<EditSession> session)
{
    // The separate prefix keeps this download from overwriting the session's own local copy.
    const QString check = temporaryPath(session->folder, QStringLiteral("varnex_check_"), lastComponent(session->remotePath));
    try {
        auto download = session->files->downloadFile(session->remotePath, check);
        co_await std::move(download);
        const QByteArray hash = sha256(readFileOrThrow(check));
        removeQuietly(check);
        co_return hash;
    } catch (...) {
        // The rethrow passes through remoteUnchanged() and ends the save before anything is
        // uploaded, so a failed check is not mistaken for an unchanged file.
        removeQuietly(check);
        throw;
    }
}

// Whether the remote file is still what the session opened (or still absent).
QCoro::Task<bool> remoteUnchanged(std::shared_ptr<EditSession> session)
{
    // checkable is not set back to true later, so a session whose first look failed skips the
    // check on all of its saves.
    if (!session->checkable) co_return true;
    auto stat = statRemote(session->files, session->remotePath);
    const std::optional<RemoteStamp> now = co_await std::move(stat);
    // Comparing the optionals covers appearing and vanishing too: a new file whose name has since
    // been taken counts as changed, and so does an opened file that was deleted on the server.
    if (now != session->base) co_return false;
    // The stamps are equal from here on. If both are absent there is nothing to hash. A file of
    // exactly 1048576 bytes is still hashed; one byte more and the stamp alone decides.
    if (!now || now->size > hashCompareLimit || session->baseHash.isEmpty()) co_return true;
    auto hash = remoteHash(session);
    const QByteArray current = co_await std::move(hash);
    co_return current == session->baseHash;
}

// A name beside `path` that is free in its folder: "name (copy).ext", then
// "name (copy 2).ext" and so on.
QCoro::Task<QString> freeCopyPath(std::shared_ptr<FileOperationsService> files, QString path)
{
    const QString folder = parentOf(path);
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot does not start an extension: ".profile" has its dot at 0 and is all stem.
    // "a.tar.gz" splits at the last dot into "a.tar" and ".gz", giving "a.tar (copy).gz".
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    auto listing = files->listEntries(folder);
    const QList<ApiFileEntry> entries = co_await std::move(listing);
    QSet<QString> taken;
    for (const ApiFileEntry &entry : entries) taken.insert(entry.name);
    // Ends at the first candidate that is not taken. The translated numbered text must contain the
    // number, since otherwise each further round would produce the same name.
    for (int n = 1;; ++n) {
        const QString candidate =
            n == 1 ? l10n::text("editor_copyName", {{QStringLiteral("name"), stem}, {QStringLiteral("extension"), extension}})
                   : l10n::text("editor_copyNameNumbered", {{QStringLiteral("name"), stem},
                                                            {QStringLiteral("number"), n},
                                                            {QStringLiteral("extension"), extension}});
        if (!taken.contains(candidate)) co_return remotetree::join(folder, candidate);
    }
}

// The caller's view of the dialog, independent of the order of its buttons.
enum class ConflictAnswer { overwrite, saveCopy, cancel };

QCoro::Task<ConflictAnswer> askConflict(std::shared_ptr<EditSession> session)
{
    const QString name = remotename::forDisplay(lastComponent(session->remotePath));
    ChoiceDialogRequest request;
    request.icon = QStringLiteral("sync_problem");
    request.title = qtTrId("editor_conflict_title");
    // With a base the file has changed since it was opened or saved. Without one it is a new file
    // whose name is now in use, so the ordinary overwrite question fits.
    request.message = session->base ? l10n::text("editor_conflict_message", {{QStringLiteral("name"), name}})
                                    : l10n::text("dialog_overwrite_message", {{QStringLiteral("name"), name}});
    request.buttons = QStringList{qtTrId("common_cancel"), qtTrId("editor_conflict_saveCopy"),
                                  qtTrId("editor_conflict_overwrite")};
    request.filledIndex = 2;
    request.danger = true;
    auto choice = session->dialogs->choose(request);
    const std::optional<int> answer = co_await std::move(choice);
    // The numbers are positions in request.buttons and must change along with it. A dismissed
    // dialog gives no value, equals neither number and so ends as cancel.
    if (answer == 2) co_return ConflictAnswer::overwrite;
    if (answer == 1) co_return ConflictAnswer::saveCopy;
    co_return ConflictAnswer::cancel;
}

// One save of the editor's text: checks the server's copy, writes the
// temporary file, uploads it. true: saved; false: the user cancelled. A
// failure throws, so the editor keeps the text and shows why.
QCoro::Task<bool> saveText(std::shared_ptr<EditSession> session, QString text)
{
    // Done before any file is written, so cancelling or a failed check leaves the server and the
    // session as they were.
    auto unchangedCheck = remoteUnchanged(session);
    const bool unchanged = co_await std::move(unchangedCheck);
    QString target = session->remotePath;
    bool asCopy = false;
    if (!unchanged) {
        auto ask = askConflict(session);
        const ConflictAnswer answer = co_await std::move(ask);
        if (answer == ConflictAnswer::cancel) co_return false;
        if (answer == ConflictAnswer::saveCopy) {
            // Only the target changes here. The session keeps its old path until the upload has
            // succeeded.
            auto copyPath = freeCopyPath(session->files, session->remotePath);
            target = co_await std::move(copyPath);
            asCopy = true;
        }
    }

    const QByteArray bytes = text.toUtf8();
    // An edited file reuses the path it was downloaded to. A new file has no such path and gets a
    // fresh temporary name on each save.
    const QString local = session->localCopy.isEmpty()
                              ? temporaryPath(session->folder, session->prefix, lastComponent(target))
                              : session->localCopy;
    try {
        writeFileOrThrow(local, bytes);
        auto upload = session->files->uploadFile(local, target);
        co_await std::move(upload);
    } catch (...) {
        // Removes the text from the temporary folder even when the upload fails. The editor still
        // holds it, and a retry writes the file again.
        removeQuietly(local);
        throw;
    }
    removeQuietly(local);

    // From now on the editor's file is what was just written.
    session->remotePath = target;
    // Taken from the bytes just sent, so no second download is needed. It is set only after a
    // successful upload; otherwise the next check would compare with content the server never
    // received.
    session->baseHash = sha256(bytes);
    try {
        // The upload gives the file a new size and time. Without reading them back, the next save
        // would take the user's own change for somebody else's.
        auto stat = statRemote(session->files, target);
        session->base = co_await std::move(stat);
    } catch (const std::exception &e) {
        // The save itself worked; the next save then asks once more.
        qCWarning(lcActions) << "cannot read back" << target << e.what();
        // statRemote() never returns a negative size, so this stamp differs from whatever the next
        // check finds, including a missing file.
        session->base = RemoteStamp{-1, std::nullopt};
    }
    // A plain save of an existing file leaves the listing alone. A new file or a copy adds an
    // entry that should appear.
    if (session->alive() && (session->reloadAfterSave || asCopy) && session->reload) {
        auto reload = session->reload();
        co_await std::move(reload);
    }
    // Tested again because the screen may have closed during the reload.
    if (asCopy && session->alive())
        session->snackbar->show(
            l10n::text("editor_savedAsCopy", {{QStringLiteral("name"), remotename::forDisplay(lastComponent(target))}}),
            VXSnackbar::Info, messageMs);
    co_return true;
}

} // namespace

BrowserFileActions::BrowserFileActions(Uses uses, BrowserActionContext &context, QObject *parent)
    : QObject(parent), d(new Private{std::move(uses), context})
{}

BrowserFileActions::~BrowserFileActions() = default;

QCoro::Task<void> BrowserFileActions::newFolder()
{
    // Taken before the first suspension. Once the object is destroyed the pointer is null, and the
    // coroutine must stop without reading d.
    QPointer<BrowserFileActions> self(this);
    InputDialogRequest request;
    request.title = qtTrId("folder_newFolder");
    request.label = qtTrId("folder_folderName");
    request.hint = qtTrId("folder_folderNameHint");
    request.confirmLabel = qtTrId("common_create");
    request.validator = [](const QString &text) {
        return invalidName(text, "folder_nameRequired", "folder_nameInvalidChars");
    };
    auto ask = d->uses.dialogs->input(request);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!self || !answer) co_return;
    const QString name = remotename::fromTyped(answer->trimmed());
    // invalidName() tests for emptiness without trimming, so a name made up of blanks is dropped
    // here without a message.
    if (name.isEmpty()) co_return;

    d->context.setLoading(true);
    try {
        auto create = d->uses.files->createDirectory(d->remotePathOf(name));
        const bool created = co_await std::move(create);
        if (!self) co_return;
        if (created) {
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
        } else {
            // The service can report failure in two ways: false without a reason leads here, an
            // exception with a reason leads to the catch below.
            d->message(qtTrId("router_failedToCreateFolder"));
        }
    } catch (const std::exception &e) {
        if (!self) co_return;
        d->message(l10n::text("router_errorCreatingFolder", {{QStringLiteral("error"), plainText(e)}}));
    }
    // Reached after success and after failure, so the busy state does not stay on while the screen
    // is shown.
    if (d->context.isShown()) d->context.setLoading(false);
}

QCoro::Task<void> BrowserFileActions::newFile()
{
    QPointer<BrowserFileActions> self(this);
    InputDialogRequest request;
    request.title = qtTrId("browser_newFile");
    request.label = qtTrId("browser_fileName");
    request.hint = qtTrId("browser_fileNameHint");
    request.confirmLabel = qtTrId("common_create");
    request.validator = [](const QString &text) {
        return invalidName(text, "validation_nameRequired", "validation_nameInvalidChars");
    };
    auto ask = d->uses.dialogs->input(request);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!self || !answer) co_return;
    const QString typed = answer->trimmed();
    if (typed.isEmpty()) co_return;
    const QString name = remotename::fromTyped(typed);

    auto session = std::make_shared<EditSession>();
    session->files = d->uses.files;
    session->dialogs = d->uses.dialogs;
    session->snackbar = d->snackbar();
    session->owner = this;
    // A plain pointer is copied so that the lambdas below need not go through d, which dies with
    // this object. They test self before using it.
    BrowserActionContext *context = &d->context;
    session->isShown = [self, context] { return self && context->isShown(); };
    // This lambda is a coroutine itself, and its captures live in the stored function. The session
    // must therefore outlive the task, which saveText() ensures by holding the session while it
    // waits.
    session->reload = [self, context]() -> QCoro::Task<void> {
        if (!self) co_return;
        auto reload = context->reload();
        co_await std::move(reload);
    };
    session->prefix = QStringLiteral("varnex_new_");
    // Fixed now from the current folder, so moving to another folder while the editor is open does
    // not change where the file is saved.
    session->remotePath = d->remotePathOf(name);
    session->reloadAfterSave = true;
    try {
        session->folder = d->tempFolder();
    } catch (const std::exception &e) {
        // No editor has been opened at this point, so stopping here loses no text.
        d->message(l10n::text("router_errorOpeningFile", {{QStringLiteral("error"), plainText(e)}}));
        co_return;
    }
    // Nothing there yet as far as the editor knows: a file that appears
    // under this name before the first save is asked about.
    session->base = std::nullopt;

    // The captured shared pointer is what keeps the session alive for as long as the editor holds
    // the save action. Nothing is created on the server until the first save.
    PreviewPresenter::SaveAction save = [session](QString text) { return saveText(session, std::move(text)); };
    auto editor = d->uses.previews->openEditor(remotename::forDisplay(typed), QString(), save);
    co_await std::move(editor);
}

QCoro::Task<void> BrowserFileActions::edit(QString name)
{
    QPointer<BrowserFileActions> self(this);
    // Kept in a local because it is still needed to hide the busy message after this object is
    // gone.
    VXSnackbar *snackbar = d->snackbar();
    const QString shownName = remotename::forDisplay(name);
    const int busy = snackbar->showBusy(l10n::text("router_loading", {{QStringLiteral("name"), shownName}}), busyMs);

    auto session = std::make_shared<EditSession>();
    session->files = d->uses.files;
    session->dialogs = d->uses.dialogs;
    session->snackbar = snackbar;
    session->owner = this;
    BrowserActionContext *context = &d->context;
    session->isShown = [self, context] { return self && context->isShown(); };
    session->reload = [self, context]() -> QCoro::Task<void> {
        if (!self) co_return;
        auto reload = context->reload();
        co_await std::move(reload);
    };
    session->prefix = QStringLiteral("varnex_edit_");
    session->remotePath = d->remotePathOf(name);

    QString text;
    bool opened = false;
    try {
        session->folder = d->tempFolder();
        // Set before the download starts, so the cleanup at the end also finds a partly written
        // file.
        session->localCopy = temporaryPath(session->folder, session->prefix, name);
        // The stamp before the download: a change in between is then seen
        // as a change at the first save (asked about), never missed.
        try {
            auto stat = statRemote(session->files, session->remotePath);
            session->base = co_await std::move(stat);
        } catch (const std::exception &e) {
            qCWarning(lcActions) << "cannot look at" << session->remotePath << "before editing:" << e.what();
            // A folder that cannot be listed may still allow reading the file, so opening goes on
            // and just the conflict check is given up.
            session->checkable = false;
        }
        auto download = session->files->downloadFile(session->remotePath, session->localCopy);
        co_await std::move(download);
        const QByteArray bytes = readFileOrThrow(session->localCopy);
        // Stateless makes an incomplete sequence at the end of the data an error, instead of being
        // kept for a next call that will not come.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() is lazy and the conversion happens in this assignment, so hasError() is
        // meaningful only after it.
        text = decoder.decode(bytes);
        // saveText() writes UTF-8. Opening other bytes with replacement characters would destroy
        // the original content at the next save, so such files are refused.
        if (decoder.hasError()) throw std::runtime_error(qtTrId("editor_notUtf8").toStdString());
        // Hashes the raw bytes rather than the decoded text, because remoteHash() also works on
        // the file as stored.
        session->baseHash = sha256(bytes);
        opened = true;
    } catch (const std::exception &e) {
        snackbar->hide(busy);
        if (self) d->message(l10n::text("router_errorOpeningFile", {{QStringLiteral("error"), bracketedText(e)}}));
    }
    // The editor is awaited outside the try block, so an exception from it is not reported as a
    // failure to open the file.
    if (opened) {
        snackbar->hide(busy);
        if (self && d->context.isShown()) {
            PreviewPresenter::SaveAction save = [session](QString text) { return saveText(session, std::move(text)); };
            auto editor = d->uses.previews->openEditor(shownName, text, save);
            co_await std::move(editor);
        }
    }
    // Reached after failures too. Once a save has removed the file this does nothing, and without
    // a temporary folder the path is empty and is skipped.
    removeQuietly(session->localCopy);
}

QCoro::Task<void> BrowserFileActions::preview(QString name)
{
    QPointer<BrowserFileActions> self(this);
    const FileItemModel entry = d->entryFor(name);
    FilePreviewService *service = d->uses.previewService.get();
    // Having no preview service is treated like an unsupported type. Both this and the size check
    // come before anything is downloaded.
    if (!service || !service->isPreviewable(entry)) {
        d->message(qtTrId("router_cannotPreviewType"));
        co_return;
    }
    if (!service->isWithinSizeLimit(entry)) {
        // Whole mebibytes, rounded down: a limit of 10485760 bytes is shown as 10, and 1572864
        // bytes (one and a half) as 1.
        const qint64 megabytes = service->getMaxPreviewSize(entry) / 1048576;
        d->message(l10n::text("router_fileTooLargeToPreview", {{QStringLiteral("megabytes"), megabytes}}));
        co_return;
    }
    VXSnackbar *snackbar = d->snackbar();
    const QString shownName = remotename::forDisplay(name);
    const int busy = snackbar->showBusy(l10n::text("router_loading", {{QStringLiteral("name"), shownName}}), busyMs);
    // An unknown size is handed to the preview as 0.
    const qint64 size = entry.size.value_or(0);
    try {
        // Previewable entries that are not images are shown as text, so isPreviewable() must
        // accept nothing beyond these two kinds.
        if (service->isPreviewableImage(entry)) {
            auto download = service->downloadAsBytes(entry);
            const std::optional<QByteArray> bytes = co_await std::move(download);
            snackbar->hide(busy);
            // No bytes means that nothing is shown and no message appears; failures with a reason
            // arrive as exceptions.
            if (bytes && self && d->context.isShown())
                d->uses.previews->showImagePreview(shownName, size, *bytes, [self, name] {
                    // The returned task is dropped on purpose of the callback: a QCoro task starts
                    // at once and keeps running without being awaited. The name is captured by
                    // value because this function may have ended by then.
                    if (self) self->download(name);
                });
        } else {
            auto download = service->downloadAsText(entry);
            const std::optional<QString> text = co_await std::move(download);
            snackbar->hide(busy);
            if (text && self && d->context.isShown())
                d->uses.previews->showTextPreview(
                    shownName, *text, size, [self, name] { if (self) self->download(name); },
                    [self, name] { if (self) self->edit(name); });
        }
    } catch (const std::exception &e) {
        snackbar->hide(busy);
        if (self) d->message(l10n::text("router_errorPreviewingFile", {{QStringLiteral("error"), plainText(e)}}));
    }
}

QCoro::Task<void> BrowserFileActions::download(QString name)
{
    QPointer<BrowserFileActions> self(this);
    const FileItemModel entry = d->entryFor(name);
    const SettingsModel settings = d->uses.settings->state();
    const QString title = qtTrId("router_selectDownloadLocation");
    QString target;
    const QString saved = settings.defaultDownloadPath.value_or(QString());
    // Three cases: a writable default folder is used without asking, a default that is no longer
    // writable is asked about and replaced, and with no default or with asking switched on the
    // user picks each time.
    if (!saved.isEmpty() && !settings.askDownloadLocation) {
        if (FolderAccess::canWrite(saved)) {
            target = saved;
        } else {
            auto pick = d->uses.picker->pickFolder(title, saved);
            const std::optional<QString> chosen = co_await std::move(pick);
            if (!self || !chosen) co_return;
            target = *chosen;
            // The new choice becomes the default, so the next download does not meet the same
            // unwritable folder. FolderAccess::remember() is awaited before anything is queued.
            d->uses.settings->setDefaultDownloadPath(target);
            auto remember = FolderAccess::remember(target);
            co_await std::move(remember);
            if (!self) co_return;
        }
    } else {
        // A folder picked here serves this download alone and is not stored in the settings.
        auto pick = d->uses.picker->pickFolder(title, QString());
        const std::optional<QString> chosen = co_await std::move(pick);
        if (!self || !chosen) co_return;
        target = *chosen;
    }

    const QString shownName = remotename::forDisplay(name);
    // Links and entries of unknown type take this branch too; only a directory entry is walked.
    if (entry.type != FileItemType::directory) {
        // The queue refuses a name that would leave the folder.
        const EnqueueOutcome outcome = d->uses.queue->enqueueDownload(d->context.serverId(), d->remotePathOf(name),
                                                                      target, entry.size.value_or(0));
        if (outcome.ok())
            d->message(l10n::text("router_downloadStarted", {{QStringLiteral("name"), shownName}}));
        else
            d->message(outcome.error);
        co_return;
    }

    // A folder: every file beneath it, its folders made here first.
    const QString serverId = d->context.serverId();
    // Taken before the walk, together with the server id, so moving to another folder meanwhile
    // does not change what is downloaded.
    const QString remoteRoot = d->remotePathOf(name);
    try {
        // The name comes from the server. No value means it cannot be placed beneath the chosen
        // folder, and the download stops before the tree is read.
        const std::optional<QString> localRoot = localtargetpath::inside(target, name);
        if (!localRoot) throw std::runtime_error(l10n::text("transfers_unsafeLocalName", {{QStringLiteral("name"), shownName}}).toStdString());
        // The whole tree is read before anything is made locally, so a listing error leaves no
        // half-built folder behind.
        auto walk = remotetree::collect(d->uses.files, remoteRoot);
        const remotetree::RemoteTree tree = co_await std::move(walk);
        if (!self) co_return;
        // mkpath() also succeeds when the path already exists, even as a link to a folder. Such a
        // link would send the files somewhere other than the chosen folder, so it is refused.
        if (!QDir().mkpath(*localRoot) || QFileInfo(*localRoot).isSymLink())
            throw std::runtime_error(
                l10n::text("router_cannotCreateLocalFolder", {{QStringLiteral("path"), *localRoot}}).toStdString());
        QString groupId;
        // Groups are optional. With an empty id the files are queued all the same, just not tied
        // together.
        if (d->uses.groups)
            groupId = d->uses.groups->create(serverId, TransferDirection::download, name, *localRoot, remoteRoot);
        int queued = 0;
        int refused = 0;
        // Making the folders separately also recreates those that hold no files. One that fails is
        // counted and the rest go on.
        for (const QString &folder : tree.folders) {
            const std::optional<QString> local = localtargetpath::inside(*localRoot, folder);
            if (!local || !QDir().mkpath(*local)) ++refused;
        }
        for (const remotetree::RemoteFile &file : tree.files) {
            const std::optional<QString> local = localtargetpath::inside(*localRoot, file.relativePath);
            // Also catches files whose folder could not be made above. A refused folder with three
            // files directly in it therefore adds 4 to refused: itself and each file.
            if (!local || !QFileInfo(parentOf(*local)).isDir()) {
                ++refused;
                continue;
            }
            // The queue takes the folder to put the file in, hence the parent of the local path
            // and not the path itself.
            const EnqueueOutcome outcome =
                d->uses.queue->enqueueDownload(serverId, file.remotePath, parentOf(*local), file.size);
            if (!outcome.ok()) {
                ++refused;
                continue;
            }
            ++queued;
            // outcome.id is read only after ok() has been checked above.
            if (!groupId.isEmpty()) d->uses.groups->add(groupId, *outcome.id);
        }
        // Links are mentioned in the log alone; the message to the user counts just the refused
        // names.
        if (refused > 0 || tree.skippedLinks > 0)
            qCInfo(lcActions) << "folder download of" << remoteRoot << "left out" << refused << "names and"
                              << tree.skippedLinks << "links";
        // Names this computer cannot hold are left out; the user must hear about it.
        if (refused > 0)
            d->message(l10n::text("router_folderDownloadPartial", {{QStringLiteral("name"), shownName},
                                                                   {QStringLiteral("count"), queued},
                                                                   {QStringLiteral("left"), refused}}));
        else
            d->message(l10n::text("router_folderDownloadStarted",
                                  {{QStringLiteral("name"), shownName}, {QStringLiteral("count"), queued}}));
    } catch (const std::exception &e) {
        if (self) d->message(l10n::text("router_errorDownloadingFolder", {{QStringLiteral("error"), plainText(e)}}));
    }
}

QCoro::Task<void> BrowserFileActions::upload()
{
    QPointer<BrowserFileActions> self(this);
    auto pick = d->uses.picker->pickFiles(qtTrId("browser_upload"));
    QStringList paths = co_await std::move(pick);
    if (!self) co_return;
    // Selections without a usable path are dropped, so picking nothing but those ends like a
    // cancelled dialog.
    paths.removeAll(QString());
    if (paths.isEmpty()) co_return;
    // Picked files take the same route as dropped ones, including the overwrite question.
    auto enqueue = filesDropped(paths);
    co_await std::move(enqueue);
}

QCoro::Task<void> BrowserFileActions::filesDropped(QStringList localPaths)
{
    QPointer<BrowserFileActions> self(this);
    const bool confirmOverwrite = d->uses.settings->state().confirmOverwrite;
    QSet<QString> existing;
    // Taken once from the listing at the start. Names queued by this same drop are not added to
    // it.
    for (const FileItemModel &item : d->context.files()) existing.insert(item.name);
    bool replaceAll = false;
    // Read once, because questions and folder uploads suspend this loop and the user may move to
    // another folder before the remaining paths are handled.
    const QString serverId = d->context.serverId();
    const QString currentPath = d->context.currentPath();

    for (const QString &path : localPaths) {
        const QFileInfo info(path);
        // isDir() and isFile() follow links. A link to a folder is excluded here and then fails
        // isFile(), so it is skipped, while a link to a file is uploaded as a file.
        const bool folder = info.isDir() && !info.isSymLink();
        if (!folder && !info.isFile()) continue;
        const QString name = info.fileName();

        if (confirmOverwrite && !replaceAll && existing.contains(name)) {
            // An earlier folder in the loop may have suspended for a long time. Without a screen
            // there is nobody to ask, so the rest of the drop is given up.
            if (!self || !d->context.isShown()) co_return;
            ChoiceDialogRequest request;
            request.title = qtTrId("dialog_overwrite_title");
            request.message = l10n::text("dialog_overwrite_message", {{QStringLiteral("name"), name}});
            request.buttons = QStringList{qtTrId("common_cancel"), qtTrId("dialog_overwrite_skip"),
                                          qtTrId("dialog_overwrite_replaceAll"), qtTrId("dialog_overwrite_replace")};
            request.filledIndex = 3;
            auto ask = d->uses.dialogs->choose(request);
            const std::optional<int> answer = co_await std::move(ask);
            if (!self) co_return;
            if (!answer || *answer == 0) co_return; // cancel: the files before stay queued
            // The answers are positions in request.buttons. 3 replaces this entry and falls
            // through; 2 does the same and stops the questions, so with five clashing names and 2
            // given at the second, the last three go without asking.
            if (*answer == 1) continue;
            if (*answer == 2) replaceAll = true;
        }

        if (!folder) {
            // Queued and not awaited: the loop moves on while the queue does the transfer.
            TransferModel record = TransferModel::upload(name, path, remotetree::join(currentPath, name), serverId,
                                                         info.size());
            d->uses.queue->enqueue(record);
            continue;
        }

        // A folder: its folders are made on the server first, then every
        // file beneath it is queued, as one group.
        const QString remoteRoot = remotetree::join(currentPath, name);
        try {
            const QString root = info.absoluteFilePath();
            // Walking a large folder can take long, so it runs on a worker thread. The lambda owns
            // its copy of the path and does not touch this object.
            QFuture<localtree::LocalTree> walk = QtConcurrent::run([root] { return localtree::collect(root); });
            const localtree::LocalTree tree = co_await walk;
            if (!self) co_return;
            // Each folder is finished before the next begins, and files are queued only after the
            // last one. If a folder cannot be made, none of the files in this tree are queued.
            auto makeRoot = d->uses.files->ensureDirectory(remoteRoot);
            co_await std::move(makeRoot);
            if (!self) co_return;
            for (const QString &sub : tree.folders) {
                auto make = d->uses.files->ensureDirectory(remotetree::join(remoteRoot, sub));
                co_await std::move(make);
                if (!self) co_return;
            }
            QString groupId;
            if (d->uses.groups)
                groupId = d->uses.groups->create(serverId, TransferDirection::upload, name, root, remoteRoot);
            for (const localtree::LocalFile &file : tree.files) {
                // The record's name is the bare file name while the remote path keeps the
                // subfolders: dropping "photos" into "/srv" with "trip/a.jpg" inside gives the
                // name "a.jpg" and the path "/srv/photos/trip/a.jpg".
                TransferModel record = TransferModel::upload(lastComponent(file.relativePath), file.localPath,
                                                             remotetree::join(remoteRoot, file.relativePath), serverId,
                                                             file.size);
                d->uses.queue->enqueue(record);
                if (!groupId.isEmpty()) d->uses.groups->add(groupId, record.id);
            }
            if (tree.skippedLinks > 0)
                qCInfo(lcActions) << "folder upload of" << root << "left out" << tree.skippedLinks << "links";
            d->message(l10n::text("router_folderUploadStarted",
                                  {{QStringLiteral("name"), name}, {QStringLiteral("count"), tree.files.size()}}));
            // Shows the new folder at once, without waiting for its files to arrive.
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
        } catch (const std::exception &e) {
            // The exception ends this folder alone. If the screen is still there the loop
            // continues with the next path.
            if (!self) co_return;
            d->message(l10n::text("router_errorUploadingFolder", {{QStringLiteral("error"), plainText(e)}}));
        }
    }
}

QCoro::Task<void> BrowserFileActions::remove(QString name)
{
    QPointer<BrowserFileActions> self(this);
    const FileItemModel entry = d->entryFor(name);
    const QString path = d->remotePathOf(name);
    const QString shownName = remotename::forDisplay(name);
    d->context.setLoading(true);

    // Links listed as links are removed here as well; only entries listed as directories need the
    // longer way below.
    if (entry.type != FileItemType::directory) {
        auto removal = d->uses.files->deleteItem(path, false);
        const bool deleted = co_await std::move(removal);
        if (!self) co_return;
        if (deleted) {
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
            d->message(l10n::text("router_deleted", {{QStringLiteral("name"), shownName}}));
        } else {
            d->message(qtTrId("router_failedToDelete"));
        }
        if (d->context.isShown()) d->context.setLoading(false);
        co_return;
    }

    // A folder. A link shown as a folder goes as a file and takes nothing
    // with it; a real folder refuses that and is emptied first.
    qint64 total = 0;
    qint64 deleted = 0;
    bool started = false;
    // Carries the error text out of the handler, because C++ does not allow co_await inside a
    // catch block and the partial case below needs a reload.
    std::optional<QString> failure;
    try {
        bool removedAsLink = false;
        try {
            // Tries a plain, non-recursive delete first, so the target of a link is never counted
            // or emptied.
            auto probe = d->uses.files->deleteEntry(path, false);
            co_await std::move(probe);
            removedAsLink = true;
        } catch (const ApiError &e) {
            // This code is the expected answer for a real folder. Other errors go to the outer
            // handler and are reported.
            if (e.code() != QLatin1String("INVALID_ARGUMENT")) throw;
        }
        if (!self) co_return;
        if (!removedAsLink) {
            auto count = remotetree::countEntries(d->uses.files, path);
            total = co_await std::move(count);
            if (!self) co_return;
            // An empty folder is deleted without a question, as nothing inside it can be lost.
            if (total > 0) {
                ConfirmDialogRequest request;
                request.icon = QStringLiteral("delete_forever");
                request.title = qtTrId("dialog_deleteFolder_title");
                request.message = l10n::text("dialog_deleteFolderCount_message",
                                             {{QStringLiteral("name"), shownName}, {QStringLiteral("count"), total}});
                request.confirmLabel = qtTrId("common_delete");
                auto confirm = d->uses.dialogs->confirm(request);
                const bool confirmed = co_await std::move(confirm);
                if (!self) co_return;
                if (!confirmed) {
                    if (d->context.isShown()) d->context.setLoading(false);
                    co_return;
                }
            }
            started = true;
            // The callback writes to a local of this coroutine, which stays alive because the
            // deletion is awaited here. The count must survive an exception to tell how far it
            // got.
            auto removal = remotetree::deleteTree(d->uses.files, path, [&deleted] { ++deleted; });
            co_await std::move(removal);
            if (!self) co_return;
        }
        auto reload = d->context.reload();
        co_await std::move(reload);
        if (!self) co_return;
        d->message(l10n::text("router_deleted", {{QStringLiteral("name"), shownName}}));
    } catch (const std::exception &e) {
        if (!self) co_return;
        failure = plainText(e);
    }
    if (failure) {
        // If nothing was deleted the listing is still right, so the plain error is enough and no
        // reload is made.
        if (started && deleted > 0) {
            // Part of it is gone: say what is still there.
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
            // total counts the contents and the 1 stands for the folder itself: with 10 entries
            // inside and 4 deleted before the error, 7 are left.
            const qint64 left = total + 1 - deleted;
            d->message(l10n::text("router_deletePartial", {{QStringLiteral("name"), shownName},
                                                           {QStringLiteral("error"), *failure},
                                                           {QStringLiteral("count"), left}}));
        } else {
            d->message(l10n::text("router_errorDeleting", {{QStringLiteral("error"), *failure}}));
        }
    }
    if (d->context.isShown()) d->context.setLoading(false);
}

QCoro::Task<void> BrowserFileActions::rename(QString name, QString newName)
{
    QPointer<BrowserFileActions> self(this);
    const QString target = remotename::fromTyped(newName);
    // Compared after conversion, so confirming the unchanged name sends no request and shows no
    // message.
    if (target == name) co_return;
    // Renaming never moves an entry to another folder.
    if (target.isEmpty() || target.contains(QLatin1Char('/')) || target == QLatin1String(".") ||
        target == QLatin1String("..")) {
        d->message(qtTrId("router_failedToRename"));
        co_return;
    }
    d->context.setLoading(true);
    try {
        // Both paths are built from the same current folder before the first suspension, so the
        // entry stays beside its old name.
        auto rename = d->uses.files->rename(d->remotePathOf(name), d->remotePathOf(target));
        const bool renamed = co_await std::move(rename);
        if (!self) co_return;
        if (renamed) {
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
            d->message(l10n::text("router_renamedTo", {{QStringLiteral("name"), remotename::forDisplay(target)}}));
        } else {
            d->message(qtTrId("router_failedToRename"));
        }
    } catch (const std::exception &e) {
        if (!self) co_return;
        d->message(l10n::text("router_errorRenaming", {{QStringLiteral("error"), plainText(e)}}));
    }
    if (d->context.isShown()) d->context.setLoading(false);
}

QCoro::Task<void> BrowserFileActions::extract(QString name)
{
    QPointer<BrowserFileActions> self(this);
    d->context.setLoading(true);
    const QString shownName = remotename::forDisplay(name);
    try {
        // The archive is unpacked into the folder being shown, which is why the reload after
        // success is enough to show the result.
        auto extraction = d->uses.files->extractArchive(d->remotePathOf(name), d->context.currentPath());
        const ExtractResult result = co_await std::move(extraction);
        if (!self) co_return;
        if (result.success) {
            auto reload = d->context.reload();
            co_await std::move(reload);
            if (!self) co_return;
            d->message(l10n::text("router_extractSuccess", {{QStringLiteral("name"), shownName}}), extractSuccessMs,
                       VXSnackbar::Success);
        } else {
            // The request itself worked but the extraction did not, and the server's own message
            // is shown. Exceptions are handled separately below.
            d->message(l10n::text("router_extractFailed", {{QStringLiteral("error"), result.message}}),
                       extractFailureMs, VXSnackbar::Error);
        }
    } catch (const std::exception &e) {
        if (!self) co_return;
        // The bracketed form is needed here because it contains the error code, which the test
        // below looks for.
        QString text = bracketedText(e);
        // Matches on text, so a change to the code or to the wording "not found on remote server"
        // would bring back the raw error in place of the translated hint.
        if (text.contains(QLatin1String("NOT_SUPPORTED")))
            text = qtTrId("router_extractNotSupported");
        else if (text.contains(QLatin1String("not found on remote server")))
            text = qtTrId("router_extractToolNotInstalled");
        d->message(l10n::text("router_errorExtracting", {{QStringLiteral("error"), text}}), extractFailureMs,
                   VXSnackbar::Error);
    }
    if (d->context.isShown()) d->context.setLoading(false);
}

namespace {

PropertiesEntry propertiesEntryOf(const FileItemModel &item)
{
    PropertiesEntry entry;
    entry.name = item.name;
    entry.path = item.path;
    entry.parentPath = item.parentPath();
    // Without a default branch, compilers that check switches over enums can point out a new file
    // type that is not mapped here.
    switch (item.type) {
    case FileItemType::file: entry.kind = PropertiesEntry::Kind::file; break;
    case FileItemType::directory: entry.kind = PropertiesEntry::Kind::directory; break;
    case FileItemType::symlink: entry.kind = PropertiesEntry::Kind::symlink; break;
    case FileItemType::unknown: entry.kind = PropertiesEntry::Kind::unknown; break;
    }
    entry.extension = item.extension();
    entry.size = item.size;
    entry.modifiedAt = item.modifiedAt;
    // Left unset when the listing gave no permissions, so the dialog can tell unknown from a real
    // mode.
    if (item.permissions) entry.permissions = item.permissions->toOctal();
    entry.mimeType = item.mimeType;
    return entry;
}

// The dialog's permission action: the change on the server, then (while the
// screen is shown) the listing again, before it answers.
QCoro::Task<bool> changePermissions(std::shared_ptr<FileOperationsService> files, QString path, int mode,
                                    QPointer<BrowserFileActions> self, BrowserActionContext *context)
{
    auto change = files->chmod(path, mode);
    const bool changed = co_await std::move(change);
    // The reload needs the context, so it is skipped once the screen is gone. The change itself is
    // still reported to the dialog.
    if (changed && self && context->isShown()) {
        auto reload = context->reload();
        co_await std::move(reload);
    }
    co_return changed;
}

} // namespace

QCoro::Task<void> BrowserFileActions::properties(QString name)
{
    QPointer<BrowserFileActions> self(this);
    if (!d->uses.properties) co_return;
    const FileItemModel item = d->entryFor(name);
    std::optional<qint64> itemCount;
    if (item.type == FileItemType::directory) {
        try {
            auto listing = d->uses.files->listDirectory(item.path);
            const QList<FileItemModel> inside = co_await std::move(listing);
            // Counts the entries directly inside the folder, unlike the recursive count in
            // remove().
            itemCount = inside.size();
        } catch (const std::exception &e) {
            // The dialog opens without a count.
            qCInfo(lcActions) << "cannot count the entries of" << item.path << e.what();
        }
        // Stands after the try block so that it covers the failed listing as well as the
        // successful one.
        if (!self) co_return;
    }
    if (!d->context.isShown()) co_return;

    FilePropertiesPresenter::PermissionAction action;
    // The action stays empty when the server connection cannot change permissions.
    if (d->uses.files->isChmodSupported()) {
        // A plain lambda that starts a free coroutine: the arguments are copied into that
        // coroutine's own frame, so the change can finish even if the lambda is destroyed first.
        action = [files = d->uses.files, path = item.path, self, context = &d->context](int mode) {
            return changePermissions(files, path, mode, self, context);
        };
    }
    // A share of its own keeps the presenter alive while the dialog is awaited, even if this
    // object and its Uses are gone by then.
    const std::shared_ptr<FilePropertiesPresenter> presenter = d->uses.properties;
    auto shown = presenter->show(propertiesEntryOf(item), itemCount, std::move(action));
    co_await std::move(shown);
}
