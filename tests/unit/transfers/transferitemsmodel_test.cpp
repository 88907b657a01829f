// The panel's rows model: refreshed with the whole list on every progress
// tick, it must change rows in place (no reset, same count), insert and
// remove single rows, and fold folder groups into one summed row.
#include "fakequeue.h"
#include "shared/transfers/transferitemsmodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TransferItemData item(const QString &id, TransferItemStatus status, qint64 transferred = 0, qint64 total = 1000,
                      qint64 speed = 0)
{
    TransferItemData d;
    d.id = id;
    d.fileName = id + QStringLiteral(".bin");
    d.status = status;
    d.transferredBytes = transferred;
    d.totalBytes = total;
    d.speedBytesPerSecond = speed;
    return d;
}

// Built after the first setItems, so the counts cover what later calls do and not the filling of
// the model.
struct Spies
{
    explicit Spies(QAbstractItemModel *m)
        : reset(m, &QAbstractItemModel::modelReset), inserted(m, &QAbstractItemModel::rowsInserted),
          removed(m, &QAbstractItemModel::rowsRemoved), changed(m, &QAbstractItemModel::dataChanged)
    {
    }
    QSignalSpy reset, inserted, removed, changed;
};

// Reads the ids in row order, so one comparison checks both the content and the order. A folded
// group shows up under its group id.
QStringList ids(const TransferItemsModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) out.append(model.row(i).value(QStringLiteral("id")).toString());
    return out;
}

} // namespace

TEST(TransferItemsModel, ProgressTicksChangeRowsInPlace)
{
    TransferItemsModel model;
    model.setItems({item("a", TransferItemStatus::active, 100), item("b", TransferItemStatus::pending),
                    item("c", TransferItemStatus::active, 5)});
    Spies spies(&model);

    // Five ticks: 200, 400, 600, 800 and 1000 bytes. The first one also moves the speed from 0 to
    // 4096, which must still come as one signal for the row.
    for (qint64 bytes = 200; bytes <= 1000; bytes += 200)
        model.setItems({item("a", TransferItemStatus::active, bytes, 1000, 4096), item("b", TransferItemStatus::pending),
                        item("c", TransferItemStatus::active, 5)});

    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(spies.inserted.count(), 0);
    EXPECT_EQ(spies.removed.count(), 0);
    ASSERT_EQ(spies.changed.count(), 5); // one per tick, for row "a" only
    // The first two arguments of dataChanged are the top-left and bottom-right index; both at row
    // 0 means that the range covers just that row.
    for (const QList<QVariant> &args : spies.changed) {
        EXPECT_EQ(args.at(0).toModelIndex().row(), 0);
        EXPECT_EQ(args.at(1).toModelIndex().row(), 0);
    }
    EXPECT_EQ(model.row(0).value(QStringLiteral("transferredBytes")).toLongLong(), 1000);
    EXPECT_EQ(model.row(0).value(QStringLiteral("speedBytesPerSecond")).toLongLong(), 4096);

    // The same list again changes nothing.
    spies.changed.clear();
    // Feeds the model its own items, so the comparison has to find every row equal and stay
    // silent.
    model.setItems(model.items());
    EXPECT_EQ(spies.changed.count(), 0);
}

TEST(TransferItemsModel, NewAndGoneRowsAreSingleInsertionsAndRemovals)
{
    TransferItemsModel model;
    model.setItems({item("a", TransferItemStatus::active), item("b", TransferItemStatus::completed)});
    // Ends at two: one for the insertion of c and one for the removal of b. It is read before the
    // reordering further down.
    QSignalSpy count(&model, &TransferItemsModel::countChanged);
    Spies spies(&model);

    model.setItems({item("a", TransferItemStatus::active), item("b", TransferItemStatus::completed),
                    item("c", TransferItemStatus::pending)});
    EXPECT_EQ(spies.inserted.count(), 1);
    // The row that goes is in the middle, so the model has to match rows by id: by position, b
    // would seem to turn into c and the last row to vanish.
    model.setItems({item("a", TransferItemStatus::active), item("c", TransferItemStatus::pending)}); // cleared
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(ids(model), (QStringList{"a", "c"}));
    EXPECT_EQ(count.count(), 2);

    // Only a new order of the same ids starts over.
    model.setItems({item("c", TransferItemStatus::pending), item("a", TransferItemStatus::active)});
    EXPECT_EQ(spies.reset.count(), 1);
    EXPECT_EQ(ids(model), (QStringList{"c", "a"}));
}

