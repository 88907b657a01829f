#pragma once
// A FilePropertiesPresenter for tests: records every dialog it is asked to
// show and, when scripted, applies modes through the dialog's permission
// action as its Apply button would.
//
//   ScriptedPropertiesPresenter properties;
//   properties.scriptApply({0744});           // next dialog: apply 744, then close
//   co_await actions.properties("run.sh");
//   properties.shown[0]->itemCount            // what the browser passed
//   properties.shown[0]->applied[0].result    // what the action answered
//
// Without a script a dialog closes at once (show() completes), its action
// kept, so a test may still call it.
#include "shared/properties/filepropertiespresenter.h"

#include <QList>
#include <QString>
#include <deque>
#include <memory>

class ScriptedPropertiesPresenter : public FilePropertiesPresenter
{
public:
    struct Applied
    {
        int mode = 0;
        bool result = false;
        QString error; // what the action threw; empty when it did not
    };
    struct Shown
    {
        PropertiesEntry entry;
        std::optional<qint64> itemCount;
        PermissionAction action;
        QList<Applied> applied;
    };

    // The next dialog applies `modes` in turn, then closes.
    void scriptApply(QList<int> modes);

    // Runs dialog `index`'s action with `mode`, as its Apply button does.
    QCoro::Task<Applied> apply(int index, int mode);

    QList<std::shared_ptr<Shown>> shown; // in opening order

    QCoro::Task<void> show(PropertiesEntry entry, std::optional<qint64> itemCount,
                           PermissionAction onPermissionsChanged) override;

private:
    std::deque<QList<int>> m_scripts;
};
