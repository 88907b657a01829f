// The compact browser on a real X server, inside the real browser screen,
// over the stand-in route wrapper: the window narrowed and widened while
// connected (same folder, same selection, no new connection), rows folders
// first, taps, the action sheet, the overflow menu, multi-selection with
// bulk download and delete, the back action, the welcome and error states,
// the transfers badge. Screenshots in both themes go to the test artefacts.
#include "base/lifetimes/qmlsingleton.h"
#include "core/router/approuter.h"
#include "core/theme/vxfonts.h"
#include "l10n/applocalizations.h"
#include "standinwrapper.h"
#include "testsupport.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest/QtTest>
#include <gtest/gtest.h>
#include <memory>

using browser_test::fileRow;
using browser_test::serverRow;
using browser_test::StandInWrapper;
using testing_support::waitUntil;

namespace {

// FileBrowserScreen starts without a wrapper; SetUp finds it by the objectName "screen" and writes
// the wrapper in afterwards. setDark gives C++ a way to reach the theme singleton, and the
// snackbar host shows the message that the back test waits for.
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
    VXSnackbarHost {}
}
)";

// One width for each layout. kWide equals the width in kScene, so a test starts in the wide view
// until it calls narrow().
constexpr int kNarrow = 400;
constexpr int kWide = 1200;

// Three folders and five files, out of display order on purpose so that sorting shows.
// "backup.zip" is a folder with an archive's name, so a check on the extension alone would wrongly
// offer to extract it. Tests count on eight rows in total.
QList<QVariantMap> sampleRows()
{
    return {fileRow("src", true),         fileRow("Logs", true),        fileRow("backup.zip", true),
            fileRow("access.log", false), fileRow("index.html", false), fileRow("photo.png", false),
            fileRow("data.bin", false),   fileRow(".env", false)};
}

