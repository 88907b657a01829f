#pragma once
// Development builds: saves the window as a PNG and a JSON report of what is
// on screen (location, banner, window size), for screenshot tests and reviews.
#include <QString>

class QQuickWindow;
class AppRouter;

void saveScreenshotAndQuit(QQuickWindow *window, AppRouter *router, const QString &path, int settleMs = 1500);
