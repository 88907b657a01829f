#pragma once
// What screens outside the updater need from it: the settings screen's
// "Check Now" and its decision whether to show the updates section. The
// updater feature implements it; the shell hands it to the settings screen.
#include <QCoro/QCoroTask>
#include <QObject>

class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False where the program never updates itself in any form (a store
    // package); the settings screen then hides its updates section.
    virtual bool updatesSectionShown() const = 0;
    // A manual (not silent) check; true when an update is offered.
    virtual QCoro::Task<bool> checkManually() = 0;
    virtual bool inErrorState() const = 0;
    virtual void clearError() = 0;
    // Opens the update dialog over `context`'s window.
    virtual void openDialog(QObject *context) = 0;
};