TEST(TransferItemsModel, ProgressAndPercent)
{
    struct Case
    {
        qint64 transferred, total;
        double progress;
        int percent;
    };
    // In the 29 of 100 case, 0.29 * 100 is slightly less than 29 in a double, and cutting that
    // would give 28. The percent therefore cannot be had by cutting the progress value times 100.
    const Case cases[] = {
        {1, 3, 1.0 / 3, 33}, {2, 3, 2.0 / 3, 66}, // cut, not rounded
        {0, 0, 0, 0},        {5, 0, 0, 0},        // size unknown
        {29, 100, 0.29, 29},                      // no floating-point slip below the whole number
        {1500, 1000, 1.0, 150},                   // the bar stops at full, the figure does not
    };
    for (const Case &c : cases) {
        // A new model for each case, so no value can be left over from the row before it.
        TransferItemsModel model;
        model.setItems({item("x", TransferItemStatus::active, c.transferred, c.total)});
        const QVariantMap row = model.row(0);
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("progress")).toDouble(), c.progress) << c.transferred << "/" << c.total;
        EXPECT_EQ(row.value(QStringLiteral("percent")).toInt(), c.percent) << c.transferred << "/" << c.total;
    }
}

TEST(TransferItemsModel, RolesAndCounts)
{
    TransferItemsModel model;
    TransferItemData failed = item("f", TransferItemStatus::failed);
    // The blanks and the line break around the message must be gone when the row is read.
    failed.errorMessage = QStringLiteral("  permission denied \n");
    failed.direction = TransferDirection::upload;
    model.setItems({item("a", TransferItemStatus::active), item("p", TransferItemStatus::pending),
                    item("d", TransferItemStatus::completed), failed, item("z", TransferItemStatus::paused)});
    // The active and the pending transfer count as running; the paused, failed and completed ones
    // do not.
    EXPECT_EQ(model.runningCount(), 2);
    EXPECT_EQ(model.completedCount(), 1);
    const QVariantMap row = model.row(3);
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), u"failed");
    EXPECT_EQ(row.value(QStringLiteral("direction")).toString(), u"upload");
    EXPECT_EQ(row.value(QStringLiteral("errorMessage")).toString(), u"permission denied");
    // A transfer without an error gives an empty text, so a view can show the value without a
    // check of its own.
    EXPECT_EQ(model.row(0).value(QStringLiteral("errorMessage")).toString(), u"");
    // An ordinary row answers with its own id, so a command can go through memberIds for files and
    // groups alike.
    EXPECT_EQ(model.memberIds(QStringLiteral("a")), QStringList{"a"});
}

