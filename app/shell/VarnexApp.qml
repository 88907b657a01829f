import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex
import Varnex.Updater

// The root: the main window, its theme and language from the settings, and
// the frame around every screen: the engine banner (only when the engine did
// not load), the update banner, then the router's page; the update dialog.
ApplicationWindow {
    id: window

    title: "Varnex"
    minimumWidth: 900
    minimumHeight: 600
    width: 1280
    height: 800
    visible: false
    color: VXTheme.canvasColor
    font: VXTheme.bodyFont

    Binding {
        target: VXTheme
        property: "isDarkMode"
        value: ThemeResolution.dark
    }

    CaptionThemeSync {
        window: window
        dark: VXTheme.isDarkMode
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        EngineUnavailableBanner {
            Layout.fillWidth: true
            visible: !AppShell.engineAvailable
        }

        UpdateBanner {
            Layout.fillWidth: true
        }

        RouterView {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    UpdateDialog {
        id: updateDialog
    }

    Connections {
        target: Updater
        function onDialogRequested() { updateDialog.open() }
    }

    VXSnackbarHost {
        anchors.fill: parent
    }
}
