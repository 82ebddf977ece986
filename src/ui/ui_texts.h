/*
 * Gives QML one object whose constant string properties hold the views' fixed texts. Each property
 * reads a private member directly through MEMBER, and each member is filled from a texts::
 * constant when the engine creates the singleton. After that nothing here changes a member, and no
 * property has a change signal, so a binding reads its text once and stays valid. A new text takes
 * two entries, the Q_PROPERTY and the member it names.
 */
#pragma once

#include "screens/screen_texts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// The fixed texts the QML views show themselves; the models give the rest.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString seconds MEMBER seconds_ CONSTANT)
    Q_PROPERTY(QString paused MEMBER paused_ CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel_ CONSTANT)
    Q_PROPERTY(QString skip MEMBER skip_ CONSTANT)
    Q_PROPERTY(QString done MEMBER done_ CONSTANT)
    Q_PROPERTY(QString okKey MEMBER okKey_ CONSTANT)
    Q_PROPERTY(QString backspaceKey MEMBER backspaceKey_ CONSTANT)
    Q_PROPERTY(QString backspaceName MEMBER backspaceName_ CONSTANT)
    // The home screen's.
    Q_PROPERTY(QString homeTitle MEMBER homeTitle_ CONSTANT)
    Q_PROPERTY(QString noticeTitle MEMBER noticeTitle_ CONSTANT)
    Q_PROPERTY(QString noticeButton MEMBER noticeButton_ CONSTANT)
    Q_PROPERTY(QString alarmHeader MEMBER alarmHeader_ CONSTANT)
    Q_PROPERTY(QString alarmSwitchLabel MEMBER alarmSwitchLabel_ CONSTANT)
    Q_PROPERTY(QString sameTimeLabel MEMBER sameTimeLabel_ CONSTANT)
    Q_PROPERTY(QString overrideLabel MEMBER overrideLabel_ CONSTANT)
    Q_PROPERTY(QString lockLabel MEMBER lockLabel_ CONSTANT)
    Q_PROPERTY(QString nextHeader MEMBER nextHeader_ CONSTANT)
    Q_PROPERTY(QString noNextAlarmText MEMBER noNextAlarmText_ CONSTANT)
    Q_PROPERTY(QString ringsLabel MEMBER ringsLabel_ CONSTANT)
    Q_PROPERTY(QString remainingLabel MEMBER remainingLabel_ CONSTANT)
    Q_PROPERTY(QString soundLabel MEMBER soundLabel_ CONSTANT)
    Q_PROPERTY(QString dismissedLabel MEMBER dismissedLabel_ CONSTANT)
    Q_PROPERTY(QString testButton MEMBER testButton_ CONSTANT)
    Q_PROPERTY(QString testFooter MEMBER testFooter_ CONSTANT)
    Q_PROPERTY(QString testScheduledLabel MEMBER testScheduledLabel_ CONSTANT)
    Q_PROPERTY(QString unavailable MEMBER unavailable_ CONSTANT)
    // The home screen's information sections'.
    Q_PROPERTY(QString volumeHeader MEMBER volumeHeader_ CONSTANT)
    Q_PROPERTY(QString volumeFooter MEMBER volumeFooter_ CONSTANT)
    Q_PROPERTY(QString volumeWarning MEMBER volumeWarning_ CONSTANT)
    Q_PROPERTY(QString signatureHeader MEMBER signatureHeader_ CONSTANT)
    Q_PROPERTY(QString signatureFooter MEMBER signatureFooter_ CONSTANT)
    Q_PROPERTY(QString expiresLabel MEMBER expiresLabel_ CONSTANT)
    Q_PROPERTY(QString signatureWarning MEMBER signatureWarning_ CONSTANT)
    Q_PROPERTY(QString statisticsLabel MEMBER statisticsLabel_ CONSTANT)
    Q_PROPERTY(QString lastWakesHeader MEMBER lastWakesHeader_ CONSTANT)
    Q_PROPERTY(QString helpTitle MEMBER helpTitle_ CONSTANT)
    Q_PROPERTY(QString buildLabel MEMBER buildLabel_ CONSTANT)
    // The statistics screen's.
    Q_PROPERTY(QString statsTitle MEMBER statsTitle_ CONSTANT)
    Q_PROPERTY(QString statsEmptyTitle MEMBER statsEmptyTitle_ CONSTANT)
    // The time wheels'.
    Q_PROPERTY(QString hoursWheel MEMBER hoursWheel_ CONSTANT)
    Q_PROPERTY(QString minutesWheel MEMBER minutesWheel_ CONSTANT)
    Q_PROPERTY(QString periodWheel MEMBER periodWheel_ CONSTANT)
