/*
 * Keeps one open Box per name and loads its rows through a short-lived read-only connection. Every
 * box sends its changes to the same writer, which has its own connection. The writer is built in
 * the constructor because it creates the file and table that the read-only connection expects to
 * find.
 */
#include "boxstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <sqlite3.h>

namespace {
QHash<QString, QVariant> readBox(const QString &databasePath, const QString &box)
{
    sqlite3 *db = nullptr;
    const QByteArray path = databasePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The message is copied before closing, since its memory belongs to the handle. SQLite
        // usually supplies a handle even when opening fails, so it has to be closed here too.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw BoxStoreError("Cannot read " + path.toStdString() + ": " + message);
    }
    // A read that meets a lock retries for up to 5000 ms before giving up.
    sqlite3_busy_timeout(db, 5000);
    QHash<QString, QVariant> entries;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = box.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM entries WHERE box = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            const QByteArray json(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                                  sqlite3_column_bytes(stmt, 1));
            const QJsonArray wrapped = QJsonDocument::fromJson(json).array();
            // Text that does not parse as a JSON array yields an empty one, and that row is left
            // out of the result.
            if (!wrapped.isEmpty()) entries.insert(key, wrapped.first().toVariant());
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return entries;
}
} // namespace

BoxStore::BoxStore(const QString &folder) : m_folder(folder)
{
    if (!QDir().mkpath(folder)) throw BoxStoreError("Cannot create the folder " + folder.toStdString());
    m_writer = std::make_shared<BoxWriter>(databasePath());
}

BoxStore::~BoxStore()
{
    // Callers may still hold boxes after the store is gone. Closing makes their later changes
    // throw, while their shared pointers keep the writer alive until the last box is released.
    for (auto &box : m_boxes) box->close();
}

QString BoxStore::databasePath() const { return m_folder + QStringLiteral("/boxes.sqlite"); }

std::shared_ptr<Box> BoxStore::openBox(const QString &name)
{
    if (auto it = m_boxes.constFind(name); it != m_boxes.constEnd() && (*it)->isOpen()) return *it;
    // A box opened again after close() must see every change queued before.
    m_writer->flush().waitForFinished();
    // A closed box is replaced, not revived: earlier holders keep the closed object while the map
    // moves on to the new one.
    auto box = std::make_shared<Box>(name, readBox(databasePath(), name), m_writer);
    m_boxes.insert(name, box);
    return box;
}

bool BoxStore::isBoxOpen(const QString &name) const
{
    const auto it = m_boxes.constFind(name);
    return it != m_boxes.constEnd() && (*it)->isOpen();
}

QFuture<void> BoxStore::flush() { return m_writer->flush(); }

QString BoxStore::defaultFolder()
{
    const QString overridden = qEnvironmentVariable("VARNEX_DATA_DIR");
    // Normalises the path, so /tmp/a/../b becomes /tmp/b.
    if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/varnex");
}
