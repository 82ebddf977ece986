import QtQuick

// Screens over screens: the top one is shown and the ones under it are hidden, as they were.
// Pushing makes a screen from its file; popping destroys the top one. A focus scope: a screen
// that asks for focus has it within the stack.
FocusScope {
    id: stack

    // The screen at the bottom, made with the stack; it is never popped.
    property Component initialItem: null
    readonly property Item currentItem: pages.length > 0 ? pages[pages.length - 1] : null
    property var pages: []

    Component.onCompleted: {
        if (initialItem)
            show(initialItem.createObject(stack))
    }

    // The screen made from `url` with `properties` on top, or null (with a warning) when the
    // file cannot be made.
    function push(url, properties) {
        const component = Qt.createComponent(url)
        const page = component.status === Component.Ready
                   ? component.createObject(stack, properties) : null
        if (!page) {
            console.warn("albrisa: the screen could not be made:", component.errorString())
            return null
        }
        return show(page)
    }
    function pop() {
        if (pages.length < 2)
            return
        const top = pages[pages.length - 1]
        pages = pages.slice(0, -1)
        currentItem.visible = true
        top.destroy()
    }

    function show(page) {
        if (currentItem)
            currentItem.visible = false
        page.anchors.fill = stack
        pages = pages.concat([page])
        return page
    }
}