TEST(TransferItemsModel, FolderGroupIsOneSummedRow)
{
    TransferItemsModel model;
    // The group names its members by id before any of them exists in the model; the items that
    // follow are matched against that list.
    model.setGroups({TransferItemGroup{"g1", "photos", TransferDirection::download, {"p1", "p2", "p3"}}});
    model.setItems({item("x", TransferItemStatus::completed), item("p1", TransferItemStatus::completed, 100, 100),
                    item("p2", TransferItemStatus::active, 50, 200, 1000), item("p3", TransferItemStatus::pending, 0, 700),
                    item("y", TransferItemStatus::pending)});

    // The group row stands where its members stood, between x and y.
    EXPECT_EQ(ids(model), (QStringList{"x", "g1", "y"}));
    const QVariantMap group = model.row(1);
    EXPECT_TRUE(group.value(QStringLiteral("isGroup")).toBool());
    EXPECT_EQ(group.value(QStringLiteral("fileName")).toString(), u"photos");
    // One active member is enough to make the group active, although another is completed and a
    // third pending.
    EXPECT_EQ(group.value(QStringLiteral("status")).toString(), u"active");
    EXPECT_EQ(group.value(QStringLiteral("totalBytes")).toLongLong(), 1000);
    EXPECT_EQ(group.value(QStringLiteral("transferredBytes")).toLongLong(), 150);
    EXPECT_EQ(group.value(QStringLiteral("speedBytesPerSecond")).toLongLong(), 1000);
    // From the sums and not from the members' own percentages: 100 + 50 + 0 bytes of 100 + 200 +
    // 700 is 150 of 1000, so 15. The average of 100, 25 and 0 would be about 41.
    EXPECT_EQ(group.value(QStringLiteral("percent")).toInt(), 15);
    EXPECT_EQ(group.value(QStringLiteral("fileCount")).toInt(), 3);
    EXPECT_EQ(model.memberIds(QStringLiteral("g1")), (QStringList{"p1", "p2", "p3"}));
    // Counts are of transfers, not rows.
    EXPECT_EQ(model.runningCount(), 3);
    EXPECT_EQ(model.completedCount(), 2);

    // The group's status: what still needs attention first.
    struct Case
    {
        QList<TransferItemStatus> members;
        const char *status;
    };
    using S = TransferItemStatus;
    // Read together, the cases rank pending above paused, and paused and failed above completed.
    const Case cases[] = {
        {{S::completed, S::pending, S::paused}, "pending"},
        {{S::completed, S::paused}, "paused"},
        {{S::completed, S::failed}, "failed"},
        {{S::completed, S::completed}, "completed"},
    };
    for (const Case &c : cases) {
        QList<TransferItemData> items;
        // Ids start at p1, so a case with two members leaves p3 out of the list. The group must
        // still fold into one row when a member is absent.
        for (int i = 0; i < c.members.size(); ++i) items.append(item(QStringLiteral("p%1").arg(i + 1), c.members[i]));
        model.setItems(items);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.row(0).value(QStringLiteral("status")).toString(), QString::fromLatin1(c.status));
    }

    // A progress tick inside the group changes its row in place.
    model.setItems({item("p1", TransferItemStatus::active, 10), item("p2", TransferItemStatus::pending)});
    Spies spies(&model);
    model.setItems({item("p1", TransferItemStatus::active, 20), item("p2", TransferItemStatus::pending)});
    // The sum is 0 only if no reset, insertion or removal took place, so one check covers the
    // three.
    EXPECT_EQ(spies.reset.count() + spies.inserted.count() + spies.removed.count(), 0);
    EXPECT_EQ(spies.changed.count(), 1);
}

TEST(TransferItemsModel, ExpandedGroupListsItsFilesBelowIt)
{
    TransferItemsModel model;
    model.setGroups({TransferItemGroup{"g1", "photos", TransferDirection::download, {"p1", "p2"}}});
    // The unrelated x sits between the two members, so folding and expanding cannot rely on
    // members being neighbours.
    model.setItems({item("p1", TransferItemStatus::active, 10), item("x", TransferItemStatus::pending),
                    item("p2", TransferItemStatus::pending)});
    EXPECT_EQ(ids(model), (QStringList{"g1", "x"}));

    Spies spies(&model);
    model.setGroupExpanded("g1", true);
    // Expanding gathers the members under their group: p2 now comes before x, although x precedes
    // it in the list passed in.
    EXPECT_EQ(ids(model), (QStringList{"g1", "p1", "p2", "x"}));
    EXPECT_TRUE(model.row(0).value(QStringLiteral("isExpanded")).toBool());
    EXPECT_EQ(model.row(1).value(QStringLiteral("depth")).toInt(), 1);
    EXPECT_EQ(model.row(3).value(QStringLiteral("depth")).toInt(), 0);
    // A file listed below its group is still addressed alone, so a command on it leaves the other
    // members out.
    EXPECT_EQ(model.memberIds(QStringLiteral("p2")), QStringList{"p2"});
    EXPECT_EQ(spies.reset.count(), 0); // the files come in as rows, the group row changes in place

    // Progress of one file changes its row and the group's, nothing else.
    spies.changed.clear();
    model.setItems({item("p1", TransferItemStatus::active, 20), item("x", TransferItemStatus::pending),
                    item("p2", TransferItemStatus::pending)});
    // p1 goes from 10 to 20 bytes and the group's sum moves with it. That makes two signals, one
    // per row, while x and p2 stay quiet.
    EXPECT_EQ(spies.changed.count(), 2);
    EXPECT_EQ(model.rowCount(), 4);

    model.setGroupExpanded("g1", false);
    EXPECT_EQ(ids(model), (QStringList{"g1", "x"}));
    // Folding takes the file rows out again as removals, so a view can keep its place in the list.
    EXPECT_EQ(spies.reset.count(), 0);
}
