// The desktop browser view on a real X server, over a stand-in route wrapper
// made here (the wrapper's property names, list models, and invokables that
// record their calls): toolbar, breadcrumb, search, the row menu, keys,
// dialogs, the welcome and error states, drops from the file manager, the
// sidebar, and a folder of 100,000 rows. Screenshots in both themes go to
// the test artefacts.
#include "core/theme/vxfonts.h"
#include "l10n/applocalizations.h"
#include "shared/transfers/transferitemsmodel.h"
#include "standinwrapper.h"
#include "testsupport.h"

#include <QAbstractListModel>
#include <QDir>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest/QtTest>
#include <gtest/gtest.h>
#include <memory>

using browser_test::fileRow;
using browser_test::serverRow;
using browser_test::StandInWrapper;
using testing_support::waitUntil;

namespace {

// The screen starts without a wrapper; SetUp() finds it by its objectName and assigns one.
// setDark() sits on the root object so that C++ can switch the theme by name.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1200; height: 760
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    FileBrowserScreen { objectName: "screen"; anchors.fill: parent }
}
)";

// Tests depend on the number and order of these rows: eight are expected in the list, the hidden
// .env included, and Logs must stay second for the grid test. "LOG" matches both Logs and
// access.log, which shows that the search ignores case.
QList<QVariantMap> sampleRows()
{
    return {fileRow("src", true),        fileRow("Logs", true),       fileRow("backup.zip", true),
            fileRow("access.log", false), fileRow("index.html", false), fileRow("photo.png", false),
            fileRow("data.bin", false),   fileRow(".env", false)};
}

QVariantMap treeRow(const QString &name, const QString &path, int depth, bool expanded, bool current)
{
    return {{"name", name},         {"displayName", name},      {"path", path},         {"depth", depth},
            {"hasToggle", !expanded}, {"isLoading", false},     {"isExpanded", expanded}, {"isCurrent", current}};
}

