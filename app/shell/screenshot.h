#pragma once
// Development builds: saves the window as a PNG and a JSON report of what is
// on screen (location, banner, window size), for screenshot tests and reviews.
#include <QString>

class QQuickWindow;
class AppRouter;

// Waits for the first screen after the splash (the splash itself when the run
// holds it there): the router has left "/splash", no navigation is pending and
// the page transition is over, all of that for `settleMs` in a row. How long
// start-up takes depends on the machine, so nothing here counts from the start.
// After `timeoutMs` it saves whatever is shown, so a stuck start-up still leaves
// a report that says where it stuck.
void saveScreenshotAndQuit(QQuickWindow *window, AppRouter *router, const QString &path, bool splashIsFirstScreen,
                           int settleMs = 1000, int timeoutMs = 45000);
