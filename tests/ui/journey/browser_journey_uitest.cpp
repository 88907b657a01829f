// A day's work in the browser, on a real X server with a real keyring: the
// application as start-up builds it, the real account service and OpenSSH
// sshd on 127.0.0.1. Sign up, add the server through the trust prompt, and
// in its browser go into a folder, download a file, drop one on the window
// and replace the server's copy, rename, delete, make a folder, extract a
// .tar.gz, edit a .py file and save it back, meet the conflict prompt when
// the file changed on the server behind the editor, download a folder with
// nested subfolders, and run a command in the SSH console over the browser.
// Every step is a click, key press or drop on the window; results are checked on the server's disk and the local one.
// Screenshots of the browser, the transfers panel, a preview and the editor
// in both themes go to the test artefacts.
#include "appjourney.h"

#include <QCryptographicHash>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>

#include <fstream>
#include <sstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace journey;

namespace {

const QString email = QStringLiteral("browser@example.org");
const QString accountPassword = QStringLiteral("browser pass phrase 1");

std::string readRemote(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool existsOnDisk(const std::string &path)
{
    struct stat st
    {};
    return ::lstat(path.c_str(), &st) == 0;
}

QByteArray sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class BrowserJourney : public AppJourney
{
protected:
    void SetUp() override
    {
        artifactPrefix = QStringLiteral("browser_");
        shotsOfEveryScreen = false;
        AppJourney::SetUp();
    }

    QObject *wrapper() const
    {
        QQuickItem *screen = item(QStringLiteral("fileBrowserScreen"));
        return screen ? qvariant_cast<QObject *>(screen->property("wrapper")) : nullptr;
    }
    QString currentPath() const
    {
        QObject *w = wrapper();
        return w ? w->property("currentPath").toString() : QString();
    }
    bool idle() const
    {
        QObject *w = wrapper();
        return w && !w->property("isLoading").toBool();
    }
    // The list row showing `name`, when it is on screen.
    QQuickItem *row(const QString &name) const
    {
        QQuickItem *list = item(QStringLiteral("fileList"));
        if (!list) return nullptr;
        std::function<QQuickItem *(QQuickItem *)> visit = [&](QQuickItem *i) -> QQuickItem * {
            if (!i->isVisible()) return nullptr;
            if (i->objectName() == QStringLiteral("fileRow")) {
                QQuickItem *label = findBelow(i, QStringLiteral("fileName"));
                if (label && QQmlProperty::read(label, QStringLiteral("text")).toString() == name) return i;
                return nullptr;
            }
            for (QQuickItem *child : i->childItems())
                if (QQuickItem *found = visit(child)) return found;
            return nullptr;
        };
        return visit(list);
    }
    // A dialog opened as a popup: a QObject below the window's content, not an item.
    QObject *popup(const QString &name) const
    {
        if (!window) return nullptr;
        if (QObject *found = window->contentItem()->findChild<QObject *>(name)) return found;
        return window->findChild<QObject *>(name);
    }
    bool popupOpen(const QString &name) const
    {
        QObject *p = popup(name);
        return p && QQmlProperty::read(p, QStringLiteral("opened")).toBool();
    }
    bool rowShown(const QString &name) { return waitUntil([&] { return row(name) != nullptr; }, std::chrono::seconds(30)); }
    bool rowGone(const QString &name) { return waitUntil([&] { return row(name) == nullptr; }, std::chrono::seconds(30)); }
    QPoint centre(QQuickItem *i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    void openRow(const QString &name)
    {
        ASSERT_TRUE(rowShown(name)) << name.toStdString();
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre(row(name)));
    }
    // The row's context menu, then one of its items.
    void menu(const QString &name, const QString &entry)
    {
        // Again when a listing's refresh rebuilt the row under the pointer.
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            ASSERT_TRUE(rowShown(name)) << name.toStdString();
            QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centre(row(name)));
            shown = waitUntil([&] { return item(entry) != nullptr; }, std::chrono::seconds(5));
        }
        ASSERT_TRUE(shown) << entry.toStdString();
        testing_support::spin(std::chrono::milliseconds(300)); // the menu's entry animation
        click(entry);
    }
    // Types into whatever has the keyboard focus.
    void typeText(const QString &value)
    {
        for (const QChar c : value) {
            if (c == u'\n') QTest::keyClick(window, Qt::Key_Return);
            else QTest::keyClick(window, c.toLatin1());
        }
    }
    // Replaces the text of the input dialog's field.
    void answerInput(const QString &value)
    {
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("inputField")) != nullptr; }));
        testing_support::spin(std::chrono::milliseconds(300));
        type(QStringLiteral("inputField"), value);
        enter();
    }
    // Local files dropped on the window, as a file manager does it.
    void dropFiles(const QStringList &paths)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &p : paths) urls << QUrl::fromLocalFile(p);
        mime->setUrls(urls);
        const QPoint at(window->width() / 2, window->height() / 2);
        QDragEnterEvent entered(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &entered);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        delete mime;
    }
    bool remoteIs(const std::string &path, const std::string &content)
    {
        return waitUntil([&] { return readRemote(path) == content; }, std::chrono::seconds(60));
    }
};

} // namespace