// Walks the visual tree depth first, adding a parent before its children, so indexes into the
// result follow the order of childItems(). Pop-ups live in the window's overlay under the same
// root, so menu and dialog items are found too.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    // isVisible() takes the ancestors into account, so a hidden item ends the walk for its whole
    // subtree. A null result from find() therefore means hidden as well as absent.
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class BrowserViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Language and fonts are set before the scene loads, as the tests compare the English
        // texts and the screenshots show the fonts.
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnex"));
        VXFonts::install();
        wrapper = std::make_unique<StandInWrapper>();
        // Server 1 matches the wrapper's default serverId and is the one that is connected,
        // selected and has a tree; server 2 is the one favourite. The sidebar test relies on this
        // spread.
        wrapper->servers->setRows({serverRow("1", "Production", "sftp", true, false, true, true),
                                   serverRow("2", "Backups", "ftps", false, true, false, false),
                                   serverRow("3", "Legacy FTP", "ftp", false, false, false, false)});
        // The tree is given as a flat list in display order, and depth alone carries the nesting:
        // www at depth 1 lies under srv.
        wrapper->folderTree->setRows({treeRow("srv", "/srv", 0, true, false), treeRow("www", "/srv/www", 1, false, true),
                                      treeRow("home", "/home", 0, false, false)});
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/browser-test/Scene.qml")));
        // A QML error leaves no root object. A fatal failure in SetUp() makes GoogleTest skip the
        // test body, so the pointers below are not used unset.
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        window->requestActivate();
        // Key events and checks of active focus depend on the window being active, not merely
        // shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        screen = window->findChild<QQuickItem *>("screen");
        ASSERT_TRUE(screen);
        // The property takes a QObject pointer, hence the explicit template type. The fixture
        // keeps ownership of the wrapper.
        QQmlProperty::write(screen, "wrapper", QVariant::fromValue<QObject *>(wrapper.get()));
        focusBrowser();
    }
    // The tree is walked anew on every call. Delegates can be destroyed when rows change, so look
    // an item up again after such a change and don't keep the pointer.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out;
    }
    // value(0) gives nullptr for an empty list, so a test can check for absence without a bounds
    // check.
    QQuickItem *find(const QString &name) const { return all(name).value(0); }
    QQuickItem *row(const QString &name) const
    {
        // This searches delegates, not the model: a row scrolled far out of view has no delegate
        // and gives nullptr.
        for (QQuickItem *item : all("fileRow"))
            if (QQmlProperty::read(item, "name").toString() == name) return item;
        return nullptr;
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (QQuickItem *item : all("fileRow")) names << QQmlProperty::read(item, "name").toString();
        return names;
    }
    // Selection, search text, list mode and the panel flag live in this QML object, not in the
    // wrapper, so tests read and write them here.
    QObject *viewState() const { return QQmlProperty::read(screen, "viewState").value<QObject *>(); }
    QString text(QQuickItem *item) const { return QQmlProperty::read(item, "text").toString(); }
    QPoint centre(QQuickItem *item) const
    {
        // QTest wants window coordinates, and for an item in this window those are the scene
        // coordinates.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        // A failed ASSERT returns from this helper only; the test is marked as failed but its body
        // goes on. The event is sent by position, so a disabled item can be clicked as well.
        ASSERT_TRUE(item);
        QTest::mouseClick(window, button, Qt::NoModifier, centre(item));
    }
    void doubleClick(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre(item));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window, k, modifiers); }
    // Lets a pop-up finish its opening or closing transition before the next input.
    void settle() { testing_support::spin(std::chrono::milliseconds(400)); }
    void type(const QString &text)
    {
        // Keys go to whatever has focus, so the field must have it before this runs. Characters
        // outside Latin-1 cannot be typed this way, as toLatin1() turns them into zero.
        for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    }
    void focusBrowser()
    {
        // Does nothing on pages without the key handler item.
        QQuickItem *keys = find("browserKeys");
        if (keys) keys->forceActiveFocus();
    }
    void browse(const QString &path = "/srv/www")
    {
        wrapper->browse(path, sampleRows());
        // Delegates may appear some time after the model reset, so the helper returns once the
        // first sample row exists.
        ASSERT_TRUE(waitUntil([&] { return row("src") != nullptr; }));
    }
    bool enabled(const QString &name) const
    {
        // A missing or hidden item counts as not enabled, so a false answer alone does not show
        // that the button is there.
        QQuickItem *item = find(name);
        return item && item->isEnabled();
    }
    // Visible entries of the open row menu, by objectName.
    QStringList menuEntries() const
    {
        QStringList names;
        // An entry that does not apply may be collapsed to zero height and still count as visible,
        // hence the height check. The names come out in this fixed order whatever the order on
        // screen, so expected lists must follow it.
        for (const char *entry : {"menuPreview", "menuDownload", "menuExtract", "menuEdit", "menuRename",
                                  "menuProperties", "menuDelete"})
            if (QQuickItem *item = find(entry); item && item->height() > 0) names << entry;
        return names;
    }
    void screenshot(const QString &name)
    {
        // Gives running transitions time to end, so the picture shows the final state.
        testing_support::spin(std::chrono::milliseconds(250));
        window->grabWindow().save(QDir(testing_support::artifactDir()).filePath(name + ".png"));
    }
    void setDark(bool dark)
    {
        // A QML function with an untyped parameter is seen from C++ as taking a QVariant; passing
        // a plain bool would not match its signature.
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
    }

    // Outlives the engine, as the route's wrapper outlives its page.
    std::unique_ptr<StandInWrapper> wrapper;
    QQmlApplicationEngine qml;
    // Both pointers are borrowed from the scene, which the engine owns.
    QQuickWindow *window = nullptr;
    QQuickItem *screen = nullptr;
};

} // namespace

