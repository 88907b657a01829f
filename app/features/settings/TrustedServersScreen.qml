import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Settings

// The server identities accepted on this device, newest first; each can be
// forgotten, or all at once, after a confirmation. Opened by the settings
// screen as a page on top of itself; backRequested() asks to leave.
Page {
    id: screen

    // The route's wrapper is the controller; tests may set the controller itself.
    property QtObject wrapper: null
    property TrustedServersController controller: wrapper as TrustedServersController

    signal backRequested()

    background: Rectangle { color: VXTheme.canvasColor }

    header: Rectangle {
        implicitHeight: 56
        color: VXTheme.surfaceColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            VXIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                toolTip: qsTrId("common_back")
                onClicked: {
                    screen.backRequested()
                    if (screen.controller) screen.controller.back()
                }
            }
            VXText {
                text: qsTrId("trust_settingsTitle")
                textStyle: "headlineSmall"
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
    }

    VXSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: !screen.controller || screen.controller.loading
        size: 24
    }

    Text {
        objectName: "emptyText"
        anchors.fill: parent
        anchors.margins: 24
        visible: !!screen.controller && screen.controller.empty
        text: qsTrId("trust_settingsEmpty")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        font: VXTypography.bodyMedium
        color: VXTheme.textSecondaryColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !!screen.controller && !screen.controller.loading && !screen.controller.empty

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Text {
                text: qsTrId("trust_settingsSubtitle")
                Layout.fillWidth: true
                font.family: VXTheme.fontFamily
                font.pixelSize: 12
                color: VXTheme.textSecondaryColor
                elide: Text.ElideRight
            }
            VXButton {
                objectName: "forgetAllButton"
                text: qsTrId("trust_forgetAll")
                variant: VXButton.Ghost
                size: VXButton.Small
                onClicked: screen.controller.forgetAll()
            }
        }

        ListView {
            id: list
            objectName: "trustedList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: screen.controller ? screen.controller.entries : null
            boundsBehavior: Flickable.StopAtBounds

            delegate: Item {
                id: entry
                required property int index
                required property bool isCertificate
                required property string title
                required property string label
                required property string fingerprint
                width: ListView.view.width
                implicitHeight: row.implicitHeight + 24

                Rectangle {
                    visible: entry.index > 0
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: VXTheme.dividerColor
                }

                RowLayout {
                    id: row
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 16

                    VXSymbol {
                        objectName: "entryIcon"
                        name: entry.isCertificate ? "lock" : "terminal"
                        color: VXTheme.textSecondaryColor
                        Layout.alignment: Qt.AlignTop
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        VXText {
                            objectName: "entryTitle"
                            text: entry.title
                            textStyle: "titleMedium"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "entryLabel"
                            visible: entry.label.length > 0
                            text: entry.label
                            Layout.fillWidth: true
                            font.family: VXTheme.fontFamily
                            font.pixelSize: 11
                            color: VXTheme.textSecondaryColor
                            elide: Text.ElideRight
                        }
                        TextEdit {
                            objectName: "entryFingerprint"
                            text: entry.fingerprint
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            textFormat: TextEdit.PlainText
                            font.family: VXTheme.monoFontFamily
                            font.pixelSize: 11
                            color: VXTheme.textPrimaryColor
                            selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
                        }
                    }

                    VXIconButton {
                        objectName: "forgetButton"
                        iconName: "delete"
                        toolTip: qsTrId("trust_forget")
                        Layout.alignment: Qt.AlignVCenter
                        onClicked: screen.controller.forget(entry.index)
                    }
                }
            }
        }
    }
}
