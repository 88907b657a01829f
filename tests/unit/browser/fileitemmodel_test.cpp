// FileItemModel, FilePermissions, display categories and the "modified" text.
#include "features/browser/fileitemmodel.h"
#include "features/browser/foldertreeitem.h"
#include "features/browser/formatmodifieddate.h"
#include "features/browser/vxfileitemdata.h"
#include "l10n/applocalizations.h"

#include <gtest/gtest.h>

namespace {
// Builds an item with a path under "/srv/" and leaves the remaining fields at their defaults. The
// JSON test relies on both: it expects "/srv/a.txt" for "a.txt" and null for the fields that
// nobody has set.
FileItemModel file(const QString &name, FileItemType type = FileItemType::file)
{
    FileItemModel item;
    item.name = name;
    item.path = "/srv/" + name;
    item.type = type;
    return item;
}
} // namespace

TEST(FilePermissions, FromOctalAndUnixText)
{
    struct Case
    {
        int mode;
        const char *text;
    };
    // Just the low nine bits reach the text. 0100755 carries file-type bits and 04755 a
    // set-user-ID bit, and both come out as a plain rwxr-xr-x. 0421 gives each group of three one
    // different bit: 4 is r for the owner, 2 is w for the group, 1 is x for others.
    const Case cases[] = {
        {0755, "rwxr-xr-x"},  {0644, "rw-r--r--"}, {0, "---------"},  {0100755, "rwxr-xr-x"},
        {04755, "rwxr-xr-x"}, {0777, "rwxrwxrwx"}, {01, "--------x"}, {0421, "r---w---x"},
    };
    for (const Case &c : cases) EXPECT_EQ(FilePermissions::fromOctal(c.mode).toUnixString(), c.text) << c.mode;
    // The literal is decimal: 420 = 6*64 + 4*8 + 4, which is 0644.
    const FilePermissions p = FilePermissions::fromOctal(420);
    EXPECT_TRUE(p.ownerRead && p.ownerWrite && !p.ownerExecute && p.groupRead && !p.groupWrite && p.otherRead);
    // The same rule in decimal: 33261 = 32768 + 493, so it is 0100755 and must equal 493, which is
    // 0755, once the file-type bit is dropped.
    EXPECT_EQ(FilePermissions::fromOctal(33261), FilePermissions::fromOctal(493));
    EXPECT_EQ(FilePermissions::fromOctal(0640).toOctal(), 0640);
}

TEST(FilePermissions, JsonAndTextForms)
{
    const FilePermissions p = FilePermissions::fromOctal(0750);
    // The comparison is byte for byte, so the order of the keys and the absence of spaces are part
    // of the expected format. Reordering the fields in toJson() breaks this test even when the
    // values stay right.
    EXPECT_EQ(p.toJson(), QByteArray(R"({"ownerRead":true,"ownerWrite":true,"ownerExecute":true,"groupRead":true,)"
                                     R"("groupWrite":false,"groupExecute":true,"otherRead":false,"otherWrite":false,)"
                                     R"("otherExecute":false})"));
    EXPECT_EQ(p.toString(), "FilePermissions(ownerRead: true, ownerWrite: true, ownerExecute: true, groupRead: true, "
                            "groupWrite: false, groupExecute: true, otherRead: false, otherWrite: false, "
                            "otherExecute: false)");
}

