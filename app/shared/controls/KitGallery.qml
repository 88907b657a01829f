import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Development page that shows every control of the kit in its states, in
// the theme in force (the switch at the top flips it). Reached through the
// development route; the screenshot test loads it on its own.
Rectangle {
    id: gallery

    // Full height of the page content, for screenshots of the whole page.
    readonly property real contentHeight: page.implicitHeight + 64

    function openConfirmSample() { return confirmDialog.show() }
    function openInputSample() { return inputDialog.show() }

    color: VXTheme.canvasColor
    implicitWidth: 1280
    implicitHeight: 900

    component Section: VXCard {
        id: section
        property string title
        property string subtitle
        default property alias body: bodyColumn.data
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        padding: 20
        ColumnLayout {
            width: parent.width
            spacing: 16
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                VXText { text: section.title; textStyle: "headlineSmall" }
                VXText {
                    text: section.subtitle
                    visible: text.length > 0
                    textStyle: "bodySmall"
                    color: VXTheme.textSecondaryColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
            }
            ColumnLayout {
                id: bodyColumn
                spacing: 12
                Layout.fillWidth: true
            }
        }
    }

    component Caption: VXText {
        textStyle: "labelMedium"
        color: VXTheme.textTertiaryColor
    }

    component Swatch: Column {
        property string name
        property color swatch
        spacing: 4
        width: 92
        Rectangle {
            width: 92
            height: 40
            radius: VXSpacing.borderRadiusSm
            color: parent.swatch
            border.width: 1
            border.color: VXTheme.borderColor
        }
        VXText { text: parent.name; textStyle: "labelSmall"; color: VXTheme.textSecondaryColor; width: 92; elide: Text.ElideRight }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: gallery.contentHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page
            x: 32
            y: 32
            width: flick.width - 64
            spacing: 24

            // Header
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                VXIcon { name: "widgets"; size: VXIcon.ExtraLarge; variant: VXIcon.Solid }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    VXText { text: "Varnex kit"; textStyle: "displaySmall"; Layout.fillWidth: true }
                    VXText {
                        text: "Every control of the kit in its states. " + (VXTheme.isDarkMode ? "Dark theme." : "Light theme.")
                        color: VXTheme.textSecondaryColor
                        Layout.fillWidth: true
                    }
                }
                VXSwitch {
                    objectName: "themeSwitch"
                    text: "Dark theme"
                    checked: VXTheme.isDarkMode
                    onToggled: VXTheme.isDarkMode = checked
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: page.width > 1000 ? 2 : 1
                columnSpacing: 24
                rowSpacing: 24

                Section {
                    title: "Buttons"
                    subtitle: "Variants × sizes, with icon, disabled and loading."
                    GridLayout {
                        columns: 4
                        columnSpacing: 10
                        rowSpacing: 10
                        Repeater {
                            model: [VXButton.Primary, VXButton.Secondary, VXButton.Ghost, VXButton.Danger]
                            delegate: Item {
                                required property int modelData
                                Layout.columnSpan: 4
                                Layout.fillWidth: true
                                implicitHeight: variantRow.implicitHeight
                                Row {
                                    id: variantRow
                                    spacing: 10
                                    VXButton { variant: modelData; size: VXButton.Small; text: "Small"; anchors.verticalCenter: parent.verticalCenter }
                                    VXButton { variant: modelData; size: VXButton.Medium; text: ["Primary", "Secondary", "Ghost", "Danger"][modelData]; iconName: ["cloud_upload", "edit", "refresh", "delete_outline"][modelData]; anchors.verticalCenter: parent.verticalCenter }
                                    VXButton { variant: modelData; size: VXButton.Large; text: "Large"; anchors.verticalCenter: parent.verticalCenter }
                                    VXButton { variant: modelData; text: "Disabled"; enabled: false; anchors.verticalCenter: parent.verticalCenter }
                                    VXButton { variant: modelData; text: "Loading"; loading: true; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                        }
                    }
                    Caption { text: "Animated roles" }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        PrimaryButton { text: "Connect"; iconName: "link" }
                        SecondaryButton { text: "Test connection" }
                        PrimaryActionButton { text: "Get started"; width: 220 }
                        PrimaryActionButton { text: "Signing in"; loading: true; width: 160 }
                    }
                    Caption { text: "Icon buttons and steppers" }
                    Row {
                        spacing: 8
                        VXIconButton { iconName: "refresh"; toolTip: "Refresh" }
                        VXIconButton { iconName: "create_new_folder"; toolTip: "New folder"; variant: VXButton.Secondary }
                        VXIconButton { iconName: "upload"; toolTip: "Upload"; variant: VXButton.Primary }
                        VXIconButton { iconName: "delete_outline"; toolTip: "Delete"; variant: VXButton.Danger }
                        VXIconButton { iconName: "more_vert"; enabled: false }
                        Item { width: 16; height: 1 }
                        StepButton { direction: StepButton.Decrement }
                        Rectangle {
                            width: 44; height: 32; radius: VXSpacing.borderRadiusSm
                            color: VXTheme.inputColor; border.width: 1; border.color: VXTheme.borderColor
                            VXText { anchors.centerIn: parent; text: "3"; textStyle: "titleMedium" }
                        }
                        StepButton { direction: StepButton.Increment }
                        StepButton { direction: StepButton.Increment; enabled: false }
                    }
                }

                Section {
                    title: "Text fields"
                    subtitle: "Label, hint, leading icon, error, password and disabled."
                    GridLayout {
                        columns: 2
                        columnSpacing: 16
                        rowSpacing: 16
                        Layout.fillWidth: true
                        VXTextField { label: "Host"; hint: "sftp.example.com"; leadingIconName: "dns"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                        VXTextField { label: "Port"; text: "22"; leadingIconName: "tag"; helperText: "SFTP uses 22 unless told"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                        VXTextField { label: "Server name"; text: "Production/"; errorText: "A name cannot contain /"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                        VXPasswordField { label: "Password"; text: "correct horse"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                        VXTextField { label: "Username"; text: "deploy"; enabled: false; leadingIconName: "person"; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                        VXTextField { label: "Fingerprint"; text: "SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8"; mono: true; readOnly: true; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                    }
                }

                Section {
                    title: "Cards"
                    subtitle: "Outlined, elevated, interactive (hover me) and selected."
                    GridLayout {
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12
                        Layout.fillWidth: true
                        Repeater {
                            model: [
                                { v: VXCard.Outlined, t: "Outlined", i: "dns", s: false },
                                { v: VXCard.Elevated, t: "Elevated", i: "cloud", s: false },
                                { v: VXCard.Interactive, t: "Interactive", i: "touch_app", s: false },
                                { v: VXCard.Interactive, t: "Selected", i: "check_circle", s: true }
                            ]
                            delegate: VXCard {
                                required property var modelData
                                variant: modelData.v
                                selected: modelData.s
                                Layout.fillWidth: true
                                RowLayout {
                                    spacing: 12
                                    VXIcon { name: modelData.i; color: modelData.s ? VXTheme.accentColor : VXTheme.textSecondaryColor }
                                    ColumnLayout {
                                        spacing: 0
                                        VXText { text: modelData.t; textStyle: "titleMedium" }
                                        VXText { text: "deploy@203.0.113.7:22"; textStyle: "bodySmall"; color: VXTheme.textSecondaryColor }
                                    }
                                }
                            }
                        }
                    }
                }

                Section {
                    title: "Icons"
                    subtitle: "Four sizes (16/24, 20/32, 24/40, 32/56) × plain, soft, outlined, solid."
                    GridLayout {
                        columns: 4
                        columnSpacing: 20
                        rowSpacing: 12
                        Repeater {
                            model: 16
                            delegate: Item {
                                required property int index
                                implicitWidth: 56
                                implicitHeight: 56
                                VXIcon {
                                    anchors.centerIn: parent
                                    size: Math.floor(index / 4)
                                    variant: index % 4
                                    name: ["folder", "description", "terminal", "lock"][index % 4]
                                    color: [VXTheme.accentColor, VXTheme.successColor, VXTheme.warningColor, VXTheme.errorColor][index % 4]
                                }
                            }
                        }
                    }
                }

                Section {
                    title: "Progress and speed"
                    subtitle: "Running, finished, failed, paused and waiting; transfer speeds."
                    GridLayout {
                        columns: 3
                        columnSpacing: 12
                        rowSpacing: 12
                        Layout.fillWidth: true
                        Caption { text: "backup-2024.tar.gz" }
                        VXProgressBar { value: 0.42; Layout.fillWidth: true }
                        VXTransferSpeed { bytesPerSecond: 3.4 * 1024 * 1024; direction: VXTransferSpeed.Download }
                        Caption { text: "index.html" }
                        VXProgressBar { value: 1; tone: VXProgressBar.Success; Layout.fillWidth: true }
                        VXTransferSpeed { bytesPerSecond: 524288; direction: VXTransferSpeed.Upload }
                        Caption { text: "video.mp4" }
                        VXProgressBar { value: 0.67; tone: VXProgressBar.Error; Layout.fillWidth: true }
                        VXTransferSpeed { bytesPerSecond: 0 }
                        Caption { text: "photos.zip" }
                        VXProgressBar { value: 0.18; tone: VXProgressBar.Warning; Layout.fillWidth: true }
                        VXText { text: ByteFormat.size(1536) + " · " + ByteFormat.exactBytes(1234567); textStyle: "labelMedium"; color: VXTheme.textSecondaryColor }
                        Caption { text: "Connecting" }
                        VXProgressBar { indeterminate: true; Layout.fillWidth: true }
                        VXSpinner { size: 16 }
                    }
                }

                Section {
                    title: "Dialogs and messages"
                    subtitle: "Confirm resolves true or false; input keeps itself open on a validation error."
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        VXButton {
                            text: "Confirm dialog"
                            variant: VXButton.Secondary
                            iconName: "help_outline"
                            onClicked: gallery.openConfirmSample().then(ok => VXSnackbar.show(ok ? "Deleted \"report.pdf\"" : "Kept the file",
                                                                                                ok ? VXSnackbar.Success : VXSnackbar.Info))
                        }
                        VXButton {
                            text: "Input dialog"
                            variant: VXButton.Secondary
                            iconName: "edit"
                            onClicked: gallery.openInputSample().then(name => { if (name !== null) VXSnackbar.show("Created " + name, VXSnackbar.Success) })
                        }
                        VXButton {
                            text: "Error message"
                            variant: VXButton.Ghost
                            onClicked: VXSnackbar.show("Error deleting: Permission denied (13)", VXSnackbar.Error)
                        }
                        VXButton {
                            text: "Message with action"
                            variant: VXButton.Ghost
                            onClicked: VXSnackbar.show("Download started: report.pdf", VXSnackbar.Info, 4000, "Show")
                        }
                    }
                    VXSwitch { text: "Confirm before deleting"; checked: true; Layout.fillWidth: true }
                    VXSwitch { text: "Show hidden files"; checked: false; Layout.fillWidth: true }
                    VXSwitch { text: "Disabled"; enabled: false; Layout.fillWidth: true }
                }

                Section {
                    title: "Sidebar and main layout"
                    subtitle: "Sidebar items: normal, hovered, selected, with trailing element; bottom panel open."
                    Layout.columnSpan: page.width > 1000 ? 2 : 1
                    RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 560
                        radius: VXSpacing.borderRadiusMd
                        color: "transparent"
                        border.width: 1
                        border.color: VXTheme.borderColor
                        clip: true

                        VXMainLayout {
                            id: demoLayout
                            anchors.fill: parent
                            anchors.margins: 1
                            showBottomPanel: true

                            sidebar: VXSidebar {
                                collapsed: false
                                header: Item {
                                    implicitHeight: 56
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 16
                                        anchors.rightMargin: 12
                                        spacing: 10
                                        VXIcon { name: "hub"; size: VXIcon.Small; variant: VXIcon.Solid }
                                        VXText { text: "Varnex"; textStyle: "titleLarge"; Layout.fillWidth: true }
                                    }
                                }
                                VXSidebarSection {
                                    title: "Servers"
                                    trailing: VXIconButton { iconName: "add"; iconSize: 16; padding: 4; toolTip: "Add server" }
                                    VXSidebarItem { iconName: "dns"; text: "Production"; selected: true
                                        trailing: Rectangle { implicitWidth: 8; width: 8; height: 8; radius: 4; color: VXTheme.successColor } }
                                    VXSidebarItem { iconName: "dns"; text: "Staging with a very long server name that is cut" }
                                    VXSidebarItem { iconName: "storage"; text: "Backups (FTPS)" }
                                }
                                VXSidebarSection {
                                    title: "Folders"
                                    VXSidebarItem { iconName: "folder"; text: "/var/www" }
                                    VXSidebarItem { iconName: "folder"; text: "/home/deploy"; enabled: false }
                                }
                                footer: Item {
                                    implicitHeight: 52
                                    VXSidebarItem {
                                        x: 8; width: parent.width - 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        iconName: "settings"; text: "Settings"
                                    }
                                }
                            }
                            toolbar: Rectangle {
                                implicitHeight: 52
                                color: VXTheme.surfaceColor
                                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 16
                                    anchors.rightMargin: 12
                                    spacing: 6
                                    VXIconButton { iconName: "arrow_back"; toolTip: "Back" }
                                    VXIconButton { iconName: "arrow_upward"; toolTip: "Up" }
                                    VXText { text: "/var/www/html"; textStyle: "titleMedium"; Layout.fillWidth: true }
                                    VXIconButton { iconName: "search"; toolTip: "Search" }
                                    VXButton { text: "Upload"; iconName: "upload"; size: VXButton.Small }
                                }
                            }
                            content: Item {
                                VXEmptyState {
                                    anchors.fill: parent
                                    iconName: "folder_open"
                                    title: "This folder is empty"
                                    description: "Drop files here or use Upload to add some."
                                    actionLabel: "Upload files"
                                    actionIconName: "upload"
                                }
                            }
                            bottomPanel: Item {
                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: 16
                                    spacing: 10
                                    VXText { text: "Transfers"; textStyle: "titleMedium" }
                                    RowLayout {
                                        spacing: 12
                                        VXIcon { name: "download"; size: VXIcon.Small }
                                        VXText { text: "backup-2024.tar.gz"; Layout.preferredWidth: 180; elide: Text.ElideRight }
                                        VXProgressBar { value: 0.42; Layout.fillWidth: true }
                                        VXTransferSpeed { bytesPerSecond: 3.4 * 1024 * 1024 }
                                    }
                                    RowLayout {
                                        spacing: 12
                                        VXIcon { name: "upload"; size: VXIcon.Small; color: VXTheme.successColor }
                                        VXText { text: "index.html"; Layout.preferredWidth: 180; elide: Text.ElideRight }
                                        VXProgressBar { value: 1; tone: VXProgressBar.Success; Layout.fillWidth: true }
                                        VXText { text: ByteFormat.size(48213); textStyle: "labelMedium"; color: VXTheme.textSecondaryColor }
                                    }
                                    Item { Layout.fillHeight: true }
                                }
                            }
                        }
                    }

                    // The same sidebar collapsed to its icons.
                    Rectangle {
                        Layout.preferredWidth: 66
                        Layout.preferredHeight: 560
                        radius: VXSpacing.borderRadiusMd
                        color: "transparent"
                        border.width: 1
                        border.color: VXTheme.borderColor
                        clip: true
                        VXSidebar {
                            anchors.fill: parent
                            anchors.margins: 1
                            collapsed: true
                            header: Item {
                                implicitHeight: 56
                                VXIcon { anchors.centerIn: parent; name: "hub"; size: VXIcon.Small; variant: VXIcon.Solid }
                            }
                            VXSidebarSection {
                                title: "Servers"
                                VXSidebarItem { iconName: "dns"; text: "Production"; selected: true }
                                VXSidebarItem { iconName: "dns"; text: "Staging" }
                                VXSidebarItem { iconName: "storage"; text: "Backups (FTPS)" }
                            }
                            VXSidebarSection {
                                title: "Folders"
                                VXSidebarItem { iconName: "folder"; text: "/var/www" }
                            }
                        }
                    }
                    }
                }

                Section {
                    title: "Type scale"
                    subtitle: "Inter for text, JetBrains Mono for code and fingerprints."
                    Repeater {
                        model: ["displayLarge", "displayMedium", "displaySmall", "headlineLarge", "headlineMedium", "headlineSmall",
                                "titleLarge", "titleMedium", "titleSmall", "bodyLarge", "bodyMedium", "bodySmall",
                                "labelLarge", "labelMedium", "labelSmall", "monoMedium", "monoSmall"]
                        delegate: RowLayout {
                            required property string modelData
                            spacing: 12
                            Layout.fillWidth: true
                            Caption { text: modelData; Layout.preferredWidth: 120 }
                            VXText {
                                text: modelData.startsWith("mono") ? "SHA256:nThbg6kXUpJWGl7E1IGO" : "Remote files, close at hand"
                                textStyle: modelData
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                            }
                        }
                    }
                }

                Section {
                    title: "Colours"
                    subtitle: "Semantic colours and surfaces of the theme in force."
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        Swatch { name: "accent"; swatch: VXTheme.accentColor }
                        Swatch { name: "success"; swatch: VXTheme.successColor }
                        Swatch { name: "warning"; swatch: VXTheme.warningColor }
                        Swatch { name: "error"; swatch: VXTheme.errorColor }
                        Swatch { name: "textPrimary"; swatch: VXTheme.textPrimaryColor }
                        Swatch { name: "textSecondary"; swatch: VXTheme.textSecondaryColor }
                        Swatch { name: "textTertiary"; swatch: VXTheme.textTertiaryColor }
                        Swatch { name: "border"; swatch: VXTheme.borderColor }
                        Swatch { name: "surfaceOverlay"; swatch: VXTheme.surfaceOverlayColor }
                        Swatch { name: "canvas"; swatch: VXTheme.canvasColor }
                        Swatch { name: "surface"; swatch: VXTheme.surfaceColor }
                        Swatch { name: "raised"; swatch: VXTheme.raisedColor }
                        Swatch { name: "hover"; swatch: VXTheme.hoverColor }
                        Swatch { name: "errorContainer"; swatch: VXTheme.errorContainerColor }
                        Swatch { name: "successContainer"; swatch: VXTheme.successContainerColor }
                    }
                }
            }
        }
    }

    VXConfirmDialog {
        id: confirmDialog
        iconName: "delete_outline"
        title: "Delete \"report.pdf\"?"
        message: "The file is removed from the server. This action cannot be undone."
        confirmLabel: "Delete"
    }
    VXInputDialog {
        id: inputDialog
        title: "New folder"
        label: "Folder name"
        hint: "e.g. backups"
        confirmLabel: "Create"
        validator: text => text.trim().length === 0 ? "Enter a name" : (text.indexOf("/") >= 0 ? "A name cannot contain /" : "")
    }
    VXSnackbarHost {}
}