TEST_F(BrowserViewTest, BackAndUpAreDisabledAtRootAndLeadToTheParent)
{
    wrapper->browse("/", sampleRows());
    ASSERT_TRUE(waitUntil([&] { return find("goUpButton") != nullptr; }));
    EXPECT_FALSE(enabled("goBackButton"));
    EXPECT_FALSE(enabled("goUpButton"));
    // The click still reaches the disabled button's position; what counts is that no call comes
    // out of it.
    click(find("goUpButton"));
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());

    wrapper->set("currentPath", "/srv/www");
    ASSERT_TRUE(waitUntil([&] { return enabled("goUpButton"); }));
    EXPECT_TRUE(enabled("goBackButton"));
    click(find("goUpButton"));
    click(find("goBackButton"));
    wrapper->set("currentPath", "/srv");
    click(find("goUpButton"));
    // The wrapper records navigate without moving, so Up and Back are both pressed at /srv/www and
    // both give /srv. Only after the path is set to /srv by hand does Up give "/", and not an
    // empty path.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv", "navigate:/srv", "navigate:/"}));
}

TEST_F(BrowserViewTest, BreadcrumbItemsNavigateToTheirPaths)
{
    browse("/srv/www/site");
    const QList<QQuickItem *> crumbs = all("breadcrumbItem");
    QStringList labels;
    for (QQuickItem *crumb : crumbs) labels << text(crumb);
    ASSERT_EQ(labels, QStringList({"/", "srv", "www", "site"}));
    EXPECT_TRUE(QQmlProperty::read(crumbs[3], "isCurrent").toBool());

    click(crumbs[2]);
    click(crumbs[3]); // the current folder is not clickable
    click(crumbs[0]);
    click(crumbs[1]);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv/www", "navigate:/", "navigate:/srv"}));
}

TEST_F(BrowserViewTest, SearchFiltersTheRowsAndCountsThem)
{
    browse();
    ASSERT_EQ(rowNames().size(), 8);
    EXPECT_EQ(find("resultsBar"), nullptr);

    key(Qt::Key_F, Qt::ControlModifier);
    // Typing before the field has focus would send the letters to the browser's own key handling.
    ASSERT_TRUE(waitUntil([&] { QQuickItem *input = find("searchInput"); return input && input->hasActiveFocus(); }));
    EXPECT_EQ(find("searchButton"), nullptr); // the field replaces the button
    type("LOG");
    // On failure the streamed values tell apart a field that missed the keys, a query that did not
    // follow the field and rows that did not follow the query.
    ASSERT_TRUE(waitUntil([&] { return rowNames() == QStringList({"Logs", "access.log"}); }))
        << rowNames().join(",").toStdString() << " query "
        << QQmlProperty::read(viewState(), "searchQuery").toString().toStdString() << " count "
        << QQmlProperty::read(viewState(), "resultCount").toInt() << " field "
        << QQmlProperty::read(find("searchField"), "text").toString().toStdString();
    EXPECT_EQ(text(find("resultsText")), "2 results for \"LOG\"");
    EXPECT_TRUE(find("fileListHeader"));
    key(Qt::Key_Return); // submitting keeps the focus in the field and opens nothing
    EXPECT_TRUE(find("searchInput")->hasActiveFocus());
    screenshot("browser_search_light");

    // The text is appended to what is there, so the query becomes LOGzz.
    type("zz");
    ASSERT_TRUE(waitUntil([&] { return find("fileListEmpty") != nullptr; }));
    EXPECT_EQ(text(find("fileListEmptyText")), "No files match \"LOGzz\"");

    // The link both empties the query and closes the field, and all eight rows return.
    click(find("clearSearchLink"));
    ASSERT_TRUE(waitUntil([&] { return rowNames().size() == 8; }));
    EXPECT_EQ(find("searchField"), nullptr);
    EXPECT_EQ(QQmlProperty::read(viewState(), "searchQuery").toString(), "");
    // Filtering is the view's own work: neither the search nor its Enter key reached the wrapper.
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
}

