// The compact browser's own state and decisions: rows folders first, the
// multi-selection mode and its bulk actions, taps and long presses, the back
// action with its second press at the root, menus and sheet items, labels.
#include "features/browser/compactbrowserstate.h"
#include "features/browser/compactrowsmodel.h"
#include "features/browser/filebrowserviewstate.h"
#include "l10n/applocalizations.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <optional>

namespace {

using State = CompactBrowserState;

// One listing row in short form. The defaults let a case give just a name and a folder flag, as in
// {"A", true}, which leaves both texts empty.
struct RowSpec
{
    QString name;
    bool folder = false;
    QString sizeText;
    QString modifiedText;
};

// Rows as the controller gives them.
class Rows : public QStandardItemModel
{
public:
    // Own roles start above Qt::UserRole so they cannot collide with the roles Qt reserves for
    // itself.
    enum { Name = Qt::UserRole + 1, DisplayName, IsFolder, SizeText, ModifiedText };
    explicit Rows(const QList<RowSpec> &rows)
    {
        // These names are how readers find the data: a lookup goes by "name" or "isFolder", not by
        // number, so the strings must stay as the consumers spell them.
        setItemRoleNames({{Name, "name"},
                          {DisplayName, "displayName"},
                          {IsFolder, "isFolder"},
                          {SizeText, "sizeText"},
                          {ModifiedText, "modifiedText"}});
        for (const RowSpec &row : rows) {
            auto *item = new QStandardItem;
            item->setData(row.name, Name);
            // Both name roles hold the same text, so these tests cannot tell which of the two a
            // consumer reads.
            item->setData(row.name, DisplayName);
            item->setData(row.folder, IsFolder);
            item->setData(row.sizeText, SizeText);
            item->setData(row.modifiedText, ModifiedText);
            // The model takes ownership of the item here, which is why nothing deletes it.
            appendRow(item);
        }
    }
};

class Servers : public QStandardItemModel
{
public:
    enum { Id = Qt::UserRole + 1, Name };
    Servers()
    {
        setItemRoleNames({{Id, "serverId"}, {Name, "name"}});
        // The ids are strings. "1" is the server that the fixture selects, and an id outside this
        // list, such as "9", tests the fallback title.
        for (const auto &[id, name] : {std::pair{"1", "Production"}, std::pair{"2", "Backups"}}) {
            auto *item = new QStandardItem;
            item->setData(QString(id), Id);
            item->setData(QString(name), Name);
            appendRow(item);
        }
    }
};

// Reads the names in the model's own row order. The role number is looked up by its name in the
// model passed in, so it works for any model with a "name" role, even if the numbers differ.
// Without such a role, key() yields 0, the display role, and the names would come back empty.
QStringList namesOf(QAbstractItemModel *model)
{
    const int role = model->roleNames().key("name");
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->data(model->index(row, 0), role).toString();
    return names;
}

class CompactStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts below are English, so the language is fixed before each test. The
        // localization object is shared by the whole process and would otherwise keep whatever was
        // set before.
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        view.setFiles(&files);
        view.setServers(&servers);
        view.setCurrentPath("/srv/www");
        compact.setViewState(&view);
        compact.setServerId("1");
        compact.setConnected(true);
        // The clock reads the fixture's field on every call, so a test moves time by changing now
        // and never has to wait.
        compact.setClock([this] { return now; });
    }

    // Controller order, which differs from the order shown: the compact rows become A, c, a.txt,
    // b.txt, site.tar.gz. Tests rely on that difference to tell the two orders apart, so keep the
    // rows mixed.
    Rows files{{{"b.txt", false, "1.2 KB", "Today"},
                {"A", true},
                {"a.txt", false, "", "Yesterday"},
                {"c", true},
                {"site.tar.gz", false, "4 MB", ""}}};
    Servers servers;
    FileBrowserViewState view;
    // Declared after the models and the view because members are destroyed in reverse order: this
    // object goes first, while what it points to still exists.
    State compact;
    // Milliseconds, so the two-second limit for the second back press is 2000 here.
    qint64 now = 100000;
};

} // namespace

TEST(CompactRules, ParentOfARemotePath)
{
    // A trailing slash does not count as a level: "/a/b/" and "/a/b" both give "/a". The parent of
    // a top-level folder is "/", not an empty string, while the root, an empty path and a bare
    // name have no parent at all.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"/a/b/", "/a"},   {"/a/b", "/a"}, {"/a", "/"},          {"/", std::nullopt},
        {"", std::nullopt}, {"a", std::nullopt}, {"/home/user/", "/home"}, {"a/b", "a"},
    };
    for (const auto &[path, parent] : cases)
        EXPECT_EQ(State::parentRemotePath(path), parent) << path.toStdString();
}

