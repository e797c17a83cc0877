import QtQuick
import Skimlane.Common
import Skimlane.Home
import QtQuick.Controls
import QtQuick.Layouts

// Everything of the Home screen above the list of received files.
ColumnLayout {
    id: homeTop

    property bool alwaysAccept
    property bool hasFiles

    signal menuClicked()
    signal guideClicked()
    signal alwaysAcceptToggled(bool checked)
    signal sendClicked()
    signal receiveClicked()
    signal refreshClicked()
    // byKeys: the list's menu was opened by the keys.
    signal clearHistoryClicked(bool byKeys)
    signal deleteAllClicked(bool byKeys)

    // Where the keys go on when the list has no row left.
    function focusRefresh(reason: int) {
        refreshButton.forceActiveFocus(reason)
    }
    // The first control, where the keys go when nothing else has them.
    function focusFirst(reason: int) {
        menuButton.forceActiveFocus(reason)
    }

    spacing: Theme.spacingL

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingS
        PlainLabel {
            objectName: "appTitle"
            Layout.fillWidth: true
            text: I18n.tr("app_title")
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontDisplay
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        CardButton {
            id: menuButton
            objectName: "menuButton"
            implicitWidth: Theme.badgeLarge
            implicitHeight: Theme.badgeLarge
            radius: width / 2
            accessibleName: I18n.tr("menu")
            contentItem: AppIcon { name: "more_horiz" }
            ToolTip.visible: hovered
            ToolTip.text: I18n.tr("menu")
            ToolTip.delay: 600
            onClicked: homeTop.menuClicked()
        }
    }

    CardButton {
        Layout.fillWidth: true
        accessibleName: I18n.tr("lock_permission_guide")
        Accessible.description: I18n.tr("lock_permission_subtitle")
        padding: Theme.spacingL
        borderColor: Qt.rgba(0.02, 0.71, 0.83, 0.35)
        onClicked: homeTop.guideClicked()
        contentItem: RowLayout {
            spacing: Theme.spacingM
            AppIcon { name: "shield"; color: Theme.cyan }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXxs
                CardHeading {
                    Layout.fillWidth: true
                    text: I18n.tr("lock_permission_guide")
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("lock_permission_subtitle")
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            ForwardArrow {}
        }
    }

    Card {
        Layout.fillWidth: true
        implicitHeight: acceptRow.implicitHeight + Theme.spacingXl
        RowLayout {
            id: acceptRow
            anchors { fill: parent; leftMargin: Theme.spacingL; rightMargin: Theme.spacingS }
            spacing: Theme.spacingM
            AppIcon { name: "bolt"; color: Theme.amber }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXxs
                CardHeading {
                    Layout.fillWidth: true
                    text: I18n.tr("always_accept_transfers")
                    Accessible.ignored: true
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("always_accept_transfers_desc")
                    Accessible.ignored: true
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            AppSwitch {
                checked: homeTop.alwaysAccept
                Accessible.name: I18n.tr("always_accept_transfers")
                Accessible.description: I18n.tr("always_accept_transfers_desc")
                onToggled: homeTop.alwaysAcceptToggled(checked)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingL
        ActionCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: I18n.tr("send_files")
            subtitle: I18n.tr("fast_direct_sharing")
            iconName: "upload"
            gradientStart: Theme.indigo
            gradientEnd: Theme.violet
            onClicked: homeTop.sendClicked()
        }
        ActionCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: I18n.tr("receive_files")
            subtitle: I18n.tr("be_discoverable")
            iconName: "download"
            gradientStart: Theme.surface
            gradientEnd: Theme.surface
            onClicked: homeTop.receiveClicked()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingS
        PlainLabel {
            Layout.fillWidth: true
            text: I18n.tr("recent_received_files")
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontSubtitle
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            id: refreshButton
            objectName: "refreshButton"
            iconName: "refresh"
            accessibleName: I18n.tr("refresh")
            onClicked: homeTop.refreshClicked()
        }
        // Made when there are files, so that screen readers learn where it is.
        Loader {
            active: homeTop.hasFiles
            visible: active
            sourceComponent: IconButton {
                id: listMenuButton
                objectName: "listMoreButton"
                iconName: "more_vert"
                accessibleName: I18n.tr("more_options_for", [["name", I18n.tr("recent_received_files")]])
                toolTipText: I18n.tr("more_options")
                onClicked: listMenu.openBelow(listMenuButton, listMenuButton.visualFocus)

                AppMenu {
                    id: listMenu
                    objectName: "listMenu"
                    title: listMenuButton.accessibleName
                    AppMenuItem {
                        text: I18n.tr("clear_history_keep_files")
                        onTriggered: homeTop.clearHistoryClicked(listMenu.openedByKeys)
                    }
                    AppMenuItem {
                        text: I18n.tr("delete_all_files_disk")
                        textColor: Theme.red
                        onTriggered: homeTop.deleteAllClicked(listMenu.openedByKeys)
                    }
                }
            }
        }
    }
}
