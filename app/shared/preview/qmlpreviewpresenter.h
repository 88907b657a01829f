#pragma once
// PreviewPresenter over the QML windows CodeEditorDialog, TextPreviewDialog
// and ImagePreviewDialog of Varnex.Shared, shown in the current window: a
// modal dialog in wide windows, a page over the whole window in compact ones.
#include "previewpresenter.h"
#include "shared/controls/qmldialoghost.h"

#include <QImage>
#include <QObject>

// What a preview or editor window asks of C++ (handed to it as `actions`).
class PreviewActions : public QObject
{
    Q_OBJECT
    // Image preview: the decoded image, and why decoding failed.
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(QString imageError READ imageError NOTIFY imageChanged)
    Q_PROPERTY(bool imageLoading READ imageLoading NOTIFY imageChanged)
    Q_PROPERTY(bool canDownload READ canDownload CONSTANT)
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)

public:
    PreviewActions(PreviewPresenter::SaveAction save, std::function<void()> onDownload, std::function<void()> onEdit);

    // Runs the save action; saveFinished reports it (unless this is gone by then).
    Q_INVOKABLE void save(const QString &text);
    Q_INVOKABLE void download();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void copyToClipboard(const QString &text);

    // Decodes `bytes` on a worker thread; imageChanged when done.
    void decodeImage(QByteArray bytes);

    QImage image() const { return m_image; }
    QString imageError() const { return m_imageError; }
    bool imageLoading() const { return m_imageLoading; }
    bool canDownload() const { return bool(m_onDownload); }
    bool canEdit() const { return bool(m_onEdit); }

Q_SIGNALS:
    // saved: the action answered true. error: what it threw (empty when it did not).
    void saveFinished(bool saved, const QString &error);
    void imageChanged();

private:
    PreviewPresenter::SaveAction m_save;
    std::function<void()> m_onDownload;
    std::function<void()> m_onEdit;
    QImage m_image;
    QString m_imageError;
    bool m_imageLoading = false;
};

class QmlPreviewPresenter : public PreviewPresenter
{
public:
    explicit QmlPreviewPresenter(QmlDialogHost::WindowProvider windowProvider = {});

    QCoro::Task<void> openEditor(QString fileName, QString text, SaveAction save) override;
    void showTextPreview(QString fileName, QString text, qint64 size, std::function<void()> onDownload,
                         std::function<void()> onEdit) override;
    void showImagePreview(QString fileName, qint64 size, QByteArray bytes, std::function<void()> onDownload) override;

private:
    QmlDialogHost m_host;
};
