import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The first screen of a signed-out user ("/"): logo, product name and tagline,
// three features, then "Get Started" and the way to sign in.
Rectangle {
    id: screen
    objectName: "welcomeScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property WelcomeScreenWrapper wrapper
    property var params
    property var query

    readonly property bool compact: WindowSizeClasses.isCompact(width)
    readonly property int padding: compact ? 24 : 32

    color: VXTheme.canvasColor

    // The shadow under a welcome button: it grows while the mouse is over it (150 ms).
    component Lift: DropShadow {
        required property Item target // a button (its `hovered`)
        anchors.fill: target
        source: target
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: target.hovered ? 6 : 2
        radius: target.hovered ? 16 : 6
        samples: 33
        color: VXTheme.alpha(VXTheme.shadowColor, target.hovered ? 0.35 : 0.15)
        Behavior on verticalOffset { NumberAnimation { duration: 150 } }
        Behavior on radius { NumberAnimation { duration: 150 } }
    }

    component FeatureRow: RowLayout {
        id: featureRow
        property string iconName
        property string title
        property string description
        Layout.fillWidth: true
        spacing: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: title + ". " + description
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 8
            color: VXTheme.alpha(VXTheme.accentColor, 0.12)
            VXSymbol { anchors.centerIn: parent; name: featureRow.iconName; color: VXTheme.accentColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            VXText { text: featureRow.title; textStyle: "titleMedium"; Layout.fillWidth: true; elide: Text.ElideRight }
            VXText {
                text: featureRow.description
                textStyle: "bodySmall"
                color: VXTheme.textSecondaryColor
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * screen.padding)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(480, flick.width - 2 * screen.padding)
            x: Math.round((flick.width - width) / 2)
            y: Math.round(Math.max(screen.padding, (flick.height - implicitHeight) / 2))
            spacing: 0

            AuthLogo {
                source: screen.wrapper?.logoSource ?? ""
                size: screen.compact ? 80 : 96
                Layout.alignment: Qt.AlignHCenter
            }
            VXText {
                objectName: "welcomeTitle"
                Layout.topMargin: screen.compact ? 32 : 48
                Layout.fillWidth: true
                text: qsTrId("welcome_title")
                textStyle: "displayLarge"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            VXText {
                Layout.topMargin: 12
                Layout.fillWidth: true
                text: qsTrId("welcome_tagline")
                textStyle: "bodyLarge"
                color: VXTheme.textSecondaryColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                Layout.topMargin: screen.compact ? 32 : 40
                Layout.fillWidth: true
                spacing: 16
                FeatureRow {
                    iconName: "lock"
                    title: qsTrId("welcome_feature1_title")
                    description: qsTrId("welcome_feature1_desc")
                }
                FeatureRow {
                    iconName: "speed"
                    title: qsTrId("welcome_feature2_title")
                    description: qsTrId("welcome_feature2_desc")
                }
                FeatureRow {
                    iconName: "sync"
                    title: qsTrId("welcome_feature3_title")
                    description: qsTrId("welcome_feature3_desc")
                }
            }
            Item {
                Layout.topMargin: screen.compact ? 32 : 40
                Layout.fillWidth: true
                implicitHeight: getStarted.height
                Lift { target: getStarted }
                PrimaryButton {
                    id: getStarted
                    objectName: "getStartedButton"
                    width: parent.width
                    height: Math.max(48, implicitHeight)
                    y: hovered ? -1 : 0
                    size: VXButton.Large
                    iconName: "add"
                    text: qsTrId("welcome_getStarted")
                    Accessible.name: text
                    focus: true
                    onClicked: screen.wrapper.primaryAction()
                    Behavior on y { NumberAnimation { duration: 150 } }
                }
            }
            AuthOrDivider { Layout.topMargin: 16 }
            Item {
                Layout.topMargin: 16
                Layout.fillWidth: true
                implicitHeight: haveAccount.height
                // The outlined button is see-through: its shadow is cast by a filled shape under it.
                Rectangle {
                    id: haveAccountShape
                    x: haveAccount.x
                    y: haveAccount.y
                    width: haveAccount.width
                    height: haveAccount.height
                    radius: VXSpacing.borderRadiusSm
                    color: VXTheme.canvasColor
                }
                Lift { target: haveAccount; source: haveAccountShape }
                SecondaryButton {
                    id: haveAccount
                    objectName: "haveAccountButton"
                    width: parent.width
                    height: Math.max(48, implicitHeight)
                    y: hovered ? -1 : 0
                    size: VXButton.Large
                    iconName: "cloud_sync"
                    text: qsTrId("welcome_haveAccount")
                    Accessible.name: text
                    onClicked: screen.wrapper.secondaryAction()
                    Behavior on y { NumberAnimation { duration: 150 } }
                }
            }
        }
    }

    Component.onCompleted: getStarted.forceActiveFocus()
}
