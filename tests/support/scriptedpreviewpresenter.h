#pragma once
// A PreviewPresenter for tests: records every preview and editor it is asked
// to show, and answers the editor from a script or from the test.
//
//   ScriptedPreviewPresenter previews;
//   previews.scriptEditor({"new text"});       // next editor: save "new text", then close
//   previews.scriptEditor({"a", "b"}, false);  // next editor: save twice, stay open
//   ...
//   previews.editors[0]->saves[0].saved        // what the save action answered
//   previews.editors[0]->saves[0].error        // what it threw ("" when it did not)
//   co_await previews.save(0, "more");          // press Save in editor 0 with this text
//   previews.close(0);                          // close editor 0: openEditor completes
//
// An editor without a script stays open (openEditor does not complete) until
// the test closes it. As in the real editor, a failing save leaves it open.
#include "shared/preview/previewpresenter.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <deque>
#include <memory>

class ScriptedPreviewPresenter : public QObject, public PreviewPresenter
{
    Q_OBJECT

public:
    struct SaveOutcome
    {
        QString text;  // what was handed to the save action
        bool saved = false;
        QString error; // what the action threw; empty when it did not
    };
    struct Editor
    {
        QString fileName;
        QString initialText;
        QString savedText; // the text after the last successful save
        SaveAction save;
        QList<SaveOutcome> saves;
        bool open = true;
        // The editor's "Modified" marker for `text`.
        bool isModified(const QString &text) const { return text != savedText; }
    };
    struct TextPreview
    {
        QString fileName;
        QString text;
        qint64 size = -1;
        std::function<void()> onDownload;
        std::function<void()> onEdit;
    };
    struct ImagePreview
    {
        QString fileName;
        qint64 size = -1;
        QByteArray bytes;
        std::function<void()> onDownload;
    };

    // The next editor saves `texts` in turn, then closes unless `close` is false.
    void scriptEditor(QStringList texts, bool close = true);

    // Saves `text` through editor `index`'s action, as its Save button does.
    QCoro::Task<SaveOutcome> save(int index, QString text);
    // Closes editor `index`; its openEditor() completes.
    void close(int index);

    QList<std::shared_ptr<Editor>> editors; // in opening order
    QList<TextPreview> textPreviews;
    QList<ImagePreview> imagePreviews;

    QCoro::Task<void> openEditor(QString fileName, QString text, SaveAction save) override;
    void showTextPreview(QString fileName, QString text, qint64 size, std::function<void()> onDownload,
                         std::function<void()> onEdit) override;
    void showImagePreview(QString fileName, qint64 size, QByteArray bytes, std::function<void()> onDownload) override;

Q_SIGNALS:
    void editorOpened(int index);
    void editorClosed(int index);

private:
    struct Script
    {
        QStringList texts;
        bool close = true;
    };
    std::deque<Script> m_scripts;
};