// Walks the visual tree depth first, a parent before its children, and stops at an invisible item,
// so its whole subtree is skipped. Opacity is not looked at: an item faded to 0 is still
// collected. Matches are appended to whatever the list already holds.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class CompactBrowserTest : public ::testing::Test
{
protected:
    // The router must be in place and at its route before the scene loads, because the screen may
    // ask for it while being created. A failed assertion here skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        // The tests compare visible texts word for word, so the language is fixed to English
        // whatever the machine's locale.
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnex"));
        VXFonts::install();
        router = std::make_unique<AppRouter>(nullptr);
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        // Hands QML the fixture's own router, so the location the tests read is the one the screen
        // changes. The unique_ptr keeps ownership.
        QmlSingleton<AppRouter>::provide([this] { return router.get(); });
        router->go("/browser/1");
        ASSERT_TRUE(waitUntil([&] { return router->location() == "/browser/1"; }));

        wrapper = std::make_unique<StandInWrapper>();
        // Id "1" matches the route "/browser/1": its name "Production" is the title expected in
        // the compact view, and its id comes back in calls such as "serverEdit:1".
        wrapper->servers->setRows({serverRow("1", "Production", "sftp", true, false, true, true),
                                   serverRow("2", "Backups", "ftps", false, true, false, false)});
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The URL serves as the base for the in-memory source. If the QML fails to load there are
        // no root objects, which the next line catches.
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/browser-test/Scene.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        window->requestActivate();
        // Key events and hasActiveFocus() depend on an active window, so nothing is typed before
        // the X server has granted it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        screen = window->findChild<QQuickItem *>("screen");
        ASSERT_TRUE(screen);
        // Passed as a plain QObject pointer, the type the folder test reads back to check that the
        // screen still holds the same wrapper.
        QQmlProperty::write(screen, "wrapper", QVariant::fromValue<QObject *>(wrapper.get()));
    }
    // Some tests end in the dark theme, and a failed assertion can stop one midway, so the light
    // theme is restored here.
    void TearDown() override { setDark(false); }

    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out;
    }
    // value(0) gives null for an empty list, so null means that no visible item has the name; a
    // hidden one may still exist. With several matches the first in tree order wins.
    QQuickItem *find(const QString &name) const { return all(name).value(0); }
    QStringList names(const QString &objectName) const
    {
        QStringList out;
        for (QQuickItem *item : all(objectName)) out << QQmlProperty::read(item, "name").toString();
        return out;
    }
    // Finds a row of the compact list by its file name; wideRow does the same for the wide view.
    // Because hidden items are skipped, a null from one of them also tells that its layout is not
    // showing.
    QQuickItem *row(const QString &name) const
    {
        for (QQuickItem *item : all("compactRow"))
            if (QQmlProperty::read(item, "name").toString() == name) return item;
        return nullptr;
    }
    QQuickItem *wideRow(const QString &name) const
    {
        for (QQuickItem *item : all("fileRow"))
            if (QQmlProperty::read(item, "name").toString() == name) return item;
        return nullptr;
    }
    QObject *viewState() const { return QQmlProperty::read(screen, "viewState").value<QObject *>(); }
    // Read from the view state, which both layouts share, so it can be compared across a resize.
    // The names do not come in click order: index.html then access.log gives access.log first.
    QStringList selection() const { return QQmlProperty::read(viewState(), "selectedNames").toStringList(); }
    QString text(QQuickItem *item) const { return item ? QQmlProperty::read(item, "text").toString() : QString(); }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // A point on the row's name, clear of its "More actions" button.
    QPoint onName(QQuickItem *item) const { return item->mapToScene(QPointF(90, item->height() / 2)).toPoint(); }
    // A fatal assertion returns from this helper alone. The test is marked as failed but goes on
    // after the call, so a missing item shows up here and not as a crash in centre().
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(item));
    }
    void tap(const QString &rowName)
    {
        QQuickItem *item = row(rowName);
        ASSERT_TRUE(item) << rowName.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onName(item));
    }
    // Holds the button until the selection bar appears, so no press duration is written down here.
    // Call it outside selection mode: with the bar already visible the wait ends at once and the
    // press is just a short tap.
    void longPress(const QString &rowName)
    {
        QQuickItem *item = row(rowName);
        ASSERT_TRUE(item) << rowName.toStdString();
        const QPoint at = onName(item);
        // Not taken for the second half of a double click on the same row.
        testing_support::spin(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") != nullptr; }));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        settle(); // the selection bar lays out its buttons
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, Qt::Key(k), modifiers);
    }
    // Sends one key click per character, through Latin-1, so keep the text to characters that
    // exist there.
    void type(const QString &text)
    {
        for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    }
    // Lets a pop-up finish its opening or closing transition before the next input.
    void settle() { testing_support::spin(std::chrono::milliseconds(400)); }
    // The X server handles a resize asynchronously. Waiting for the screen item's width, not the
    // window's, makes sure the new size has reached the QML layout.
    void resize(int width)
    {
        window->resize(width, 760);
        ASSERT_TRUE(waitUntil([&] { return screen->width() == width; }));
    }
    void narrow()
    {
        resize(kNarrow);
        ASSERT_TRUE(waitUntil([&] { return find("compactBrowser") != nullptr; }));
    }
    // The rows are set before narrowing, so the compact view appears with a folder already listed.
    // narrow() returns once the view is visible; the rows may come a little later, hence the
    // second wait.
    void browse(const QString &path = "/srv/www")
    {
        wrapper->browse(path, sampleRows());
        narrow();
        ASSERT_TRUE(waitUntil([&] { return row("src") != nullptr; }));
    }
    // Searches inside the row, because other rows have a button of the same name and find() would
    // return the first one in the window. sheetRename serves as the sign of an open sheet, as it
    // is among the entries expected for every row tested.
    void openSheet(const QString &rowName)
    {
        QQuickItem *item = row(rowName);
        ASSERT_TRUE(item);
        QQuickItem *more = nullptr;
        QList<QQuickItem *> buttons;
        collect(item, "rowMoreButton", buttons);
        more = buttons.value(0);
        click(more);
        ASSERT_TRUE(waitUntil([&] { return find("sheetRename") != nullptr; }));
        settle();
    }
    // Visible items of the open action sheet, by objectName.
    QStringList sheetEntries() const
    {
        QStringList entries;
        // The result follows the order of this array, not the position on the screen. Comparing it
        // checks which entries are visible, not how the sheet arranges them.
        for (const char *entry : {"sheetPreview", "sheetDownload", "sheetEdit", "sheetRename", "sheetExtract",
                                  "sheetProperties", "sheetDelete"})
            if (find(entry)) entries << entry;
        return entries;
    }
    void screenshot(const QString &name)
    {
        // Gives a theme change or a transition time to be drawn before the window is grabbed.
        testing_support::spin(std::chrono::milliseconds(250));
        window->grabWindow().save(QDir(testing_support::artifactDir()).filePath(name + ".png"));
    }
    void setDark(bool dark)
    {
        // An untyped QML parameter is a QVariant to the meta-object system, so the argument must
        // be passed as one for the call to match. The window is null if SetUp stopped early.
        if (window) QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
    }

    // Members are destroyed in reverse order: the engine with its window first, then the wrapper,
    // then the router. Keep the engine below both, since its objects use them.
    std::unique_ptr<AppRouter> router;
    // Outlives the engine, as the route's wrapper outlives its page.
    std::unique_ptr<StandInWrapper> wrapper;
    QQmlApplicationEngine qml;
    // Both point into the engine's object tree and are not owned here.
    QQuickWindow *window = nullptr;
    QQuickItem *screen = nullptr;
};

} // namespace