TEST(CompactRules, LabelsLoseTheirKeyHints)
{
    // A bracketed ending is removed when it holds a modifier key, in another language or as a
    // symbol too. Other brackets belong to the label and stay.
    const std::pair<QString, QString> cases[] = {
        {"Refresh (Ctrl+R)", "Refresh"},
        {"Search (Ctrl+F)", "Search"},
        {"New Folder (Ctrl+Shift+N)", "New Folder"},
        {"Nouveau dossier (Maj+N)", "Nouveau dossier"},
        {"Find (\u2318F)", "Find"},
        {"Open (option+O)", "Open"},
        {"Refresh (F5)", "Refresh (F5)"},      // no modifier: not a key hint
        {"Archive (tar.gz)", "Archive (tar.gz)"},
        {"Node.js", "Node.js"},
    };
    for (const auto &[label, stripped] : cases) EXPECT_EQ(State::stripShortcut(label), stripped) << label.toStdString();
}

TEST(CompactRules, OrderAndDetails)
{
    struct Case
    {
        bool leftFolder;
        QString left;
        bool rightFolder;
        QString right;
        bool before;
    };
    // The folder flag is compared before the name, so folder "z" precedes file "a". Names compare
    // without case: by raw codes 'B' (66) would come before 'a' (97). The '_' case also fixes the
    // direction of folding: '_' is 95, before 'a' but after 'A' (65), so folding to upper case
    // would fail it.
    const Case cases[] = {
        {true, "z", false, "a", true},      {false, "a", true, "z", false},  {false, "a.txt", false, "B.txt", true},
        {true, "A", true, "c", true},       {false, "_x", false, "a", true}, // by character code: '_' < 'a'
        {false, "b", false, "a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompactRowsModel::sortsBefore(c.leftFolder, c.left, c.rightFolder, c.right), c.before)
            << c.left.toStdString() << " " << c.right.toStdString();

    // The dot joins two texts and appears just when both are present, so a missing size or date
    // leaves no stray separator. A folder gets no detail even when both are given.
    EXPECT_EQ(CompactRowsModel::detailFor(false, "1.2 KB", "Today"), "1.2 KB \u00b7 Today");
    EXPECT_EQ(CompactRowsModel::detailFor(false, "", "Today"), "Today");
    EXPECT_EQ(CompactRowsModel::detailFor(false, "1.2 KB", ""), "1.2 KB");
    EXPECT_EQ(CompactRowsModel::detailFor(false, "", ""), "");
    EXPECT_EQ(CompactRowsModel::detailFor(true, "4 KB", "Today"), "");
}

TEST(CompactRules, TapsDecideByModeAndRow)
{
    struct Case
    {
        bool multi;
        bool folder;
        bool previewable;
        State::TapAction action;
    };
    // The mode is checked first, then the folder flag, then the preview. The third case shows that
    // a folder opens even if it is also marked previewable, and the sheet is what remains.
    const Case cases[] = {
        {true, true, false, State::Toggled},     {true, false, true, State::Toggled},
        {false, true, true, State::OpenFolder},  {false, false, true, State::Preview},
        {false, false, false, State::OpenSheet},
    };
    for (const Case &c : cases) EXPECT_EQ(State::decideTap(c.multi, c.folder, c.previewable), c.action);
}

TEST(CompactRules, BackDecidesByStateAndTime)
{
    struct Case
    {
        bool multi;
        bool search;
        QString path;
        // Empty means no earlier press at the root. Zero cannot stand for that, because it is a
        // valid time.
        std::optional<qint64> lastRootPress;
        qint64 now;
        State::BackAction action;
    };
    // Precedence runs from selection to search to parent folder, and time matters just at the
    // root. In the third case the last press is 100 ms old, yet "/srv" has a parent, so the answer
    // is to go up. At the root, 6999 - 5000 = 1999 still leaves, while 7000 - 5000 = 2000 does
    // not.
    const Case cases[] = {
        {true, true, "/srv", std::nullopt, 0, State::LeftMultiSelect},
        {false, true, "/srv", std::nullopt, 0, State::ClosedSearch},
        {false, false, "/srv", 0, 100, State::GoUp},
        {false, false, "/home/user/", std::nullopt, 0, State::GoUp},
        {false, false, "/", std::nullopt, 5000, State::ShowLeaveHint},
        {false, false, "/", 5000, 6999, State::Leave},
        {false, false, "/", 5000, 7000, State::ShowLeaveHint}, // 2 s or longer: again the hint
        {false, false, "/", 5000, 8000, State::ShowLeaveHint},
        {true, false, "/", 5000, 5001, State::LeftMultiSelect},
    };
    for (const Case &c : cases)
        EXPECT_EQ(State::decideBack(c.multi, c.search, c.path, c.lastRootPress, c.now), c.action)
            << c.path.toStdString() << " at " << c.now;
}

TEST_F(CompactStateTest, RowsPutFoldersFirstAndFollowTheSearch)
{
    EXPECT_EQ(namesOf(compact.rows()), QStringList({"A", "c", "a.txt", "b.txt", "site.tar.gz"}));
    const int detail = compact.rows()->roleNames().key("detailText");
    // Index 3 counts in the sorted rows, where it is b.txt, although that file is row 0 of the
    // source. This checks that the detail text moves with its row.
    EXPECT_EQ(compact.rows()->data(compact.rows()->index(3, 0), detail).toString(), "1.2 KB \u00b7 Today");
    EXPECT_EQ(compact.rows()->data(compact.rows()->index(0, 0), detail).toString(), "");

    view.showSearch();
    // The match ignores case, as "TXT" finds a.txt, and folders are filtered like files: A and c
    // disappear.
    view.setSearchQuery("TXT");
    EXPECT_EQ(namesOf(compact.rows()), QStringList({"a.txt", "b.txt"}));
    view.setSearchQuery("nothing");
    EXPECT_EQ(compact.rowCount(), 0);
    EXPECT_TRUE(compact.noMatches());
    EXPECT_EQ(compact.emptyText(), "No files match \"nothing\"");

    // A new listing in the same model is sorted afresh.
    view.hideSearch();
    files.removeRows(0, files.rowCount());
    // takeRow gives up ownership of the items and appendRow hands them to files, so no item is
    // deleted twice. The compact rows must follow these changes with no second setFiles call.
    Rows next({{"zeta", false}, {"Beta", true}, {"alpha", false}, {"gamma", true}});
    while (next.rowCount() > 0) files.appendRow(next.takeRow(0));
    EXPECT_EQ(namesOf(compact.rows()), QStringList({"Beta", "gamma", "alpha", "zeta"}));

    // An empty folder says so, whatever the query.
    Rows empty({});
    view.setFiles(&empty);
    EXPECT_TRUE(compact.folderEmpty());
    EXPECT_FALSE(compact.noMatches());
    EXPECT_EQ(compact.emptyText(), "This folder is empty");
}

TEST_F(CompactStateTest, LongPressEntersMultiSelectAndTheLastTapLeavesIt)
{
    EXPECT_FALSE(compact.multiSelect());
    // Outside the mode a tap just reports what should happen and selects nothing. The file name
    // decides between preview and sheet.
    EXPECT_EQ(compact.tapRow("b.txt", false), State::Preview);
    EXPECT_EQ(compact.tapRow("site.tar.gz", false), State::OpenSheet);
    EXPECT_EQ(compact.tapRow("A", true), State::OpenFolder);
    EXPECT_FALSE(compact.multiSelect());

    // A long press returns true when it starts the mode, and it selects the pressed row at once.
    EXPECT_TRUE(compact.longPressRow("b.txt"));
    EXPECT_TRUE(compact.multiSelect());
    EXPECT_EQ(view.selectedNames(), QStringList({"b.txt"}));
    EXPECT_EQ(compact.selectedText(), "1 selected");
    EXPECT_FALSE(compact.longPressRow("a.txt")); // already in the mode

    // The count of 2 below is b.txt plus A, which also proves that the refused long press on a.txt
    // did not select it.
    EXPECT_EQ(compact.tapRow("A", true), State::Toggled); // a folder is selected, not opened
    EXPECT_EQ(compact.selectedText(), "2 selected");
    compact.tapRow("A", true);
    // A was tapped off just above, so b.txt is the last selected row. Removing it ends the mode,
    // yet the tap still reports Toggled because the mode was on when it arrived.
    EXPECT_EQ(compact.tapRow("b.txt", false), State::Toggled);
    EXPECT_FALSE(compact.multiSelect());
    EXPECT_TRUE(view.selectedNames().isEmpty());

    // Closing the mode empties the selection.
    compact.longPressRow("c");
    compact.leaveMultiSelect();
    EXPECT_FALSE(compact.multiSelect());
}

TEST_F(CompactStateTest, SelectAllTakesTheRowsShown)
{
    compact.longPressRow("A");
    view.showSearch();
    view.setSearchQuery("txt");
    compact.selectAll();
    // The rows shown are added to the selection, not put in its place: A stays selected although
    // the search hides it.
    EXPECT_EQ(view.selectedNames(), QStringList({"A", "a.txt", "b.txt"}));
    view.hideSearch();
    compact.selectAll();
    // Three of the five rows were already selected, so the count shows that selecting them again
    // makes no duplicates.
    EXPECT_EQ(view.selectedCount(), 5);
    EXPECT_EQ(compact.selectedText(), "5 selected");
}

TEST_F(CompactStateTest, BulkActionsActOnTheSelectedRowsInTheControllersOrder)
{
    for (const char *name : {"site.tar.gz", "c", "b.txt"}) view.toggleSelected(name);
    // Downloads skip folders; deletes take them; both in the controller's order.
    EXPECT_EQ(compact.selectedFilesToDownload(), QStringList({"b.txt", "site.tar.gz"}));
    // The source order is b.txt, c, site.tar.gz. Selection order would start with site.tar.gz, and
    // the compact order would start with folder c.
    EXPECT_EQ(compact.selectedRowsToDelete(), QStringList({"b.txt", "c", "site.tar.gz"}));
    EXPECT_EQ(compact.deleteSelectedMessage(), "Delete 3 selected items?");
}

TEST_F(CompactStateTest, BulkActionsAreOfferedByConnectionAndSelection)
{
    struct Case
    {
        bool connected;
        QStringList selection;
        bool shown;
        bool download;
        bool remove;
    };
    // The bar follows connection and a non-empty selection, while the two actions also need
    // selected names that are in the current listing. So a selection of just elsewhere.txt shows
    // the bar with both actions off, and adding a.txt turns them on.
    const Case cases[] = {
        {true, {}, false, false, false},
        {true, {"b.txt"}, true, true, true},
        {true, {"A", "c"}, true, false, true},               // folders only: nothing to download
        {true, {"elsewhere.txt"}, true, false, false},       // kept from another folder
        {true, {"elsewhere.txt", "a.txt"}, true, true, true},
        {false, {"b.txt"}, false, false, false},             // welcome or error: no file actions
    };
    for (const Case &c : cases) {
        // addToSelection adds to what is there, so the names of the previous case must be cleared
        // first.
        compact.leaveMultiSelect();
        compact.setConnected(c.connected);
        view.addToSelection(c.selection);
        const std::string at = c.selection.join(",").toStdString();
        EXPECT_EQ(compact.bulkActionsShown(), c.shown) << at;
        EXPECT_EQ(compact.canDownloadSelected(), c.download) << at;
        EXPECT_EQ(compact.canDeleteSelected(), c.remove) << at;
    }
}

TEST_F(CompactStateTest, BackLeavesModesThenWalksUpThenAsksTwiceAtTheRoot)
{
    compact.longPressRow("b.txt");
    view.showSearch();
    // One press undoes one thing: the selection goes and the search stays open for the next press.
    EXPECT_EQ(compact.back(), State::LeftMultiSelect);
    EXPECT_FALSE(compact.multiSelect());
    EXPECT_TRUE(view.searchVisible());
    view.setSearchQuery("b");
    EXPECT_EQ(compact.back(), State::ClosedSearch);
    EXPECT_FALSE(view.searchVisible());
    EXPECT_EQ(view.searchQuery(), "");

    EXPECT_EQ(compact.back(), State::GoUp);
    // back() reports GoUp without changing the path, so upPath() still starts from "/srv/www". The
    // caller does the navigation, as this test does by setting the path itself.
    EXPECT_EQ(compact.upPath(), "/srv");
    view.setCurrentPath("/home/user/");
    EXPECT_EQ(compact.upPath(), "/home");

    // At the root: a hint, then leave within 2 s; after 3 s the hint again.
    view.setCurrentPath("/");
    // Having no parent becomes an empty string here.
    EXPECT_EQ(compact.upPath(), "");
    EXPECT_EQ(compact.back(), State::ShowLeaveHint);
    now += 1500;
    EXPECT_EQ(compact.back(), State::Leave);
    now += 10;
    EXPECT_EQ(compact.back(), State::ShowLeaveHint); // a leave forgets the earlier press
    now += 3000;
    // The late press is itself a new first press. The next one comes 1999 ms after it and leaves,
    // although it is 4999 ms after the hint before.
    EXPECT_EQ(compact.back(), State::ShowLeaveHint);
    now += 1999;
    EXPECT_EQ(compact.back(), State::Leave);

    // Escape only leaves the modes.
    EXPECT_FALSE(compact.escape());
    compact.longPressRow("A");
    view.showSearch();
    // The result tells whether a mode was closed. As with back, the selection goes first and the
    // search needs a second call.
    EXPECT_TRUE(compact.escape());
    EXPECT_FALSE(compact.multiSelect());
    EXPECT_TRUE(compact.escape());
    EXPECT_FALSE(view.searchVisible());
}

TEST_F(CompactStateTest, OverflowMenuFollowsTheContract)
{
    struct Case
    {
        bool connected;
        bool welcome;
        bool ssh;
        bool nodeJs;
        QVariantMap items;
    };
    // The maps are compared whole, so a missing or extra key fails as well as a wrong value. The
    // two creation items share one flag because they appear together.
    const auto items = [](bool refresh, bool files, bool ssh, bool node, bool divider) {
        return QVariantMap{{"refresh", refresh}, {"newFolder", files}, {"newFile", files},
                           {"sshConsole", ssh},  {"nodeJs", node},     {"divider", divider}};
    };
    // The support flags count just while connected: the last two cases set both to true and still
    // expect the console and Node.js items to be off.
    const Case cases[] = {
        {true, false, true, true, items(true, true, true, true, true)},
        {true, false, false, false, items(true, true, false, false, true)},
        {false, true, true, true, items(true, false, false, false, true)},    // welcome: Refresh connects
        {false, false, true, true, items(false, false, false, false, false)}, // error: server items only
    };
    for (const Case &c : cases) {
        compact.setConnected(c.connected);
        compact.setWelcome(c.welcome);
        compact.setSshConsoleSupported(c.ssh);
        compact.setNodeJsSupported(c.nodeJs);
        EXPECT_EQ(compact.overflowItems(), c.items) << c.connected << c.welcome << c.ssh << c.nodeJs;
    }
    EXPECT_EQ(compact.refreshLabel(), "Refresh");
    EXPECT_EQ(compact.newFolderLabel(), "New Folder");
    EXPECT_EQ(compact.newFileLabel(), "New File");
    EXPECT_EQ(compact.searchToolTip(), "Search");
}

TEST_F(CompactStateTest, SheetItemsTitleAndPreviewTaps)
{
    struct Case
    {
        QString name;
        bool folder;
        bool canExtract;
        QVariantMap items;
    };
    const auto items = [](bool preview, bool download, bool edit, bool extract) {
        return QVariantMap{{"preview", preview}, {"download", download}, {"edit", edit}, {"extract", extract}};
    };
    // Preview and edit are separate: an image can be previewed but not edited, and the extension
    // matches in any case. Extraction needs an archive name, the view's permission and a file, and
    // the last three cases vary these in turn.
    const Case cases[] = {
        {"index.html", false, true, items(true, true, true, false)},
        {"photo.PNG", false, true, items(true, true, false, false)},
        {"data.bin", false, true, items(false, true, false, false)},
        {"site.tar.gz", false, true, items(false, true, false, true)},
        {"site.tar.gz", false, false, items(false, true, false, false)},
        {"backup.zip", true, true, items(false, true, false, false)}, // a folder is never extracted here
    };
    for (const Case &c : cases) {
        view.setCanExtractArchives(c.canExtract);
        EXPECT_EQ(compact.sheetItems(c.name, c.folder), c.items) << c.name.toStdString();
    }

    // This name is not in the listing: the tap is decided from the name and the folder flag passed
    // in.
    EXPECT_EQ(compact.tapRow("notes.txt", false), State::Preview);
    compact.setConnected(false); // no preview callback: the sheet instead
    EXPECT_EQ(compact.tapRow("notes.txt", false), State::OpenSheet);

    EXPECT_EQ(compact.title(), "Production");
    // No server has this id, so the title falls back to the general one instead of staying on the
    // previous name.
    compact.setServerId("9");
    EXPECT_EQ(compact.title(), "Servers");
}
