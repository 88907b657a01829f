/*
 * Opens the editor and the two preview windows and connects them to the caller's callbacks. Each
 * open call wraps the callbacks in a shared PreviewActions, hands the window a raw pointer to it
 * among the properties, and lets runWindow hold the shared pointer until the window has closed.
 * Calls from the window pass through PreviewActions to the callbacks, and results return as
 * signals. Saving and decoding may outlast the window, so both coroutines keep a QPointer and test
 * it before reporting.
 */
#include "qmlpreviewpresenter.h"

#include "editorlanguage.h"
#include "l10n/l10n.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QQmlEngine>
#include <QtConcurrent>
#include <memory>

namespace {

struct Decoded
{
    QImage image;
    QString error;
};

Decoded decode(const QByteArray &bytes)
{
    // Declared before the reader, which reads from it by pointer and so must be destroyed first.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    Decoded result;
    result.image = reader.read();
    // The error is filled only on failure, so an empty error goes with a usable image.
    if (result.image.isNull()) result.error = reader.errorString();
    return result;
}

// Keeps `actions` until the window has answered (closed).
QCoro::Task<void> runWindow(const QmlDialogHost &host, QString file, QVariantMap properties,
                            std::shared_ptr<PreviewActions> actions)
{
    auto shown = host.run(file, properties);
    co_await std::move(shown);
    actions.reset();
}

} // namespace

PreviewActions::PreviewActions(PreviewPresenter::SaveAction save, std::function<void()> onDownload,
                               std::function<void()> onEdit)
    : m_save(std::move(save)), m_onDownload(std::move(onDownload)), m_onEdit(std::move(onEdit))
{
    // The shared pointer owns this object. Without this call the QML engine could take ownership
    // of a parentless object and delete it a second time.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void PreviewActions::save(const QString &text)
{
    // Without an action the window still gets its answer, as "not saved" with no message, so it is
    // not left waiting.
    if (!m_save) {
        Q_EMIT saveFinished(false, QString());
        return;
    }
    // The window may close while the action runs: the answer then goes nowhere.
    [](QPointer<PreviewActions> self, PreviewPresenter::SaveAction action, QString text) -> QCoro::Task<void> {
        bool saved = false;
        QString error;
        try {
            auto saving = action(text);
            saved = co_await std::move(saving);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            // An empty error together with saved == false means "not saved, no message", so an
            // exception without a text needs a generic one to be noticed.
            if (error.isEmpty()) error = l10n::text("updater_unknownError");
        } catch (...) {
            error = l10n::text("updater_unknownError");
        }
        if (self) Q_EMIT self->saveFinished(saved, error);
    }(QPointer<PreviewActions>(this), m_save, text);
}

void PreviewActions::download()
{
    if (m_onDownload) m_onDownload();
}

void PreviewActions::edit()
{
    if (m_onEdit) m_onEdit();
}

void PreviewActions::copyToClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }

void PreviewActions::decodeImage(QByteArray bytes)
{
    // Set and announced before the work starts, so a bound window can show that it is loading.
    m_imageLoading = true;
    Q_EMIT imageChanged();
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    [](QPointer<PreviewActions> self, QByteArray bytes) -> QCoro::Task<void> {
        QFuture<Decoded> decoding = QtConcurrent::run([bytes] { return decode(bytes); });
        // The coroutine resumes on the thread that awaited, not on the worker, so the members
        // below are changed where the window reads them.
        const Decoded decoded = co_await decoding;
        if (!self) co_return;
        self->m_image = decoded.image;
        self->m_imageError = decoded.error;
        self->m_imageLoading = false;
        Q_EMIT self->imageChanged();
    }(QPointer<PreviewActions>(this), std::move(bytes));
}

QmlPreviewPresenter::QmlPreviewPresenter(QmlDialogHost::WindowProvider windowProvider)
    : m_host(std::move(windowProvider))
{}

QCoro::Task<void> QmlPreviewPresenter::openEditor(QString fileName, QString text, SaveAction save)
{
    // The editor works in "\n" lines; a file written with "\r\n" is saved
    // back with them, not silently converted.
    if (save && text.contains(QLatin1String("\r\n"))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Wraps the caller's action so that the conversion is undone on each save: "a\r\nb" is
        // edited as "a\nb" and reaches the inner action as "a\r\nb" again. This relies on the
        // edited text having bare "\n" line ends.
        save = [inner = std::move(save)](QString edited) {
            edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            return inner(std::move(edited));
        };
    }
    auto actions = std::make_shared<PreviewActions>(std::move(save), nullptr, nullptr);
    QVariantMap properties{{QStringLiteral("fileName"), fileName},
                           {QStringLiteral("initialText"), text},
                           {QStringLiteral("language"), editorLanguageForFileName(fileName)},
                           {QStringLiteral("actions"), QVariant::fromValue<QObject *>(actions.get())}};
    auto shown = runWindow(m_host, QStringLiteral("CodeEditorDialog.qml"), properties, actions);
    // Completes only when the window has closed; the local shared pointer also keeps the actions
    // alive until then.
    co_await std::move(shown);
}

void QmlPreviewPresenter::showTextPreview(QString fileName, QString text, qint64 size,
                                          std::function<void()> onDownload, std::function<void()> onEdit)
{
    auto actions = std::make_shared<PreviewActions>(nullptr, std::move(onDownload), std::move(onEdit));
    QVariantMap properties{{QStringLiteral("fileName"), fileName},
                           {QStringLiteral("content"), text},
                           {QStringLiteral("fileSize"), size},
                           {QStringLiteral("language"), editorLanguageForFileName(fileName)},
                           {QStringLiteral("actions"), QVariant::fromValue<QObject *>(actions.get())}};
    // The task is not awaited, so this returns while the window is still open. The coroutine runs
    // on by itself, and its own copy of the shared pointer keeps the raw pointer in the properties
    // valid.
    runWindow(m_host, QStringLiteral("TextPreviewDialog.qml"), properties, actions);
}

void QmlPreviewPresenter::showImagePreview(QString fileName, qint64 size, QByteArray bytes,
                                           std::function<void()> onDownload)
{
    auto actions = std::make_shared<PreviewActions>(nullptr, std::move(onDownload), nullptr);
    // Started before the window is opened, so its first look at the actions finds either the
    // loading flag or a result, not an idle object without an image.
    actions->decodeImage(std::move(bytes));
    QVariantMap properties{{QStringLiteral("fileName"), fileName},
                           {QStringLiteral("fileSize"), size},
                           {QStringLiteral("actions"), QVariant::fromValue<QObject *>(actions.get())}};
    runWindow(m_host, QStringLiteral("ImagePreviewDialog.qml"), properties, actions);
}
