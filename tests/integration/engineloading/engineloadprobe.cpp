// Prints how start-up's engine loading went for an executable folder:
//   engine_load_probe <folder>  ->  "available <candidate>" or "unavailable <error>",
// then the outcome of one engine call.
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "shell/compositionroot.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>

// Tries the given folder twice: once through loadEngine, to print the candidate that was taken or
// the joined errors, and once through installEngine, so that the listing runs on whatever engine
// the registry then hands out. The exit code is 0 whether or not an engine was available, so a
// caller has to read the printed lines.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const EngineLoadResult result = loadEngine(engineCandidates(folder));
    std::printf(
        "%s %s\n", result.engine ? "available" : "unavailable",
        (result.engine ? result.loadedFrom : result.errors.join(QStringLiteral(" | "))).toLocal8Bit().constData());
    installEngine(ServiceRegistry::instance(), folder);
    auto engine = ServiceRegistry::instance().get(transferEngineProvider);
    bool done = false;
    auto call = [&]() -> QCoro::Task<void> {
        const ConnectionParams params;
        const QString path = QStringLiteral("/x");
        try {
            const auto entries = co_await engine->listDirectory(params, path);
            std::printf("listing %s\n", entries.isEmpty() ? "" : entries.first().name.toLocal8Bit().constData());
        } catch (const ApiError &e) {
            std::printf("error %s\n", e.code().toLocal8Bit().constData());
        }
        done = true;
    };
    // The coroutine may still be suspended when call() returns, so events are processed here until
    // it sets done. It captures by reference, so main's locals must outlive it.
    auto running = call();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("availability %d\n", ServiceRegistry::instance().get(engineAvailableProvider)->available ? 1 : 0);
    return 0;
}
