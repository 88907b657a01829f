import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Updater

// The update dialog: follows the updater's state (offer, download progress,
// ready, installing, error, up to date). A click outside does not close it.
VXDialog {
    id: dialog
    objectName: "updateDialog"

    readonly property string status: Updater.status
    readonly property bool manual: status === "readyToInstall" && Updater.manualInstallPath.length > 0
    readonly property bool offerView: status === "available"
        || ((status === "idle" || status === "checking" || status === "upToDate") && Updater.hasUpdateInfo)

    preferredWidth: 450
    dismissible: false

    iconName: {
        switch (status) {
        case "available": return "system_update"
        case "downloading": return "download"
        case "readyToInstall": return manual ? "folder_open" : "install_desktop"
        case "installing": return "sync"
        case "error": return "error"
        default: return "check_circle"
        }
    }
    iconColor: status === "error" ? VXTheme.errorColor : VXTheme.accentColor
    title: {
        switch (status) {
        case "available": return qsTrId("updater_available")
        case "downloading": return qsTrId("updater_downloading")
        case "readyToInstall": return manual ? qsTrId("updater_manualInstallTitle") : qsTrId("updater_ready")
        case "installing": return qsTrId("updater_installing")
        case "error": return qsTrId("updater_error")
        default: return qsTrId("updater_upToDate")
        }
    }

    ScrollView {
        id: scroller
        width: parent ? parent.width : implicitWidth
        // At most 500 high with the header and the buttons.
        implicitHeight: Math.min(content.implicitHeight, 500 - 160)
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: content
            width: scroller.availableWidth
            spacing: 12

            // The offer: versions, size, notes, the mandatory warning.
            ColumnLayout {
                visible: dialog.offerView
                Layout.fillWidth: true
                spacing: 6
                VXText {
                    objectName: "newVersionRow"
                    text: qsTrId("updater_newVersion") + ": " + Updater.version
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                VXText {
                    text: qsTrId("updater_currentVersion") + ": " + Updater.currentVersion
                    color: VXTheme.textSecondaryColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                VXText {
                    visible: Updater.downloadSizeText.length > 0
                    text: qsTrId("updater_downloadSize") + ": " + Updater.downloadSizeText
                    color: VXTheme.textSecondaryColor
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                VXText {
                    visible: Updater.releaseNotes.length > 0
                    Layout.topMargin: 6
                    text: qsTrId("updater_whatsNew")
                    textStyle: "titleMedium"
                }
                Rectangle {
                    visible: Updater.releaseNotes.length > 0
                    Layout.fillWidth: true
                    implicitHeight: notes.implicitHeight + 16
                    radius: VXSpacing.borderRadiusMd
                    color: VXTheme.surfaceOverlayColor
                    VXText {
                        id: notes
                        objectName: "releaseNotes"
                        anchors.fill: parent
                        anchors.margins: 8
                        text: Updater.releaseNotes
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        textStyle: "bodySmall"
                    }
                }
                Rectangle {
                    objectName: "mandatoryWarning"
                    visible: Updater.mandatory
                    Layout.fillWidth: true
                    implicitHeight: mandatoryText.implicitHeight + 16
                    radius: VXSpacing.borderRadiusMd
                    color: VXTheme.warningContainerColor
                    VXText {
                        id: mandatoryText
                        anchors.fill: parent
                        anchors.margins: 8
                        text: qsTrId("updater_mandatory")
                        color: VXTheme.warningContainerTextColor
                        wrapMode: Text.Wrap
                    }
                }
                VXText {
                    objectName: "packageManagedHint"
                    visible: !Updater.installsUpdates
                    Layout.fillWidth: true
                    text: L10n.format("updater_packageManaged", { version: Updater.version })
                    color: VXTheme.textSecondaryColor
                    wrapMode: Text.Wrap
                }
            }

            // Checking without an offer yet.
            VXSpinner {
                visible: !dialog.offerView && (dialog.status === "idle" || dialog.status === "checking"
                                               || dialog.status === "upToDate")
                Layout.alignment: Qt.AlignHCenter
            }

            // The download.
            ColumnLayout {
                visible: dialog.status === "downloading"
                Layout.fillWidth: true
                spacing: 8
                VXProgressBar {
                    objectName: "updateProgress"
                    Layout.fillWidth: true
                    value: Updater.progressFraction
                }
                RowLayout {
                    Layout.fillWidth: true
                    VXText {
                        objectName: "progressText"
                        text: Updater.progressText
                        color: VXTheme.textSecondaryColor
                        Layout.fillWidth: true
                    }
                    VXText {
                        objectName: "percentText"
                        text: Updater.percentText
                        color: VXTheme.textSecondaryColor
                    }
                }
            }

            // Ready: installed with a restart, or opened by the user.
            RowLayout {
                visible: dialog.status === "readyToInstall"
                Layout.fillWidth: true
                spacing: 8
                VXSymbol {
                    name: dialog.manual ? "info" : "check_circle"
                    color: dialog.manual ? VXTheme.accentColor : VXTheme.successColor
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    VXText {
                        objectName: "readyText"
                        Layout.fillWidth: true
                        text: dialog.manual ? qsTrId("updater_manualInstallHint") : qsTrId("updater_downloadComplete")
                        wrapMode: Text.Wrap
                    }
                    VXText {
                        visible: dialog.manual
                        Layout.fillWidth: true
                        text: Updater.manualInstallPath
                        textStyle: "monoSmall"
                        color: VXTheme.textSecondaryColor
                        wrapMode: Text.WrapAnywhere
                    }
                }
            }

            RowLayout {
                visible: dialog.status === "installing"
                Layout.fillWidth: true
                spacing: 8
                VXSpinner {}
                VXText {
                    text: qsTrId("updater_installing")
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                visible: dialog.status === "error"
                Layout.fillWidth: true
                spacing: 8
                VXSymbol {
                    name: "error"
                    color: VXTheme.errorColor
                    Layout.alignment: Qt.AlignTop
                }
                VXText {
                    objectName: "errorText"
                    text: Updater.errorText
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    actions: [
        VXSpinner {
            visible: dialog.status === "installing"
            size: 16
        },
        VXButton {
            objectName: "laterButton"
            visible: (dialog.status === "available" || (dialog.status === "readyToInstall" && !dialog.manual))
                     && !Updater.mandatory
            text: qsTrId("updater_later")
            variant: VXButton.Ghost
            onClicked: {
                Updater.dismissUpdate()
                dialog.close()
            }
        },
        VXButton {
            objectName: "downloadButton"
            visible: dialog.status === "available" && Updater.installsUpdates
            text: qsTrId("common_download")
            iconName: "download"
            onClicked: Updater.startDownload()
        },
        VXButton {
            objectName: "cancelDownloadButton"
            visible: dialog.status === "downloading"
            text: qsTrId("common_cancel")
            variant: VXButton.Ghost
            onClicked: {
                Updater.dismissUpdate()
                dialog.close()
            }
        },
        VXButton {
            objectName: "installButton"
            visible: dialog.status === "readyToInstall" && !dialog.manual
            text: qsTrId("updater_install")
            onClicked: Updater.startInstall()
        },
        VXButton {
            objectName: "closeErrorButton"
            visible: dialog.status === "error"
            text: qsTrId("common_close")
            variant: VXButton.Ghost
            onClicked: {
                Updater.clearError()
                dialog.close()
            }
        },
        VXButton {
            objectName: "retryButton"
            visible: dialog.status === "error"
            text: qsTrId("common_retry")
            iconName: "refresh"
            onClicked: Updater.checkNow()
        },
        VXButton {
            objectName: "closeButton"
            visible: dialog.status === "idle" || dialog.status === "checking" || dialog.status === "upToDate"
                     || dialog.manual || (dialog.status === "available" && !Updater.installsUpdates)
            text: qsTrId("common_close")
            onClicked: dialog.close()
        }
    ]
}
