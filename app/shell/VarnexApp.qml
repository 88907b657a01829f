import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex

// The root: the main window, its theme and language from the settings, and
// the frame around every screen: the engine banner (only when the engine did
// not load), the update banner's place, then the router's page.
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

        // The update banner's place: filled by the updater once it exists.
        Loader {
            id: updateBanner
            objectName: "updateBannerSlot"
            Layout.fillWidth: true
            active: false
        }

        RouterView {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    VXSnackbarHost {
        anchors.fill: parent
    }
}
