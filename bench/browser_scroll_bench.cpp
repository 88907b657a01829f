// Benchmark driver of scrolling a large folder (not part of the test run):
// bench/run-browser-bench.sh runs it under a virtual display. It shows N rows
// in the browser's list view (VXFileList over FileRowsModel and its filter, the delegates
// the browser uses) or, as the peer, in a bare Qt Quick ListView with one
// line of text per row, scrolls at a steady speed for a few seconds, moving
// the view once per frame, and prints the frame intervals.
//
//   browser_scroll_bench vx|plain <rows> <seconds> <pixels per second>
//       frames= fps= median_ms= p99_ms= longest_ms= late= (intervals above
//       16.7 ms: frames that would miss a 60 Hz display's refresh; a virtual
//       display does not wait for a refresh, so the view draws as fast as it can)
#include "core/theme/vxfonts.h"
#include "features/browser/filerowsfilter.h"
#include "features/browser/filerowsmodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char *const browserScene = R"(
import QtQuick
import Varnex.Shared
Window {
    width: 1000; height: 700; visible: true
    VXFileList { anchors.fill: parent; model: benchRows }
})";

const char *const plainScene = R"(
import QtQuick
Window {
    width: 1000; height: 700; visible: true
    ListView {
        objectName: "fileListView"
        anchors.fill: parent
        model: benchRows
        delegate: Text { required property string name; width: ListView.view.width; height: 48; text: name }
    }
})";

QQuickItem *findView(QQuickItem *item)
{
    if (!item) return nullptr;
    if (item->objectName() == QLatin1String("fileListView")) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findView(child)) return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        std::fprintf(stderr, "usage: see the head of bench/browser_scroll_bench.cpp\n");
        return 2;
    }
    const bool browser = a[1] == QLatin1String("vx");
    const int count = a[2].toInt();
    const double seconds = a[3].toDouble();
    const double speed = a[4].toDouble();

    QList<FileItemModel> files;
    files.reserve(count);
    const QDateTime when = QDateTime::currentDateTime().addDays(-3);
    for (int i = 0; i < count; ++i) {
        FileItemModel f;
        f.name = QStringLiteral("report-%1.txt").arg(i, 6, 10, QLatin1Char('0'));
        f.path = QStringLiteral("/srv/big/") + f.name;
        f.size = 1000 + i;
        f.modifiedAt = when;
        files.append(std::move(f));
    }
    FileRowsModel rows;
    rows.setFiles(std::move(files));
    // The view reads the rows through the search and selection filter, as in the browser.
    QSet<QString> selection;
    FileRowsFilter shown(selection);
    shown.setSourceModel(&rows);

    VXFonts::install();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("benchRows"), &shown);
    engine.loadData(browser ? browserScene : plainScene, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    if (engine.rootObjects().isEmpty()) return 3;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) return 3;

    QQuickItem *view = nullptr;
    QElapsedTimer clock;
    std::vector<double> intervals;
    qint64 last = -1;
    bool scrolling = false;
    // Each frame moves the view by the time since the last one, so a late
    // frame shows a longer way, as a user's fling would.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!scrolling) return;
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) intervals.push_back(double(now - last) / 1e6);
        last = now;
        if (double(now) / 1e9 >= seconds) {
            app.quit();
            return;
        }
        // Moving the view asks for the next frame.
        view->setProperty("contentY", speed * double(now) / 1e9);
    });

    // Start once the view exists and a few frames settled.
    QTimer::singleShot(1000, window, [&] {
        view = findView(window->contentItem());
        if (!view) {
            std::fprintf(stderr, "no list view found\n");
            app.exit(4);
            return;
        }
        scrolling = true;
        clock.start();
        window->update();
    });
    const int rc = app.exec();
    if (rc != 0) return rc;
    if (intervals.size() < 10) return 5;

    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    const long late = std::count_if(intervals.begin(), intervals.end(), [](double d) { return d > 1000.0 / 60; });
    std::printf("frames=%zu fps=%.1f median_ms=%.2f p99_ms=%.2f longest_ms=%.2f late=%ld\n", intervals.size() + 1,
                double(intervals.size()) / (double(last) / 1e9), median, p99, sorted.back(), late);
    return 0;
}
