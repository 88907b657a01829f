/*
 * Counts, deletes or collects what lies below a remote folder, asking the service for one listing
 * at a time. countEntries, deleteTree and collect each start a recursive coroutine at depth 0,
 * which awaits a listing and then its subfolders one after another. Entries that isLink recognises
 * are not descended into. A failed listing or a nesting beyond maxDepth throws and ends the walk,
 * and deletions already made stay made.
 */
#include "remotetreewalk.h"

#include "engine/apierror.h"
#include "fileoperationsservice.h"
#include "l10n/l10n.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace remotetree {

namespace {

constexpr std::uint32_t typeMask = 0170000;
constexpr std::uint32_t linkType = 0120000;

[[noreturn]] void tooDeep(const QString &path)
{
    throw std::runtime_error(l10n::text("router_foldersTooDeep", {{QStringLiteral("path"), path}}).toStdString());
}

} // namespace

// The masked type bits are compared as a whole, since a plain bit test would also match other
// types: 0100644 shares a bit with linkType but masks to 0100000, while 0120777 masks to 0120000.
// An entry without permissions counts as no link.
bool isLink(const ApiFileEntry &entry) { return entry.permissions && (*entry.permissions & typeMask) == linkType; }

// A folder that already ends in a slash gets no second one: / and a give /a, while /x and a give
// /x/a.
QString join(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

namespace {

QCoro::Task<qint64> countBelow(std::shared_ptr<FileOperationsService> files, QString path, int depth)
{
    if (depth > maxDepth) tooDeep(path);
    auto listing = files->listEntries(path);
    const QList<ApiFileEntry> entries = co_await std::move(listing);
    // Folders and links count as entries themselves; the loop adds what the folders hold. Two
    // files and a subfolder with three files give 3 + 3 = 6.
    qint64 count = entries.size();
    for (const ApiFileEntry &entry : entries) {
        if (!entry.isDirectory || isLink(entry)) continue;
        auto below = countBelow(files, entry.path, depth + 1);
        count += co_await std::move(below);
    }
    co_return count;
}

// Removes `entry` when it is anything but a real folder; false for a real folder.
QCoro::Task<bool> removedAsFile(std::shared_ptr<FileOperationsService> files, ApiFileEntry entry)
{
    if (!entry.isDirectory || isLink(entry)) {
        auto removal = files->deleteEntry(entry.path, false);
        co_await std::move(removal);
        co_return true;
    }
    // A link the listing showed as its target's folder goes as a file; a real
    // folder refuses that.
    try {
        auto removal = files->deleteEntry(entry.path, false);
        co_await std::move(removal);
        co_return true;
    } catch (const ApiError &e) {
        // Only this code is read as the sign of a real folder; another error goes on to the caller
        // and stops the deletion.
        if (e.code() != QLatin1String("INVALID_ARGUMENT")) throw;
    }
    co_return false;
}

QCoro::Task<void> deleteBelow(std::shared_ptr<FileOperationsService> files, QString path,
                              std::function<void()> onDeleted, int depth)
{
    if (depth > maxDepth) tooDeep(path);
    auto listing = files->listEntries(path);
    const QList<ApiFileEntry> entries = co_await std::move(listing);
    for (const ApiFileEntry &entry : entries) {
        auto asFile = removedAsFile(files, entry);
        if (!co_await std::move(asFile)) {
            // Contents go first, then the folder itself, so onDeleted hears of a subfolder after
            // the entries inside it.
            auto below = deleteBelow(files, entry.path, onDeleted, depth + 1);
            co_await std::move(below);
            auto removal = files->deleteEntry(entry.path, true);
            co_await std::move(removal);
        }
        if (onDeleted) onDeleted();
    }
}

QCoro::Task<void> collectBelow(std::shared_ptr<FileOperationsService> files, QString path, QString relative,
                               RemoteTree *tree, int depth)
{
    if (depth > maxDepth) tooDeep(path);
    auto listing = files->listEntries(path);
    const QList<ApiFileEntry> entries = co_await std::move(listing);
    QList<ApiFileEntry> folders;
    for (const ApiFileEntry &entry : entries) {
        if (isLink(entry)) {
            ++tree->skippedLinks;
            continue;
        }
        const QString rel = relative.isEmpty() ? entry.name : relative + QLatin1Char('/') + entry.name;
        if (entry.isDirectory) {
            tree->folders.append(rel);
            folders.append(entry);
        } else {
            // Clamped before the cast, as an unsigned size of 2^63 or more does not fit into
            // qint64.
            const auto size = static_cast<qint64>(
                std::min<std::uint64_t>(entry.size, static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())));
            tree->files.append(RemoteFile{rel, entry.path, size});
        }
    }
    for (const ApiFileEntry &folder : folders) {
        const QString rel = relative.isEmpty() ? folder.name : relative + QLatin1Char('/') + folder.name;
        auto below = collectBelow(files, folder.path, rel, tree, depth + 1);
        co_await std::move(below);
    }
}

} // namespace

QCoro::Task<qint64> countEntries(std::shared_ptr<FileOperationsService> files, QString path)
{
    auto count = countBelow(std::move(files), std::move(path), 0);
    co_return co_await std::move(count);
}

QCoro::Task<void> deleteTree(std::shared_ptr<FileOperationsService> files, QString path,
                             std::function<void()> onDeleted)
{
    auto below = deleteBelow(files, path, onDeleted, 0);
    co_await std::move(below);
    // The top folder goes last and is reported too: two files and a subfolder with three files
    // make 6 calls of onDeleted in deleteBelow and a 7th here.
    auto removal = files->deleteEntry(path, true);
    co_await std::move(removal);
    if (onDeleted) onDeleted();
}

QCoro::Task<RemoteTree> collect(std::shared_ptr<FileOperationsService> files, QString path)
{
    RemoteTree tree;
    // The walk writes through a pointer to this local, which stays valid because the walk is
    // awaited before tree is returned.
    auto walk = collectBelow(std::move(files), std::move(path), QString(), &tree, 0);
    co_await std::move(walk);
    co_return tree;
}

} // namespace remotetree
