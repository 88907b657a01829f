/*
 * Turns QML warnings into test failures through a Qt message handler. A message goes first to the
 * handler installed before, then is filtered by severity, origin and the list of expected
 * fragments. What is left fails the running test, or is counted when no test is running. The
 * fragment list and the counter are shared between threads under one mutex.
 */
#include "qmlwarnings.h"

#include <QMutex>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testing_support {
namespace {

QMutex mutex;
QStringList expected;
int outsideTests = 0;
QtMessageHandler previous = nullptr;

// A case-sensitive substring match, so an empty fragment would match every message.
bool isExpected(const QString &message)
{
    QMutexLocker lock(&mutex);
    for (const QString &fragment : std::as_const(expected))
        if (message.contains(fragment)) return true;
    return false;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previous) previous(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (!isQmlMessage(QString::fromUtf8(context.category ? context.category : ""),
                      QString::fromUtf8(context.file ? context.file : ""), message))
        return;
    if (isExpected(message)) return;
    // ADD_FAILURE is safe from any thread (the render thread reports too).
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    } else {
        QMutexLocker lock(&mutex);
        ++outsideTests;
    }
}

} // namespace

bool isQmlMessage(const QString &category, const QString &file, const QString &message)
{
    // The engine's own errors arrive uncategorised, located in a QML file.
    static const QRegularExpression qmlLocation(QStringLiteral(R"(\.(qml|js):\d+)"));
    if (category == QLatin1String("qml") || category == QLatin1String("js") ||
        category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick")))
        return true;
    if (file.endsWith(QLatin1String(".qml")) || file.endsWith(QLatin1String(".js"))) return true;
    // Our own categories name QML files in their texts; they are not QML's.
    return (category.isEmpty() || category == QLatin1String("default")) && qmlLocation.match(message).hasMatch();
}

// Call this once: a second call would store handler() as its own predecessor, and it would then
// call itself without end.
void failOnQmlWarnings() { previous = qInstallMessageHandler(handler); }

int qmlWarningsOutsideTests()
{
    QMutexLocker lock(&mutex);
    return outsideTests;
}

ExpectedQmlWarning::ExpectedQmlWarning(QString fragment) : m_fragment(std::move(fragment))
{
    QMutexLocker lock(&mutex);
    expected.append(m_fragment);
}

ExpectedQmlWarning::~ExpectedQmlWarning()
{
    QMutexLocker lock(&mutex);
    // Removes a single copy, so when two live objects expect the same fragment, the other one
    // keeps working.
    expected.removeOne(m_fragment);
}

} // namespace testing_support
