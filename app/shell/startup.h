#pragma once
// The start-up sequence, strictly in order, each step awaited before the
// next: engine, box store and its boxes, folder access, known hosts, the
// desktop window, then the UI.
#include "appoptions.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class InstanceLock;
class QQmlApplicationEngine;
class SingleInstance;

class Startup : public QObject
{
    Q_OBJECT
public:
    Startup(AppOptions options, QQmlApplicationEngine *engine);
    ~Startup() override;

    // Runs the sequence. Returns the process exit code when the application
    // must end now (window not created, another instance owns the data), or
    // none when the UI is up and running.
    QCoro::Task<std::optional<int>> run();

private:
    AppOptions m_options;
    QQmlApplicationEngine *m_engine;
    std::unique_ptr<InstanceLock> m_lock;
    SingleInstance *m_singleInstance = nullptr;
};
