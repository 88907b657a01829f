#pragma once
// What the browser does to files when the user asks: new folder, new file,
// edit and save back, preview, download, upload (picked or dropped), delete,
// rename, extract, properties. The controller (BrowserActionContext) owns one
// and calls it with the row's name; every action runs to its end by itself,
// shows its own messages (VXSnackbar) and reloads the listing when it changed.
//
// Beyond single files:
//  - Saving an edited file first compares the remote file with what was
//    opened (size and modification time from its folder's listing); when it
//    changed, the user chooses overwrite / save as a copy / cancel.
//  - Deleting a folder that is not empty counts what it holds, asks with that
//    number, then removes it depth first. Links are removed, never entered.
//  - Downloading a folder or dropping one queues one transfer per file (folders
//    are created on the receiving side first), grouped in TransferGroups.
//  - Temporary copies live in a private folder of the user's (0700).
//
// Lifetime: the controller deletes this object before itself. An action in
// flight then stops at its next step and shows nothing.
#include "browseractioncontext.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DialogPresenter;
class FileOperationsService;
class FilePicker;
class FilePreviewService;
class FilePropertiesPresenter;
class PreviewPresenter;
class SettingsNotifier;
class TransferGroups;
class TransferQueue;
class VXSnackbar;

class BrowserFileActions : public QObject
{
    Q_OBJECT
public:
    struct Uses
    {
        std::shared_ptr<FileOperationsService> files;
        std::shared_ptr<TransferQueue> queue;
        std::shared_ptr<SettingsNotifier> settings;
        std::shared_ptr<DialogPresenter> dialogs;
        std::shared_ptr<FilePicker> picker;
        std::shared_ptr<PreviewPresenter> previews;
        std::shared_ptr<FilePreviewService> previewService; // null: previews say "cannot be previewed"
        std::shared_ptr<TransferGroups> groups;             // null: folder transfers are not grouped
        std::shared_ptr<FilePropertiesPresenter> properties; // null: properties show nothing
        VXSnackbar *snackbar = nullptr;                     // null: VXSnackbar::instance()
        // Where edit and new-file copies are written; empty: the user's
        // private temporary folder. Tests point it elsewhere.
        QString tempFolder;
    };

    BrowserFileActions(Uses uses, BrowserActionContext &context, QObject *parent = nullptr);
    ~BrowserFileActions() override;

    // Asks a name, creates the folder in the current folder, reloads.
    QCoro::Task<void> newFolder();
    // Asks a name, opens an empty editor; each save uploads the text.
    QCoro::Task<void> newFile();
    // Downloads a temporary copy, opens the editor; each save uploads it back.
    QCoro::Task<void> edit(QString name);
    QCoro::Task<void> preview(QString name);
    // A file: one queued download. A folder: every file beneath it, as a group.
    QCoro::Task<void> download(QString name);
    // Files picked in the system's picker, queued for upload.
    QCoro::Task<void> upload();
    // Dropped files and folders (local paths), queued for upload; folders
    // with everything beneath them, as a group.
    QCoro::Task<void> filesDropped(QStringList localPaths);
    // Deletes at once (the view has confirmed); a folder that is not empty is
    // confirmed again with the number of entries it holds.
    QCoro::Task<void> remove(QString name);
    QCoro::Task<void> rename(QString name, QString newName);
    QCoro::Task<void> extract(QString name);
    // Shows the properties dialog (a folder with its item count); where the
    // connection can change permissions (SFTP), with an action that changes
    // them on the server and reloads the listing before it answers.
    QCoro::Task<void> properties(QString name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
