import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core

// Draws the router's page stack. Pages stay alive while covered; fade pages
// come in by opacity, slide pages from the right, both over 300 ms.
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
    readonly property int duration: 300

    Connections {
        target: Router
        function onPageRequested(operation, page) {
            if (operation === "pop") {
                view.nextTransition = view.transitions.length > 0 ? view.transitions.pop() : "fade"
                view.pop()
                return
            }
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
