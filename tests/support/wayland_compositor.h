#pragma once

#include "support/temporary_directory.h"

#include <QProcess>
#include <QSize>
#include <QString>

#include <optional>

namespace albrisa::test {

// A Wayland compositor of the test's own, headless and without any input device, listening in a
// runtime folder of its own, gone with the object; never the machine's display. Weston (its
// headless backend, a desktop's output) or phoc (the phone shells' compositor on wlroots'
// headless backend, with a phone's output: 720×1440 pixels at scale 2).
class WaylandCompositor {
public:
    enum class Kind { weston, phoc };

    explicit WaylandCompositor(Kind kind);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    // Starts it and waits for its socket; false, with the reason in failure(), when it cannot
    // start here.
    bool start();
    const QString& failure() const { return failure_; }
    // Its socket's absolute path, for WAYLAND_DISPLAY.
    QString display() const;
    // The output's size in logical pixels, as a maximized window without a frame fills it.
    QSize outputSize() const;

    // Saves the output as a PNG file, with grim over wlr-screencopy (phoc); false where it cannot.
    bool screenshot(const QString& file) const;
    // Asks the window with this title to close, as the phone shell's overview does with
    // wlr-foreign-toplevel-management (phoc); false where it cannot.
    bool closeWindow(const QString& title) const;
    // Whether a window has this title (phoc).
    bool hasWindow(const QString& title) const;
    // Whether the window with this title has the focus (phoc).
    bool isActive(const QString& title) const;
    // A fresh xdg-activation token from the compositor, as a notification server hands on with
    // an action (phoc); empty where it gives none.
    QString activationToken() const;
    // Shows another app's window (weston's flower) over the others; true once it is there.
    bool startOtherWindow();

private:
    QProcessEnvironment clientEnvironment() const;
    // Runs a client to its end: its standard output when it exited 0, else nothing.
    std::optional<QByteArray> runClient(const QString& program, const QStringList& arguments) const;
    // The toplevel tool's output when it exited 0 (phoc), else nothing.
    std::optional<QByteArray> runToplevelTool(const QStringList& arguments) const;

    Kind kind_;
    TemporaryDirectory runtime_;
    QProcess server_;
    QProcess other_;
    QString socket_;
    QString failure_;
};

} // namespace albrisa::test
