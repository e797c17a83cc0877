import QtQuick
import Skimlane
import QtQuick.Controls

Page {
    id: page
    signal closed()
    StackView.onRemoved: closed()
    background: Rectangle { color: Theme.background }
    header: ScreenTitleBar {
        title: I18n.tr("send_files")
        onBackClicked: page.StackView.view.pop()
    }
}