TEST(FileItemModel, ExtensionParentAndCategory)
{
    struct Case
    {
        const char *name;
        FileItemType type;
        std::optional<QString> extension;
        VXFileType category;
    };
    // The extension is the lower-cased text after the last dot, so "backup.tar.gz" gives "gz". A
    // leading dot counts as that dot (".env" gives "env"), while a trailing dot leaves nothing and
    // gives no value. Directories and symlinks have no extension whatever their name: "photos.jpg"
    // as a directory is a folder, and "link.txt" as a symlink falls back to the plain file
    // category instead of document.
    const Case cases[] = {
        {".env", FileItemType::file, QString("env"), VXFileType::file},
        {".bashrc", FileItemType::file, QString("bashrc"), VXFileType::file},
        {"photos.jpg", FileItemType::directory, std::nullopt, VXFileType::folder},
        {"Photo.PNG", FileItemType::file, QString("png"), VXFileType::image},
        {"archive.7Z", FileItemType::file, QString("7z"), VXFileType::archive},
        {"backup.tar.gz", FileItemType::file, QString("gz"), VXFileType::archive},
        {"notes.txt", FileItemType::file, QString("txt"), VXFileType::document},
        {"README.md", FileItemType::file, QString("md"), VXFileType::code},
        {"clip.webm", FileItemType::file, QString("webm"), VXFileType::media},
        {"notes.", FileItemType::file, std::nullopt, VXFileType::file},
        {"Makefile", FileItemType::file, std::nullopt, VXFileType::file},
        {"data.bin", FileItemType::file, QString("bin"), VXFileType::file},
        {"link.txt", FileItemType::symlink, std::nullopt, VXFileType::file},
    };
    for (const Case &c : cases) {
        const FileItemModel item = file(c.name, c.type);
        EXPECT_EQ(item.extension(), c.extension) << c.name;
        EXPECT_EQ(_mapFileType(item), c.category) << c.name;
    }
    FileItemModel item = file("x");
    struct ParentCase
    {
        const char *path, *parent;
    };
    // The parent is the text before the last slash. When that text is empty ("/a") or there is no
    // slash at all ("relative"), the result is "/", so a caller never gets an empty path from
    // these inputs.
    for (const ParentCase &c :
         {ParentCase{"/a", "/"}, ParentCase{"/a/b/c.txt", "/a/b"}, ParentCase{"/var/www/index.html", "/var/www"},
          ParentCase{"/etc", "/"}, ParentCase{"relative", "/"}}) {
        item.path = c.path;
        EXPECT_EQ(item.parentPath(), c.parent) << c.path;
    }
}

