// BrowserFileActions over the fake engine, with scripted dialogs, pickers and
// editor: names, the edit cycle and its save-back check, previews, uploads
// with the overwrite question, the download location, extraction texts,
// recursive delete and folder uploads, and local paths from remote names.
#include "core/servers/serversession.h"
#include "core/settings/settingsnotifier.h"
#include "core/transfers/transfergroups.h"
#include "core/transfers/transferqueue.h"
#include "engine/apierror.h"
#include "fakeengine.h"
#include "features/browser/browserfileactions.h"
#include "features/browser/fileoperationsservice.h"
#include "features/browser/filepreviewservice.h"
#include "features/browser/localtargetpath.h"
#include "l10n/l10n.h"
#include "scripteddialogpresenter.h"
#include "scriptedfilepicker.h"
#include "scriptedpreviewpresenter.h"
#include "serverstestfixture.h"
#include "shared/controls/vxsnackbar.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using testing_support::await;

namespace {

// The page the actions work on, reduced to public fields. Tests set path, items and shown before
// an action, then read loading and reloads afterwards. The actions see such changes at once, even
// after construction.
class TestContext : public BrowserActionContext
{
public:
    QString path = QStringLiteral("/srv");
    QList<FileItemModel> items;
    bool shown = true;
    bool loading = false;
    int reloads = 0;

    // Has to stay equal to the id SetUp gives the server it opens, which is also the tail of the
    // key varnex_server_7 holding that server's secret.
    QString serverId() const override { return QStringLiteral("7"); }
    QString currentPath() const override { return path; }
    QList<FileItemModel> files() const override { return items; }
    bool isShown() const override { return shown; }
    void setLoading(bool value) override { loading = value; }
    // Counts the request and finishes at once without fetching anything, so items stay as list()
    // left them. A test that renames old.txt can therefore still find old.txt in the rows
    // afterwards.
    QCoro::Task<void> reload() override
    {
        ++reloads;
        co_return;
    }
};

// Records what is queued; a download name with a separator is refused as the real queue does.
class RecordingQueue : public TransferQueue
{
public:
    struct Download
    {
        QString remotePath;
        QString folder;
        qint64 size;
    };
    QList<TransferModel> records;
    QList<Download> downloads;

    void enqueue(TransferModel record) override { records.append(record); }
    // The name is whatever follows the last slash; with no slash, lastIndexOf gives -1 and the
    // whole path is the name. For "/srv/site/evil\..\x" the name is "evil\..\x", whose backslash
    // makes the outcome carry no id and the reason "refused".
    EnqueueOutcome enqueueDownload(QString, QString remotePath, QString localFolder, qint64 totalBytes,
                                   TransferPriority, QPointer<QObject>) override
    {
        const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.contains(QLatin1Char('\\')) || name == QLatin1String("..")) return {std::nullopt, "refused"};
        downloads.append({remotePath, localFolder, totalBytes});
        // Ids follow the size of the list after the append, so two accepted downloads are d1 and
        // d2. Refused ones use up no number, and clearing downloads would start again at d1.
        return {QStringLiteral("d") + QString::number(downloads.size()), {}};
    }
    // Records nothing and returns neither an id nor a reason. The upload tests read records, which
    // is filled by enqueue(), so an upload sent through here would be missing from their checks.
    EnqueueOutcome enqueueUpload(QString, QString, QString, TransferPriority, QPointer<QObject>) override
    {
        return {std::nullopt, {}};
    }
    void pause(QString) override {}
    void resume(QString) override {}
    void cancel(QString) override {}
    void cancelAll() override {}
    void retry(QString) override {}
    void clearHistory(std::optional<QString>) override {}
    void removeFromHistory(QString) override {}
    QList<TransferModel> activeTransfers() const override { return {}; }
    QList<TransferModel> queuedTransfers() const override { return {}; }
    QList<TransferModel> pausedTransfers() const override { return {}; }
    QList<TransferModel> historyTransfers() const override { return {}; }
    int maxRetryAttempts() const override { return 3; }
};

// One posted snackbar message, kept so that a test can check wording, tone and duration together.
// The signal's other two arguments are dropped.
struct Shown
{
    QString text;
    int tone;
    int durationMs;
    bool busy;
};

// Joins folder and name without doubling the slash: "/" and "x" give "/x", "/srv" and "x" give
// "/srv/x". The modification time is the same for every entry, so two entries of equal size cannot
// be told apart by their metadata. Leave perms empty unless a test needs mode bits, as the link
// entries do.
ApiFileEntry remoteEntry(const QString &folder, const QString &name, bool dir, std::uint64_t size = 8,
                         std::optional<std::uint32_t> perms = {})
{
    return ApiFileEntry{name, folder == "/" ? "/" + name : folder + "/" + name, dir, size, 1718000000, perms};
}

