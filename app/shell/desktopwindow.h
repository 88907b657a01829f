#pragma once
// Configures, places and shows the main window, then keeps its frame saved.
#include <QCoroTask>
#include <memory>

class Box;
class QQuickWindow;

QCoro::Task<void> setUpDesktopWindow(QQuickWindow *window, std::shared_ptr<Box> settingsBox);
