// The desktop browser's own state and decisions: keys, menus, the way up,
// the breadcrumb, file-name rules, search over the rows and the selection.
#include "features/browser/browsernamerules.h"
#include "features/browser/filebrowserviewstate.h"
#include "l10n/applocalizations.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Row = FileBrowserViewState::Row;
using State = FileBrowserViewState;

// Rows as the controller gives them: roles name, displayName, isFolder.
class Rows : public QStandardItemModel
{
public:
    // The role numbers are private to this model. Other code has to find a role through its name
    // in roleNames(), so the names set in the constructor are the real contract.
    enum { Name = Qt::UserRole + 1, DisplayName, IsFolder };
    explicit Rows(const QList<std::pair<QString, bool>> &rows)
    {
        for (const auto &[name, folder] : rows) {
            auto *item = new QStandardItem;
            item->setData(name, Name);
            item->setData(name, DisplayName);
            item->setData(folder, IsFolder);
            // Appending hands the item over to the model, which deletes it, so the plain new above
            // does not leak.
            appendRow(item);
        }
        setItemRoleNames({{Name, "name"}, {DisplayName, "displayName"}, {IsFolder, "isFolder"}});
    }
};

// Reads the names in the model's present row order. The role is looked up by name, so the same
// helper works on a source model and on the filtered rows that the state hands out.
QStringList namesOf(QAbstractItemModel *model)
{
    const int role = model->roleNames().key("name");
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->data(model->index(row, 0), role).toString();
    return names;
}

class ViewStateTest : public ::testing::Test
{
protected:
    // Labels, error messages and tooltips are compared as English text, so the language is fixed
    // before each test and does not depend on the machine.
    void SetUp() override { AppLocalizations::instance().setPreferredLocale(QString("en")); }
};

} // namespace

TEST_F(ViewStateTest, KeysDecideByStateAndSelection)
{
    const std::optional<Row> none;
    const std::optional<Row> file = Row{"notes.txt", false};
    const std::optional<Row> image = Row{"photo.PNG", false};
    const std::optional<Row> binary = Row{"data.bin", false};
    const std::optional<Row> folder = Row{"src", true};
    // A folder with the name of a previewable file: it shows that the folder flag is looked at and
    // not just the name.
    const std::optional<Row> previewableFolder = Row{"readme.md", true};
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers plain = Qt::NoModifier;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool searchVisible;
        std::optional<Row> single;
        State::KeyAction expected;
    };
    const Case cases[] = {
        {Qt::Key_Space, plain, false, file, State::PreviewRow},
        {Qt::Key_Space, plain, false, image, State::PreviewRow},
        {Qt::Key_Space, Qt::AltModifier, false, file, State::PreviewRow}, // other modifiers are not examined
        {Qt::Key_Space, plain, true, file, State::NoAction},
        {Qt::Key_Space, plain, false, binary, State::NoAction},
        {Qt::Key_Space, plain, false, folder, State::NoAction},
        {Qt::Key_Space, plain, false, previewableFolder, State::NoAction},
        {Qt::Key_Space, plain, false, none, State::NoAction},
        {Qt::Key_I, ctrl, false, file, State::PropertiesRow},
        {Qt::Key_I, ctrl, true, folder, State::PropertiesRow},
        {Qt::Key_I, ctrl, false, none, State::NoAction}, // two selected, or none
        {Qt::Key_I, plain, false, file, State::NoAction},
        {Qt::Key_F, ctrl, false, none, State::ShowSearch},
        {Qt::Key_F, plain, false, none, State::NoAction},
        {Qt::Key_R, ctrl, false, none, State::Refresh},
        {Qt::Key_R, ctrlShift, true, none, State::Refresh},
        {Qt::Key_N, ctrl, false, none, State::NewFile},
        {Qt::Key_N, ctrlShift, false, none, State::NewFile}, // no key makes a folder
        {Qt::Key_N, plain, false, none, State::NoAction},
        {Qt::Key_Escape, plain, true, file, State::HideSearch},
        {Qt::Key_Escape, plain, false, file, State::ClearSelection},
        {Qt::Key_Return, plain, false, folder, State::OpenRow},
        {Qt::Key_Enter, plain, true, file, State::OpenRow},
        {Qt::Key_Return, plain, false, none, State::NoAction},
        {Qt::Key_Delete, plain, false, file, State::DeleteRow},
        {Qt::Key_Backspace, plain, false, folder, State::DeleteRow},
        {Qt::Key_Delete, plain, true, file, State::NoAction},
        {Qt::Key_Backspace, plain, false, none, State::NoAction},
        {Qt::Key_A, ctrl, false, file, State::NoAction},
    };
    for (const Case &c : cases)
        EXPECT_EQ(State::decideKey(c.key, c.modifiers, c.searchVisible, c.single), c.expected)
            << "key " << c.key << " modifiers " << int(c.modifiers) << " search " << c.searchVisible << " row "
            << (c.single ? c.single->name.toStdString() : "none");
}

