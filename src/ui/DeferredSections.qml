import QtQuick

// Part of a form made after the first frame: the sections in `file`, made with `model` (made
// again when it changes); nothing without a model.
Loader {
    id: deferred

    property url file
    property var model: null

    asynchronous: true
    Component.onCompleted: {
        make()
        modelChanged.connect(make)
    }

    function make() {
        source = ""
        if (model !== null)
            setSource(file, {
                          "model": model
                      })
    }
}
