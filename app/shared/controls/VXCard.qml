import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A rounded container. Outlined: surface with a border; elevated: raised
// surface with a soft shadow; interactive: surface that answers the pointer
// (tappable by default). A tappable card takes the hover colour under the
// pointer and emits tapped() on click, Return, Enter or Space. Selected:
// 2-pixel accent border on an accent tint.
Pane {
    id: card

    enum Variant { Outlined, Elevated, Interactive }
    property int variant: VXCard.Outlined
    property bool selected: false
    // Whether the card has a tap action.
    property bool tappable: variant === VXCard.Interactive
    property int radius: VXSpacing.borderRadiusLg

    readonly property bool pressed: tappable && tap.pressed

    signal tapped()

    padding: 16
    hoverEnabled: tappable
    activeFocusOnTab: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus

    Keys.onReturnPressed: if (tappable) tapped()
    Keys.onEnterPressed: if (tappable) tapped()
    Keys.onSpacePressed: if (tappable) tapped()

    background: Item {
        // Soft shadow of the elevated card: two offset layers, no shader needed.
        Rectangle {
            visible: card.variant === VXCard.Elevated
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -3
            radius: card.radius + 1
            color: VXTheme.alpha(VXTheme.shadowColor, VXTheme.shadowColor.a * 0.5)
        }
        Rectangle {
            visible: card.variant === VXCard.Elevated
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: card.radius
            color: VXTheme.shadowColor
        }

        Rectangle {
            id: face
            anchors.fill: parent
            radius: card.radius
            color: {
                const rest = card.variant === VXCard.Elevated ? VXTheme.elevatedColor : VXTheme.surfaceColor
                if (card.selected) return Qt.tint(rest, VXTheme.alpha(VXTheme.accentColor, 0.1))
                if (card.pressed) return VXTheme.pressedColor
                if (card.tappable && card.hovered) return VXTheme.hoverColor
                return rest
            }
            border.width: card.selected ? 2 : card.variant === VXCard.Elevated ? (VXTheme.isDarkMode ? 1 : 0) : 1
            border.color: card.selected ? VXTheme.accentColor
                        : card.variant === VXCard.Interactive && !(card.tappable && card.hovered) ? VXTheme.dividerColor
                        : VXTheme.borderColor
            Behavior on color { ColorAnimation { duration: 120 } }
            Behavior on border.color { ColorAnimation { duration: 120 } }
        }

        VXFocusRing { target: card; cornerRadius: card.radius; visible: card.tappable && card.activeFocus && card.focusReason !== Qt.MouseFocusReason }
    }

    // On the card itself (not its background, which lies beneath it): the
    // card's own content still takes its presses first.
    data: [
        HoverHandler {
            enabled: card.tappable
            cursorShape: Qt.PointingHandCursor
        },
        TapHandler {
            id: tap
            enabled: card.tappable
            onTapped: card.tapped()
        }
    ]
}
