import QtQuick
import QtQuick.Dialogs

// The system's file or folder picker behind the awaited-dialog pattern of
// QmlDialogHost. Given by name when it is created: title, folderMode (pick
// one folder instead of files), startFolder (a file: URL, may be empty).
// answered(result): a list of file: URLs (files) or one URL (folder), or null
// when cancelled; closed() follows.
Item {
    id: picker

    property string title
    property bool folderMode: false
    property url startFolder

    signal answered(var result)
    signal closed()

    property bool _pending: false
    // The window the host put this item in (the pickers are modal to it).
    readonly property var _window: Window.window

    function show() {
        _pending = true
        if (folderMode) {
            if (startFolder.toString().length > 0) folderDialog.currentFolder = startFolder
            folderDialog.open()
        } else {
            if (startFolder.toString().length > 0) fileDialog.currentFolder = startFolder
            fileDialog.open()
        }
    }

    function _finish(result) {
        if (!_pending) return
        _pending = false
        answered(result)
        closed()
    }

    FileDialog {
        id: fileDialog
        title: picker.title
        fileMode: FileDialog.OpenFiles
        parentWindow: picker._window
        onAccepted: {
            const urls = []
            for (let i = 0; i < selectedFiles.length; ++i) urls.push(selectedFiles[i].toString())
            picker._finish(urls)
        }
        onRejected: picker._finish(null)
    }

    FolderDialog {
        id: folderDialog
        title: picker.title
        parentWindow: picker._window
        onAccepted: picker._finish(selectedFolder.toString())
        onRejected: picker._finish(null)
    }
}