TEST_F(BrowserViewTest, RowMenuOffersWhatTheRowAllows)
{
    browse();
    // The entries must be listed in the order menuEntries() uses.
    struct Case
    {
        const char *row;
        bool canExtract;
        QStringList entries;
    };
    // The two backup.zip cases differ just in canExtract, so the missing Extract entry is down to
    // the wrapper's flag. Edit is expected for index.html but not for photo.png, though both can
    // be previewed.
    const Case cases[] = {
        {"backup.zip", true, {"menuDownload", "menuExtract", "menuRename", "menuProperties", "menuDelete"}},
        {"backup.zip", false, {"menuDownload", "menuRename", "menuProperties", "menuDelete"}},
        {"index.html", true, {"menuPreview", "menuDownload", "menuEdit", "menuRename", "menuProperties", "menuDelete"}},
        {"photo.png", true, {"menuPreview", "menuDownload", "menuRename", "menuProperties", "menuDelete"}},
        {"data.bin", true, {"menuDownload", "menuRename", "menuProperties", "menuDelete"}},
    };
    for (const Case &c : cases) {
        wrapper->set("canExtractArchives", c.canExtract);
        click(row(c.row), Qt::RightButton);
        // Rename is in every case's list, so it serves as the sign that the menu is open, and
        // further down that it has closed.
        ASSERT_TRUE(waitUntil([&] { return find("menuRename") != nullptr; })) << c.row;
        EXPECT_EQ(menuEntries(), c.entries) << c.row;
        if (QString(c.row) == "index.html") {
            EXPECT_EQ(text(find("menuItemHint")), "Space");
            screenshot("browser_row_menu_light");
        }
        key(Qt::Key_Escape);
        // The menu has to be gone before the next right click, or that click could go to the
        // closing pop-up and not to the row.
        ASSERT_TRUE(waitUntil([&] { return find("menuRename") == nullptr; }));
    settle();
    }

    // The entries call the wrapper with the row's name.
    click(row("backup.zip"), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("menuExtract") != nullptr; }));
    // The entry already exists while the menu is still opening, so the click waits until the
    // transition is over.
    settle();
    click(find("menuExtract"));
    ASSERT_TRUE(waitUntil([&] { return find("menuRename") == nullptr; }));
    settle();
    click(row("index.html"), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("menuEdit") != nullptr; }));
    settle();
    click(find("menuEdit"));
    // The list was not emptied before, so this also shows that opening and dismissing the menus in
    // the cases above called nothing.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileExtract:backup.zip", "fileEdit:index.html"}));
}

TEST_F(BrowserViewTest, KeysActOnTheSingleSelectedRow)
{
    browse();
    click(row("photo.png"));
    // The keys act on the selection, so it must have taken effect before the first one is sent.
    ASSERT_TRUE(waitUntil([&] { return QQmlProperty::read(row("photo.png"), "isSelected").toBool(); }));
    key(Qt::Key_Space);
    key(Qt::Key_I, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(wrapper->takeCalls(),
              QStringList({"filePreview:photo.png", "fileProperties:photo.png", "fileOpen:photo.png"}));

    // Two selected: Ctrl+I, Enter and Space do nothing.
    click(row("access.log"));
    // A plain click on another row adds to the selection, so photo.png and access.log are now both
    // selected.
    ASSERT_EQ(QQmlProperty::read(viewState(), "selectedCount").toInt(), 2);
    key(Qt::Key_I, Qt::ControlModifier);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    key(Qt::Key_Delete);
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
    // Delete on two rows must not even open the confirmation; an empty call list alone would not
    // show that.
    EXPECT_EQ(find("confirmButton"), nullptr);

    // Escape clears the selection; a folder opens into the current path.
    key(Qt::Key_Escape);
    EXPECT_EQ(QQmlProperty::read(viewState(), "selectedCount").toInt(), 0);
    click(row("src"));
    // This is the keypad's Enter; Return was used above, and both must open the row.
    key(Qt::Key_Enter);
    key(Qt::Key_Space); // a folder has no preview
    key(Qt::Key_R, Qt::ControlModifier);
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv/www/src", "refresh", "newFile", "newFile"}));

    // Double clicks open too.
    doubleClick(row("Logs"));
    // The first double click only recorded its navigate call, so the same folder is still listed
    // and index.html is there to click.
    doubleClick(row("index.html"));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv/www/Logs", "fileOpen:index.html"}));
}

TEST_F(BrowserViewTest, EscapeClosesTheSearchAndKeepsTheSelection)
{
    browse();
    click(row("access.log"));
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { QQuickItem *input = find("searchInput"); return input && input->hasActiveFocus(); }));
    type("acc");
    ASSERT_TRUE(waitUntil([&] { return rowNames() == QStringList({"access.log"}); }));
    // Without a search, Escape clears the selection, as the keys test shows. With the search open
    // it must close just the search.
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return find("searchField") == nullptr; }));
    // Read from the view's state by name, so the check does not depend on which delegates exist at
    // this moment.
    EXPECT_EQ(QQmlProperty::read(viewState(), "selectedNames").toStringList(), QStringList({"access.log"}));
    EXPECT_TRUE(waitUntil([&] { return rowNames().size() == 8; }));
    EXPECT_TRUE(QQmlProperty::read(row("access.log"), "isSelected").toBool());
    // The keys are the browser's again.
    key(Qt::Key_Return);
    // No call to focusBrowser() comes before the key: closing the search must itself give the
    // focus back.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileOpen:access.log"}));
}