// Goes through the service's own conversion, so rows placed in the context have the form that the
// service gives to engine entries.
FileItemModel row(const ApiFileEntry &e) { return FileOperationsService::_convertApiFileEntry(e); }

// Builds real file actions, services and session over a fake engine. The scripted parts are shared
// pointers held by both the fixture and the actions, so a test scripts an answer, awaits an
// action, then reads what was recorded. Context and shown accumulate within a test, so loops clear
// them or remember an earlier count.
class FileActionsTest : public RegistryTest
{
protected:
    // The order matters: the engine is registered before the session provider is asked for, and
    // the secret is stored before the server is opened. A failed ASSERT leaves here early with
    // actions still null and no connection made; TearDown then still runs and copes with both.
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create("Web", "files.example", 22, "deploy", Protocol::sftp, AuthMethod::password);
        s.id = "7";
        secrets->values.insert("varnex_server_7", "pw");
        ASSERT_TRUE(await(registry.get(serverSessionProvider)->open(s)).success);
        // Drops the calls made while opening the session, so call counts in the tests begin with
        // the action being tested.
        engine->calls.clear();
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(cache.isValid());
        settings = registry.get(settingsProvider);
        // The snackbar is one shared instance that outlives this fixture, and the lambda captures
        // this. The connection is kept so TearDown can cut it; otherwise a message posted in a
        // later test would write into a destroyed object.
        snackbarConnection = QObject::connect(VXSnackbar::instance(), &VXSnackbar::messagePosted,
                         [this](int, const QString &text, int tone, int ms, const QString &, bool busy) {
                             shown.append({text, tone, ms, busy});
                         });
        BrowserFileActions::Uses uses;
        uses.files = registry.get(fileOperationsServiceProvider);
        uses.queue = queue;
        uses.settings = settings;
        uses.dialogs = dialogs;
        uses.picker = picker;
        uses.previews = previews;
        uses.previewService =
            std::make_shared<FilePreviewService>(logger, uses.files, registry.get(serverSessionProvider), cache.path());
        uses.groups = groups;
        // Only names a subfolder and does not create it. The edit test later checks the
        // permissions of this folder, which would say nothing about the actions if the fixture had
        // made it.
        uses.tempFolder = temp.filePath(QStringLiteral("edit"));
        actions = std::make_unique<BrowserFileActions>(std::move(uses), context);
    }
    void TearDown() override
    {
        // The actions go first, while the context and the registry's services that they use still
        // exist.
        actions.reset();
        QObject::disconnect(snackbarConnection);
        RegistryTest::TearDown();
    }

    // Sets what the engine answers for a folder and, when it is the folder on show, replaces the
    // page's rows too. The comparison uses context.path at the time of the call, so change the
    // path before calling this. A second call for the same folder replaces the first listing.
    void list(const QString &folder, QList<ApiFileEntry> entries)
    {
        engine->listings.insert(folder, entries);
        if (folder == context.path) {
            context.items.clear();
            for (const ApiFileEntry &e : entries) context.items.append(row(e));
        }
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const Shown &s : shown) texts.append(s.text);
        return texts;
    }
    // Looks at the edit folder's own files, hidden ones included, but not into subfolders. A
    // folder that does not exist also gives an empty list, so an empty result alone does not show
    // that a copy was ever made.
    QStringList tempFiles() const
    {
        return QDir(temp.filePath(QStringLiteral("edit"))).entryList(QDir::Files | QDir::Hidden);
    }
    // Gives the first argument of each recorded call, in call order. A call without arguments
    // yields an empty string instead of failing.
    QStringList callPaths(const QString &operation) const
    {
        QStringList paths;
        for (const auto &call : engine->callsTo(operation)) paths.append(call.args.value(0));
        return paths;
    }

    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<RecordingQueue> queue = std::make_shared<RecordingQueue>();
    std::shared_ptr<SettingsNotifier> settings;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<ScriptedPreviewPresenter> previews = std::make_shared<ScriptedPreviewPresenter>();
    std::shared_ptr<TransferGroups> groups = std::make_shared<TransferGroups>();
    QTemporaryDir temp;
    QTemporaryDir cache;
    // Declared before actions, which keeps using it, so that it is destroyed after them.
    TestContext context;
    std::unique_ptr<BrowserFileActions> actions;
    QList<Shown> shown;
    QMetaObject::Connection snackbarConnection;
};

} // namespace