TEST_F(ViewStateTest, ContextMenuItemsFollowTheNameRules)
{
    using Items = State::MenuItems;
    struct Case
    {
        const char *name;
        bool isFolder;
        bool canExtract;
        Items expected; // preview, download, extract, edit
    };
    // Extract needs both an archive name and a server that can extract; "backup.zip" loses it when
    // canExtract is false. The folder flag does not matter for extract, but it does for preview
    // and edit, which these folders never get. Download is offered in every row. An image such as
    // "photo.JPEG" can be previewed but not edited, and "icon.svg" gets neither.
    const Case cases[] = {
        {"backup.zip", true, true, {false, true, true, false}}, // a folder named like an archive
        {"backup.zip", true, false, {false, true, false, false}},
        {"backup.tar.gz", false, true, {false, true, true, false}},
        {"site.TGZ", false, true, {false, true, true, false}},
        {"app.py", false, true, {true, true, false, true}},
        {"photo.JPEG", false, true, {true, true, false, false}},
        {"icon.svg", false, true, {false, true, false, false}},
        {"data.csv", false, true, {false, true, false, false}},
        {".htaccess", false, false, {true, true, false, true}},
        {"Dockerfile", false, false, {true, true, false, true}},
        {"MAKEFILE", false, false, {true, true, false, true}},
        {"notes", false, false, {false, true, false, false}},
        {"src", true, true, {false, true, false, false}},
    };
    for (const Case &c : cases) {
        // The result is kept in a variable so that a failure can print all four flags and show
        // which one differs.
        const Items got = State::menuItemsFor(c.name, c.isFolder, c.canExtract);
        EXPECT_EQ(got, c.expected) << c.name << " folder " << c.isFolder << ": preview " << got.preview << " download "
                                   << got.download << " extract " << got.extract << " edit " << got.edit;
    }
}