TEST_F(BrowserViewTest, DeleteAsksFirstAndRenameValidates)
{
    browse();
    click(row("index.html"));
    ASSERT_EQ(QQmlProperty::read(viewState(), "selectedNames").toStringList(), QStringList({"index.html"}));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") != nullptr; }));
    settle();
    // The Delete key alone must not reach the wrapper; that is left to the confirm button.
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
    screenshot("browser_delete_dialog_light");
    // The dialog is looked up in the object tree, as find() returns only visible items. The
    // pointer is used again below for the folder, after the dialog has been closed and reopened.
    QObject *dialog = qml.rootObjects().first()->findChild<QObject *>("deleteDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, "title").toString(), "Delete File");
    EXPECT_EQ(QQmlProperty::read(dialog, "message").toString(), "Are you sure you want to delete \"index.html\"?");
    click(find("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") == nullptr; }));
    settle();
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());

    // A folder, from its menu, confirmed.
    click(row("Logs"), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("menuDelete") != nullptr; }));
    settle();
    click(find("menuDelete"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") != nullptr; }));
    settle();
    // The same dialog object must change its title and message to suit a folder.
    EXPECT_EQ(QQmlProperty::read(dialog, "title").toString(), "Delete Folder");
    EXPECT_EQ(QQmlProperty::read(dialog, "message").toString(),
              "Are you sure you want to delete the folder \"Logs\" and all its contents?");
    click(find("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return !wrapper->calls.isEmpty(); }));
    // The menu acts on the row it was opened on, Logs, although index.html is the selected row.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDelete:Logs"}));

    // Without confirmation: at once (Backspace works like Delete).
    wrapper->set("confirmDelete", false);
    testing_support::spin(std::chrono::milliseconds(200)); // the dialog's exit transition
    focusBrowser();
    // The key acts on the selection, which is still index.html from the first click: the right
    // click on Logs did not change it. The focus had to be put back first, as the dialog had taken
    // it.
    key(Qt::Key_Backspace);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDelete:index.html"}));

    // Rename: "/" is refused, the result is trimmed; an unchanged name does nothing.
    click(row("access.log"), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("menuRename") != nullptr; }));
    settle();
    click(find("menuRename"));
    // Waits for focus as well as for the field, since the next step types into it.
    ASSERT_TRUE(waitUntil([&] { QQuickItem *field = find("inputField"); return field && field->hasActiveFocus(); }));
    QObject *rename = qml.rootObjects().first()->findChild<QObject *>("renameDialog");
    EXPECT_EQ(QQmlProperty::read(rename, "title").toString(), "Rename File");
    EXPECT_EQ(QQmlProperty::read(rename, "text").toString(), "access.log");
    type("logs/old");
    key(Qt::Key_Return);
    // A refused name keeps the dialog open with its message. Had it reached the wrapper, the call
    // would turn up as an extra entry in the check of the successful rename.
    ASSERT_TRUE(waitUntil([&] { return find("errorText") != nullptr; }));
    EXPECT_EQ(text(find("errorText")), "Name cannot contain / or \\");
    screenshot("browser_rename_dialog_light");
    // Writing the property replaces the whole text, so the input is exact: two spaces before the
    // name and one after, which trimming turns into access-old.log.
    QQmlProperty::write(rename, "text", "  access-old.log ");
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !wrapper->calls.isEmpty(); }));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileRename:access.log,access-old.log"}));

    testing_support::spin(std::chrono::milliseconds(200));
    // The wrapper only recorded the rename, so the row still carries its old name.
    click(row("access.log"), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("menuRename") != nullptr; }));
    settle();
    click(find("menuRename"));
    ASSERT_TRUE(waitUntil([&] { return find("inputField") != nullptr; }));
    settle();
    // The field holds the current name, so Return submits it unchanged: the dialog must close
    // without a call.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return find("inputField") == nullptr; }));
    settle();
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
}