public:
    using QObject::QObject;

private:
    // The member names are repeated in the Q_PROPERTY lines, where moc reads them, so a rename has
    // to be made in both places. The initialisers do not depend on one another, so their order is
    // free. These first eight come from the challenge's texts, though their properties stand in
    // the group without a heading.
    QString seconds_ = texts::challenge::seconds;
    QString paused_ = texts::challenge::paused;
    QString cancel_ = texts::challenge::cancel;
    QString skip_ = texts::challenge::skip;
    QString done_ = texts::challenge::done;
    QString okKey_ = texts::challenge::okKey;
    QString backspaceKey_ = texts::challenge::backspaceKey;
    QString backspaceName_ = texts::challenge::backspaceName;
    // From here to testScheduledLabel_ the texts come from texts::home. Member and constant often
    // differ in name, so look a wording up by the constant on the right, not by the property's
    // name.
    QString homeTitle_ = texts::home::title;
    QString noticeTitle_ = texts::home::noticeTitle;
    // The property noticeButton shows the constant noticeOk; the other two-word notice text,
    // noticeTitle, keeps the same name on both sides.
    QString noticeButton_ = texts::home::noticeOk;
    QString alarmHeader_ = texts::home::alarmHeader;
    QString alarmSwitchLabel_ = texts::home::alarmSwitch;
    QString sameTimeLabel_ = texts::home::sameTimeEveryDay;
    QString overrideLabel_ = texts::home::overrideSwitch;
    QString lockLabel_ = texts::home::lockSwitch;
    QString nextHeader_ = texts::home::nextHeader;
    QString noNextAlarmText_ = texts::home::noNextAlarm;
    QString ringsLabel_ = texts::home::rings;
    QString remainingLabel_ = texts::home::remaining;
    QString soundLabel_ = texts::home::daySound;
    QString dismissedLabel_ = texts::home::dismissed;
    QString testButton_ = texts::home::testButton;
    QString testFooter_ = texts::home::testFooter;
    QString testScheduledLabel_ = texts::home::testScheduled;
    // The information sections' texts come from texts::info, a namespace apart from texts::home,
    // although the home screen shows them.
    QString volumeHeader_ = texts::info::volumeHeader;
    QString volumeFooter_ = texts::info::volumeFooter;
    // Taken from volumeNotificationWarning, the one volume text whose constant has a longer name
    // than its property.
    QString volumeWarning_ = texts::info::volumeNotificationWarning;
    QString signatureHeader_ = texts::info::signatureHeader;
    QString signatureFooter_ = texts::info::signatureFooter;
    QString expiresLabel_ = texts::info::signatureExpires;
    QString signatureWarning_ = texts::info::signatureWarning;
    // A constant apart from texts::stats::title, which fills statsTitle_ below: rewording one
    // leaves the other as it was.
    QString statisticsLabel_ = texts::info::statistics;
    QString lastWakesHeader_ = texts::info::lastWakesHeader;
    QString helpTitle_ = texts::info::helpTitle;
    QString buildLabel_ = texts::info::build;
    QString statsTitle_ = texts::stats::title;
    QString statsEmptyTitle_ = texts::stats::emptyTitle;
    // Filled from the pickers' texts, although its property is declared in the home screen's
    // group.
    QString unavailable_ = texts::pickers::unavailable;
    // The three wheel texts are plain strings like the rest; which wheel gets which one is decided
    // by the view that reads the property.
    QString hoursWheel_ = texts::pickers::hoursWheel;
    QString minutesWheel_ = texts::pickers::minutesWheel;
    QString periodWheel_ = texts::pickers::periodWheel;
};

} // namespace albrisa
