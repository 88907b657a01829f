import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A compact search box: a search icon, a borderless field with a hint, a
// clear button while there is text, and a close button. Enter keeps the
// focus in the field and goes no further; Escape is left to the owner.
FocusScope {
    id: root

    property alias text: field.text
    property string hint
    property string clearToolTip
    property string closeToolTip

    // The close button was pressed.
    signal closeRequested()

    function focusField() { field.forceActiveFocus() }

    implicitWidth: 200
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: VXSpacing.borderRadiusSm
        color: VXTheme.inputColor
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? VXTheme.accentColor : VXTheme.borderColor
    }

    VXSymbol {
        id: searchIcon
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 16
        color: field.activeFocus ? VXTheme.accentColor : VXTheme.textTertiaryColor
    }

    TextField {
        id: field
        objectName: "searchInput"
        anchors.left: searchIcon.right
        anchors.right: clearButton.visible ? clearButton.left : closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        leftPadding: 6
        rightPadding: 4
        topPadding: 4
        bottomPadding: 4
        placeholderText: root.hint
        placeholderTextColor: VXTheme.textTertiaryColor
        color: VXTheme.textPrimaryColor
        selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
        selectedTextColor: VXTheme.textPrimaryColor
        font: VXTypography.bodySmall
        selectByMouse: true
        background: null
        // Submitting does nothing but keep the focus here.
        Keys.onReturnPressed: (event) => event.accepted = true
        Keys.onEnterPressed: (event) => event.accepted = true
    }

    VXIconButton {
        id: clearButton
        objectName: "searchClearButton"
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        iconName: "clear"
        iconSize: 16
        padding: 4
        toolTip: root.clearToolTip
        focusPolicy: Qt.NoFocus
        onClicked: { field.clear(); field.forceActiveFocus() }
    }

    VXIconButton {
        id: closeButton
        objectName: "searchCloseButton"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        iconSize: 16
        padding: 4
        toolTip: root.closeToolTip
        focusPolicy: Qt.NoFocus
        onClicked: root.closeRequested()
    }
}
