import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// A line with "or" in its middle.
RowLayout {
    Layout.fillWidth: true
    spacing: 12
    Rectangle { Layout.fillWidth: true; height: 1; color: VXTheme.dividerColor }
    VXText { text: qsTrId("common_or"); textStyle: "bodySmall"; color: VXTheme.textSecondaryColor }
    Rectangle { Layout.fillWidth: true; height: 1; color: VXTheme.dividerColor }
}