TEST_F(CompactBrowserTest, NarrowingAndWideningKeepsFolderSelectionAndConnection)
{
    wrapper->browse("/srv/www", sampleRows());
    ASSERT_TRUE(waitUntil([&] { return wideRow("index.html") != nullptr; }));
    EXPECT_EQ(find("compactBrowser"), nullptr);
    click(wideRow("index.html"));
    click(wideRow("access.log"));
    ASSERT_EQ(selection(), QStringList({"access.log", "index.html"}));

    // Narrow: the same folder and rows (folders first), the selection as multi-selection.
    narrow();
    EXPECT_EQ(find("browserToolbar"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return row("src") != nullptr; }));
    // Folders and files are each sorted without regard to case: "Logs" falls between "backup.zip"
    // and "src", where a plain byte order would put it first. The dot places ".env" ahead of the
    // letters.
    EXPECT_EQ(names("compactRow"), QStringList({"backup.zip", "Logs", "src", ".env", "access.log", "data.bin",
                                                "index.html", "photo.png"}));
    QStringList crumbs;
    for (QQuickItem *crumb : all("breadcrumbItem")) crumbs << text(crumb);
    EXPECT_EQ(crumbs, QStringList({"/", "srv", "www"}));
    EXPECT_EQ(text(find("selectedCountText")), "2 selected");
    EXPECT_TRUE(QQmlProperty::read(row("index.html"), "isSelected").toBool());
    QList<QQuickItem *> details;
    collect(row("src"), "compactRowDetail", details);
    EXPECT_TRUE(details.isEmpty()); // folders have no second line
    // The same list can be reused because the search in "src" left it empty.
    collect(row(".env"), "compactRowDetail", details);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(text(details[0]), "1.2 KB \u00b7 Today");

    // Change the selection here, then widen: the wide view shows it.
    tap("data.bin");
    tap("index.html");
    ASSERT_EQ(selection(), QStringList({"access.log", "data.bin"}));
    resize(kWide);
    ASSERT_TRUE(waitUntil([&] { return find("compactBrowser") == nullptr && wideRow("data.bin") != nullptr; }));
    EXPECT_TRUE(QQmlProperty::read(wideRow("data.bin"), "isSelected").toBool());
    EXPECT_FALSE(QQmlProperty::read(wideRow("index.html"), "isSelected").toBool());
    EXPECT_EQ(selection(), QStringList({"access.log", "data.bin"}));

    // And once more, with the search open.
    key(Qt::Key_F, Qt::ControlModifier);
    // Letters typed before the field has focus would go elsewhere.
    ASSERT_TRUE(waitUntil([&] { QQuickItem *input = find("searchInput"); return input && input->hasActiveFocus(); }));
    type("log");
    narrow();
    ASSERT_TRUE(waitUntil([&] { return find("compactSearchInput") != nullptr; }));
    EXPECT_EQ(text(find("compactSearchInput")), "log");
    // The query ignores case, so "log" finds both "Logs" and "access.log", with the folder still
    // first.
    EXPECT_TRUE(waitUntil([&] { return names("compactRow") == QStringList({"Logs", "access.log"}); }));
    resize(kWide);
    ASSERT_TRUE(waitUntil([&] { return find("searchInput") != nullptr; }));
    EXPECT_EQ(QQmlProperty::read(viewState(), "searchQuery").toString(), "log");

    // Nothing asked the wrapper for anything: no new connection, no new listing.
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
    EXPECT_EQ(QQmlProperty::read(screen, "wrapper").value<QObject *>(), wrapper.get());
    EXPECT_EQ(router->location(), "/browser/1");
}