TEST_F(ViewStateTest, FileNameRules)
{
    struct Case
    {
        const char *name;
        bool archive;
        bool editable;
        bool previewable;
    };
    // Endings match without regard to case and as a whole, so "a.zipx" is no archive. Names
    // without an extension match as a whole as well: "Gemfile" is editable but "makefile.bak" is
    // not. A directory in front does no harm, as "x/.babelrc" shows. In this table each editable
    // name is also previewable, whereas images are previewable only, and "pic.tiff" is not among
    // them. The empty name matches no rule.
    const Case cases[] = {
        {"a.zip", true, false, false},       {"a.tar", true, false, false},      {"a.tar.bz2", true, false, false},
        {"a.tbz2", true, false, false},      {"a.txz", true, false, false},      {"a.7Z", true, false, false},
        {"a.rar", true, false, false},       {"a.xz", true, false, false},       {"a.gz", true, false, false},
        {"a.zipx", false, false, false},     {"index.HTML", false, true, true},  {"config.yml", false, true, true},
        {".env", false, true, true},         {"prod.env", false, true, true},    {"Gemfile", false, true, true},
        {"Vagrantfile", false, true, true},  {"x/.babelrc", false, true, true},  {".eslintrc", false, true, true},
        {"makefile.bak", false, false, false}, {"site.nginx", false, true, true}, {"logo.ico", false, false, true},
        {"pic.webp", false, false, true},    {"pic.tiff", false, false, false},  {"doc.pdf", false, false, false},
        {"", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(browsernames::isArchiveName(c.name), c.archive) << c.name;
        EXPECT_EQ(browsernames::isEditableName(c.name), c.editable) << c.name;
        EXPECT_EQ(browsernames::isPreviewableName(c.name), c.previewable) << c.name;
    }
}

TEST_F(ViewStateTest, ParentPathAndBreadcrumb)
{
    // The part after the last slash is cut off. For "/srv/www/" that part is empty, so the result
    // is "/srv/www": a trailing slash costs one extra step up. The root is its own parent, and an
    // empty path also leads to the root.
    const std::pair<const char *, const char *> parents[] = {
        {"/srv/www", "/srv"}, {"/srv", "/"}, {"/", "/"}, {"/a/b/c", "/a/b"}, {"", "/"}, {"/srv/www/", "/srv/www"},
    };
    for (const auto &[path, parent] : parents) EXPECT_EQ(State::parentOf(path), parent) << path;

    using Crumb = State::Crumb;
    // Each crumb holds a label, the full path up to that point and a flag for the last one. The
    // paths grow from left to right, so a click on "www" can open "/srv/www" without further
    // computing.
    EXPECT_EQ(State::crumbsOf("/srv/www/site"), (QList<Crumb>{{"/", "/", false},
                                                              {"srv", "/srv", false},
                                                              {"www", "/srv/www", false},
                                                              {"site", "/srv/www/site", true}}));
    // At the root, the single crumb is both first and last, so it carries the flag.
    EXPECT_EQ(State::crumbsOf("/"), (QList<Crumb>{{"/", "/", true}}));
    // Empty parts between slashes are skipped and the paths are rebuilt without them: "//a//b/"
    // yields "/a" and then "/a/b", with the trailing slash gone.
    EXPECT_EQ(State::crumbsOf("//a//b/"), (QList<Crumb>{{"/", "/", false}, {"a", "/a", false}, {"b", "/a/b", true}}));

    // A separator is added only where the directory does not already end in one; otherwise the
    // root would give "//etc".
    EXPECT_EQ(State::join("/", "etc"), "/etc");
    EXPECT_EQ(State::join("/srv", "www"), "/srv/www");
    EXPECT_EQ(State::join("/srv/", "www"), "/srv/www");

    State state;
    // A new state has nothing above it, so going up is off until a path below the root is set.
    EXPECT_FALSE(state.canGoUp());
    state.setCurrentPath("/srv/www");
    EXPECT_TRUE(state.canGoUp());
    EXPECT_EQ(state.parentPath(), "/srv");
    // "/srv/www" gives three crumbs: the root, "srv" and "www".
    EXPECT_EQ(state.breadcrumb().size(), 3);
}

TEST_F(ViewStateTest, RenameValidationAndResult)
{
    // An empty error text means that the name is accepted. A name of blanks alone counts as
    // missing, but blanks around a real name are no error, because renameResult trims them later.
    // Both kinds of slash are refused.
    const std::pair<const char *, const char *> errors[] = {
        {"", "Please enter a name"},          {"   ", "Please enter a name"},
        {"a/b", "Name cannot contain / or \\"}, {"a\\b", "Name cannot contain / or \\"},
        {"new.txt", ""},                      {" spaced name ", ""},
    };
    for (const auto &[text, error] : errors) EXPECT_EQ(State::renameErrorFor(text), error) << text;

    State state;
    // The result is the trimmed new name, or an empty string when there is nothing to rename.
    // Callers can therefore test for empty and need not tell a cancelled dialog from an unchanged
    // name.
    EXPECT_EQ(state.renameResult(QString("  new.txt "), "old.txt"), "new.txt");
    EXPECT_EQ(state.renameResult(QString(" old.txt"), "old.txt"), ""); // unchanged after trimming
    EXPECT_EQ(state.renameResult(QVariant(), "old.txt"), "");          // cancelled
    // A null from QML arrives as a QVariant that holds a null pointer, which is not the same as
    // the invalid QVariant above. Both have to count as cancelled.
    EXPECT_EQ(state.renameResult(QVariant::fromValue(nullptr), "old.txt"), "");
}

TEST_F(ViewStateTest, DialogTexts)
{
    State state;
    EXPECT_EQ(state.deleteTitle(true), "Delete Folder");
    EXPECT_EQ(state.deleteTitle(false), "Delete File");
    EXPECT_EQ(state.deleteMessage("logs", true), "Are you sure you want to delete the folder \"logs\" and all its contents?");
    // The file name itself contains the text of a placeholder. It must appear as it is, which
    // would fail if the inserted name were searched for placeholders again.
    EXPECT_EQ(state.deleteMessage("{name}.txt", false), "Are you sure you want to delete \"{name}.txt\"?");
    EXPECT_EQ(state.renameTitle(true), "Rename Folder");
    EXPECT_EQ(state.renameTitle(false), "Rename File");
    state.setCurrentPath("/var/www");
    EXPECT_EQ(state.uploadToText(), "Files will be uploaded to /var/www");
}

TEST_F(ViewStateTest, SearchFiltersRowsCaseInsensitivelyAndCountsThem)
{
    // The rows are declared before the state and so outlive it: locals are destroyed in reverse
    // order, and the state still refers to this model.
    Rows files({{"access.log", false}, {"Logs", true}, {"index.html", false}, {"config.json", false}});
    State state;
    state.setFiles(&files);
    // Without a query all rows pass, in source order; the folder "Logs" is not moved to the front.
    EXPECT_EQ(namesOf(state.rows()), QStringList({"access.log", "Logs", "index.html", "config.json"}));
    // There is no count text until something is searched for, even though four rows are shown.
    EXPECT_EQ(state.resultsText(), "");
    EXPECT_EQ(state.emptyText(), "This folder is empty");

    int countSignals = 0;
    QObject::connect(&state, &State::resultCountChanged, [&] { ++countSignals; });
    state.showSearch();
    state.setSearchQuery("LOG");
    EXPECT_EQ(namesOf(state.rows()), QStringList({"access.log", "Logs"}));
    EXPECT_EQ(state.resultCount(), 2);
    // The count drops from 4 to 2 in one step and one signal is sent. Showing the empty search
    // field did not change the count and sent none.
    EXPECT_EQ(countSignals, 1);
    EXPECT_EQ(state.resultsText(), "2 results for \"LOG\"");

    // One match needs the singular form of the text.
    state.setSearchQuery("access");
    EXPECT_EQ(state.resultsText(), "1 result for \"access\"");
    state.setSearchQuery("zzz");
    EXPECT_EQ(state.resultCount(), 0);
    // The empty text has two versions: with a query it names the query, and without one it says
    // that the folder is empty.
    EXPECT_EQ(state.emptyText(), "No files match \"zzz\"");

    // New rows are filtered by the same query.
    files.appendRow(new QStandardItem);
    // The row was appended without a name and could not match "zzz" at that time. It has to appear
    // once its data is set, so the filter must react to changed data and not just to inserted
    // rows. Index 4 is the fifth row of the source.
    files.item(4)->setData("zzz.txt", Rows::Name);
    files.item(4)->setData("zzz.txt", Rows::DisplayName);
    EXPECT_EQ(namesOf(state.rows()), QStringList({"zzz.txt"}));

    // Hiding the search also clears the query. Otherwise the rows would stay filtered with no
    // visible field to explain it; now all five are back.
    state.hideSearch();
    EXPECT_FALSE(state.searchVisible());
    EXPECT_EQ(state.searchQuery(), "");
    EXPECT_EQ(state.resultCount(), 5);
}

TEST_F(ViewStateTest, SelectionHoldsNamesAcrossListings)
{
    Rows first({{"a.txt", false}, {"src", true}, {"b.txt", false}});
    State state;
    state.setFiles(&first);
    QAbstractItemModel *rows = state.rows();
    // The default of -1 makes a missing role visible. The ASSERT stops the test there, because the
    // checks below would be pointless without the role.
    const int selectedRole = rows->roleNames().key("isSelected", -1);
    ASSERT_GE(selectedRole, 0);

    int changes = 0;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to,
                                                                 const QList<int> &roles) {
        // A selection change is announced as one signal over all shown rows and for the selection
        // role alone, so views need not read the other data again. These checks run on each
        // signal, including those from later steps of this test.
        ++changes;
        EXPECT_EQ(from.row(), 0);
        EXPECT_EQ(to.row(), rows->rowCount() - 1);
        EXPECT_EQ(roles, QList<int>{selectedRole});
    });
    state.toggleSelected("src");
    EXPECT_EQ(changes, 1);
    // Selection is stored by name, and the role is worked out for each row from that: row 1 is
    // "src".
    EXPECT_TRUE(rows->data(rows->index(1, 0), selectedRole).toBool());
    EXPECT_FALSE(rows->data(rows->index(0, 0), selectedRole).toBool());
    EXPECT_EQ(state.singleSelectedRow(), (QVariantMap{{"name", "src"}, {"displayName", "src"}, {"isFolder", true}}));

    state.toggleSelected("a.txt");
    // "src" was selected first but is listed second, so the order of the result is not the order
    // of the clicks.
    EXPECT_EQ(state.selectedNames(), QStringList({"a.txt", "src"}));
    EXPECT_TRUE(state.singleSelectedRow().isEmpty()); // two selected: no single row
    EXPECT_EQ(state.keyAction(Qt::Key_I, Qt::ControlModifier), State::NoAction);

    // Another folder's rows: the selection stays; a name selects that folder's row of the same name.
    Rows second({{"b.txt", false}, {"a.txt", false}});
    state.setFiles(&second);
    // No row here is called "src", yet toggling still removes that name, since it was carried over
    // from the first listing. What remains is "a.txt", which now sits in row 1 instead of row 0.
    state.toggleSelected("src");
    EXPECT_EQ(state.selectedNames(), QStringList({"a.txt"}));
    EXPECT_TRUE(state.rows()->data(state.rows()->index(1, 0), selectedRole).toBool());
    // With one name left and a matching row present, the keys work again.
    EXPECT_EQ(state.keyAction(Qt::Key_Return, Qt::NoModifier), State::OpenRow);

    // A selected name with no row here is no single row.
    state.toggleSelected("a.txt");
    state.toggleSelected("gone.txt");
    // One name is selected, but the keys need a row as well as a name. Delete therefore does
    // nothing for "gone.txt" and cannot hit some other row.
    EXPECT_TRUE(state.singleSelectedRow().isEmpty());
    EXPECT_EQ(state.keyAction(Qt::Key_Delete, Qt::NoModifier), State::NoAction);

    // Search hides rows but not the selected one from the keys.
    state.clearSelection();
    state.toggleSelected("b.txt");
    state.showSearch();
    // The query "a.t" matches "a.txt" and hides the selected "b.txt". The single row is thus
    // looked up among all files and not among the filtered ones.
    state.setSearchQuery("a.t");
    EXPECT_EQ(state.keyAction(Qt::Key_Return, Qt::NoModifier), State::OpenRow);
    EXPECT_EQ(state.keyAction(Qt::Key_Escape, Qt::NoModifier), State::HideSearch);
    state.hideSearch();
    EXPECT_EQ(state.keyAction(Qt::Key_Escape, Qt::NoModifier), State::ClearSelection);
    // keyAction only decides and changes nothing: it has just answered ClearSelection, and the
    // name is still selected. Carrying out the action is up to the caller, which is also why
    // hideSearch() had to be called by hand above.
    EXPECT_EQ(state.selectedCount(), 1);
}

