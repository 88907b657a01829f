/*
 * Plays the editor and preview windows for tests. openEditor() adds a record, runs the next
 * script, if there is one, through save(), and stays suspended until close() marks the record
 * closed. Previews are only recorded, with their callbacks kept for the test to call.
 */
#include "scriptedpreviewpresenter.h"

#include "base/utils/signalwait.h"

void ScriptedPreviewPresenter::scriptEditor(QStringList texts, bool close)
{
    m_scripts.push_back({std::move(texts), close});
}

QCoro::Task<ScriptedPreviewPresenter::SaveOutcome> ScriptedPreviewPresenter::save(int index, QString text)
{
    // An index out of range gives a null pointer. The shared pointer also keeps the record alive
    // across the await below.
    std::shared_ptr<Editor> editor = editors.value(index);
    SaveOutcome outcome;
    outcome.text = text;
    // A save refused here is not added to the editor's `saves`.
    if (!editor || !editor->open || !editor->save) co_return outcome;
    try {
        auto saving = editor->save(text);
        outcome.saved = co_await std::move(saving);
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
        // Keeps an empty `error` meaning that nothing was thrown.
        if (outcome.error.isEmpty()) outcome.error = QStringLiteral("(exception without text)");
    }
    if (outcome.saved) editor->savedText = text;
    editor->saves.append(outcome);
    co_return outcome;
}

void ScriptedPreviewPresenter::close(int index)
{
    std::shared_ptr<Editor> editor = editors.value(index);
    if (!editor || !editor->open) return;
    // Cleared before the signal, so the openEditor() it wakes finds its editor closed.
    editor->open = false;
    Q_EMIT editorClosed(index);
}

QCoro::Task<void> ScriptedPreviewPresenter::openEditor(QString fileName, QString text, SaveAction save)
{
    auto editor = std::make_shared<Editor>();
    editor->fileName = fileName;
    editor->initialText = text;
    editor->savedText = text;
    editor->save = std::move(save);
    const int index = int(editors.size());
    editors.append(editor);
    Q_EMIT editorOpened(index);

    if (!m_scripts.empty()) {
        const Script script = m_scripts.front();
        m_scripts.pop_front();
        for (const QString &next : script.texts) {
            auto saving = this->save(index, next);
            co_await std::move(saving);
        }
        if (script.close) close(index);
    }
    // The signal fires for any editor, so each wake-up checks this editor's own flag. A script
    // that already closed it skips the wait, which would otherwise miss the signal.
    while (editor->open) {
        auto closing = SignalWait::nextEmission(this, &ScriptedPreviewPresenter::editorClosed);
        const auto closed = co_await std::move(closing);
        if (!closed) co_return; // the presenter went away
    }
}

void ScriptedPreviewPresenter::showTextPreview(QString fileName, QString text, qint64 size,
                                               std::function<void()> onDownload, std::function<void()> onEdit)
{
    textPreviews.append({fileName, text, size, std::move(onDownload), std::move(onEdit)});
}

void ScriptedPreviewPresenter::showImagePreview(QString fileName, qint64 size, QByteArray bytes,
                                                std::function<void()> onDownload)
{
    imagePreviews.append({fileName, size, bytes, std::move(onDownload)});
}