TEST_F(CompactBrowserTest, TapsOpenFoldersPreviewFilesAndShowTheSheet)
{
    browse();
    EXPECT_EQ(text(find("compactTitle")), "Production");
    tap("src");
    tap("photo.png");
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/srv/www/src", "filePreview:photo.png"}));

    // A file without a preview opens its sheet.
    tap("data.bin");
    ASSERT_TRUE(waitUntil([&] { return find("sheetRename") != nullptr; }));
    settle();
    EXPECT_EQ(text(find("sheetTitle")), "data.bin");
    EXPECT_EQ(sheetEntries(), QStringList({"sheetDownload", "sheetRename", "sheetProperties", "sheetDelete"}));
    click(find("sheetDownload"));
    ASSERT_TRUE(waitUntil([&] { return find("sheetRename") == nullptr; }));
    settle();
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDownload:data.bin"}));

    // Entries must be written in the order sheetEntries() uses. Extraction is allowed in all the
    // cases, yet sheetExtract is expected in none: two rows are not archives and backup.zip is a
    // folder.
    struct Case
    {
        const char *row;
        bool canExtract;
        QStringList entries;
    };
    const Case cases[] = {
        {"index.html", true,
         {"sheetPreview", "sheetDownload", "sheetEdit", "sheetRename", "sheetProperties", "sheetDelete"}},
        {"backup.zip", true, {"sheetDownload", "sheetRename", "sheetProperties", "sheetDelete"}}, // a folder
        {"photo.png", true, {"sheetPreview", "sheetDownload", "sheetRename", "sheetProperties", "sheetDelete"}},
    };
    for (const Case &c : cases) {
        wrapper->set("canExtractArchives", c.canExtract);
        openSheet(c.row);
        EXPECT_EQ(sheetEntries(), c.entries) << c.row;
        if (QString(c.row) == "index.html") {
            for (const bool dark : {false, true}) {
                setDark(dark);
                screenshot(QString("compact_sheet_") + (dark ? "dark" : "light"));
            }
            setDark(false);
        }
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return find("sheetRename") == nullptr; }));
        settle();
    }

    // Items act on the row: edit, properties, rename (validated), delete (confirmed).
    openSheet("index.html");
    click(find("sheetEdit"));
    // Lets the sheet close. Otherwise the next openSheet() could take the old sheet's sheetRename
    // for the new one.
    settle();
    openSheet("index.html");
    click(find("sheetProperties"));
    settle();
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileEdit:index.html", "fileProperties:index.html"}));

    openSheet("access.log");
    click(find("sheetRename"));
    ASSERT_TRUE(waitUntil([&] { QQuickItem *field = find("inputField"); return field && field->hasActiveFocus(); }));
    settle();
    // findChild walks the QObject tree and so reaches the dialog object itself, whose title and
    // text are needed; find() sees visible items only.
    QObject *rename = window->findChild<QObject *>("compactRenameDialog");
    ASSERT_TRUE(rename);
    EXPECT_EQ(QQmlProperty::read(rename, "title").toString(), "Rename File");
    // Writing the property replaces the whole name at once. The field keeps the focus, so Return
    // still submits it. A name with a separator is refused and the dialog stays open for the next
    // try.
    QQmlProperty::write(rename, "text", "a/b");
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return find("errorText") != nullptr; }));
    EXPECT_EQ(text(find("errorText")), "Name cannot contain / or \\");
    // The spaces around the name are trimmed: " old.log " reaches the wrapper as "old.log". The
    // refused "a/b" must not appear among the calls.
    QQmlProperty::write(rename, "text", " old.log ");
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !wrapper->calls.isEmpty(); }));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileRename:access.log,old.log"}));
    settle();

    openSheet("Logs");
    click(find("sheetDelete"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") != nullptr; }));
    settle();
    QObject *dialog = window->findChild<QObject *>("compactDeleteDialog");
    EXPECT_EQ(QQmlProperty::read(dialog, "title").toString(), "Delete Folder");
    EXPECT_EQ(QQmlProperty::read(dialog, "message").toString(),
              "Are you sure you want to delete the folder \"Logs\" and all its contents?");
    click(find("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") == nullptr; }));
    settle();
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
    // With confirmation off, the same entry must reach the wrapper without a dialog.
    wrapper->set("confirmDelete", false);
    openSheet("Logs");
    click(find("sheetDelete"));
    ASSERT_TRUE(waitUntil([&] { return !wrapper->calls.isEmpty(); }));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDelete:Logs"}));
}