// Runs each typed name through the dialog's check and then through the create call. The check's
// first error is compared, where an empty string means that the name was not objected to.
TEST_F(FileActionsTest, NewFolderNames)
{
    struct Case
    {
        QString currentPath;
        QStringList typed;
        std::optional<QString> created;
        QString error;
    };
    const QString invalid = qtTrId("folder_nameInvalidChars");
    // Three spaces and an empty string differ: the empty one is refused with a message, while the
    // blank one raises no error yet still creates nothing. "  x " is trimmed and becomes /srv/x,
    // and in the root the path is /x, not //x.
    const QList<Case> cases = {
        {"/srv", {"   "}, std::nullopt, {}},
        {"/srv", {"a/b"}, std::nullopt, invalid},
        {"/srv", {"a\\b"}, std::nullopt, invalid},
        {"/srv", {""}, std::nullopt, qtTrId("folder_nameRequired")},
        {"/", {"x"}, QString("/x"), {}},
        {"/srv", {"  x "}, QString("/srv/x"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        engine->calls.clear();
        context.path = c.currentPath;
        // The dialog keeps its records over the whole loop, so the count taken beforehand is the
        // index of this case's record.
        const int before = dialogs->inputRecords().size();
        dialogs->answerInput(c.typed);
        await(actions->newFolder());
        const auto &record = dialogs->inputRecords().at(before);
        EXPECT_EQ(record.request.title, qtTrId("folder_newFolder"));
        EXPECT_EQ(record.errors.value(0), c.error);
        if (c.created) {
            EXPECT_EQ(callPaths("createDirectory"), QStringList{*c.created});
        } else {
            EXPECT_EQ(engine->callCount("createDirectory"), 0);
        }
        EXPECT_FALSE(context.loading);
    }
}

// The user sees a fixed sentence without the engine's code or text. Since no folder was made, the
// page is not reloaded.
TEST_F(FileActionsTest, NewFolderFailureAndErrorMessages)
{
    engine->failNext("createDirectory", ApiError("PERMISSION_DENIED", "no"));
    dialogs->answerInput(QStringLiteral("x"));
    await(actions->newFolder());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, qtTrId("router_failedToCreateFolder"));
    EXPECT_EQ(shown.last().durationMs, 4000);
    EXPECT_EQ(context.reloads, 0);
}

// The second save is the telling one. It has to be compared with what the first save left on the
// server; compared with the text first opened, print(2) would look like someone else's change and
// raise the conflict question.
TEST_F(FileActionsTest, EditSavedTwiceUploadsBothVersionsAndLeavesNoCopy)
{
    // The listed size is the true length of the content, 9 bytes for "print(1)\n" with its
    // newline.
    list("/srv", {remoteEntry("/srv", "app.py", false, 9)});
    engine->remoteFiles.insert("/srv/app.py", "print(1)\n");
    previews->scriptEditor({"print(2)\n", "print(3)\n"});
    // Returns after the scripted saves have been made and the editor is done, so the check for
    // leftover copies below sees the state after cleanup.
    await(actions->edit(QStringLiteral("app.py")));

    ASSERT_EQ(previews->editors.size(), 1);
    EXPECT_EQ(previews->editors[0]->initialText, "print(1)\n");
    ASSERT_EQ(previews->editors[0]->saves.size(), 2);
    EXPECT_TRUE(previews->editors[0]->saves[0].saved) << previews->editors[0]->saves[0].error.toStdString();
    EXPECT_TRUE(previews->editors[0]->saves[1].saved) << previews->editors[0]->saves[1].error.toStdString();
    ASSERT_EQ(engine->uploads.size(), 2);
    EXPECT_EQ(engine->uploads[0], qMakePair(QString("/srv/app.py"), QByteArray("print(2)\n")));
    EXPECT_EQ(engine->uploads[1], qMakePair(QString("/srv/app.py"), QByteArray("print(3)\n")));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(", ").toStdString();
    EXPECT_TRUE(dialogs->choiceRequests().isEmpty()) << "nothing changed on the server";
    // The busy message came first, with its spinner.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().busy);
    EXPECT_EQ(shown.first().text, l10n::text("router_loading", {{"name", "app.py"}}));
    EXPECT_EQ(shown.first().durationMs, 30000);
    // Qt's permission flags use one hexadecimal digit per class of user: 0x0070 covers the group
    // and 0x0007 all others. The mask must therefore be hex; an octal 077 would pick out different
    // bits.
    EXPECT_EQ(QFileInfo(temp.filePath("edit")).permissions().toInt() & 0x0077, 0) << "the copies' folder is the user's";
}

// The refusal comes after the download and before any editor opens, and the copy already fetched
// must not stay behind.
TEST_F(FileActionsTest, EditOfTextThatIsNotUtf8OpensNoEditor)
{
    list("/srv", {remoteEntry("/srv", "latin.txt", false, 3)});
    // The byte 0xE9 announces a three-byte sequence in UTF-8, but the letter t that follows is no
    // continuation byte, so decoding has to fail. In the literal, t also ends the hex escape, as
    // it is not a hex digit.
    engine->remoteFiles.insert("/srv/latin.txt", QByteArray("\xe9t\xe9", 3));
    await(actions->edit(QStringLiteral("latin.txt")));
    EXPECT_TRUE(previews->editors.isEmpty());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text,
              l10n::text("router_errorOpeningFile", {{"error", qtTrId("editor_notUtf8")}}));
    EXPECT_EQ(shown.last().durationMs, 4000);
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Drives an open editor by hand through three saves: one cancelled, one diverted to a copy, and
// one that follows the copy.
TEST_F(FileActionsTest, SavingOverAFileChangedOnTheServerAsksFirst)
{
    list("/srv", {remoteEntry("/srv", "conf.ini", false, 4)});
    engine->remoteFiles.insert("/srv/conf.ini", "a=1\n");
    // Started but not awaited, because the task does not finish until the editor closes. The wait
    // below lets it run up to the point where the editor exists; the task is kept and awaited at
    // the end.
    auto editing = actions->edit(QStringLiteral("conf.ini"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return previews->editors.size() == 1; }));

    // Changed behind the editor's back: same size and time, other bytes.
    engine->remoteFiles.insert("/srv/conf.ini", "a=2\n");
    // Answers are button positions in the order checked below: 0 cancels, 1 saves a copy, 2
    // overwrites. As size and time are unchanged, the question can come up only if the contents
    // are compared.
    dialogs->answerChoice(0); // cancel
    auto cancelled = await(previews->save(0, "a=3\n"));
    EXPECT_FALSE(cancelled.saved);
    // Not saved with an empty error is how a cancel by the user is told from a failure, which
    // carries a text.
    EXPECT_TRUE(cancelled.error.isEmpty());
    EXPECT_TRUE(engine->uploads.isEmpty());
    ASSERT_EQ(dialogs->choiceRequests().size(), 1);
    const ChoiceDialogRequest question = dialogs->choiceRequests()[0];
    EXPECT_EQ(question.title, qtTrId("editor_conflict_title"));
    EXPECT_EQ(question.buttons, (QStringList{qtTrId("common_cancel"), qtTrId("editor_conflict_saveCopy"),
                                              qtTrId("editor_conflict_overwrite")}));

    dialogs->answerChoice(1); // save as a copy
    auto copy = await(previews->save(0, "a=3\n"));
    EXPECT_TRUE(copy.saved) << copy.error.toStdString();
    ASSERT_EQ(engine->uploads.size(), 1);
    // The mark goes in front of the extension, so conf.ini becomes conf (copy).ini and keeps its
    // type.
    EXPECT_EQ(engine->uploads[0].first, "/srv/conf (copy).ini");
    EXPECT_EQ(engine->remoteFiles.value("/srv/conf.ini"), "a=2\n") << "their version stays";

    // The editor now holds the copy: the original's change no longer matters.
    auto again = await(previews->save(0, "a=4\n"));
    EXPECT_TRUE(again.saved) << again.error.toStdString();
    EXPECT_EQ(engine->uploads.last(), qMakePair(QString("/srv/conf (copy).ini"), QByteArray("a=4\n")));
    // Two questions in total, from the cancelled save and the copied one. The third save added
    // none, though conf.ini still differs from what was opened.
    EXPECT_EQ(dialogs->choiceRequests().size(), 2);

    // Closing lets edit() run to its end. The task is moved into await, and the copies are checked
    // only after that, since they are needed while the editor is open.
    previews->close(0);
    await(std::move(editing));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(FileActionsTest, AFailedSaveKeepsTheEditorOpenAndTheNextOneWorks)
{
    list("/srv", {remoteEntry("/srv", "notes.md", false, 2)});
    engine->remoteFiles.insert("/srv/notes.md", "hi");
    auto editing = actions->edit(QStringLiteral("notes.md"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return previews->editors.size() == 1; }));
    // Fails one upload and no more, so the same text saved again goes through without any change
    // to the set-up.
    engine->failNext("uploadFile", ApiError("CONNECTION_FAILED", "link down"));
    auto failed = await(previews->save(0, "hello"));
    EXPECT_FALSE(failed.saved);
    // The engine's own wording reaches the editor, so the user can see why the save failed.
    EXPECT_TRUE(failed.error.contains("link down")) << failed.error.toStdString();
    EXPECT_TRUE(previews->editors[0]->open);
    auto retried = await(previews->save(0, "hello"));
    EXPECT_TRUE(retried.saved) << retried.error.toStdString();
    EXPECT_EQ(engine->remoteFiles.value("/srv/notes.md"), "hello");
    previews->close(0);
    await(std::move(editing));
}

