#pragma once
// The local box store: one SQLite database (WAL) in the data folder holding
// every box. Boxes stay open for the run once opened.
#include "box.h"
#include "boxwriter.h"

#include <QHash>
#include <QString>
#include <memory>

class BoxStore
{
public:
    // Opens (creating when needed) the store in `folder`. Throws BoxStoreError.
    explicit BoxStore(const QString &folder);
    ~BoxStore();

    const QString &folder() const { return m_folder; }
    QString databasePath() const;

    // The open box of that name, loading it from disk on first use or after close().
    std::shared_ptr<Box> openBox(const QString &name);
    bool isBoxOpen(const QString &name) const;

    // Completes when every change made so far is on disk.
    QFuture<void> flush();

    // Documents + "/varnex", or $VARNEX_DATA_DIR when set.
    static QString defaultFolder();

private:
    QString m_folder;
    std::shared_ptr<BoxWriter> m_writer;
    QHash<QString, std::shared_ptr<Box>> m_boxes;
};