TEST(FileItemModel, MimeTypeByTheLastExtension)
{
    struct Case
    {
        const char *name;
        std::optional<QString> mime;
    };
    // This lookup treats a leading dot differently from extension(): ".bashrc" and ".gz" have no
    // type here, although extension() returns "bashrc" for the former. Case is ignored, so
    // "main.C" is C source, and a double ending such as "backup.tar.gz" is decided by "gz" alone.
    // An unknown or missing extension gives no value, not a generic binary type.
    const Case cases[] = {
        {"a.html", QString("text/html")},
        {"INDEX.HTM", QString("text/html")},
        {"a.css", QString("text/css")},
        {"app.js", QString("application/javascript")},
        {"a.json", QString("application/json")},
        {"a.xml", QString("application/xml")},
        {"notes.TXT", QString("text/plain")},
        {"README.md", QString("text/markdown")},
        {"a.png", QString("image/png")},
        {"a.jpg", QString("image/jpeg")},
        {"photo.JPEG", QString("image/jpeg")},
        {"a.gif", QString("image/gif")},
        {"a.svg", QString("image/svg+xml")},
        {"a.webp", QString("image/webp")},
        {"a.pdf", QString("application/pdf")},
        {"a.zip", QString("application/zip")},
        {"a.tar", QString("application/x-tar")},
        {"backup.tar.gz", QString("application/gzip")},
        {"a.mp3", QString("audio/mpeg")},
        {"a.mp4", QString("video/mp4")},
        {"movie.mov", QString("video/quicktime")},
        {"a.avi", QString("video/x-msvideo")},
        {"main.C", QString("text/x-csrc")},
        {"a.docx", QString("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {"data.qqqzz", std::nullopt},
        {"Makefile", std::nullopt},
        {"file.", std::nullopt},
        {".bashrc", std::nullopt},
        {".gz", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(mimeTypeOfFileName(c.name), c.mime) << c.name;
}

TEST(FileItemModel, JsonTextAndValueEquality)
{
    FileItemModel item = file("a.txt");
    item.size = 12;
    // The time is local and the expected text carries no offset, so the test gives the same result
    // in whichever time zone it runs. The fraction is written with six digits even when it is
    // zero.
    item.modifiedAt = QDateTime(QDate(2024, 6, 10), QTime(14, 5, 9), Qt::LocalTime);
    item.permissions = FilePermissions::fromOctal(0644);
    item.mimeType = "text/plain";
    EXPECT_EQ(item.toJson(),
              QByteArray(R"({"name":"a.txt","path":"/srv/a.txt","type":"file","size":12,)"
                         R"("modifiedAt":"2024-06-10T14:05:09.000000","permissions":{"ownerRead":true,)"
                         R"("ownerWrite":true,"ownerExecute":false,"groupRead":true,"groupWrite":false,)"
                         R"("groupExecute":false,"otherRead":true,"otherWrite":false,"otherExecute":false},)"
                         R"("owner":null,"group":null,"symlinkTarget":null,"mimeType":"text/plain",)"
                         R"("isHidden":false,"isSelected":false})"));
    const FileItemModel dir = file("src", FileItemType::directory);
    // Fields without a value are written as null and keep their place; they are not left out of
    // the object.
    EXPECT_TRUE(dir.toJson().contains(R"("size":null,"modifiedAt":null,"permissions":null)"));
    // The middle of the text is the permissions block already covered by the FilePermissions test,
    // so only the start and the end are compared here.
    EXPECT_TRUE(item.toString().startsWith("FileItemModel(name: a.txt, path: /srv/a.txt, type: FileItemType.file, "
                                           "size: 12, modifiedAt: 2024-06-10T14:05:09.000000, permissions: "
                                           "FilePermissions(ownerRead: true"));
    EXPECT_TRUE(item.toString().endsWith(", owner: null, group: null, symlinkTarget: null, mimeType: text/plain, "
                                         "isHidden: false, isSelected: false)"));
    FileItemModel copy = item;
    EXPECT_EQ(copy, item);
    // Equal items must hash equally, or they could not be found again in a QHash or QSet. The
    // reverse is not checked, since different items may share a hash.
    EXPECT_EQ(qHash(copy), qHash(item));
    copy.mimeType = std::nullopt;
    EXPECT_NE(copy, item);
}

TEST(FolderTreeItem, CopyWithChangesOnlyTheMutableFields)
{
    const FolderTreeItem root{"www", "/var/www", {}, false, false};
    // An empty optional means "keep the old value". The arguments are children, loading and
    // expanded in that order, so this call changes the loading flag alone and root itself stays as
    // it was.
    const FolderTreeItem loading = root.copyWith(std::nullopt, true, std::nullopt);
    EXPECT_TRUE(loading.isLoading);
    EXPECT_EQ(loading.path, root.path);
    // A value given as false is a real change and not the same as no value: it ends the loading
    // state set one step earlier, while the third argument opens the node.
    const FolderTreeItem expanded =
        loading.copyWith(QList<FolderTreeItem>{{"a", "/var/www/a", {}, false, false}}, false, true);
    EXPECT_EQ(expanded.children.size(), 1);
    EXPECT_TRUE(expanded.isExpanded);
    EXPECT_FALSE(expanded.isLoading);
}

TEST(FormatModifiedDate, DaysAndTheLocaleDate)
{
    AppLocalizations::instance().setPreferredLocale(QString("en"));
    const QDateTime now(QDate(2024, 6, 17), QTime(12, 0), Qt::LocalTime);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        qint64 secondsAgo;
        const char *expected;
    };
    // Days are whole spans of 24 hours and not calendar days. With now at noon on 17 June, 23
    // hours ago is 13:00 on 16 June and still reads "Today"; 25 hours ago is the first "Yesterday"
    // in the table. One second short of seven days is "6 days ago", and exactly seven days
    // switches to the date, 10 June. A negative age counts as today.
    const Case cases[] = {
        {0, "Today"},
        {23 * 3600, "Today"},
        {25 * 3600, "Yesterday"},
        {2 * 86400, "2 days ago"},
        {6 * 86400 + 86399, "6 days ago"},
        {7 * 86400, "6/10/2024"},
        {-3 * 86400, "Today"}, // a server clock ahead of ours
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatModifiedDate(now.addSecs(-c.secondsAgo), now, english), c.expected) << c.secondsAgo;

    const QDate d(2024, 6, 10);
    struct LocaleCase
    {
        QLocale::Language language;
        const char *expected;
    };
    // The locale decides the order of the parts, the separator and the padding: French writes the
    // month as 06, Dutch and Spanish as 6. The year has four digits in every row.
    for (const LocaleCase &c : {LocaleCase{QLocale::English, "6/10/2024"}, LocaleCase{QLocale::French, "10/06/2024"},
                                LocaleCase{QLocale::Japanese, "2024/6/10"}, LocaleCase{QLocale::Dutch, "10-6-2024"},
                                LocaleCase{QLocale::Spanish, "10/6/2024"}})
        EXPECT_EQ(formatNumericDate(d, QLocale(c.language)), c.expected) << c.expected;
    EXPECT_TRUE(formatNumericDate(d, QLocale(QLocale::German)).contains("2024"));
}