TEST_F(BrowserViewTest, WelcomeAndErrorStatesOfferOnlyWhatTheWrapperGives)
{
    // Welcome: no file actions; Refresh connects.
    ASSERT_TRUE(waitUntil([&] { return find("welcomeState") != nullptr; }));
    EXPECT_FALSE(enabled("uploadButton"));
    EXPECT_FALSE(enabled("newFolderButton"));
    EXPECT_FALSE(enabled("newFileButton"));
    EXPECT_FALSE(enabled("goUpButton"));
    EXPECT_TRUE(enabled("refreshButton"));
    // Of these actions only Refresh may leave a trace. The clicks on the disabled buttons and the
    // Ctrl+N shortcut must all come to nothing.
    click(find("refreshButton"));
    click(find("uploadButton"));
    click(find("newFolderButton"));
    focusBrowser();
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"refresh"}));
    screenshot("browser_welcome_light");

    // Error: the card with Retry and Edit Server; Refresh is not offered.
    wrapper->set("showWelcome", false);
    wrapper->set("error", "Connection refused: the server's identity was not accepted.");
    wrapper->set("canRetry", true);
    ASSERT_TRUE(waitUntil([&] { return find("errorCard") != nullptr; }));
    EXPECT_EQ(find("welcomeState"), nullptr);
    EXPECT_EQ(text(find("errorText")), "Connection refused: the server's identity was not accepted.");
    EXPECT_FALSE(enabled("refreshButton"));
    EXPECT_FALSE(enabled("uploadButton"));
    click(find("retryButton"));
    click(find("editServerButton"));
    // Edit Server passes the wrapper's serverId, which is still its default "1".
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"retry", "serverEdit:1"}));
    screenshot("browser_error_light");

    // Page states before the browser.
    wrapper->set("pageState", "connecting");
    ASSERT_TRUE(waitUntil([&] { return find("connectingText") != nullptr; }));
    EXPECT_EQ(text(find("connectingText")), "Connecting to server...");
    // In the other page states the browser is not shown at all, toolbar included.
    EXPECT_EQ(find("browserToolbar"), nullptr);
    // The message is set before the state, so it is already there when the failure page appears.
    wrapper->set("pageError", "disk full");
    wrapper->set("pageState", "serversFailed");
    ASSERT_TRUE(waitUntil([&] { return find("pageError") != nullptr; }));
    EXPECT_EQ(text(find("pageError")), "Error: disk full");
}

