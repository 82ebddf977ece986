#pragma once

#include <QProcess>
#include <QString>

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

private:
    QProcess server_;
    QString name_;
};

} // namespace albrisa::test
