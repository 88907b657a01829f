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
    property SshConsoleController controller: wrapper as SshConsoleController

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

    background: Rectangle { color: screen.consoleBackground }

    header: Rectangle {
        implicitHeight: 52
        color: "#252526"
        RowLayout {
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
                onClicked: screen.controller.saveCurrent(commandField.text)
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
                onClicked: if (screen.controller.interrupt(commandField.text)) commandField.text = ""
            }
            VXIconButton {
                objectName: "closeButton"
                iconName: "close"
                iconColor: screen.consoleDim
                toolTip: qsTrId("common_close")
                onClicked: screen.controller.close()
            }
        }
    }

    Connections {
        target: screen.controller
        function onFocusRequested() { commandField.forceActiveFocus() }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "savedPanel"
            visible: screen.controller.showSavedPanel
            Layout.preferredWidth: 260
            Layout.fillHeight: true
            color: "#252526"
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
                    delegate: Rectangle {
                        required property int index
                        required property string label
                        required property string command
                        width: ListView.view.width
                        implicitHeight: entryRow.implicitHeight + 12
                        radius: 6
                        color: entryMouse.containsMouse ? "#2D2D30" : "transparent"
                        MouseArea {
                            id: entryMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                commandField.text = command
                                commandField.cursorPosition = commandField.text.length
                                commandField.forceActiveFocus()
                            }
                            onPressAndHold: screen.controller.submit(command)
                        }
                        RowLayout {
                            id: entryRow
                            anchors.fill: parent
                            anchors.margins: 6
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { text: label; color: screen.consoleText; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text {
                                    text: command
                                    color: screen.consoleBlue
                                    font.family: screen.consoleFont
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                            VXIconButton {
                                iconName: "play_arrow"
                                iconColor: screen.consoleBlue
                                toolTip: qsTrId("ssh_run")
                                onClicked: screen.controller.submit(command)
                            }
                            VXIconButton {
                                iconName: "delete"
                                iconColor: screen.consoleDim
                                toolTip: qsTrId("common_delete")
                                onClicked: screen.controller.deleteSaved(index)
                            }
                        }
                    }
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
                TapHandler { onTapped: commandField.forceActiveFocus() }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 48
                color: "#252526"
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
                        Component.onCompleted: forceActiveFocus()
                        onAccepted: {
                            const t = text
                            text = ""
                            screen.controller.submit(t)
                        }
                        Keys.onUpPressed: {
                            const t = screen.controller.historyPrevious()
                            if (t !== undefined) { text = t; cursorPosition = text.length }
                        }
                        Keys.onDownPressed: {
                            const t = screen.controller.historyNext()
                            if (t !== undefined) { text = t; cursorPosition = text.length }
                        }
                    }
                    VXSpinner { visible: screen.controller.executing; size: 18 }
                    VXIconButton {
                        objectName: "sendButton"
                        visible: !screen.controller.executing
                        iconName: "send"
                        iconColor: screen.consoleBlue
                        toolTip: qsTrId("ssh_execute")
                        onClicked: {
                            const t = commandField.text
                            commandField.text = ""
                            screen.controller.submit(t)
                        }
                    }
                }
            }
        }
    }
}