TEST_F(CompactBrowserTest, MultiSelectionDownloadsAndDeletesInBulk)
{
    browse();
    // Outside selection mode the check marks are present but fully transparent, so all() still
    // finds them.
    for (QQuickItem *check : all("rowCheck")) EXPECT_EQ(check->opacity(), 0);
    longPress("data.bin");
    ASSERT_TRUE(waitUntil([&] { return all("rowCheck").value(0) && all("rowCheck").value(0)->opacity() == 1; }));
    EXPECT_EQ(text(find("selectedCountText")), "1 selected");
    EXPECT_EQ(find("rowMoreButton"), nullptr);
    EXPECT_EQ(find("uploadFab") != nullptr, true);
    // Tapping the only selected row leaves the mode.
    tap("data.bin");
    ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") == nullptr; }));
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());

    longPress("data.bin");
    tap("src");
    tap("access.log");
    ASSERT_EQ(text(find("selectedCountText")), "3 selected");
    for (const bool dark : {false, true}) {
        setDark(dark);
        screenshot(QString("compact_multiselect_") + (dark ? "dark" : "light"));
    }
    setDark(false);
    // Folders are skipped; the rows go in the controller's order.
    click(find("downloadSelectedButton"));
    ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") == nullptr; }));
    // Of the three selected rows "src" is dropped. access.log comes first although data.bin was
    // picked first.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDownload:access.log", "fileDownload:data.bin"}));

    // Only folders selected: nothing to download.
    longPress("src");
    EXPECT_FALSE(find("downloadSelectedButton")->isEnabled());
    tap("Logs");
    click(find("deleteSelectedButton"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") != nullptr; }));
    settle();
    QObject *dialog = window->findChild<QObject *>("compactBulkDeleteDialog");
    EXPECT_EQ(QQmlProperty::read(dialog, "title").toString(), "Delete File");
    EXPECT_EQ(QQmlProperty::read(dialog, "message").toString(), "Delete 2 selected items?");
    click(find("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") == nullptr; }));
    settle();
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
    EXPECT_EQ(text(find("selectedCountText")), "2 selected"); // cancelled: still selecting

    // Cancelling kept src and Logs selected, so this tap makes three.
    tap("index.html");
    click(find("deleteSelectedButton"));
    ASSERT_TRUE(waitUntil([&] { return find("confirmButton") != nullptr; }));
    settle();
    click(find("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") == nullptr; }));
    // src comes before Logs, as in sampleRows(), while the list on the screen shows Logs first.
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"fileDelete:src", "fileDelete:Logs", "fileDelete:index.html"}));

    // Select all takes the rows shown; the close button leaves the mode.
    longPress("photo.png");
    click(find("selectAllButton"));
    ASSERT_TRUE(waitUntil([&] { return text(find("selectedCountText")) == "8 selected"; }));
    click(find("multiSelectClose"));
    ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") == nullptr; }));
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(CompactBrowserTest, BackLeavesModesWalksUpAndLeavesAfterASecondPressAtTheRoot)
{
    // The trailing slash matters: the parent must still come out as "/home", not "/home/user".
    browse("/home/user/");
    longPress("data.bin");
    key(Qt::Key_Back);
    ASSERT_TRUE(waitUntil([&] { return find("compactSelectionBar") == nullptr; }));
    click(find("compactSearchToggle"));
    ASSERT_TRUE(waitUntil([&] { QQuickItem *input = find("compactSearchInput"); return input && input->hasActiveFocus(); }));
    type("png");
    ASSERT_TRUE(waitUntil([&] { return names("compactRow") == QStringList({"photo.png"}); }));
    // Clearing empties the query and brings all rows back but leaves the search open; it takes the
    // back key to close it.
    click(find("compactSearchClear"));
    ASSERT_TRUE(waitUntil([&] { return names("compactRow").size() == 8; }));
    EXPECT_EQ(text(find("compactSearchInput")), "");
    key(Qt::Key_Back);
    ASSERT_TRUE(waitUntil([&] { return find("compactSearchInput") == nullptr; }));
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());

    key(Qt::Key_Back);
    key(Qt::Key_Left, Qt::AltModifier); // the desktop's own back keys
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"navigate:/home", "navigate:/home"}));

    // At the root: a message first, then leave.
    wrapper->browse("/", sampleRows());
    key(Qt::Key_Back);
    ASSERT_TRUE(waitUntil([&] { return find("snackbar") != nullptr; }));
    EXPECT_EQ(router->location(), "/browser/1");
    EXPECT_EQ(text(find("snackbarText")), "Press back again to leave this server");
    key(Qt::Key_Back);
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/servers"; }));
    EXPECT_TRUE(wrapper->takeCalls().isEmpty());
}

