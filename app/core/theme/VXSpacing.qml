pragma Singleton
import QtQuick

// Corner radii and the spacing steps used between and inside controls.
QtObject {
    readonly property int borderRadiusXs: 4
    readonly property int borderRadiusSm: 6
    readonly property int borderRadiusMd: 8
    readonly property int borderRadiusLg: 12
    readonly property int borderRadiusXl: 16
    readonly property int borderRadiusFull: 9999

    readonly property int xxs: 2
    readonly property int xs: 4
    readonly property int sm: 8
    readonly property int md: 12
    readonly property int lg: 16
    readonly property int xl: 24
    readonly property int xxl: 32
}
