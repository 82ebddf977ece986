import QtQuick
import QtQuick.Controls
import QtTest
import Albrisa

// The views over the app's models: what a user can and cannot do on the screen.
Item {
    id: scene
    width: 390
    height: 1900

    Component {
        id: rootView
        RootView {
            anchors.fill: parent
        }
    }

    Component {
        id: awakeSpy
        SignalSpy {
            signalName: "keepsScreenAwakeChanged"
        }
    }

    TestCase {
        id: test
        name: "Views"
        when: windowShown

        property var view: null

        function init() {
            // Any warning fails the test that caused it: a binding's error, or a pop-up that
            // one Qt release refuses to show.
            failOnWarning(/.*/)
            driver.reset()
            view = createTemporaryObject(rootView, scene, {root: driver.root, home: driver.home})
            verify(view)
            waitFor(Texts.testButton, true)
        }

        // The visible item whose accessible name or text is `name`, anywhere on screen; with
        // `control`, only something that can be pressed.
        function find(name, control) {
            return search(scene, name, control) || search(scene.Overlay.overlay, name, control)
        }
        function search(item, name, control) {
            if (!item || !item.visible)
                return null
            const named = item.Accessible.name === name || item.text === name
            if (named && (!control || item.clicked !== undefined))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = search(item.children[i], name, control)
                if (found)
                    return found
            }
            return null
        }
        // As find(), waiting for sections made after the first frame and for their layout.
        function waitFor(name, control) {
            tryVerify(() => laidOut(find(name, control)), 5000, name + " is not on screen")
            return find(name, control)
        }
        // Sized and placed: a press at its centre lands on it.
        function laidOut(item) {
            if (!item || item.width <= 0 || item.height <= 0)
                return false
            for (let above = item; above; above = above.parent) {
                if (isPolishScheduled(above))
                    return false
            }
            return true
        }
        function tap(name) {
            mouseClick(waitFor(name, true))
            wait(20)
        }
        function challenge() {
            return driver.root.challengeScreen
        }
        // The answer to a prompt as the screen shows it: "3 × 14 − 15 = ?" or "19, 23, 27, ?".
        function answer(prompt) {
            if (prompt.endsWith(", ?")) {
                const terms = prompt.slice(0, -3).split(", ").map(Number)
                const last = terms[terms.length - 1]
                return last + (last - terms[terms.length - 2])
            }
            const tokens = prompt.replace(" = ?", "").split(" ")
            const sums = [Number(tokens[0])]
            const signs = [1]
            for (let i = 1; i < tokens.length; i += 2) {
                const value = Number(tokens[i + 1])
                if (tokens[i] === "×") {
                    sums[sums.length - 1] *= value
                } else {
                    sums.push(value)
                    signs.push(tokens[i] === "+" ? 1 : -1)
                }
            }
            return sums.reduce((total, value, i) => total + signs[i] * value, 0)
        }
        function promptOnScreen() {
            const shown = challenge().prompt
            const label = find(shown)
            verify(label, "the prompt is not on screen")
            return label.text
        }
        function type(number) {
            for (const digit of String(number))
                tap(digit)
            tap(Texts.okKey)
        }

        function test_theCoverStaysUntilTheChallengeEnds() {
            driver.ringMonday()
            wait(50)
            const screen = challenge()
            verify(screen)
            verify(find(screen.title))
            // Swipes, Escape and Back do not take it away; there is no cancel on a wake.
            mouseDrag(scene, scene.width / 2, 100, 0, 600)
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Back)
            compare(challenge(), screen)
            verify(find(screen.title))
            compare(find(Texts.cancel), null)
            // What the cover hides is out of reach, screen readers included.
            compare(find("Alarma activada", true), null)
        }

        // A request already there when the window is made (the app opened from a ringing
        // alarm's notification) is drawn once: its screen is shown once, not shown, taken
        // away and shown again, which made the challenge twice at the start.
        function test_aRequestBeforeTheWindowIsShownOnce() {
            view.destroy()
            wait(0)
            driver.ringMonday()
            const spy = createTemporaryObject(awakeSpy, test, {target: challenge()})
            view = createTemporaryObject(rootView, scene, {root: driver.root, home: driver.home})
            tryVerify(() => find(challenge().title))
            compare(spy.count, 1)
            verify(challenge().keepsScreenAwake)
        }

        function test_theKeypadAndTheKeyboardReachTheChallenge() {
            driver.ringMonday()
            wait(50)
            tap("4")
            tap("2")
            compare(challenge().input, "42")
            tap(Texts.backspaceName)
            compare(challenge().input, "4")
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_3)
            compare(challenge().input, "43")
            keyClick(Qt.Key_Return)
            compare(challenge().input, "")
            compare(challenge().solved + challenge().mistakes, 1)
        }

        // The notice is opaque: nothing of the page behind it shows through its text.
        function test_theNoticeIsOpaque() {
            tap("Alarma activada")
            tryVerify(() => driver.home.testEnabled)
            tap("Probar: sonará en 1 minuto")
            let dialog = waitFor(Texts.noticeButton, true)
            while (dialog && !(dialog.background && dialog.background.color !== undefined))
                dialog = dialog.parent
            verify(dialog, "no pop-up around the notice")
            compare(dialog.background.color.a, 1)
            compare(dialog.background.opacity, 1)
        }

        // A challenge that appears hides the pop-ups under it, and the keys reach it.
        function test_aChallengeHidesThePopUpsUnderIt() {
            tap("Alarma activada")
            tryVerify(() => driver.alarmEnabled())
            tryVerify(() => driver.home.testEnabled)
            tap("Probar: sonará en 1 minuto")
            const notice = "La prueba sonará en 1 minuto. Bloquea el teléfono para verla como una alarma de verdad."
            tryVerify(() => find(notice) !== null)
            driver.advance(60)
            verify(driver.ringTest())
            tryVerify(() => challenge() !== null)
            wait(50)
            compare(find(notice), null)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_2)
            compare(challenge().input, "42")
        }

        // At the narrowest window a label wraps instead of running into its switch; on a wide
        // one the form keeps a readable width, centred.
        function test_theFormFitsNarrowAndWideWindows_data() {
            return [{tag: "320", width: 320}, {tag: "900", width: 900}]
        }
        function test_theFormFitsNarrowAndWideWindows(data) {
            const phoneWidth = scene.width
            scene.width = data.width
            wait(50)
            const name = Texts.sameTimeLabel
            const label = find(name, false)
            const toggle = find(name, true)
            verify(label && toggle && label !== toggle)
            const labelBox = label.mapToItem(scene, 0, 0)
            const toggleBox = toggle.mapToItem(scene, 0, 0)
            verify(labelBox.x + label.contentWidth <= toggleBox.x, "the label runs into the switch")
            verify(label.lineCount <= 2)
            verify(toggleBox.x + toggle.width <= (data.width + Theme.readableWidth) / 2 + 1,
                   "the form is wider than a readable width")
            scene.width = phoneWidth
        }

        // On a wide window every screen keeps the home form's readable column, centred: the
        // statistics and the challenge as the form.
        function test_everyScreenKeepsOneColumnOnAWideWindow() {
            const phoneWidth = scene.width
            view.destroy()
            wait(0)
            driver.resetWithHistory()
            view = createTemporaryObject(rootView, scene, {root: driver.root, home: driver.home,
                                                           info: driver.info, stats: driver.stats})
            scene.width = 900
            wait(50)
            const left = (900 - Theme.readableWidth) / 2 - 1
            const right = (900 + Theme.readableWidth) / 2 + 1
            const within = (item, what) => {
                const box = item.mapToItem(scene, 0, 0)
                verify(box.x >= left && box.x + item.width <= right,
                       what + " spans " + box.x + " to " + (box.x + item.width))
            }
            within(waitFor(Texts.sameTimeLabel, true), "the home form")
            const row = waitFor("Estadísticas", true)
            let flick = row
            while (flick && flick.contentY === undefined)
                flick = flick.parent
            flick.contentY = row.mapToItem(flick.contentItem, 0, 0).y - 100
            wait(20)
            tap("Estadísticas")
            within(waitFor("Resumen", true), "the statistics")
            driver.ringMonday()
            tryVerify(() => challenge() !== null)
            within(waitFor(Texts.okKey, true), "the challenge's keypad")
            scene.width = phoneWidth
        }

        // Tab shows where the focus is and brings the focused control into view.
        function test_tabShowsAndRevealsTheFocus() {
            const fullHeight = scene.height
            scene.height = 500
            wait(50)
            const probe = waitFor("Probar: sonará en 1 minuto", true)
            verify(probe.mapToItem(scene, 0, 0).y > scene.height, "the button starts out of view")
            for (let i = 0; i < 40 && !probe.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(probe.activeFocus, "Tab reaches the button")
            const at = probe.mapToItem(scene, 0, 0).y
            verify(at >= 0 && at + probe.height <= scene.height, "in view at " + at)
            verify(findChild(probe, "focusRing").visible)
            scene.height = fullHeight
        }

        // A press gives a button the focus without the ring, and Space then clicks it.
        function test_aPressedButtonTakesTheFocusUnshownAndSpaceClicksIt() {
            const day = find("lunes", true)
            verify(day)
            const before = driver.weekdays().length
            mouseClick(day)
            tryVerify(() => driver.weekdays().length !== before)
            verify(day.activeFocus)
            verify(!findChild(day, "focusRing").visible)
            keyClick(Qt.Key_Space)
            tryVerify(() => driver.weekdays().length === before)
            verify(!findChild(day, "focusRing").visible)
        }

        // The scroll bar shows only where the form is longer than the window, and a mouse
        // dragging it scrolls the form.
        function test_theScrollBarFollowsAndScrollsTheForm() {
            let view = find("Alarma activada", true)
            while (view && view.contentY === undefined)
                view = view.parent
            const fullHeight = scene.height
            scene.height = 500
            wait(50)
            let scrollBar = null
            for (let i = 0; i < view.parent.children.length; ++i) {
                const child = view.parent.children[i]
                if (child.flickable === view)
                    scrollBar = child
            }
            verify(scrollBar)
            verify(scrollBar.visible)
            compare(view.contentY, 0)
            mouseDrag(scrollBar, 3, 10, 0, 200)
            verify(view.contentY > 0, "dragging the bar scrolls")
            verify(view.contentY <= view.contentHeight - view.height)
            scene.height = 5000
            wait(50)
            verify(!scrollBar.visible, "the whole form fits")
            scene.height = fullHeight
        }

        // A heading is read out by its text.
        function test_theTitleIsANamedHeading() {
            const title = find(Texts.homeTitle, false)
            verify(title)
            compare(title.Accessible.role, Accessible.Heading)
            compare(title.Accessible.name, Texts.homeTitle)
        }

        function test_lockedControlsWriteNothing() {
            driver.lockSettings()
            wait(50)
            const days = driver.weekdays()
            tap("Alarma activada")
            tap("lunes")
            tap("Misma hora todos los días")
            verify(driver.alarmEnabled())
            compare(driver.weekdays(), days)
            verify(driver.home.alarmOn)
            verify(driver.home.sameTimeEveryDay)
        }

        // A press on a locked control says why it does not answer and how to unlock, as an
        // alert a screen reader reads.
        function test_aLockedControlSaysWhy_data() {
            return [
                {tag: "switch", control: () => "Alarma activada"},
                {tag: "day", control: () => "lunes"},
                {tag: "same time", control: () => "Misma hora todos los días"},
                {tag: "time", control: () => driver.home.timePickers[0].accessibleName},
                {tag: "difficulty", control: () => "1 dígito"},
                {tag: "duration", control: () => driver.home.durationPicker.title + ": "
                                                 + driver.home.durationPicker.selectedLabel},
                {tag: "lock", control: () => Texts.lockLabel},
            ]
        }
        function test_aLockedControlSaysWhy(data) {
            driver.lockSettings()
            wait(50)
            const notice = findChild(view, "lockedNotice")
            verify(notice && !notice.visible)
            const control = waitFor(data.control(), true)
            compare(control.Accessible.description, Texts.unavailable,
                    "a screen reader is not told that it does not answer")
            tap(data.control())
            verify(notice.visible, "nothing said")
            compare(notice.Accessible.role, Accessible.AlertMessage)
            compare(notice.Accessible.name,
                    "Mientras esté activada, para cambiarla o apagarla tienes que completar el "
                    + "reto mental. Pulsa «Desbloquear con el reto de 1 minuto».")
            compare(driver.home.lockStatus, HomeScreenModel.Locked)
        }

        // From the keyboard alone: Space on the time opens the wheels with the focus on the
        // hours; Tab and Shift+Tab cycle inside the pop-up (hours, minutes, OK); the arrows and
        // Page Up/Down turn a wheel; Escape cancels, Return writes the pick; either way the
        // focus comes back to the time.
        function test_theTimeWheelsFromTheKeyboard() {
            const hour = driver.home.timePickers[0]
            const opener = waitFor(hour.accessibleName, true)
            const before = hour.text
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            let wheels = findWheels(scene.Overlay.overlay)
            compare(wheels.length, 3)
            tryVerify(() => wheels[0].activeFocus, 2000, "the hours take the focus")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            verify(wheels[1].activeFocus, "Tab moves to the minutes")
            keyClick(Qt.Key_Tab)
            const ok = find(Texts.okKey, true)
            verify(ok.activeFocus, "Tab moves to OK, past the hidden day-period wheel")
            keyClick(Qt.Key_Tab)
            verify(wheels[0].activeFocus, "Tab cycles inside the pop-up")
            keyClick(Qt.Key_Backtab)
            verify(ok.activeFocus, "Shift+Tab cycles back")
            keyClick(Qt.Key_Escape)
            tryCompare(findWheels(scene.Overlay.overlay), "length", 0)
            compare(hour.text, before, "Escape writes nothing")
            tryVerify(() => opener.activeFocus, 2000, "the focus comes back to the time")

            keyClick(Qt.Key_Space)
            wheels = findWheels(scene.Overlay.overlay)
            tryVerify(() => wheels.length === 3 && wheels[0].activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_Return)
            tryCompare(findWheels(scene.Overlay.overlay), "length", 0)
            compare(hour.text, "8:05")
            tryVerify(() => opener.activeFocus, 2000, "the focus comes back to the time")
        }

        // The duration menu from the keyboard: it takes the focus, the arrows move through the
        // durations, Return picks one, and the focus comes back to the duration.
        function test_theDurationMenuFromTheKeyboard() {
            const picker = driver.home.durationPicker
            const opener = waitFor(picker.title + ": " + picker.selectedLabel, true)
            const before = picker.selectedIndex
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const menu = () => {
                const overlay = scene.Overlay.overlay
                for (let i = 0; i < overlay.children.length; ++i) {
                    if (overlay.children[i].visible && overlay.children[i].activeFocus !== undefined
                            && find(picker.options[0], true))
                        return true
                }
                return false
            }
            tryVerify(menu, 2000, "the menu opens")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => picker.selectedIndex !== before, 2000, "Return picks a duration")
            tryVerify(() => opener.activeFocus, 2000, "the focus comes back to the duration")
        }

        // The pickers' pop-ups are made on demand and write what is picked.
        function test_theTimeWheelsAndTheDurationMenuWrite() {
            const hour = driver.home.timePickers[0]
            tap(hour.accessibleName)
            const wheels = findWheels(scene.Overlay.overlay)
            compare(wheels.length, 3)
            wheels[0].currentIndex = 9
            wheels[1].currentIndex = 30
            tap(Texts.okKey)
            compare(hour.text, "9:30")
            compare(findWheels(scene.Overlay.overlay).length, 0)

            // The wheels also answer to the mouse wheel, a click on a number and the arrow keys.
            tap(hour.accessibleName)
            const turned = findWheels(scene.Overlay.overlay)
            const [hours, minutes] = turned
            compare(hours.currentIndex, 9)
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, -120)
            compare(hours.currentIndex, 10)
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, 240)
            compare(hours.currentIndex, 8)
            // The number below the middle one.
            waitForRendering(minutes)
            mouseClick(minutes, minutes.width / 2, minutes.height / 2 + minutes.height / 5)
            tryCompare(minutes, "currentIndex", 31)
            minutes.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            compare(minutes.currentIndex, 32)
            tap(Texts.okKey)
            compare(hour.text, "8:32")

            tap(driver.home.durationPicker.title + ": 1 min")
            tap("5 min")
            compare(driver.home.durationPicker.selectedLabel, "5 min")
            // The menu opens again once closed.
            tap(driver.home.durationPicker.title + ": 5 min")
            tap("2 min")
            compare(driver.home.durationPicker.selectedLabel, "2 min")
        }
        // The one-off change's time is on the form only while the change is on, and writes.
        function test_theOneOffTimeShowsOnlyWhileOn() {
            tap("Alarma activada")
            tryVerify(() => driver.alarmEnabled())
            const picker = driver.home.overridePicker
            compare(find(picker.accessibleName, true), null)
            tap(Texts.overrideLabel)
            tryVerify(() => driver.home.overrideOn)
            tap(picker.accessibleName)
            const wheels = findWheels(scene.Overlay.overlay)
            verify(wheels.length >= 2)
            wheels[1].currentIndex = 45
            tap(Texts.okKey)
            verify(picker.text.endsWith(":45"), picker.text)
            tap(Texts.overrideLabel)
            tryVerify(() => !driver.home.overrideOn)
            compare(find(picker.accessibleName, true), null)
        }
        // A card's last shown row draws no separator over the card's edge; a row shown below
        // it brings the separator back.
        function test_theLastRowOfACardHasNoSeparator() {
            tap("Alarma activada")
            tryVerify(() => driver.home.testEnabled)
            let row = waitFor(Texts.testButton, true)
            while (row && row.rowBelow === undefined)
                row = row.parent
            verify(row, "the test button is not on a form row")
            verify(!row.rowBelow)
            tap(Texts.testButton)
            tap("OK")
            tryVerify(() => driver.home.testScheduledVisible)
            tryVerify(() => row.rowBelow)
        }
        function findWheels(item) {
            let found = []
            if (!item)
                return found
            if (item.visibleItemCount !== undefined && item.currentIndex !== undefined)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findWheels(item.children[i]))
            return found
        }

        // The whole app: switch the alarm on, ring a test alarm, solve the challenge by reading
        // each prompt off the screen and typing its answer, and find the wake recorded.
        function test_aTestAlarmIsSwitchedOffByTheChallenge() {
            tap("Alarma activada")
            tryVerify(() => driver.alarmEnabled())
            tryVerify(() => driver.home.testEnabled)
            tap("Probar: sonará en 1 minuto")
            tryVerify(() => find("OK") !== null)
            tap("OK")
            driver.advance(60)
            verify(driver.ringTest())
            tryVerify(() => challenge() !== null)
            wait(50)
            for (let i = 0; i < 60 && !challenge().finished; ++i) {
                type(answer(promptOnScreen()))
                driver.advance(5)
            }
            verify(challenge().finished)
            tap(Texts.done)
            compare(challenge(), null)
            compare(driver.wakeCount(), 1)
            verify(driver.lastWakeWasTest())
        }

        // The statistics open from the home screen's row, follow the choices, push a weekday's
        // summary and come back; the charts' data rows open under "Ver datos".
        function test_theStatisticsScreen() {
            view.destroy()
            wait(0)
            driver.resetWithHistory()
            view = createTemporaryObject(rootView, scene, {root: driver.root, home: driver.home,
                                                           info: driver.info, stats: driver.stats})
            const row = waitFor("Estadísticas", true)
            // The row lies below the first screenful.
            let flick = row
            while (flick && flick.contentY === undefined)
                flick = flick.parent
            flick.contentY = row.mapToItem(flick.contentItem, 0, 0).y - 100
            wait(20)
            tap("Estadísticas")
            verify(find("Contando"), "the statistics screen is not shown")
            verify(find("Despertares"))
            verify(find(driver.stats.summary.count))

            tap("Día de la semana")
            verify(find("Promedio por día"))
            compare(find("Domingo") !== null, true)
            tap("Lunes")
            verify(find("Hora en que sonó"), "no weekday summary")
            compare(find("Promedio por día"), null)
            tap("Estadísticas")
            verify(find("Promedio por día"))

            tap("Gráficas")
            tap("Toda la semana")
            tap("Siempre")
            verify(find("Hora en que sonó"))
            verify(find("Tiempo en apagarla"))
            compare(driver.stats.evolution.dataRows.length, 0)
            tap("Ver datos")
            const rows = driver.stats.evolution.dataRows
            verify(rows.length > 10)
            verify(find(rows[0].label), "the newest data row is not shown")
            tap("Ver datos")
            compare(find(rows[0].label), null)

            tap("Albrisa")
            compare(find("Contando"), null)
            verify(find("Estadísticas", true))
        }
    }
}
