pragma Singleton
import QtQuick
import Skimlane.Common

// Every text on screen comes through tr(): bindings that call it read the language
// controller's translator, so they are evaluated again when the language changes.
QtObject {
    // params: [["name", value], ...]
    function tr(key: string, params): string {
        return AppContext.language.translator.tr(key, params ?? [])
    }
}
