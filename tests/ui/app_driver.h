#pragma once

#include "support/app_models.h"

#include <QObject>

#include <memory>

namespace albrisa {

// The app's models over the fake alarm service and a virtual clock, for the QML tests: they
// build the views on `root` and `home` and move the world with the operations below.
class AppDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* root READ root NOTIFY rebuilt)
    Q_PROPERTY(QObject* home READ home NOTIFY rebuilt)
    Q_PROPERTY(QObject* info READ info NOTIFY rebuilt)
    Q_PROPERTY(QObject* stats READ stats NOTIFY rebuilt)
public:
    explicit AppDriver(QObject* parent = nullptr);
    ~AppDriver() override;

    QObject* root() const;
    QObject* home() const;
    QObject* info() const;
    QObject* stats() const;

    // A fresh app on Monday 2 March 2026 at 06:00 in Madrid, switched off.
    Q_INVOKABLE void reset();
    // The same, with four months of wakes in the history.
    Q_INVOKABLE void resetWithHistory();
    // Moves the clock, with the 5-second clock's tick.
    Q_INVOKABLE void advance(double seconds);
    // Switched on for weekdays at 07:00 and Monday's alarm ringing.
    Q_INVOKABLE void ringMonday();
    // Switched on with the settings lock, past its open window.
    Q_INVOKABLE void lockSettings();
    // Rings the scheduled test alarm; false when there is none.
    Q_INVOKABLE bool ringTest();
    Q_INVOKABLE bool alarmEnabled() const;
    Q_INVOKABLE QList<int> weekdays() const;
    Q_INVOKABLE int wakeCount() const;
    Q_INVOKABLE bool lastWakeWasTest() const;

signals:
    void rebuilt();

private:
    void start(std::vector<WakeRecord> history);

    std::unique_ptr<AppModels> app_;
};

} // namespace albrisa
