import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// Everything of the Home screen above the list of received files.
ColumnLayout {
    id: top

    property bool alwaysAccept
    property bool hasFiles

    signal menuClicked()
    signal guideClicked()
    signal alwaysAcceptToggled(bool checked)
    signal sendClicked()
    signal receiveClicked()
    signal refreshClicked()
    signal clearHistoryClicked()
    signal deleteAllClicked()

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
            objectName: "menuButton"
            implicitWidth: Theme.badgeLarge
            implicitHeight: Theme.badgeLarge
            radius: width / 2
            accessibleName: I18n.tr("menu")
            contentItem: AppIcon { name: "more_horiz" }
            ToolTip.visible: hovered
            ToolTip.text: I18n.tr("menu")
            ToolTip.delay: 600
            onClicked: top.menuClicked()
        }
    }

    CardButton {
        Layout.fillWidth: true
        accessibleName: I18n.tr("lock_permission_guide")
        padding: Theme.spacingL
        borderColor: Qt.rgba(0.02, 0.71, 0.83, 0.35)
        onClicked: top.guideClicked()
        contentItem: RowLayout {
            spacing: 14
            AppIcon { name: "shield"; color: Theme.cyan }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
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
        implicitHeight: acceptRow.implicitHeight + 24
        RowLayout {
            id: acceptRow
            anchors { fill: parent; leftMargin: Theme.spacingL; rightMargin: Theme.spacingS }
            spacing: 14
            AppIcon { name: "bolt"; color: Theme.amber }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                CardHeading {
                    Layout.fillWidth: true
                    text: I18n.tr("always_accept_transfers")
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("always_accept_transfers_desc")
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            AppSwitch {
                checked: top.alwaysAccept
                Accessible.name: I18n.tr("always_accept_transfers")
                onToggled: top.alwaysAcceptToggled(checked)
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
            onClicked: top.sendClicked()
        }
        ActionCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: I18n.tr("receive_files")
            subtitle: I18n.tr("be_discoverable")
            iconName: "download"
            gradientStart: Theme.surface
            gradientEnd: Theme.surface
            onClicked: top.receiveClicked()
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
            iconName: "refresh"
            accessibleName: I18n.tr("refresh")
            onClicked: top.refreshClicked()
        }
        // Made when there are files, so that screen readers learn where it is.
        Loader {
            active: top.hasFiles
            visible: active
            sourceComponent: IconButton {
                id: listMenuButton
                objectName: "listMoreButton"
                iconName: "more_vert"
                accessibleName: I18n.tr("more_options")
                onClicked: listMenu.openBelow(listMenuButton)

                AppMenu {
                    id: listMenu
                    objectName: "listMenu"
                    AppMenuItem {
                        text: I18n.tr("clear_history_keep_files")
                        onTriggered: top.clearHistoryClicked()
                    }
                    AppMenuItem {
                        text: I18n.tr("delete_all_files_disk")
                        textColor: Theme.red
                        onTriggered: top.deleteAllClicked()
                    }
                }
            }
        }
    }
}
