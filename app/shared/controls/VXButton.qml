import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The kit's text button: four variants (primary filled, secondary outlined,
// ghost text-only, danger filled in the error colour), three sizes, an
// optional leading icon and a loading state that shows a spinner and ignores
// presses. Use `onClicked` for the press action.
Button {
    id: control

    enum Variant { Primary, Secondary, Ghost, Danger }
    enum Size { Small, Medium, Large }

    property int variant: VXButton.Primary
    property int size: VXButton.Medium
    // Material icon name shown before the label.
    property string iconName
    // Replaces the content by a spinner; presses are ignored meanwhile.
    property bool loading: false
    // Text and tint of the ghost variant (the accent unless a surface needs another).
    property color ghostColor: VXTheme.accentColor

    readonly property int iconSize: size === VXButton.Small ? 16 : size === VXButton.Large ? 24 : 20
    readonly property bool filled: variant === VXButton.Primary || variant === VXButton.Danger

    // Colours by variant and state.
    readonly property color restColor: {
        if (variant === VXButton.Primary) return VXTheme.accentColor
        if (variant === VXButton.Danger) return VXTheme.errorColor
        return VXTheme.alpha(VXTheme.accentColor, 0)
    }
    readonly property color backgroundColor: {
        if (!enabled) return filled ? VXTheme.disabledFillColor : "transparent"
        if (filled) {
            const overlay = VXTheme.isDarkMode ? Qt.rgba(1, 1, 1, down ? 0.2 : 0.12) : Qt.rgba(0, 0, 0, down ? 0.16 : 0.08)
            return (hovered || down) && !loading ? Qt.tint(restColor, overlay) : restColor
        }
        if (loading) return "transparent"
        if (variant === VXButton.Ghost)
            return down ? VXTheme.alpha(ghostColor, 0.18) : hovered ? VXTheme.alpha(ghostColor, 0.1) : "transparent"
        return down ? VXTheme.pressedColor : hovered ? VXTheme.hoverColor : "transparent"
    }
    readonly property color foregroundColor: {
        if (!enabled) return VXTheme.disabledTextColor
        if (variant === VXButton.Primary) return VXTheme.textOnAccentColor
        if (variant === VXButton.Danger) return VXTheme.textOnErrorColor
        if (variant === VXButton.Ghost) return ghostColor
        return VXTheme.textPrimaryColor
    }

    horizontalPadding: size === VXButton.Small ? 12 : size === VXButton.Large ? 24 : 16
    verticalPadding: size === VXButton.Small ? 6 : size === VXButton.Large ? 14 : 10
    spacing: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Screen readers name the button by its label.
    Accessible.name: text
    font: size === VXButton.Small ? VXTypography.titleSmall : size === VXButton.Large ? VXTypography.titleLarge : VXTypography.labelLarge

    // Keyboard presses are swallowed while loading, as are mouse presses below.
    Keys.onPressed: (event) => {
        if (loading && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (loading && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = true
    }
    // Enter and Return press the focused button too.
    Keys.onReturnPressed: if (!loading) clicked()
    Keys.onEnterPressed: if (!loading) clicked()

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: Math.max(control.iconSize, label.implicitHeight)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: control.spacing
            opacity: control.loading ? 0 : 1

            VXSymbol {
                name: control.iconName
                size: control.iconSize
                color: control.foregroundColor
                visible: control.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: control.text
                font: control.font
                color: control.foregroundColor
                visible: text.length > 0
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        VXSpinner {
            anchors.centerIn: parent
            size: control.iconSize
            color: control.foregroundColor
            visible: control.loading
        }
    }

    background: Rectangle {
        implicitWidth: control.size === VXButton.Small ? 56 : 72
        radius: VXSpacing.borderRadiusSm
        color: control.backgroundColor
        border.width: control.variant === VXButton.Secondary ? 1 : 0
        border.color: !control.enabled ? VXTheme.dividerColor
                      : control.hovered ? VXTheme.textTertiaryColor : VXTheme.borderColor
        Behavior on color { ColorAnimation { duration: 120 } }

        VXFocusRing { target: control; cornerRadius: VXSpacing.borderRadiusSm }
    }

    // Takes every mouse press while loading, so the button cannot be pressed.
    MouseArea {
        anchors.fill: parent
        enabled: control.loading
        visible: control.loading
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        cursorShape: Qt.BusyCursor
    }

    HoverHandler { cursorShape: control.enabled && !control.loading ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
