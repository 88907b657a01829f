// Shared main of every test executable: a Qt application (offscreen unless the
// caller chose a platform) so coroutines, timers and QML run as in the app.
// QML warnings and errors fail the test that caused them.
#include "qmlwarnings.h"
#include "shell/compositionroot.h"

#include <QGuiApplication>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    testing_support::failOnQmlWarnings();
    // QML singletons and the trusted hosts come from the registry a test installs.
    bindRunInstances();
    const int result = RUN_ALL_TESTS();
    if (const int stray = testing_support::qmlWarningsOutsideTests()) {
        std::fprintf(stderr, "%d QML warning(s) outside any test\n", stray);
        return 1;
    }
    return result;
}
