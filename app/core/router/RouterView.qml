import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Varnex.Base
import Varnex.L10n
import Varnex.Core

// Draws the router's page stack. Pages stay alive while covered; fade pages
// come in by opacity, slide pages from the right, both over 300 ms. A dialog
// page pushed in a wide window opens as a dialog (80 % of the window's width,
// 75 % of its height) over the page beneath, which stays in view; in a
// compact window it slides in as a page. Such a page is told by `property
// bool inDialog` (when it declares it) which of the two it is.
// A routed page receives, when it declares them, `property var params` and
// `property var query` (path and query parameters), `property QtObject
// wrapper` (its route's screen wrapper) and, on the error page,
// `property string error`. Each page sits in a host item the view owns.
StackView {
    id: view
    objectName: "routerView"
    clip: true

    property string nextTransition: "fade"
    // The transition of each page on the stack, bottom first: a pop leaves
    // the way its page came in.
    property var transitions: []
    // The dialogs open over the stack, in the order opened.
    property var dialogs: []
    readonly property int duration: 300

    function closeDialogs() {
        while (dialogs.length > 0) dialogs.pop().dismiss()
    }

    Connections {
        target: Router
        function onPageRequested(operation, page) {
            if (operation === "pop") {
                const leaving = view.transitions.length > 0 ? view.transitions.pop() : "fade"
                if (leaving === "dialog") {
                    const dialog = view.dialogs.pop()
                    if (dialog) dialog.dismiss()
                    return
                }
                view.nextTransition = leaving
                view.pop()
                return
            }
            if (operation === "replace") view.closeDialogs()
            if (page.transition === "dialog" && operation === "push" && !WindowSizeClasses.isCompact(view.width)) {
                view.transitions.push("dialog")
                const properties = Object.assign({ inDialog: true }, page.properties)
                const dialog = dialogHost.createObject(view, { url: page.url, pageProperties: properties })
                view.dialogs.push(dialog)
                dialog.open()
                return
            }
            if (page.transition === "dialog") page.transition = "slide"
            view.nextTransition = page.transition
            if (operation === "replace") view.transitions = [page.transition]
            else view.transitions.push(page.transition)
            const hostProperties = { url: page.url, pageProperties: page.properties }
            if (operation === "replace") view.replace(null, pageHost, hostProperties)
            else view.push(pageHost, hostProperties)
        }
    }

    Component {
        id: pageHost
        Item {
            id: host
            property url url
            property var pageProperties
            property Item page: null
            Component.onCompleted: {
                const component = Qt.createComponent(url)
                if (component.status === Component.Error) {
                    console.warn(component.errorString())
                    return
                }
                page = RoutedPage.create(component, host, pageProperties)
                if (page) page.anchors.fill = host
            }
        }
    }

    Component {
        id: dialogHost
        Popup {
            id: dialog
            property url url
            property var pageProperties
            property Item page: null

            // Closed by the router only (the page's own close button pops it).
            // Gone at once, with its page, before the router drops the
            // page's wrapper.
            function dismiss() {
                visible = false
                destroy()
            }

            parent: T.Overlay.overlay
            width: parent ? Math.round(parent.width * 0.8) : 0
            height: parent ? Math.round(parent.height * 0.75) : 0
            x: parent ? Math.round((parent.width - width) / 2) : 0
            y: parent ? Math.round((parent.height - height) / 2) : 0
            modal: true
            focus: true
            closePolicy: Popup.NoAutoClose
            padding: 0
            background: null
            contentItem: Item {
                id: dialogContent
                Component.onCompleted: {
                    const component = Qt.createComponent(dialog.url)
                    if (component.status === Component.Error) {
                        console.warn(component.errorString())
                        return
                    }
                    dialog.page = RoutedPage.create(component, dialogContent, dialog.pageProperties)
                    if (dialog.page) dialog.page.anchors.fill = dialogContent
                }
            }
            enter: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
            }
        }
    }

    pushEnter: Transition {
        NumberAnimation {
            property: view.nextTransition === "slide" ? "x" : "opacity"
            from: view.nextTransition === "slide" ? view.width : 0
            to: view.nextTransition === "slide" ? 0 : 1
            duration: view.duration
            easing.type: Easing.InOutQuad
        }
    }
    pushExit: Transition {
        PauseAnimation { duration: view.duration }
    }
    popEnter: Transition {
        PauseAnimation { duration: 0 }
    }
    popExit: Transition {
        NumberAnimation {
            property: view.nextTransition === "slide" ? "x" : "opacity"
            from: view.nextTransition === "slide" ? 0 : 1
            to: view.nextTransition === "slide" ? view.width : 0
            duration: view.duration
            easing.type: Easing.InOutQuad
        }
    }
    replaceEnter: Transition {
        NumberAnimation {
            property: view.nextTransition === "slide" ? "x" : "opacity"
            from: view.nextTransition === "slide" ? view.width : 0
            to: view.nextTransition === "slide" ? 0 : 1
            duration: view.duration
            easing.type: Easing.InOutQuad
        }
    }
    replaceExit: Transition {
        PauseAnimation { duration: view.duration }
    }
}
