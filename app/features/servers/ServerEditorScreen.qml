import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Servers

// Adds a server or edits one: name, protocol, address, user and password or
// SSH key, with a connection test (behind the trust prompt) and save. Wide
// windows carry the test and save buttons in the title bar, compact ones in a
// bar at the bottom. When adding, the hosts of the OpenSSH configuration can
// fill the form. All state lives in the wrapper's form.
Page {
    id: screen
    objectName: "serverEditorScreen"

    property QtObject wrapper
    readonly property ServerEditorForm form: wrapper ? wrapper.form : null
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    readonly property var protocols: [
        { value: 0, key: "auto", label: qsTrId("protocol_auto"), description: qsTrId("protocol_auto_desc"), icon: "auto_awesome" },
        { value: 1, key: "sftp", label: "SFTP", description: qsTrId("protocol_sftp_desc"), icon: "lock" },
        { value: 2, key: "ftps", label: "FTPS", description: qsTrId("protocol_ftps_desc"), icon: "shield" },
        { value: 3, key: "ftp", label: "FTP", description: qsTrId("protocol_ftp_desc"), icon: "cloud" }
    ]

    function runTest() {
        screen.forceActiveFocus()
        screen.form.test()
    }
    function runSave() {
        screen.forceActiveFocus()
        screen.form.save()
    }
    function pickKeyFile() {
        if (!screen.form.beginPickKeyFile()) return
        keyDialog.open()
    }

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
                objectName: "cancelButton"
                iconName: "close"
                toolTip: qsTrId("common_cancel")
                onClicked: screen.form ? screen.form.cancel() : Router.popOr("/servers")
            }
            VXText {
                objectName: "screenTitle"
                text: screen.form ? screen.form.title : ""
                textStyle: "headlineSmall"
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            VXButton {
                objectName: "testConnectionButton"
                visible: !screen.compact && !!screen.form
                text: qsTrId("addServer_testConnection")
                iconName: "network_check"
                variant: VXButton.Secondary
                loading: !!screen.form && screen.form.testing
                onClicked: screen.runTest()
            }
            VXButton {
                objectName: "saveButton"
                visible: !screen.compact && !!screen.form
                text: screen.form ? screen.form.saveLabel : ""
                iconName: "check"
                loading: !!screen.form && screen.form.saving
                onClicked: screen.runSave()
            }
        }
    }

    footer: Rectangle {
        visible: screen.compact && !!screen.form && !Qt.inputMethod.visible
        implicitHeight: visible ? bottomBar.implicitHeight + 24 : 0
        color: VXTheme.surfaceColor
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: VXTheme.dividerColor }
        ColumnLayout {
            id: bottomBar
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            VXButton {
                objectName: "testConnectionButton"
                text: qsTrId("addServer_testConnection")
                variant: VXButton.Secondary
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                loading: !!screen.form && screen.form.testing
                enabled: !!screen.form && !screen.form.saving
                onClicked: screen.runTest()
            }
            VXButton {
                objectName: "saveButton"
                text: screen.form ? screen.form.saveLabel : ""
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                loading: !!screen.form && screen.form.saving
                enabled: !!screen.form && !screen.form.testing
                onClicked: screen.runSave()
            }
        }
    }

    VXSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: !!screen.wrapper && screen.wrapper.loading
        size: 24
    }

    VXText {
        objectName: "errorText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: !!screen.wrapper && screen.wrapper.errorText.length > 0
        text: screen.wrapper ? screen.wrapper.errorText : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Connections {
        target: screen.form
        function onTestFinished() {
            if (screen.compact) scrollUp.start()
        }
    }

    NumberAnimation {
        id: scrollUp
        target: flick
        property: "contentY"
        to: flick.originY
        duration: 250
        easing.type: Easing.OutCubic
    }

    Flickable {
        id: flick
        objectName: "formFlick"
        anchors.fill: parent
        visible: !!screen.form
        contentWidth: width
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: Math.max(16, (flick.width - width) / 2)
            y: 24
            width: Math.min(600, flick.width - 32)
            spacing: 12

            // 1. The connection test banner.
            Rectangle {
                objectName: "testBanner"
                visible: !!screen.form && (screen.form.detecting || screen.form.testOutcome !== 0)
                readonly property color tone: !screen.form ? VXTheme.accentColor
                                            : screen.form.detecting ? VXTheme.accentColor
                                            : screen.form.testOutcome === 1 ? VXTheme.successColor : VXTheme.errorColor
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 24
                radius: VXSpacing.borderRadiusMd
                color: VXTheme.alpha(tone, 0.12)
                border.width: 1
                border.color: VXTheme.alpha(tone, 0.4)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: bannerText.text
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    VXSpinner {
                        visible: !!screen.form && screen.form.detecting
                        size: 18
                    }
                    VXSymbol {
                        visible: !!screen.form && !screen.form.detecting
                        name: screen.form && screen.form.testOutcome === 1 ? "check_circle" : "error"
                        color: parent.parent.tone
                    }
                    VXText {
                        id: bannerText
                        objectName: "testBannerText"
                        text: screen.form ? screen.form.bannerText : ""
                        color: parent.parent.tone
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            // The OpenSSH configuration as a starting point (adding only).
            ColumnLayout {
                visible: !!screen.form && screen.form.sshImportAvailable
                Layout.fillWidth: true
                spacing: 6
                VXButton {
                    id: importButton
                    objectName: "importSshButton"
                    text: qsTrId("addServer_importSsh")
                    iconName: "terminal"
                    variant: VXButton.Ghost
                    size: VXButton.Small
                    onClicked: {
                        screen.form.loadSshHosts()
                        if (screen.form.sshHosts.length > 0) sshMenu.open()
                    }
                    VXMenu {
                        id: sshMenu
                        objectName: "sshHostsMenu"
                        y: importButton.height
                        Repeater {
                            model: screen.form ? screen.form.sshHosts : []
                            delegate: VXMenuItem {
                                required property var modelData
                                required property int index
                                objectName: "sshHost:" + modelData.alias
                                text: modelData.alias + "  \u2014  " + modelData.summary
                                onTriggered: screen.form.applySshHost(index)
                            }
                        }
                    }
                }
                VXText {
                    objectName: "sshImportMessage"
                    visible: text.length > 0
                    text: screen.form ? screen.form.sshImportMessage : ""
                    textStyle: "bodySmall"
                    color: VXTheme.errorColor
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                VXText {
                    objectName: "sshImportNotice"
                    visible: text.length > 0
                    text: screen.form ? screen.form.sshImportNotice : ""
                    textStyle: "bodySmall"
                    color: VXTheme.warningColor
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            // 2. Basic information.
            VXText { text: qsTrId("addServer_basicInfo"); textStyle: "titleMedium"; Layout.topMargin: 4 }
            VXTextField {
                objectName: "nameField"
                Accessible.name: label
                Layout.fillWidth: true
                label: qsTrId("addServer_serverName")
                hint: qsTrId("addServer_serverNameHint")
                inputAction: VXTextField.Next
                capitalization: VXTextField.Words
                text: screen.form ? screen.form.name : ""
                errorText: screen.form ? screen.form.nameError : ""
                onTextEdited: screen.form.name = text
            }

            // 3. Protocol.
            VXText { text: qsTrId("addServer_protocol"); textStyle: "labelLarge" }
            RowLayout {
                visible: !screen.compact
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: screen.protocols
                    delegate: ProtocolChoice {
                        required property var modelData
                        objectName: "protocol_" + modelData.key
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        iconName: modelData.icon
                        label: modelData.label
                        description: modelData.description
                        selected: !!screen.form && screen.form.protocol === modelData.value
                        onTapped: screen.form.selectProtocol(modelData.value)
                    }
                }
            }
            ColumnLayout {
                visible: screen.compact
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: screen.protocols
                        delegate: VXButton {
                            required property var modelData
                            objectName: "protocol_" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: modelData.label
                            size: VXButton.Small
                            variant: !!screen.form && screen.form.protocol === modelData.value ? VXButton.Primary
                                                                                                 : VXButton.Secondary
                            Accessible.checkable: true
                            Accessible.checked: !!screen.form && screen.form.protocol === modelData.value
                            onClicked: screen.form.selectProtocol(modelData.value)
                        }
                    }
                }
                RowLayout {
                    spacing: 8
                    VXSymbol {
                        name: screen.form ? screen.protocols[screen.form.protocol].icon : ""
                        color: VXTheme.accentColor
                    }
                    VXText {
                        text: screen.form ? screen.protocols[screen.form.protocol].description : ""
                        textStyle: "bodySmall"
                        color: VXTheme.textSecondaryColor
                    }
                }
            }

            // 4. Connection.
            VXText { text: qsTrId("addServer_connection"); textStyle: "titleMedium"; Layout.topMargin: 8 }
            GridLayout {
                Layout.fillWidth: true
                columns: screen.compact ? 1 : 2
                columnSpacing: 12
                rowSpacing: 12
                VXTextField {
                    objectName: "hostField"
                    Accessible.name: label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    label: qsTrId("addServer_host")
                    hint: qsTrId("addServer_hostHint")
                    inputAction: VXTextField.Next
                    capitalization: VXTextField.None
                    autocorrect: false
                    text: screen.form ? screen.form.host : ""
                    errorText: screen.form ? screen.form.hostError : ""
                    onTextEdited: screen.form.host = text
                }
                VXTextField {
                    objectName: "portField"
                    Accessible.name: label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: qsTrId("addServer_port")
                    hint: "22"
                    inputAction: VXTextField.Next
                    capitalization: VXTextField.None
                    autocorrect: false
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,5}/ }
                    text: screen.form ? screen.form.port : ""
                    errorText: screen.form ? screen.form.portError : ""
                    onTextEdited: screen.form.port = text
                }
            }

            // 5. Authentication.
            VXText { text: qsTrId("addServer_authentication"); textStyle: "titleMedium"; Layout.topMargin: 8 }
            VXTextField {
                objectName: "usernameField"
                Accessible.name: label
                Layout.fillWidth: true
                label: qsTrId("addServer_username")
                hint: qsTrId("addServer_usernameHint")
                inputAction: VXTextField.Next
                capitalization: VXTextField.None
                autocorrect: false
                text: screen.form ? screen.form.username : ""
                errorText: screen.form ? screen.form.usernameError : ""
                onTextEdited: screen.form.username = text
            }

            // 6. The method, for SFTP only.
            VXText {
                visible: !!screen.form && screen.form.showAuthMethod
                text: qsTrId("addServer_authMethod")
                textStyle: "labelLarge"
            }
            RowLayout {
                visible: !!screen.form && screen.form.showAuthMethod
                Layout.fillWidth: true
                spacing: 8
                ProtocolChoice {
                    objectName: "authPassword"
                    Layout.fillWidth: screen.compact
                    Layout.preferredWidth: screen.compact ? 1 : 160
                    iconName: "password"
                    label: qsTrId("auth_method_password")
                    selected: !!screen.form && screen.form.authMethod === 0
                    onTapped: screen.form.selectAuthMethod(0)
                }
                ProtocolChoice {
                    objectName: "authSshKey"
                    Layout.fillWidth: screen.compact
                    Layout.preferredWidth: screen.compact ? 1 : 160
                    iconName: "key"
                    label: qsTrId("auth_method_sshKey")
                    selected: !!screen.form && screen.form.authMethod === 1
                    onTapped: screen.form.selectAuthMethod(1)
                }
                Item { visible: !screen.compact; Layout.fillWidth: true }
            }

            // 7. Password.
            VXPasswordField {
                objectName: "passwordField"
                Accessible.name: label
                visible: !!screen.form && screen.form.authMethod === 0
                Layout.fillWidth: true
                label: qsTrId("addServer_password")
                hint: qsTrId("addServer_passwordHint")
                text: screen.form ? screen.form.password : ""
                onTextEdited: screen.form.password = text
                onSubmitted: screen.runSave()
            }

            // 8. SSH key and its pass phrase.
            RowLayout {
                visible: !!screen.form && screen.form.authMethod === 1
                Layout.fillWidth: true
                spacing: 8
                VXTextField {
                    id: keyField
                    objectName: "keyPathField"
                    Accessible.name: label
                    Layout.fillWidth: true
                    label: qsTrId("addServer_privateKeyPath")
                    hint: qsTrId("addServer_privateKeyHint")
                    mono: true
                    capitalization: VXTextField.None
                    autocorrect: false
                    inputAction: VXTextField.Next
                    readOnly: screen.compact
                    text: !screen.form ? "" : screen.compact ? screen.form.keyLabel : screen.form.keyPath
                    onTextEdited: if (!screen.compact) screen.form.keyPath = text
                    TapHandler {
                        enabled: screen.compact
                        onTapped: screen.pickKeyFile()
                    }
                }
                VXIconButton {
                    objectName: "chooseKeyButton"
                    visible: !screen.compact
                    Layout.alignment: Qt.AlignBottom
                    iconName: "folder_open"
                    toolTip: qsTrId("addServer_chooseKeyFile")
                    enabled: !!screen.form && !screen.form.picking
                    onClicked: screen.pickKeyFile()
                }
            }
            VXPasswordField {
                objectName: "passphraseField"
                Accessible.name: label
                visible: !!screen.form && screen.form.authMethod === 1
                Layout.fillWidth: true
                label: qsTrId("addServer_keyPassphrase")
                hint: qsTrId("addServer_keyPassphraseHint")
                text: screen.form ? screen.form.password : ""
                onTextEdited: screen.form.password = text
                onSubmitted: screen.runSave()
            }

            // 9. OpenSSH's other ways in, for SFTP only: the agent's keys and one bastion.
            VXSwitch {
                objectName: "useAgentSwitch"
                visible: !!screen.form && screen.form.showAuthMethod
                Layout.fillWidth: true
                text: qsTrId("addServer_useAgent")
                checked: !!screen.form && screen.form.useAgent
                onToggled: screen.form.useAgent = checked
            }
            VXTextField {
                objectName: "proxyJumpField"
                Accessible.name: label
                visible: !!screen.form && screen.form.showAuthMethod
                Layout.fillWidth: true
                label: qsTrId("addServer_proxyJump")
                hint: qsTrId("addServer_proxyJumpHint")
                mono: true
                capitalization: VXTextField.None
                autocorrect: false
                text: screen.form ? screen.form.proxyJump : ""
                errorText: screen.form ? screen.form.proxyJumpError : ""
                onTextEdited: screen.form.proxyJump = text
            }
            VXText {
                objectName: "proxyJumpNote"
                visible: !!screen.form && screen.form.showAuthMethod && screen.form.proxyJump.trim().length > 0
                Layout.fillWidth: true
                text: qsTrId("addServer_proxyJumpNote")
                textStyle: "bodySmall"
                wrapMode: Text.Wrap
                color: VXTheme.textSecondaryColor
            }

            // 10. The account banner when nobody is signed in.
            Rectangle {
                objectName: "syncPromo"
                visible: !!screen.form && !screen.form.signedIn
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: promo.implicitHeight + 32
                radius: VXSpacing.borderRadiusMd
                color: VXTheme.accentContainerColor
                ColumnLayout {
                    id: promo
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    RowLayout {
                        spacing: 10
                        VXSymbol { name: "cloud_sync"; color: VXTheme.accentContainerTextColor }
                        VXText {
                            text: qsTrId("addServer_syncPromo")
                            textStyle: "titleSmall"
                            color: VXTheme.accentContainerTextColor
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    RowLayout {
                        spacing: 8
                        VXButton {
                            objectName: "createAccountButton"
                            text: qsTrId("auth_register_createAccount")
                            size: VXButton.Small
                            onClicked: screen.form.createAccount()
                        }
                        VXButton {
                            objectName: "signInButton"
                            text: qsTrId("auth_login_signIn")
                            variant: VXButton.Secondary
                            size: VXButton.Small
                            onClicked: screen.form.signIn()
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: keyDialog
        title: qsTrId("addServer_chooseKeyFile")
        fileMode: FileDialog.OpenFile
        onAccepted: screen.form.keyFileChosen(selectedFile)
        onRejected: screen.form.keyFilePickEnded()
    }
}