TEST_F(CompactBrowserTest, TitleBarMenuBadgeAndPullToRefresh)
{
    browse();
    TransferItemData active{"t1", "site.tar.gz", TransferDirection::upload, TransferItemStatus::active,
                            4 << 20, 1 << 20, 512 << 10, std::nullopt};
    QList<TransferItemData> many;
    // 150 active transfers with distinct ids, t0 to t149, exceed the badge's two digits and give
    // "99+"; the first three alone give "3".
    for (int i = 0; i < 150; ++i) {
        active.id = QString("t%1").arg(i);
        many.append(active);
    }
    wrapper->transfers->setItems(many);
    ASSERT_TRUE(waitUntil([&] { return text(find("transfersBadgeCount")) == "99+"; }));
    wrapper->transfers->setItems(many.mid(0, 3));
    ASSERT_TRUE(waitUntil([&] { return text(find("transfersBadgeCount")) == "3"; }));

    // The overflow menu: labels without key hints; items by what is offered.
    wrapper->set("isSSHConsoleSupported", true);
    click(find("compactMoreButton"));
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") != nullptr; }));
    settle();
    EXPECT_EQ(text(find("overflowRefresh")), "Refresh");
    EXPECT_EQ(text(find("overflowNewFolder")), "New Folder");
    EXPECT_TRUE(find("overflowSshConsole"));
    EXPECT_EQ(find("overflowNodeJs"), nullptr);
    screenshot("compact_menu_light");
    click(find("overflowNewFolder"));
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") == nullptr; }));
    settle();
    for (const char *item : {"overflowRefresh", "overflowNewFile", "overflowSshConsole", "overflowEditServer",
                             "overflowDisconnect", "overflowSettings"}) {
        click(find("compactMoreButton"));
        ASSERT_TRUE(waitUntil([&] { return find(item) != nullptr; })) << item;
        settle();
        click(find(item));
        ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") == nullptr; }));
        settle();
    }
    click(find("uploadFab"));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"newFolder", "refresh", "newFile", "openSSHConsole", "serverEdit:1",
                                                 "serverDisconnect:1", "openSettings", "upload"}));

    // Pulling the list down refreshes it.
    QQuickItem *list = find("compactList");
    ASSERT_TRUE(list);
    QPoint at = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    // Twenty moves of 12 pixels drag the pointer 240 pixels down, from 40 to 280 below the list's
    // top. Small timed steps make it a drag; a single jump might not be followed as one.
    for (int step = 0; step < 20; ++step) {
        at.ry() += 12;
        QTest::mouseMove(window, at, 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 16);
    ASSERT_TRUE(waitUntil([&] { return !wrapper->calls.isEmpty(); }));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"refresh"}));

    // The badge opens the transfers; the back button leaves the browser.
    click(find("transfersBadge"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/transfers"; }));
    // The scene holds the screen directly, not through the router, so its button can still be
    // clicked while the location is "/transfers".
    click(find("compactBackButton"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/browser/1"; }));
}

TEST_F(CompactBrowserTest, WelcomeAndErrorOfferOnlyWhatTheWrapperGives)
{
    // browse() is not called, so the wrapper is still in its starting state, which shows the
    // welcome panel.
    narrow();
    ASSERT_TRUE(waitUntil([&] { return find("compactWelcome") != nullptr; }));
    EXPECT_EQ(find("uploadFab"), nullptr);
    EXPECT_EQ(find("compactSearchToggle"), nullptr);
    // The panel's one button.
    QQuickItem *connect = nullptr;
    // The button is recognised by its class name, which needs no private Qt header. Should several
    // be visible, the last one found is used.
    for (QQuickItem *item : find("compactWelcome")->findChildren<QQuickItem *>())
        if (item->inherits("QQuickAbstractButton") && item->isVisible()) connect = item;
    ASSERT_TRUE(connect);
    EXPECT_EQ(text(connect), "Connect");
    click(connect);
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"refresh"}));
    click(find("compactMoreButton"));
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") != nullptr; }));
    settle();
    EXPECT_TRUE(find("overflowRefresh"));
    EXPECT_EQ(find("overflowNewFolder"), nullptr);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") == nullptr; }));
    settle();
    screenshot("compact_welcome_light");

    wrapper->set("showWelcome", false);
    wrapper->set("error", "Failed to connect to server");
    // The retry button depends on this flag, not on the error text alone, so its appearance shows
    // that the whole error state has arrived.
    wrapper->set("canRetry", true);
    ASSERT_TRUE(waitUntil([&] { return find("compactRetry") != nullptr; }));
    settle(); // the buttons' row places the one that just appeared
    EXPECT_EQ(text(find("compactErrorText")), "Failed to connect to server");
    click(find("compactRetry"));
    click(find("compactEditServer"));
    EXPECT_EQ(wrapper->takeCalls(), QStringList({"retry", "serverEdit:1"}));
    click(find("compactMoreButton"));
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") != nullptr; }));
    settle();
    // In the error state the menu offers no refresh, unlike on the welcome panel; trying again
    // goes through the retry button.
    EXPECT_EQ(find("overflowRefresh"), nullptr);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return find("overflowSettings") == nullptr; }));
    setDark(true);
    screenshot("compact_error_dark");
}
