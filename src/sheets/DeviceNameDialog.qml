import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Renames this device: the name is checked as it is typed, and Save stays off until it is one.
AppDialog {
    id: dialog

    required property DeviceNameState names
    readonly property string problem: names.problemOf(field.text)

    title: I18n.tr("device_name")
    iconName: "badge"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        field.text = names.name
        field.selectAll()
        field.forceActiveFocus()
    }

    function save() {
        if (names.rename(field.text))
            dialog.close()
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingS
        TextField {
            id: field
            objectName: "deviceNameField"
            Layout.fillWidth: true
            selectByMouse: true
            Material.accent: dialog.problem === "" ? Theme.cyan : Theme.red
            Accessible.name: I18n.tr("device_name")
            Accessible.description: dialog.problem === "" ? I18n.tr("device_name_desc")
                                                          : dialog.problem
            onAccepted: dialog.save()
        }
        PlainLabel {
            objectName: "deviceNameProblem"
            Layout.fillWidth: true
            text: dialog.problem === "" ? I18n.tr("device_name_desc") : dialog.problem
            color: dialog.problem === "" ? Theme.textSecondary : Theme.red
            font.pixelSize: Theme.fontCaption
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
    footer: DialogButtons {
        TextButton {
            objectName: "cancelButton"
            text: I18n.tr("cancel")
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "saveButton"
            text: I18n.tr("save")
            enabled: dialog.problem === ""
            onClicked: dialog.save()
        }
    }
}
