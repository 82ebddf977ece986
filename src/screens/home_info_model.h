#pragma once

#include "model/timestamp.h"
#include "screens/last_wakes_model.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace albrisa {

class AlarmController;
class Clock;

// The home screen's information sections below the test section, in order: alarm volume, app
// signature (only with an expiry), statistics link, last wakes (only with a history), help and
// build name. Read from the controller (history, `now`, backend) and redrawn on each of its
// changes, so the expiry warning and the week's average follow its clock. The platform version,
// the expiry and the build name are fixed for the process. The fixed headers, labels and
// symbols are the view's own (Texts).
class HomeInfoModel : public QObject {
    Q_OBJECT
    // Alarm volume: the orange first line, only with the notifications backend.
    Q_PROPERTY(bool volumeWarningVisible READ volumeWarningVisible NOTIFY changed)
    // The lines after the warning: four, or five after platform version 26.
    Q_PROPERTY(QStringList volumeLines READ volumeLines CONSTANT)

    // App signature, shown only when the expiry is known.
    Q_PROPERTY(bool signatureVisible READ signatureVisible CONSTANT)
    Q_PROPERTY(QString expiresText READ expiresText NOTIFY changed)
    // The orange warning row, when the expiry is less than 48 hours away or past.
    Q_PROPERTY(bool signatureWarningVisible READ signatureWarningVisible NOTIFY changed)

    // Statistics link, a row that calls openStatistics(): the last seven days' average
    // switch-off time; empty without wakes.
    Q_PROPERTY(QString statisticsAverage READ statisticsAverage NOTIFY changed)
    // Empty when the section has no footer.
    Q_PROPERTY(QString statisticsFooter READ statisticsFooter NOTIFY changed)

    // Last wakes, shown only with a history: up to seven rows (LastWakesModel), newest first.
    Q_PROPERTY(bool lastWakesVisible READ lastWakesVisible NOTIFY changed)
    Q_PROPERTY(albrisa::LastWakesModel* lastWakes READ lastWakes CONSTANT)

    // Help: a collapsible group, closed at first.
    Q_PROPERTY(QStringList helpItems READ helpItems NOTIFY changed)
    Q_PROPERTY(bool helpExpanded READ helpExpanded WRITE setHelpExpanded NOTIFY helpExpandedChanged)

    // Build name.
    Q_PROPERTY(QString buildName READ buildName CONSTANT)

public:
    // `platformVersion` is the alarm service's; `signatureExpiry` and `buildName` are read once
    // by the caller (readSignatureExpiry, albrisa::buildName()).
    HomeInfoModel(AlarmController& controller, const Clock& clock, unsigned platformVersion,
                  std::optional<Timestamp> signatureExpiry, QString buildName,
                  QObject* parent = nullptr);
    ~HomeInfoModel() override;

    bool volumeWarningVisible() const;
    QStringList volumeLines() const;

    bool signatureVisible() const { return signatureExpiry_.has_value(); }
    QString expiresText() const;
    bool signatureWarningVisible() const;

    QString statisticsAverage() const;
    QString statisticsFooter() const;

    bool lastWakesVisible() const;
    LastWakesModel* lastWakes() const;
    LastWakesModel& lastWakeRows() const { return *lastWakes_; }

    QStringList helpItems() const;
    bool helpExpanded() const { return helpExpanded_; }
    void setHelpExpanded(bool expanded);

    QString buildName() const { return buildName_; }

    // The statistics row was tapped.
    Q_INVOKABLE void openStatistics();

signals:
    void changed();
    void helpExpandedChanged();
    // The statistics screen should be pushed onto the home screen's navigation stack.
    void statisticsRequested();

private:
    void refresh();

    AlarmController& controller_;
    const Clock& clock_;
    unsigned platformVersion_;
    std::optional<Timestamp> signatureExpiry_;
    QString buildName_;
    LastWakesModel* lastWakes_;
    bool helpExpanded_ = false;
};

} // namespace albrisa
