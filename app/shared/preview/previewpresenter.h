#pragma once
// The preview and editor windows, as the browser's file actions open them:
// the app shows the QML windows (compact windows get a full-screen page, wide
// ones a modal dialog); tests answer from a script.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>

class PreviewPresenter
{
public:
    // Called with the editor's whole text. true: saved. false: not saved, no
    // message (the text stays marked as modified). An exception: not saved,
    // the editor shows "Error saving file: " + what() and stays open, so the
    // user can try again.
    using SaveAction = std::function<QCoro::Task<bool>(QString text)>;

    virtual ~PreviewPresenter() = default;

    // Opens the code editor and completes when the user has closed it.
    virtual QCoro::Task<void> openEditor(QString fileName, QString text, SaveAction save) = 0;

    // Shown until the user closes them; the actions may be empty (no button).
    virtual void showTextPreview(QString fileName, QString text, qint64 size, std::function<void()> onDownload,
                                 std::function<void()> onEdit) = 0;
    virtual void showImagePreview(QString fileName, qint64 size, QByteArray bytes,
                                  std::function<void()> onDownload) = 0;
};
