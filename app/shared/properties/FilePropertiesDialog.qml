import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The properties of one remote entry: what it is, where, how big, when
// changed, and its nine permission bits, editable when the connection can
// change them. Everything it shows and does comes from `details`
// (FilePropertiesState). 450 pixels wide; in a compact window the window's
// width minus 32, with each value under its label. A click beside it closes
// it. show() opens it; answered(true) once it has closed.
T.Popup {
    id: dialog
    objectName: "filePropertiesDialog"

    required property FilePropertiesState details

    signal answered(var result)

    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    readonly property bool showApply: details.editing && details.changed
    readonly property color categoryColor: ({
        link: VXTheme.accentColor,
        unknown: VXTheme.textTertiaryColor,
        folder: VXTheme.accentColor,
        plain: VXTheme.textSecondaryColor,
        image: "#A371F7",
        code: VXTheme.successColor,
        archive: VXTheme.warningColor,
        document: "#58A6FF",
        media: "#DB6D28"
    })[details.category] || VXTheme.textSecondaryColor
    property bool _answered: false

    function show() { open() }

    parent: T.Overlay.overlay
    width: parent ? (compact ? parent.width - 32 : Math.min(450, parent.width - 32)) : 450
    implicitHeight: contentItem ? contentItem.implicitHeight + topPadding + bottomPadding : 0
    height: parent ? Math.min(implicitHeight, parent.height - 32) : implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    font: VXTheme.bodyFont

    T.Overlay.modal: Rectangle { color: VXTheme.scrimColor }

    background: Rectangle {
        color: VXTheme.dialogColor
        radius: VXSpacing.borderRadiusLg
        border.width: 1
        border.color: VXTheme.borderColor
    }

    // Answered once the closing is over, so nothing binds to a state that has gone.
    onClosed: {
        if (_answered) return
        _answered = true
        answered(true)
    }

    // A value the user can select and copy.
    component Value: TextEdit {
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        font: VXTypography.bodyMedium
        color: VXTheme.textPrimaryColor
        selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
        selectedTextColor: VXTheme.textPrimaryColor
    }

    // A label and its value: beside it in wide windows, under it in compact ones.
    component PropertyRow: GridLayout {
        id: row
        property string label
        property string value
        property string valueName
        property bool mono: false
        Layout.fillWidth: true
        columns: dialog.compact ? 1 : 2
        columnSpacing: 12
        rowSpacing: 2
        VXText {
            text: row.label
            textStyle: "labelMedium"
            color: VXTheme.textSecondaryColor
            Layout.preferredWidth: dialog.compact ? -1 : 100
            Layout.alignment: Qt.AlignTop
        }
        Value {
            objectName: row.valueName
            text: row.value
            font: row.mono ? VXTypography.monoSmall : VXTypography.bodyMedium
            Layout.fillWidth: true
        }
    }

    // One permission bit; clicks go to the state, which decides.
    component BitBox: CheckBox {
        id: box
        required property int bit
        objectName: "propsBit_" + bit
        checkable: false
        checked: dialog.details.bits[bit] === true
        enabled: dialog.details.editing && !dialog.details.saving
        padding: 0
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        onClicked: dialog.details.toggle(bit)
        indicator: Rectangle {
            implicitWidth: 18
            implicitHeight: 18
            x: Math.round((box.width - width) / 2)
            y: Math.round((box.height - height) / 2)
            radius: VXSpacing.borderRadiusXs
            opacity: box.enabled ? 1 : 0.55
            color: box.checked ? VXTheme.accentColor : VXTheme.inputColor
            border.width: box.checked ? 0 : (box.visualFocus ? 2 : 1)
            border.color: box.visualFocus ? VXTheme.accentColor : VXTheme.borderColor
            VXSymbol {
                anchors.centerIn: parent
                visible: box.checked
                name: "check"
                size: 14
                color: VXTheme.textOnAccentColor
            }
        }
        contentItem: Item {}
    }

    component ColumnHead: VXText {
        textStyle: "labelMedium"
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.preferredWidth: 1
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Title and close button.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            spacing: 8
            VXText {
                objectName: "propsTitle"
                Layout.fillWidth: true
                text: qsTrId("browser_context_properties")
                textStyle: "headlineMedium"
                elide: Text.ElideRight
            }
            VXIconButton {
                objectName: "propsCloseIcon"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog.close()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: body
                width: scroller.width - 48
                x: 24
                spacing: 12

                // The entry.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 12
                    Rectangle {
                        objectName: "propsIconBox"
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        Layout.alignment: Qt.AlignTop
                        radius: VXSpacing.borderRadiusMd
                        color: VXTheme.alpha(dialog.categoryColor, 0.12)
                        VXSymbol {
                            anchors.centerIn: parent
                            name: dialog.details.iconName
                            size: 28
                            color: dialog.categoryColor
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Value {
                            objectName: "propsName"
                            Layout.fillWidth: true
                            text: dialog.details.name
                            font: VXTypography.titleLarge
                        }
                        VXText {
                            objectName: "propsMimeType"
                            Layout.fillWidth: true
                            visible: dialog.details.mimeType.length > 0
                            text: dialog.details.mimeType
                            textStyle: "bodySmall"
                            color: VXTheme.textSecondaryColor
                            elide: Text.ElideRight
                        }
                    }
                    VXIconButton {
                        objectName: "propsCopyButton"
                        Layout.alignment: Qt.AlignTop
                        iconName: "content_copy"
                        iconSize: 18
                        toolTip: qsTrId("common_copy")
                        onClicked: dialog.details.copyPath()
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: VXTheme.dividerColor }

                PropertyRow {
                    label: qsTrId("fileProps_type")
                    value: dialog.details.typeText
                    valueName: "propsTypeValue"
                }
                PropertyRow {
                    visible: dialog.details.showSize
                    label: qsTrId("fileProps_size")
                    value: dialog.details.sizeText
                    valueName: "propsSizeValue"
                }
                PropertyRow {
                    visible: dialog.details.containsText.length > 0
                    label: qsTrId("fileProps_contains")
                    value: dialog.details.containsText
                    valueName: "propsContainsValue"
                }
                PropertyRow {
                    label: qsTrId("fileProps_location")
                    value: dialog.details.locationText
                    valueName: "propsLocationValue"
                    mono: true
                }
                PropertyRow {
                    label: qsTrId("fileProps_modified")
                    value: dialog.details.modifiedText
                    valueName: "propsModifiedValue"
                }

                // Permissions.
                ColumnLayout {
                    objectName: "propsPermissions"
                    visible: dialog.details.hasPermissions
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    spacing: 10

                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: VXTheme.dividerColor }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        VXText {
                            text: qsTrId("fileProps_permissions")
                            textStyle: "titleMedium"
                        }
                        Rectangle {
                            implicitWidth: octal.implicitWidth + 12
                            implicitHeight: octal.implicitHeight + 4
                            radius: VXSpacing.borderRadiusXs
                            color: VXTheme.accentContainerColor
                            VXText {
                                id: octal
                                objectName: "propsOctal"
                                anchors.centerIn: parent
                                text: dialog.details.octalText
                                textStyle: "monoSmall"
                                color: VXTheme.accentContainerTextColor
                            }
                        }
                        Item { Layout.fillWidth: true }
                        SecondaryButton {
                            objectName: "propsEditButton"
                            visible: dialog.details.canEdit && !dialog.details.editing
                            size: VXButton.Small
                            iconName: "edit"
                            text: qsTrId("common_edit")
                            onClicked: dialog.details.startEditing()
                        }
                    }

                    GridLayout {
                        objectName: "propsBitTable"
                        Layout.fillWidth: true
                        columns: 4
                        columnSpacing: 0
                        rowSpacing: 8

                        Item { Layout.fillWidth: true; Layout.preferredWidth: 1.5; implicitHeight: 1 }
                        ColumnHead { text: qsTrId("fileProps_read") }
                        ColumnHead { text: qsTrId("fileProps_write") }
                        ColumnHead { text: qsTrId("fileProps_execute") }

                        Repeater {
                            model: [qsTrId("fileProps_owner"), qsTrId("fileProps_group"), qsTrId("fileProps_others")]
                            delegate: VXText {
                                required property string modelData
                                required property int index
                                Layout.row: index + 1
                                Layout.column: 0
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1.5
                                text: modelData
                                textStyle: "bodyMedium"
                            }
                        }
                        Repeater {
                            model: 9
                            delegate: BitBox {
                                required property int index
                                bit: index
                                Layout.row: Math.floor(index / 3) + 1
                                Layout.column: index % 3 + 1
                            }
                        }
                    }

                    VXText {
                        objectName: "propsUnix"
                        Layout.alignment: Qt.AlignHCenter
                        text: dialog.details.unixText
                        textStyle: "monoMedium"
                        color: VXTheme.textSecondaryColor
                    }
                }
            }
        }

        // The transient message, then the buttons.
        VXText {
            objectName: "propsMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            visible: text.length > 0
            text: dialog.details.message
            textStyle: "bodySmall"
            wrapMode: Text.Wrap
            color: dialog.details.messageTone === VXSnackbar.Error ? VXTheme.errorColor
                 : dialog.details.messageTone === VXSnackbar.Success ? VXTheme.successColor
                 : VXTheme.textSecondaryColor
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            Layout.bottomMargin: 20
            spacing: 8
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "propsCancelButton"
                visible: dialog.showApply
                enabled: !dialog.details.saving
                text: qsTrId("common_cancel")
                onClicked: dialog.details.cancel()
            }
            PrimaryButton {
                objectName: "propsApplyButton"
                visible: dialog.showApply
                enabled: !dialog.details.saving
                text: dialog.details.saving ? qsTrId("editor_saving") : qsTrId("fileProps_apply")
                onClicked: dialog.details.apply()
            }
            PrimaryButton {
                objectName: "propsCloseButton"
                visible: !dialog.showApply
                text: qsTrId("common_close")
                onClicked: dialog.close()
            }
        }
    }
}