// The spaces around the typed name are trimmed before it is used as title and path. Two saves give
// two uploads and two reloads, so naming the file does not by itself upload an empty one.
TEST_F(FileActionsTest, NewFileUploadsEachSaveAndReloads)
{
    list("/srv", {});
    dialogs->answerInput(QStringLiteral(" todo.txt "));
    previews->scriptEditor({"one", "two"});
    await(actions->newFile());
    ASSERT_EQ(previews->editors.size(), 1);
    EXPECT_EQ(previews->editors[0]->fileName, "todo.txt");
    ASSERT_EQ(engine->uploads.size(), 2);
    EXPECT_EQ(engine->uploads[1], qMakePair(QString("/srv/todo.txt"), QByteArray("two")));
    EXPECT_EQ(context.reloads, 2);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(FileActionsTest, PreviewRules)
{
    struct Case
    {
        QString name;
        qint64 size;
        QString message; // empty: a preview opens
    };
    // The limit depends on the kind of file. 2 << 20 is 2 MB, over the 1 MB allowed for a log but
    // under the 10 MB for an image; 20 << 20 is too large for both. The .bin file is turned away
    // for its type although it has only 10 bytes.
    const QList<Case> cases = {
        {"big.log", 2 << 20, l10n::text("router_fileTooLargeToPreview", {{"megabytes", 1}})},
        {"photo.png", 2 << 20, {}},
        {"huge.png", 20 << 20, l10n::text("router_fileTooLargeToPreview", {{"megabytes", 10}})},
        {"tool.bin", 10, qtTrId("router_cannotPreviewType")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        list("/srv", {remoteEntry("/srv", c.name, false, std::uint64_t(c.size))});
        // The stored content is 4 bytes whatever size is listed, so the size expected in the
        // preview below must come from the listing and not from the bytes fetched.
        engine->remoteFiles.insert("/srv/" + c.name, QByteArray("\x89PNG", 4));
        shown.clear();
        const int images = previews->imagePreviews.size();
        await(actions->preview(c.name));
        if (c.message.isEmpty()) {
            ASSERT_EQ(previews->imagePreviews.size(), images + 1);
            EXPECT_EQ(previews->imagePreviews.last().fileName, c.name);
            EXPECT_EQ(previews->imagePreviews.last().size, c.size);
        } else {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last().text, c.message);
            EXPECT_EQ(shown.last().durationMs, 4000);
        }
    }
}

// Files of a folder come before those of its subfolders, and a parent folder is created before its
// child. The two links show up neither among the created folders nor among the records.
TEST_F(FileActionsTest, DroppingAFolderAndAFileQueuesEveryFileBeneathAsAGroup)
{
    list("/srv", {});
    QTemporaryDir local;
    QDir(local.path()).mkpath("site/css");
    // An ASSERT inside this lambda leaves only the lambda, so a file that cannot be opened marks
    // the test as failed but the test carries on.
    const auto write = [&](const QString &rel, const QByteArray &bytes) {
        QFile f(local.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("site/index.html", "<p>");
    write("site/css/a.css", "p{}");
    write("b.txt", "bee");
    // A link out of the tree is not followed.
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    QFile::link(outside.path(), local.filePath("site/out"));
    QFile::link(outside.filePath("secret"), local.filePath("site/secret-link"));

    await(actions->filesDropped({local.filePath("site"), local.filePath("b.txt")}));

    EXPECT_EQ(callPaths("createDirectory"), (QStringList{"/srv/site", "/srv/site/css"}));
    QStringList remotes;
    for (const TransferModel &r : queue->records) {
        EXPECT_EQ(r.direction, TransferDirection::upload);
        EXPECT_EQ(r.status, TransferStatus::pending);
        remotes.append(r.remotePath);
    }
    EXPECT_EQ(remotes, (QStringList{"/srv/site/index.html", "/srv/site/css/a.css", "/srv/b.txt"}));
    ASSERT_EQ(groups->groups().size(), 1);
    EXPECT_EQ(groups->groups()[0].name, "site");
    // The group holds the two files from the site folder. The third record, b.txt, was dropped on
    // its own and belongs to no group.
    EXPECT_EQ(groups->groups()[0].transferIds, (QStringList{queue->records[0].id, queue->records[1].id}));
    EXPECT_NE(queue->records[0].id, queue->records[1].id);
    EXPECT_TRUE(shownTexts().contains(l10n::text("router_folderUploadStarted", {{"name", "site"}, {"count", 2}})));
}

// All three names already exist on the server, so without a shortcut each would raise a question.
// The test covers how far one answer reaches.
TEST_F(FileActionsTest, OverwriteQuestionReplaceAllAndCancel)
{
    QTemporaryDir local;
    QStringList paths;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        QFile f(local.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        paths.append(f.fileName());
    }
    list("/srv", {remoteEntry("/srv", "a.txt", false), remoteEntry("/srv", "b.txt", false),
                  remoteEntry("/srv", "c.txt", false)});
    settings->setConfirmOverwrite(true);

    // One answer settles the remaining files as well: three uploads are queued after a single
    // question.
    dialogs->answerChoice(2); // replace all
    await(actions->filesDropped(paths));
    EXPECT_EQ(dialogs->choiceRequests().size(), 1);
    EXPECT_EQ(queue->records.size(), 3);
    const ChoiceDialogRequest question = dialogs->choiceRequests()[0];
    EXPECT_EQ(question.title, qtTrId("dialog_overwrite_title"));
    EXPECT_EQ(question.message, l10n::text("dialog_overwrite_message", {{"name", "a.txt"}}));
    EXPECT_EQ(question.buttons, (QStringList{qtTrId("common_cancel"), qtTrId("dialog_overwrite_skip"),
                                              qtTrId("dialog_overwrite_replaceAll"),
                                              qtTrId("dialog_overwrite_replace")}));
    EXPECT_EQ(question.filledIndex, 3);

    queue->records.clear();
    dialogs->answerChoice(3); // replace
    // Cancel stops at b.txt and c.txt is not asked about, but it does not take back a.txt, which
    // was already accepted.
    dialogs->answerChoice(0); // cancel
    await(actions->filesDropped(paths));
    ASSERT_EQ(queue->records.size(), 1);
    EXPECT_EQ(queue->records[0].remotePath, "/srv/a.txt");

    queue->records.clear();
    dialogs->answerChoice(1);            // skip
    // Closing the dialog without a choice counts as cancel. With a.txt skipped and the question
    // for b.txt dismissed, nothing is queued.
    dialogs->answerChoice(std::nullopt); // dismissed: cancel
    await(actions->filesDropped(paths));
    EXPECT_TRUE(queue->records.isEmpty());
}

TEST_F(FileActionsTest, UnwritableDefaultDownloadFolderOpensThePickerThereAndBecomesTheNewDefault)
{
    list("/srv", {remoteEntry("/srv", "report.pdf", false, 1234)});
    // Neither gone nor away exists. The picker is still asked to start there, so the path is
    // handed over as set.
    const QString gone = temp.filePath("gone/away");
    settings->setDefaultDownloadPath(gone);
    // With asking switched off, the picker can open only because the default folder is unusable,
    // which is the case under test.
    settings->setAskDownloadLocation(false);
    QTemporaryDir chosen;
    picker->answerFolder(chosen.path());
    await(actions->download(QStringLiteral("report.pdf")));

    ASSERT_EQ(picker->folderRequests().size(), 1);
    EXPECT_EQ(picker->folderRequests()[0].title, qtTrId("router_selectDownloadLocation"));
    EXPECT_EQ(picker->folderRequests()[0].startFolder, gone);
    EXPECT_EQ(settings->state().defaultDownloadPath, chosen.path());
    ASSERT_EQ(queue->downloads.size(), 1);
    EXPECT_EQ(queue->downloads[0].remotePath, "/srv/report.pdf");
    EXPECT_EQ(queue->downloads[0].folder, chosen.path());
    EXPECT_EQ(queue->downloads[0].size, 1234);
    EXPECT_EQ(shown.last().text, l10n::text("router_downloadStarted", {{"name", "report.pdf"}}));

    // Now writable: no picker.
    await(actions->download(QStringLiteral("report.pdf")));
    EXPECT_EQ(picker->folderRequests().size(), 1);
    EXPECT_EQ(queue->downloads.size(), 2);
}

// The walk queues index.html, makes img and goes into it for a.png. The name with backslashes is
// left out and counted, while the link is skipped without being counted, so left is 1 and not 2.
TEST_F(FileActionsTest, FolderDownloadMakesTheFoldersAndKeepsEveryPathInside)
{
    list("/srv", {remoteEntry("/srv", "site", true)});
    list("/srv/site", {remoteEntry("/srv/site", "index.html", false, 3), remoteEntry("/srv/site", "img", true),
                       remoteEntry("/srv/site", "evil\\..\\x", false),
                       remoteEntry("/srv/site", "up", true, 0, 0120755u)});
    list("/srv/site/img", {remoteEntry("/srv/site/img", "a.png", false, 5)});
    QTemporaryDir target;
    settings->setDefaultDownloadPath(target.path());
    settings->setAskDownloadLocation(false);
    await(actions->download(QStringLiteral("site")));

    // The recording queue creates no folders, so finding this one on disk shows that the action
    // itself made it.
    EXPECT_TRUE(QFileInfo(target.filePath("site/img")).isDir());
    ASSERT_EQ(queue->downloads.size(), 2);
    EXPECT_EQ(queue->downloads[0].remotePath, "/srv/site/index.html");
    EXPECT_EQ(queue->downloads[0].folder, target.filePath("site"));
    EXPECT_EQ(queue->downloads[1].remotePath, "/srv/site/img/a.png");
    EXPECT_EQ(queue->downloads[1].folder, target.filePath("site/img"));
    EXPECT_FALSE(callPaths("listDirectory").contains("/srv/site/up")) << "a link is not entered";
    ASSERT_EQ(groups->groups().size(), 1);
    // These ids come from the recording queue's numbering, which ties the group to the two
    // downloads that were accepted.
    EXPECT_EQ(groups->groups()[0].transferIds, (QStringList{"d1", "d2"}));
    // The unsafe name is left out, and the message says so.
    EXPECT_EQ(shown.last().text,
              l10n::text("router_folderDownloadPartial", {{"name", "site"}, {"count", 2}, {"left", 1}}));
}

TEST_F(FileActionsTest, LocalPathsFromRemoteNamesStayInsideTheFolder)
{
    QTemporaryDir target;
    QDir(target.path()).mkpath("real");
    // A link inside the folder that leads out of it. The text planted/x looks harmless, so
    // refusing it requires looking at what is on the disk.
    QFile::link(QDir::tempPath(), target.filePath("planted"));
    const QString root = target.path();
    // "a/../../x" steps into a, back to the root and then above it. "a//b" has an empty part, and
    // "C:evil" would name a drive on Windows. In "a/b.txt" the folder a does not exist yet, which
    // is no reason to refuse, and accepted paths keep the root as it was given.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {"a/b.txt", root + "/a/b.txt"},
        {"real/x", root + "/real/x"},
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a\\b", std::nullopt},
        {"a/line\nfeed", std::nullopt},
        {"C:evil", std::nullopt},
        {"a//b", std::nullopt},
        {"planted/x", std::nullopt},
    };
    for (const auto &[relative, expected] : cases) {
        SCOPED_TRACE(relative.toStdString());
        EXPECT_EQ(localtargetpath::inside(root, relative), expected);
    }
}

TEST_F(FileActionsTest, ExtractionMessages)
{
    struct Case
    {
        std::optional<ApiError> error;
        ExtractResult result;
        QString text;
        int tone;
        int durationMs;
    };
    // Failure arrives in two ways: a result with success false, or an error from the engine, each
    // with its own sentence. Two rows share the code IO_ERROR, so the missing tool can be
    // recognised only by its message; "disk full" is shown with its code in front.
    const QList<Case> cases = {
        {std::nullopt, {true, "ok", {}}, l10n::text("router_extractSuccess", {{"name", "a.tar.gz"}}),
         VXSnackbar::Success, 3000},
        {std::nullopt, {false, "bad archive", {}}, l10n::text("router_extractFailed", {{"error", "bad archive"}}),
         VXSnackbar::Error, 5000},
        {ApiError("NOT_SUPPORTED", "Extraction needs SFTP"), {},
         l10n::text("router_errorExtracting", {{"error", qtTrId("router_extractNotSupported")}}), VXSnackbar::Error,
         5000},
        {ApiError("IO_ERROR", "tar not found on remote server"), {},
         l10n::text("router_errorExtracting", {{"error", qtTrId("router_extractToolNotInstalled")}}),
         VXSnackbar::Error, 5000},
        {ApiError("IO_ERROR", "disk full"), {}, l10n::text("router_errorExtracting", {{"error", "[IO_ERROR] disk full"}}),
         VXSnackbar::Error, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        engine->extractResult = c.result;
        if (c.error) engine->failNext("extractArchive", *c.error);
        shown.clear();
        await(actions->extract(QStringLiteral("a.tar.gz")));
        // Exactly one message per attempt, so a new notice posted before or after the outcome
        // would break this.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].tone, c.tone);
        EXPECT_EQ(shown[0].durationMs, c.durationMs);
        EXPECT_FALSE(context.loading);
    }
    // The archive is unpacked into the folder on show. No listing was set up, so the name and the
    // current path are enough.
    EXPECT_EQ(engine->callsTo("extractArchive")[0].args, (QStringList{"/srv/a.tar.gz", "/srv"}));
}

// The count of 4 is f, sub, sub/g and ln, without d itself. Each entry is first tried as a file; a
// refused folder is then emptied and removed by deleteDirectory. The link goes with the plain file
// call, so its target is not touched.
TEST_F(FileActionsTest, DeletingAFolderCountsAsksAndRemovesDepthFirstWithoutEnteringLinks)
{
    list("/srv", {remoteEntry("/srv", "d", true)});
    list("/srv/d", {remoteEntry("/srv/d", "f", false), remoteEntry("/srv/d", "sub", true),
                    remoteEntry("/srv/d", "ln", true, 0, 0120755u)});
    list("/srv/d/sub", {remoteEntry("/srv/d/sub", "g", false)});
    // Tells the fake engine which paths are folders, so that deleteFile refuses them. A folder
    // left out of this set would be deleted as if it were a file.
    engine->folders = {"/srv/d", "/srv/d/sub"};
    dialogs->answerConfirm(true);
    await(actions->remove(QStringLiteral("d")));

    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    EXPECT_EQ(dialogs->confirmRequests()[0].message,
              l10n::text("dialog_deleteFolderCount_message", {{"name", "d"}, {"count", 4}}));
    QStringList removals;
    // Reads the full call log because the order between the two operations matters, and
    // callPaths() gives one operation at a time.
    for (const auto &call : engine->calls)
        if (call.operation == "deleteFile" || call.operation == "deleteDirectory")
            removals.append(call.operation + " " + call.args[0]);
    EXPECT_EQ(removals, (QStringList{"deleteFile /srv/d", "deleteFile /srv/d/f", "deleteFile /srv/d/sub",
                                     "deleteFile /srv/d/sub/g", "deleteDirectory /srv/d/sub", "deleteFile /srv/d/ln",
                                     "deleteDirectory /srv/d"}));
    EXPECT_FALSE(callPaths("listDirectory").contains("/srv/d/ln"));
    EXPECT_EQ(shown.last().text, l10n::text("router_deleted", {{"name", "d"}}));
    EXPECT_FALSE(context.loading);
}

TEST_F(FileActionsTest, AFolderDeleteThatStopsPartWaySaysWhatIsLeft)
{
    list("/srv", {remoteEntry("/srv", "d", true)});
    list("/srv/d", {remoteEntry("/srv/d", "f", false), remoteEntry("/srv/d", "sub", true),
                    remoteEntry("/srv/d", "h", false)});
    list("/srv/d/sub", {remoteEntry("/srv/d/sub", "g", false)});
    engine->folders = {"/srv/d", "/srv/d/sub"};
    // Going depth first, the first deleteDirectory is the one for sub, so the failure strikes
    // after f and g are gone. The run stops there and h is not tried.
    engine->failNext("deleteDirectory", ApiError("PERMISSION_DENIED", "sticky"));
    dialogs->answerConfirm(true);
    await(actions->remove(QStringLiteral("d")));
    // f and g went; sub, h and d itself are still there.
    EXPECT_EQ(shown.last().text, l10n::text("router_deletePartial", {{"name", "d"},
                                                                     {"error", "sticky (PERMISSION_DENIED)"},
                                                                     {"count", 3}}));
    // Something was deleted, so the page must be reloaded even though the action as a whole
    // failed.
    EXPECT_EQ(context.reloads, 1);
}

// The probe with deleteFile is sent before the question is asked, so one such call is recorded
// even when the answer is no.
TEST_F(FileActionsTest, DeclinedFolderDeleteRemovesNothing)
{
    list("/srv", {remoteEntry("/srv", "d", true)});
    list("/srv/d", {remoteEntry("/srv/d", "f", false)});
    engine->folders = {"/srv/d"};
    dialogs->answerConfirm(false);
    await(actions->remove(QStringLiteral("d")));
    EXPECT_EQ(engine->callCount("deleteDirectory"), 0);
    EXPECT_EQ(callPaths("deleteFile"), QStringList{"/srv/d"}) << "only the probe, refused for a folder";
    EXPECT_FALSE(context.loading);
}

TEST_F(FileActionsTest, RenameAndDeleteOfAFile)
{
    list("/srv", {remoteEntry("/srv", "old.txt", false)});
    // An unchanged name is dropped before it reaches the engine.
    await(actions->rename(QStringLiteral("old.txt"), QStringLiteral("old.txt")));
    EXPECT_EQ(engine->callCount("renameItem"), 0);
    await(actions->rename(QStringLiteral("old.txt"), QStringLiteral("new.txt")));
    EXPECT_EQ(engine->callsTo("renameItem")[0].args, (QStringList{"/srv/old.txt", "/srv/new.txt"}));
    EXPECT_EQ(shown.last().text, l10n::text("router_renamedTo", {{"name", "new.txt"}}));
    await(actions->rename(QStringLiteral("old.txt"), QStringLiteral("../moved.txt")));
    EXPECT_EQ(engine->callCount("renameItem"), 1) << "a rename never moves to another folder";

    // A refusal for a path listed as a file is reported as a failed delete with a fixed sentence.
    // It lasts for one call, so the second attempt succeeds.
    engine->failNext("deleteFile", ApiError("PERMISSION_DENIED", "no"));
    await(actions->remove(QStringLiteral("old.txt")));
    EXPECT_EQ(shown.last().text, qtTrId("router_failedToDelete"));
    await(actions->remove(QStringLiteral("old.txt")));
    EXPECT_EQ(shown.last().text, l10n::text("router_deleted", {{"name", "old.txt"}}));
}