TEST_F(BrowserJourney, OneServerFromOpeningToEditingAndTransfers)
{
    SshServer ssh;
    ScratchDir work;
    const std::string folder = work.path().substr(work.path().rfind('/') + 1);
    work.writeFile("notes.txt", "first notes\n");
    work.writeFile("script.py", "print('hello')\n");
    work.makeDir("tree");
    work.makeDir("tree/sub1");
    work.makeDir("tree/sub1/sub2");
    work.writeFile("tree/top.txt", "top\n");
    work.writeFile("tree/sub1/sub2/deep.txt", std::string(100000, 'd'));
    // An archive made as the test user would make it on the server.
    work.makeDir("pack");
    work.writeFile("pack/inside.txt", "packed\n");
    ASSERT_EQ(QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-czf"),
                                                        QString::fromStdString(work / "bundle.tar.gz"),
                                                        QStringLiteral("-C"), QString::fromStdString(work.path()),
                                                        QStringLiteral("pack")}),
              0);
    ASSERT_EQ(::chown((work / "bundle.tar.gz").c_str(), ::getpwnam(testAccount().user.c_str())->pw_uid,
                      ::getpwnam(testAccount().user.c_str())->pw_gid),
              0);
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromStdString(work / "pack")});

    QTemporaryDir downloads;
    QTemporaryDir outside;
    ASSERT_TRUE(downloads.isValid() && outside.isValid());

    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(registerAccount(email, accountPassword));
    // Downloads go to a chosen folder without asking (a preference).
    auto settings = registry.get(settingsProvider);
    settings->setDefaultDownloadPath(downloads.path());
    settings->setAskDownloadLocation(false);

    fillForm(QStringLiteral("Work SSH"), QStringLiteral("sftp"), ssh.port());
    ASSERT_NO_FATAL_FAILURE(addThroughPrompt(
        QStringLiteral("Work SSH"), ssh.hostKeyFingerprint(), [&] { return ssh.log().find("password for") == std::string::npos; },
        QStringLiteral("trust_prompt"), false));

    // The browser opens in the login's home; into the work folder.
    ASSERT_TRUE(waitUntil([&] { return currentPath() == QString::fromStdString(testAccount().home); },
                          std::chrono::seconds(60)))
        << currentPath().toStdString();
    // Other tests' folders share the home: found through the search.
    click(QStringLiteral("searchButton"));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *input = item(QStringLiteral("searchInput"));
        return input && input->hasActiveFocus();
    }));
    typeText(QString::fromStdString(folder));
    ASSERT_NO_FATAL_FAILURE(openRow(QString::fromStdString(folder)));
    ASSERT_TRUE(waitUntil([&] { return currentPath() == QString::fromStdString(work.path()); }))
        << currentPath().toStdString();
    click(QStringLiteral("searchCloseButton"));
    ASSERT_TRUE(rowShown(QStringLiteral("script.py")));
    bothThemes(QStringLiteral("listing"));

    // Download: through the queue into the chosen folder, byte for byte.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("notes.txt"), QStringLiteral("menuDownload")));
    const QString downloaded = QDir(downloads.path()).filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(waitUntil([&] { return sha256(downloaded) == sha256(QString::fromStdString(work / "notes.txt")); },
                          std::chrono::seconds(60)));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("transfersPanel")) != nullptr; }));
    bothThemes(QStringLiteral("transfers_panel"));

    // A dropped file with a name that exists: asked, replaced.
    {
        QFile f(QDir(outside.path()).filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("second notes, from the desktop\n");
    }
    dropFiles({QDir(outside.path()).filePath(QStringLiteral("notes.txt"))});
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("choiceButton3")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    bothThemes(QStringLiteral("overwrite_prompt"));
    click(QStringLiteral("choiceButton3")); // Replace
    EXPECT_TRUE(remoteIs(work / "notes.txt", "second notes, from the desktop\n")) << readRemote(work / "notes.txt");
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("choiceButton3")) == nullptr && idle(); }));
    testing_support::spin(std::chrono::milliseconds(500)); // the listing the finished upload asked for

    // Rename, then delete after the confirmation.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("notes.txt"), QStringLiteral("menuRename")));
    ASSERT_NO_FATAL_FAILURE(answerInput(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(rowShown(QStringLiteral("renamed.txt")));
    EXPECT_TRUE(existsOnDisk(work / "renamed.txt"));
    EXPECT_FALSE(existsOnDisk(work / "notes.txt"));
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("renamed.txt"), QStringLiteral("menuDelete")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    click(QStringLiteral("confirmButton"));
    // A listing's refresh may drop the row for a moment before the delete has run: the file's absence decides.
    ASSERT_TRUE(waitUntil([&] { return !existsOnDisk(work / "renamed.txt"); }, std::chrono::seconds(30)));
    ASSERT_TRUE(rowGone(QStringLiteral("renamed.txt")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) == nullptr && idle(); }));

    // A new folder from the toolbar.
    click(QStringLiteral("newFolderButton"));
    ASSERT_NO_FATAL_FAILURE(answerInput(QStringLiteral("made here")));
    ASSERT_TRUE(rowShown(QStringLiteral("made here")));
    EXPECT_TRUE(existsOnDisk(work / "made here"));

    // Extraction on the server, into this folder.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("bundle.tar.gz"), QStringLiteral("menuExtract")));
    ASSERT_TRUE(rowShown(QStringLiteral("pack")));
    EXPECT_EQ(readRemote(work / "pack/inside.txt"), "packed\n");

    // A preview of the script.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("script.py"), QStringLiteral("menuPreview")));
    ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("textPreviewDialog")); }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(400));
    bothThemes(QStringLiteral("text_preview"));
    click(QStringLiteral("previewCloseButtonFooter"));
    ASSERT_TRUE(waitUntil([&] { return !popupOpen(QStringLiteral("textPreviewDialog")); }));

    // Edit the script and save it back.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("script.py"), QStringLiteral("menuEdit")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("codeText")) != nullptr; }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(400));
    click(QStringLiteral("codeText"));
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral("print('saved')\n"));
    bothThemes(QStringLiteral("editor"));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(remoteIs(work / "script.py", "print('hello')\nprint('saved')\n")) << readRemote(work / "script.py");
    // The save has ended in the editor too (it notes the server's copy after
    // the upload); a save asked for before then is not taken.
    ASSERT_TRUE(waitUntil([&] {
        QObject *editor = popup(QStringLiteral("codeEditorDialog"));
        return editor && !editor->property("saving").toBool() && !editor->property("modified").toBool();
    }));

    // Changed on the server behind the editor's back: asked before overwriting.
    work.writeFile("script.py", "print('changed on the server')\n");
    typeText(QStringLiteral("print('mine')\n"));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("choiceButton2")) != nullptr; }, std::chrono::seconds(30)));
    testing_support::spin(std::chrono::milliseconds(300));
    bothThemes(QStringLiteral("conflict_prompt"));
    EXPECT_EQ(readRemote(work / "script.py"), "print('changed on the server')\n") << "nothing is written before the answer";
    click(QStringLiteral("choiceButton2")); // Overwrite
    EXPECT_TRUE(remoteIs(work / "script.py", "print('hello')\nprint('saved')\nprint('mine')\n"))
        << readRemote(work / "script.py");
    // The editor has taken the answer in once it is neither saving nor modified.
    ASSERT_TRUE(waitUntil([&] {
        QObject *editor = popup(QStringLiteral("codeEditorDialog"));
        return editor && !editor->property("saving").toBool() && !editor->property("modified").toBool() &&
               item(QStringLiteral("choiceButton2")) == nullptr;
    }));
    testing_support::spin(std::chrono::milliseconds(300));
    click(QStringLiteral("editorCloseButtonFooter"));
    ASSERT_TRUE(waitUntil([&] { return !popupOpen(QStringLiteral("codeEditorDialog")); }));

    // A folder with nested subfolders, downloaded whole.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("tree"), QStringLiteral("menuDownload")));
    const QString deep = QDir(downloads.path()).filePath(QStringLiteral("tree/sub1/sub2/deep.txt"));
    ASSERT_TRUE(waitUntil([&] { return sha256(deep) == sha256(QString::fromStdString(work / "tree/sub1/sub2/deep.txt")); },
                          std::chrono::seconds(60)));
    EXPECT_EQ(sha256(QDir(downloads.path()).filePath(QStringLiteral("tree/top.txt"))),
              sha256(QString::fromStdString(work / "tree/top.txt")));
    bothThemes(QStringLiteral("after_folder_download"));

    // The SSH console: a dialog over the browser, in the folder shown; the
    // browser is there as it was once it closes.
    const QString workPath = QString::fromStdString(work.path());
    // Popups live on the window's overlay, beside the content: search from the top.
    auto overlayItem = [&](const QString &name) {
        QQuickItem *top = window->contentItem();
        while (top->parentItem()) top = top->parentItem();
        return findBelow(top, name);
    };
    auto outputHas = [&](const QString &line) {
        QQuickItem *output = overlayItem(QStringLiteral("output"));
        auto *lines = output ? qvariant_cast<QQuickItem *>(output->property("contentItem")) : nullptr;
        if (!lines) return false;
        for (QQuickItem *shown : lines->childItems())
            if (shown->property("text").toString() == line) return true;
        return false;
    };
    click(QStringLiteral("sshConsoleButton"));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *dir = overlayItem(QStringLiteral("directoryText"));
        return dir && dir->property("text").toString() == workPath;
    })) << "directory: " << (overlayItem(QStringLiteral("directoryText"))
                                 ? overlayItem(QStringLiteral("directoryText"))->property("text").toString().toStdString()
                                 : std::string("none"))
        << " at " << registry.get(appRouterProvider)->location().toStdString();
    EXPECT_NE(item(QStringLiteral("fileList")), nullptr) << "the browser stays in view beneath";
    QQuickItem *commandField = overlayItem(QStringLiteral("commandField"));
    ASSERT_NE(commandField, nullptr);
    click(commandField);
    typeText(QStringLiteral("pwd\n"));
    ASSERT_TRUE(waitUntil([&] { return outputHas(workPath); }, std::chrono::seconds(30)));
    bothThemes(QStringLiteral("console_dialog"));
    click(overlayItem(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitUntil([&] { return overlayItem(QStringLiteral("commandField")) == nullptr; }));
    EXPECT_EQ(currentPath(), workPath);
    EXPECT_TRUE(rowShown(QStringLiteral("tree")));
}
