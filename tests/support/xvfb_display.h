#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace albrisa::test {

// An X server of the test's own in memory (Xvfb), gone with the object: a real display for a
// window, never the machine's.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts it; false when it did not come up.
    bool start();
    // Its name for DISPLAY (":99").
    const QString& name() const { return name_; }

    // A click of the pointer's first button at a point of the screen.
    bool click(QPoint point) const;
    // Turns the mouse wheel at a point: notches down, or up when negative.
    bool scroll(QPoint point, int notches) const;
    // Asks the window with this title to close, as a window manager's close button does.
    bool closeWindow(const QString& title) const;
    // Saves the whole screen as a PNG file.
    bool screenshot(const QString& file) const;

private:
    bool runTool(const QStringList& arguments) const;

    QProcess server_;
    QString name_;
};

} // namespace albrisa::test
