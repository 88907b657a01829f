#pragma once
// Every QML warning or error fails the test that caused it: a screen that
// cannot assign a property or load an image still "passes" otherwise.
#include <QString>
#include <QStringList>

namespace testing_support {

// Installs the message handler (done once by the shared test main).
void failOnQmlWarnings();

// While alive, QML messages containing `fragment` are expected and do not fail.
class ExpectedQmlWarning
{
public:
    explicit ExpectedQmlWarning(QString fragment);
    ~ExpectedQmlWarning();
    ExpectedQmlWarning(const ExpectedQmlWarning &) = delete;
    ExpectedQmlWarning &operator=(const ExpectedQmlWarning &) = delete;

private:
    QString m_fragment;
};

// Whether a message is one of QML's own (exposed for the handler's test).
bool isQmlMessage(const QString &category, const QString &file, const QString &message);

// QML messages that arrived outside any test (they fail the run at its end).
int qmlWarningsOutsideTests();

} // namespace testing_support
