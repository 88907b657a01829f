import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Servers

// One saved server in the list: protocol icon with its connection state,
// name, address and the last-connected (or error) line, and the test, edit
// and delete actions. Clicking the card opens the server.
VXCard {
    id: card

    required property string serverId
    required property string name
    required property string address
    required property string protocolLabel
    required property string protocolIcon
    required property color protocolColor
    required property bool isFavorite
    required property int connectionState
    required property string stateText
    required property string detail
    required property bool detailIsError

    signal openRequested()
    signal testRequested()
    signal editRequested()
    signal deleteRequested()

    objectName: "serverCard:" + name
    variant: VXCard.Interactive
    radius: VXSpacing.borderRadiusMd
    padding: 12
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + protocolLabel + " " + address + ", " + stateText
    onTapped: card.openRequested()

    contentItem: RowLayout {
        spacing: 12

        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            VXSymbol {
                anchors.centerIn: parent
                name: card.protocolIcon
                size: 32
                color: card.protocolColor
            }
            ConnectionIndicator {
                objectName: "connectionIndicator"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: -6
                anchors.bottomMargin: -6
                connectionState: card.connectionState
                stateText: card.stateText
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                VXText {
                    objectName: "serverName"
                    text: card.name
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                VXSymbol {
                    visible: card.isFavorite
                    name: "star"
                    size: 16
                    color: VXTheme.warningColor
                }
                Rectangle {
                    implicitWidth: badge.implicitWidth + 10
                    implicitHeight: badge.implicitHeight + 4
                    radius: 4
                    color: VXTheme.alpha(card.protocolColor, 0.2)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: card.protocolLabel
                        font: VXTypography.labelSmall
                        color: card.protocolColor
                    }
                }
            }
            Text {
                objectName: "serverAddress"
                text: card.address
                font: VXTypography.monoSmall
                color: VXTheme.textSecondaryColor
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Text {
                objectName: "serverDetail"
                visible: card.detail.length > 0
                text: card.detail
                font: VXTypography.bodySmall
                color: card.detailIsError ? VXTheme.errorColor : VXTheme.textTertiaryColor
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        VXIconButton {
            objectName: "testButton"
            iconName: "network_check"
            toolTip: qsTrId("addServer_testConnection")
            enabled: card.connectionState !== 1
            onClicked: card.testRequested()
        }
        VXIconButton {
            objectName: "editButton"
            iconName: "edit"
            toolTip: qsTrId("common_edit")
            onClicked: card.editRequested()
        }
        VXIconButton {
            objectName: "deleteButton"
            iconName: "delete"
            variant: VXButton.Danger
            toolTip: qsTrId("common_delete")
            onClicked: card.deleteRequested()
        }
    }
}
