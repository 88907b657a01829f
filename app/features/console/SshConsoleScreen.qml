import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Console

// The SSH console of the open server: a title bar, the saved commands panel,
// the working directory, the output and the command row. It draws in its own
// dark palette in both themes.
Page {
    id: screen

    property QtObject wrapper: null
    // Set by the router when the console opens as a dialog over the browser.
    property bool inDialog: false
    readonly property int cornerRadius: inDialog ? 12 : 0
    property SshConsoleController controller: wrapper as SshConsoleController
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    readonly property color consoleBackground: "#1E1E1E"
    readonly property color consoleText: "#D4D4D4"
    readonly property color consoleBlue: "#569CD6"
    readonly property color consoleYellow: "#DCDCAA"
    readonly property color consoleRed: "#F44747"
    readonly property color consoleDim: "#808080"
    readonly property string consoleFont: Qt.fontFamilies().indexOf("JetBrainsMono") >= 0 ? "JetBrainsMono"
        : Qt.fontFamilies().indexOf("JetBrains Mono") >= 0 ? "JetBrains Mono"
        : Qt.fontFamilies().indexOf("Menlo") >= 0 ? "Menlo" : "monospace"

    function lineColor(type) {
        return [consoleBlue, consoleText, consoleYellow, consoleRed, consoleDim][type]
    }

    // Enter, the send button and running a saved command: the field's text
    // goes, the field empties.
    function submitField() {
        const t = commandField.text
        commandField.text = ""
        controller.submit(t)
    }

    function saveCurrent() { controller.saveCurrent(commandField.text) }

    function useSaved(command) {
        commandField.text = command
        commandField.cursorPosition = commandField.text.length
        commandField.forceActiveFocus()
    }

    function runSaved(command) {
        commandField.text = command
        submitField()
    }

    function showHistory(entry) {
        if (entry === undefined) return
        commandField.text = entry
        commandField.cursorPosition = commandField.text.length
    }

    // The key toolbar's text keys replace the selection, or go at the end.
    function insertText(t) {
        if (commandField.selectedText.length > 0) {
            const at = commandField.selectionStart
            commandField.remove(at, commandField.selectionEnd)
            commandField.insert(at, t)
            commandField.cursorPosition = at + t.length
        } else {
            commandField.insert(commandField.length, t)
            commandField.cursorPosition = commandField.length
        }
        commandField.forceActiveFocus()
    }

    function interrupt() {
        if (controller.interrupt(commandField.text)) commandField.text = ""
    }

    function keyAction(action) {
        switch (action) {
        case "tab": insertText("\t"); break
        case "esc": commandField.focus = false; break
        case "interrupt": interrupt(); break
        case "previous": showHistory(controller.historyPrevious()); commandField.forceActiveFocus(); break
        case "next": showHistory(controller.historyNext()); commandField.forceActiveFocus(); break
        case "clear": controller.clearOutput(); break
        default: insertText(action)
        }
    }

    background: Rectangle { color: screen.consoleBackground; radius: screen.cornerRadius }

    header: Rectangle {
        implicitHeight: screen.compact ? 56 : 52
        color: "#252526"
        radius: screen.cornerRadius
        // Square lower corners under the rounded upper ones.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        RowLayout {
            visible: !screen.compact
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 4
            VXSymbol { name: "terminal"; color: screen.consoleBlue }
            Text {
                objectName: "consoleTitle"
                text: screen.controller ? screen.controller.title : ""
                color: screen.consoleText
                font.family: VXTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            VXIconButton {
                objectName: "savedCommandsButton"
                iconName: "bookmarks"
                iconColor: screen.controller.showSavedPanel ? screen.consoleBlue : screen.consoleDim
                toolTip: qsTrId("ssh_savedCommands")
                onClicked: screen.controller.showSavedPanel = !screen.controller.showSavedPanel
            }
            VXIconButton {
                objectName: "saveCommandButton"
                iconName: "bookmark_add"
                iconColor: screen.consoleDim
                toolTip: qsTrId("ssh_saveCurrentCommand")
                onClicked: screen.saveCurrent()
            }
            VXIconButton {
                objectName: "copyOutputButton"
                iconName: "content_copy"
                iconColor: screen.consoleDim
                toolTip: qsTrId("ssh_copyOutput")
                onClicked: screen.controller.copyOutput()
            }
            VXIconButton {
                objectName: "clearOutputButton"
                iconName: "cleaning_services"
                iconColor: screen.consoleDim
                toolTip: qsTrId("ssh_clearScreen")
                onClicked: screen.controller.clearOutput()
            }
            VXIconButton {
                objectName: "interruptButton"
                iconName: "cancel"
                iconColor: screen.consoleDim
                toolTip: qsTrId("ssh_interrupt")
                onClicked: screen.interrupt()
            }
            VXIconButton {
                objectName: "closeButton"
                iconName: "close"
                iconColor: screen.consoleDim
                toolTip: qsTrId("common_close")
                onClicked: screen.controller.close()
            }
        }

        // Compact: an app bar with close, the server, the saved commands
        // (a bottom sheet) and a menu.
        RowLayout {
            visible: screen.compact
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4
            VXIconButton {
                objectName: "closeButton"
                iconName: "close"
                iconColor: screen.consoleText
                toolTip: qsTrId("common_close")
                onClicked: screen.controller.close()
            }
            VXSymbol { name: "terminal"; color: screen.consoleBlue }
            Text {
                objectName: "consoleTitle"
                text: screen.controller ? screen.controller.serverName : ""
                color: screen.consoleText
                font.family: VXTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: 4
            }
            VXIconButton {
                objectName: "savedCommandsButton"
                iconName: savedList.count > 0 ? "bookmarks" : "bookmark_border"
                iconColor: savedList.count > 0 ? screen.consoleBlue : screen.consoleText
                toolTip: qsTrId("ssh_savedCommands")
                onClicked: savedSheet.open()
            }
            VXIconButton {
                id: consoleMenuButton
                objectName: "consoleMenuButton"
                iconName: "more_vert"
                iconColor: screen.consoleText
                toolTip: qsTrId("browser_moreActions")
                onClicked: consoleMenu.popup(consoleMenuButton, consoleMenuButton.width - consoleMenu.width, consoleMenuButton.height)
                VXMenu {
                    id: consoleMenu
                    width: 260
                    VXMenuItem {
                        objectName: "saveCommandAction"
                        text: qsTrId("ssh_saveCurrentCommand")
                        iconName: "bookmark_add"
                        onTriggered: screen.saveCurrent()
                    }
                    VXMenuItem {
                        objectName: "copyOutputAction"
                        text: qsTrId("ssh_copyOutput")
                        iconName: "content_copy"
                        onTriggered: screen.controller.copyOutput()
                    }
                    VXMenuItem {
                        objectName: "clearAction"
                        text: qsTrId("ssh_clearScreen")
                        iconName: "cleaning_services"
                        onTriggered: screen.controller.clearOutput()
                    }
                }
            }
        }
    }

    Connections {
        target: screen.controller
        function onFocusRequested() { commandField.forceActiveFocus() }
    }

    // The on-screen keyboard coming or going keeps the last line in view.
    Connections {
        target: Qt.inputMethod
        enabled: screen.compact
        function onKeyboardRectangleChanged() { scrollTimer.restart() }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "savedPanel"
            visible: screen.controller.showSavedPanel && !screen.compact
            Layout.preferredWidth: 260
            Layout.fillHeight: true
            color: "#252526"
            radius: screen.cornerRadius
            // Square corners except the lower left, which is the dialog's.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: parent.height - parent.radius
                color: parent.color
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: parent.width - parent.radius
                height: parent.radius
                color: parent.color
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Text {
                    text: qsTrId("ssh_savedCommands")
                    color: screen.consoleText
                    font.family: VXTheme.fontFamily
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: savedList.count === 0
                    text: qsTrId("ssh_noSavedCommands")
                    color: screen.consoleDim
                    wrapMode: Text.Wrap
                    font.family: VXTheme.fontFamily
                    Layout.fillWidth: true
                }
                ListView {
                    id: savedList
                    objectName: "savedList"
                    model: screen.controller.savedCommands
                    clip: true
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    delegate: savedEntry
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 32
                color: "#2D2D30"
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    VXSymbol { name: "folder"; color: screen.consoleDim; size: 16 }
                    Text {
                        objectName: "directoryText"
                        text: screen.controller.directoryText
                        color: screen.consoleDim
                        font.family: screen.consoleFont
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                }
            }

            ListView {
                id: output
                objectName: "output"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 12
                clip: true
                model: screen.controller.lines
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: TextEdit {
                    required property var model
                    width: ListView.view.width
                    text: model.text
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: screen.lineColor(model.type)
                    font.family: screen.consoleFont
                    font.pixelSize: 13
                }
                onCountChanged: scrollTimer.restart()
                Timer {
                    id: scrollTimer
                    interval: 16
                    onTriggered: output.positionViewAtEnd()
                }
                TapHandler { enabled: !screen.compact; onTapped: commandField.forceActiveFocus() }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 48
                color: "#252526"
                radius: screen.cornerRadius
                // Square upper corners; the lower ones follow the dialog's.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: parent.radius
                    color: parent.color
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 6
                    Text {
                        text: "$ "
                        color: screen.consoleBlue
                        font.family: screen.consoleFont
                        font.bold: true
                    }
                    TextField {
                        id: commandField
                        objectName: "commandField"
                        Layout.fillWidth: true
                        enabled: !screen.controller.executing
                        placeholderText: screen.controller.executing ? qsTrId("ssh_executing") : qsTrId("ssh_enterCommand")
                        placeholderTextColor: screen.consoleDim
                        color: screen.consoleText
                        font.family: screen.consoleFont
                        background: null
                        Accessible.name: qsTrId("ssh_enterCommand")
                        EnterKey.type: screen.compact ? Qt.EnterKeySend : Qt.EnterKeyDefault
                        Component.onCompleted: forceActiveFocus()
                        onAccepted: screen.submitField()
                        Keys.onUpPressed: screen.showHistory(screen.controller.historyPrevious())
                        Keys.onDownPressed: screen.showHistory(screen.controller.historyNext())
                    }
                    VXSpinner { visible: screen.controller.executing; size: 18 }
                    VXIconButton {
                        objectName: "sendButton"
                        visible: !screen.controller.executing
                        iconName: "send"
                        iconColor: screen.consoleBlue
                        toolTip: qsTrId("ssh_execute")
                        onClicked: screen.submitField()
                    }
                }
            }

            // Compact: keys a phone keyboard lacks, scrolling sideways.
            // Its height, not its visibility, follows the size class: a
            // layout here missed the toolbar turning visible on a resize.
            Rectangle {
                objectName: "keyToolbar"
                Layout.fillWidth: true
                Layout.preferredHeight: screen.compact ? 48 : 0
                clip: true
                color: "#2D2D30"
                ListView {
                    visible: screen.compact
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    orientation: ListView.Horizontal
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    spacing: 4
                    model: [
                        { key: "tab", label: "Tab", icon: "", tip: qsTrId("ssh_insertTab") },
                        { key: "esc", label: "Esc", icon: "", tip: qsTrId("ssh_hideKeyboard") },
                        { key: "interrupt", label: "Ctrl+C", icon: "", tip: qsTrId("ssh_interrupt") },
                        { key: "previous", label: "", icon: "arrow_upward", tip: qsTrId("ssh_previousCommand") },
                        { key: "next", label: "", icon: "arrow_downward", tip: qsTrId("ssh_nextCommand") },
                        { key: "/", label: "/", icon: "", tip: "" },
                        { key: "-", label: "-", icon: "", tip: "" },
                        { key: "|", label: "|", icon: "", tip: "" },
                        { key: "clear", label: "", icon: "cleaning_services", tip: qsTrId("ssh_clearScreen") }
                    ]
                    delegate: AbstractButton {
                        id: keyButton
                        required property var modelData
                        objectName: "toolbarKey_" + modelData.key
                        y: 6
                        implicitWidth: Math.max(40, keyContent.implicitWidth + 20)
                        implicitHeight: 36
                        // The field keeps the focus (and the keyboard stays up).
                        focusPolicy: Qt.NoFocus
                        hoverEnabled: true
                        Accessible.name: modelData.tip.length > 0 ? modelData.tip : modelData.label
                        onClicked: screen.keyAction(modelData.key)
                        background: Rectangle {
                            radius: 6
                            color: keyButton.down ? "#3E3E42" : keyButton.hovered ? "#333337" : "#252526"
                        }
                        contentItem: Item {
                            id: keyContent
                            implicitWidth: keyButton.modelData.icon.length > 0 ? 20 : keyLabel.implicitWidth
                            implicitHeight: 20
                            Text {
                                id: keyLabel
                                anchors.centerIn: parent
                                visible: keyButton.modelData.icon.length === 0
                                text: keyButton.modelData.label
                                color: screen.consoleText
                                font.family: screen.consoleFont
                                font.pixelSize: 14
                            }
                            VXSymbol {
                                anchors.centerIn: parent
                                visible: keyButton.modelData.icon.length > 0
                                name: keyButton.modelData.icon
                                color: screen.consoleText
                            }
                        }
                        VXToolTip {
                            visible: keyButton.modelData.tip.length > 0 && keyButton.hovered && keyButton.Window.window !== null
                            text: keyButton.modelData.tip
                        }
                    }
                }
            }
        }
    }

    // One saved command, in the side panel and in the bottom sheet: a tap
    // puts it into the field, play runs it, a long press in the panel runs it.
    Component {
        id: savedEntry
        Rectangle {
            id: entry
            objectName: "savedEntry"
            required property int index
            required property string label
            required property string command
            readonly property bool inSheet: ListView.view === sheetList
            width: ListView.view ? ListView.view.width : 0
            implicitHeight: entryRow.implicitHeight + 12
            radius: 6
            color: entryMouse.containsMouse ? "#2D2D30" : "transparent"
            MouseArea {
                id: entryMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (entry.inSheet) savedSheet.close()
                    screen.useSaved(entry.command)
                }
                onPressAndHold: if (!entry.inSheet) screen.runSaved(entry.command)
            }
            RowLayout {
                id: entryRow
                anchors.fill: parent
                anchors.margins: 6
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: entry.label
                        color: screen.consoleText
                        font.family: VXTheme.fontFamily
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        text: entry.command
                        color: screen.consoleBlue
                        font.family: screen.consoleFont
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                VXIconButton {
                    objectName: "runSavedButton"
                    iconName: "play_arrow"
                    iconColor: screen.consoleBlue
                    toolTip: qsTrId("ssh_run")
                    onClicked: {
                        if (entry.inSheet) savedSheet.close()
                        screen.runSaved(entry.command)
                    }
                }
                VXIconButton {
                    objectName: "deleteSavedButton"
                    iconName: "delete"
                    iconColor: screen.consoleDim
                    toolTip: qsTrId("common_delete")
                    onClicked: screen.controller.deleteSaved(entry.index)
                }
            }
        }
    }

    // Compact: the saved commands slide up from the bottom, at most 60 % of
    // the window's height.
    Drawer {
        id: savedSheet
        objectName: "savedSheet"
        edge: Qt.BottomEdge
        width: parent ? parent.width : 0
        height: Math.min(sheetBody.implicitHeight, (parent ? parent.height : 0) * 0.6)
        dragMargin: 0
        modal: true
        padding: 0
        background: Rectangle {
            color: "#252526"
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }
        contentItem: ColumnLayout {
            id: sheetBody
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 8
                Text {
                    text: qsTrId("ssh_savedCommands")
                    color: screen.consoleText
                    font.family: VXTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
                VXIconButton {
                    objectName: "savedSheetCloseButton"
                    iconName: "close"
                    iconColor: screen.consoleText
                    toolTip: qsTrId("common_close")
                    onClicked: savedSheet.close()
                }
            }
            Text {
                objectName: "sheetEmptyText"
                visible: sheetList.count === 0
                text: qsTrId("ssh_noSavedCommands")
                color: screen.consoleDim
                wrapMode: Text.Wrap
                font.family: VXTheme.fontFamily
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
            }
            ListView {
                id: sheetList
                objectName: "sheetList"
                visible: count > 0
                model: screen.controller.savedCommands
                clip: true
                spacing: 6
                implicitHeight: contentHeight + 16
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.bottomMargin: 16
                delegate: savedEntry
            }
        }
    }
}