TEST_F(BrowserViewTest, DroppedFilesUploadOnlyWhileConnected)
{
    // The events hold only a pointer to the mime data, so it must outlive both lambdas.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/report.pdf"), QUrl::fromLocalFile("/tmp/photos")});
    const QPoint at(700, 400);
    const auto dragIn = [&] {
        // The events go straight to the window, with no real drag from the desktop. An enter must
        // come before each drop, since Qt Quick delivers the drop to the item that accepted the
        // enter.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
    };
    const auto drop = [&] {
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
    };

    // Welcome: the overlay shows, the drop does nothing.
    dragIn();
    ASSERT_TRUE(waitUntil([&] { return find("dropOverlay") != nullptr; }));
    drop();
    ASSERT_TRUE(waitUntil([&] { return find("dropOverlay") == nullptr; }));
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());

    browse("/var/www");
    dragIn();
    ASSERT_TRUE(waitUntil([&] { return find("dropOverlay") != nullptr; }));
    EXPECT_EQ(text(find("dropMessage")), "Files will be uploaded to /var/www");
    EXPECT_EQ(text(find("dropTitle")), "Drop files to upload");
    screenshot("browser_drop_light");
    // Leaving must hide the overlay without an upload; the single filesDropped entry below
    // confirms it.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    ASSERT_TRUE(waitUntil([&] { return find("dropOverlay") == nullptr; }));
    dragIn();
    drop();
    ASSERT_TRUE(waitUntil([&] { return find("dropOverlay") == nullptr; }));
    // Both URLs arrive in one call, as local paths and in the order they were dropped.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"filesDropped:/tmp/report.pdf,/tmp/photos"}));
}

TEST_F(BrowserViewTest, SidebarServersTreeAndFooter)
{
    browse();
    wrapper->set("isNodeJsSupported", true);
    // The favourite is in its own section; the browsed server shows its tree.
    ASSERT_TRUE(waitUntil([&] { return find("favoritesSection") != nullptr; }));
    QStringList names;
    for (QQuickItem *entry : all("serverEntry")) names << QQmlProperty::read(entry, "name").toString();
    // Backups is second in the model but comes first here, because the favourites section stands
    // above the other servers.
    EXPECT_EQ(names, QStringList({"Backups", "Production", "Legacy FTP"}));
    EXPECT_EQ(all("folderTreeRow").size(), 3);
    // find() returns the first match, which belongs to Backups; its "ftps" is shown in capitals.
    EXPECT_EQ(text(find("serverProtocol")), "FTPS");

    // Indexes follow the order checked above, so entry 2 is Legacy FTP with id 3, and tree row 0
    // is /srv.
    click(all("serverEntry")[2]);
    click(all("folderTreeRow")[0]);
    click(all("folderTreeToggle")[0]); // /srv/www: collapsed, with a toggle
    click(find("nodeJsItem"));
    click(find("settingsItem"));
    click(find("sidebarAddServer"));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"serverSelect:3", "navigate:/srv", "folderExpand:/srv/www",
                                                 "openNodeJs", "openSettings", "addServer"}));

    // A server's menu: Disconnect only while connected.
    click(all("serverEntry")[1], Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("serverEditItem") != nullptr; }));
    settle();
    ASSERT_TRUE(find("serverDisconnectItem"));
    click(find("serverDisconnectItem"));
    ASSERT_TRUE(waitUntil([&] { return find("serverEditItem") == nullptr; }));
    settle();
    click(all("serverEntry")[0], Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return find("serverEditItem") != nullptr; }));
    settle();
    // Entry 0 is Backups. Finding the Edit item first shows that the menu is open, so the missing
    // Disconnect is not just a menu that has yet to appear.
    EXPECT_EQ(find("serverDisconnectItem"), nullptr); // hidden: not connected
    click(find("serverDeleteItem"));
    // Counts two calls because the Disconnect from the previous menu has not been taken yet.
    EXPECT_TRUE(waitUntil([&] { return wrapper->calls.size() == 2; }));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"serverDisconnect:1", "serverDelete:2"}));

    // The tree toggle hides the tree; collapsing the sidebar narrows it.
    click(find("serverTreeToggle"));
    ASSERT_TRUE(waitUntil([&] { return all("folderTreeRow").isEmpty(); }));
    click(find("sidebarToggle"));
    // Waits for the final width, as the sidebar may pass through others on its way; the app name
    // is hidden once it is narrow.
    ASSERT_TRUE(waitUntil([&] { return find("browserSidebar")->width() == 64; }));
    EXPECT_EQ(find("sidebarAppName"), nullptr);
}

