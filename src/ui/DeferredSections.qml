import QtQuick

// Part of a form made after the first frame: the sections in `file`, made with `model` (made
// again when it changes); nothing without a model. Hidden until whole: an incubating item is
// already in the scene, unsized and unplaced.
Loader {
    id: deferred

    property url file
    property QtObject model: null

    asynchronous: true
    visible: status === Loader.Ready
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