TEST_F(ViewStateTest, ServersSplitIntoFavoritesAndOthers)
{
    QStandardItemModel servers;
    servers.setItemRoleNames({{Qt::UserRole + 1, "serverId"}, {Qt::UserRole + 2, "isFavorite"}});
    // Both values are set before the row is appended, so the models that split the list see a
    // complete server as soon as it is inserted.
    const auto add = [&](const QString &id, bool favorite) {
        auto *item = new QStandardItem;
        item->setData(id, Qt::UserRole + 1);
        item->setData(favorite, Qt::UserRole + 2);
        servers.appendRow(item);
    };
    add("1", false);
    add("2", false);
    State state;
    int favoriteSignals = 0;
    QObject::connect(&state, &State::hasFavoritesChanged, [&] { ++favoriteSignals; });
    state.setServers(&servers);
    // Two ordinary servers leave the favorites empty, and both show up in the other list.
    EXPECT_FALSE(state.hasFavorites());
    EXPECT_EQ(state.otherServers()->rowCount(), 2);

    add("3", true);
    EXPECT_TRUE(state.hasFavorites());
    // One signal in total: handing over a list without favorites sent none, and the first favorite
    // sent one.
    EXPECT_EQ(favoriteSignals, 1);
    EXPECT_EQ(state.favoriteServers()->rowCount(), 1);
    // The favorites list keeps the role numbers of the source model, so the id can be read with
    // the same role that was used to store it.
    EXPECT_EQ(state.favoriteServers()->data(state.favoriteServers()->index(0, 0), Qt::UserRole + 1), "3");
    EXPECT_EQ(state.otherServers()->rowCount(), 2);
}

TEST_F(ViewStateTest, PresentationStateStartsAsDocumented)
{
    // Nothing is set on this state before the checks, so they pin the values a new window starts
    // with. A changed default shows up here first.
    State state;
    EXPECT_FALSE(state.sidebarCollapsed());
    EXPECT_TRUE(state.panelExpanded());
    EXPECT_EQ(state.listMode(), State::List);
    EXPECT_FALSE(state.dragging());
    EXPECT_FALSE(state.searchVisible());
    EXPECT_EQ(state.searchQuery(), "");
    EXPECT_EQ(state.selectedCount(), 0);
    state.toggleListMode();
    EXPECT_EQ(state.listMode(), State::Grid);
    state.toggleSidebar();
    state.togglePanel();
    EXPECT_TRUE(state.sidebarCollapsed());
    EXPECT_FALSE(state.panelExpanded());
    EXPECT_EQ(state.previewKeyText(), "Space");
    EXPECT_EQ(state.propertiesKeyText(), "Ctrl+I");
    EXPECT_EQ(state.newFileToolTip(), "New File (Ctrl+N)");
}
