/*
 * Records properties dialogs and plays their Apply button. show() stores the request, then takes
 * one scripted list of modes and awaits apply() for each, so it completes after the last one.
 * apply() runs the stored permission action and logs what it answered or threw.
 */
#include "scriptedpropertiespresenter.h"

void ScriptedPropertiesPresenter::scriptApply(QList<int> modes) { m_scripts.push_back(std::move(modes)); }

QCoro::Task<ScriptedPropertiesPresenter::Applied> ScriptedPropertiesPresenter::apply(int index, int mode)
{
    std::shared_ptr<Shown> dialog = shown.value(index);
    Applied applied;
    applied.mode = mode;
    // An unknown index or an absent action gives a result of false without an error, and nothing
    // is logged.
    if (!dialog || !dialog->action) co_return applied;
    try {
        auto applying = dialog->action(mode);
        applied.result = co_await std::move(applying);
    } catch (const std::exception &e) {
        // The exception ends here, so the scripted modes after a failing one still run.
        applied.error = QString::fromUtf8(e.what());
        if (applied.error.isEmpty()) applied.error = QStringLiteral("(exception without text)");
    }
    dialog->applied.append(applied);
    co_return applied;
}

QCoro::Task<void> ScriptedPropertiesPresenter::show(PropertiesEntry entry, std::optional<qint64> itemCount,
                                                    PermissionAction onPermissionsChanged)
{
    auto dialog = std::make_shared<Shown>();
    dialog->entry = std::move(entry);
    dialog->itemCount = itemCount;
    dialog->action = std::move(onPermissionsChanged);
    const int index = int(shown.size());
    shown.append(dialog);
    if (m_scripts.empty()) co_return;
    const QList<int> modes = m_scripts.front();
    m_scripts.pop_front();
    for (const int mode : modes) {
        auto applying = apply(index, mode);
        co_await std::move(applying);
    }
}