TEST_F(BrowserViewTest, ScreensInBothThemes)
{
    browse();
    // One upload under way and one download waiting give the panel two different rows. The shifts
    // write sizes in binary units: 4 << 20 is 4,194,304 and 512 << 10 is 524,288.
    TransferItemData active{"t1", "site.tar.gz", TransferDirection::upload, TransferItemStatus::active,
                            4 << 20, 1 << 20, 512 << 10, std::nullopt};
    TransferItemData queued{"t2", "photo.png", TransferDirection::download, TransferItemStatus::pending, 2048, 0, 0,
                            std::nullopt};
    wrapper->transfers->setItems({active, queued});
    wrapper->set("isSSHConsoleSupported", true);
    // Waits for the panel's full height, so the screenshots do not catch it half open.
    ASSERT_TRUE(waitUntil([&] { QQuickItem *box = find("bottomPanelBox"); return box && box->height() == 200; }));
    click(row("index.html"));
    // Dark comes last on purpose of the order: the loop leaves the dark theme and the grid on, and
    // both the tile checks and the dark welcome screenshot below need that.
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QString theme = dark ? "dark" : "light";
        QQmlProperty::write(viewState(), "listMode", 0);
        screenshot("browser_list_" + theme);
        QQmlProperty::write(viewState(), "listMode", 1);
        ASSERT_TRUE(waitUntil([&] { return !all("fileTile").isEmpty(); }));
        screenshot("browser_grid_" + theme);
    }
    // Grid tiles: at most 120 wide, width : height 0.9.
    QQuickItem *tile = all("fileTile").first();
    EXPECT_LE(tile->width(), 120);
    // At the full width of 120 a tile is thus about 133 high.
    EXPECT_NEAR(tile->width() / tile->height(), 0.9, 0.01);
    click(tile);
    // The second tile is Logs, the second sample row. The single click before it must only select,
    // so one navigate call is all that is expected.
    doubleClick(all("fileTile")[1]);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv/www/Logs"}));

    // The panel's own toggle flips the view's flag.
    click(find("transfersPanelToggle"));
    ASSERT_TRUE(waitUntil([&] { return !QQmlProperty::read(viewState(), "panelExpanded").toBool(); }));

    wrapper->set("showWelcome", true);
    wrapper->set("isConnected", false);
    // With no transfers and no connection the bottom panel must go too, so the wait below covers
    // both changes.
    wrapper->transfers->setItems({});
    ASSERT_TRUE(waitUntil([&] { return find("welcomeState") != nullptr && find("bottomPanelBox") == nullptr; }));
    screenshot("browser_welcome_dark");
    setDark(false);
}

TEST_F(BrowserViewTest, AHundredThousandRowsMakeOnlyTheVisibleDelegates)
{
    QList<QVariantMap> rows;
    rows.reserve(100000);
    // The index is padded to six digits, so 42 gives file-000042.txt and the last row is
    // file-099999.txt.
    for (int i = 0; i < 100000; ++i) rows.append(fileRow(QString("file-%1.txt").arg(i, 6, 10, QChar('0')), false));
    // Calls the wrapper directly, as the fixture's browse() would load the sample rows.
    wrapper->browse("/big", rows);
    ASSERT_TRUE(waitUntil([&] { return row("file-000000.txt") != nullptr; }));
    QQuickItem *list = find("fileListView");
    ASSERT_TRUE(list);
    // The bound is far below the row count but leaves room for rows the list keeps ready outside
    // the visible area.
    EXPECT_LT(all("fileRow").size(), 60);

    // Jumps straight to the last row. The second count then shows that delegates from the top do
    // not pile up.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return row("file-099999.txt") != nullptr; }));
    EXPECT_LT(all("fileRow").size(), 60);

    // Search over all of them.
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return find("searchInput") != nullptr; }));
    type("99999");
    // Five nines in a row occur in just one padded number, 099999, so exactly one row may remain,
    // and the text below must use the singular.
    ASSERT_TRUE(waitUntil([&] { return rowNames() == QStringList({"file-099999.txt"}); }));
    EXPECT_EQ(text(find("resultsText")), "1 result for \"99999\"");
}

