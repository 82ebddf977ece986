// The bus forms of the notification centre's values, as the interface's dictionaries lay them
// out.
#include "backends/dbus_notification_center.h"

#include <QTest>

using namespace albrisa;
using namespace albrisa::notifications;

namespace {

// A partial trigger: the components left unset here must be missing from the map too, and not be
// sent as zeros.
CalendarTrigger weeklyTrigger() {
    CalendarTrigger trigger;
    trigger.weekday = 2;
    trigger.hour = 7;
    trigger.minute = 5;
    trigger.repeats = true;
    return trigger;
}

// The counterpart with a full date, a second and no weekday. It leaves repeats at its default,
// which the map must still carry as false.
CalendarTrigger dateTrigger() {
    CalendarTrigger trigger;
    trigger.year = 2026;
    trigger.month = 3;
    trigger.day = 3;
    trigger.hour = 7;
    trigger.minute = 1;
    trigger.second = 30;
    return trigger;
}

} // namespace

class DBusNotificationCenterTest : public QObject {
    Q_OBJECT
private slots:
    void readsThePermissionText_data();
    void readsThePermissionText();
    void triggersTravelAsTheirComponents();
    void contentAndCategoryTravelAsDictionaries();
};

// The enum values travel as int, so the test table needs no metatype for them.
void DBusNotificationCenterTest::readsThePermissionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    using S = NotificationAuthorizationStatus;
    QTest::newRow("notDetermined") << "notDetermined" << int(S::notDetermined);
    QTest::newRow("denied") << "denied" << int(S::denied);
    QTest::newRow("authorized") << "authorized" << int(S::authorized);
    QTest::newRow("provisional") << "provisional" << int(S::provisional);
    QTest::newRow("ephemeral") << "ephemeral" << int(S::ephemeral);
    // Matching is case-sensitive, and text that is not recognised counts as denied. A status this
    // code does not know therefore never passes for a permission.
    QTest::newRow("unknown text") << "Authorized" << int(S::denied);
    QTest::newRow("empty") << "" << int(S::denied);
}

void DBusNotificationCenterTest::readsThePermissionText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(DBusNotificationCenter::statusFromText(text)), expected);
}

// Absent components are left out; what is read back is what was sent; a trigger without
// components or with a component that is no number is no calendar trigger.
void DBusNotificationCenterTest::triggersTravelAsTheirComponents() {
    // Whole maps are compared, so a surplus key fails as surely as a missing one. An unset
    // component must have no entry at all, not an invalid value.
    const QVariantMap weekly{{"weekday", 2}, {"hour", 7}, {"minute", 5}, {"repeats", true}};
    QCOMPARE(DBusNotificationCenter::triggerMap(weeklyTrigger()), weekly);
    const QVariantMap date{{"year", 2026}, {"month", 3},   {"day", 3},        {"hour", 7},
                           {"minute", 1},  {"second", 30}, {"repeats", false}};
    QCOMPARE(DBusNotificationCenter::triggerMap(dateTrigger()), date);

    QVERIFY(DBusNotificationCenter::triggerFromMap(weekly) == weeklyTrigger());
    QVERIFY(DBusNotificationCenter::triggerFromMap(date) == dateTrigger());
    // The repeats flag alone names no moment, so the result is empty instead of a trigger that
    // matches anything.
    QVERIFY(!DBusNotificationCenter::triggerFromMap({{"repeats", true}}));
    // The minute is valid, zero being a real value, so it is the hour's text that makes the whole
    // map unusable. The bad component is not just skipped, which would have left a trigger for
    // minute 0 of any hour.
    QVERIFY(!DBusNotificationCenter::triggerFromMap({{"hour", "siete"}, {"minute", 0}}));
}

void DBusNotificationCenterTest::contentAndCategoryTravelAsDictionaries() {
    const NotificationContent content{
        .title = "Prueba de Albrisa",
        .body = "Cuerpo",
        .sound = std::nullopt,
        .categoryId = "albrisa.alarm",
        .threadId = "albrisa.alarm",
        .interruptionLevel = InterruptionLevel::timeSensitive,
        .relevanceScore = 1.0,
    };
    // The dictionary has an entry for every field: an absent sound is sent as an empty string, and
    // the interruption level by its name.
    const QVariantMap expectedContent{
        {"title", "Prueba de Albrisa"},
        {"body", "Cuerpo"},
        {"sound", ""},
        {"category", "albrisa.alarm"},
        {"thread", "albrisa.alarm"},
        {"interruptionLevel", "timeSensitive"},
        {"relevanceScore", 1.0},
    };
    QCOMPARE(DBusNotificationCenter::contentMap(content), expectedContent);

    const NotificationCategory category{
        .id = "albrisa.alarm",
        .actions = {{.id = "albrisa.challenge",
                     .title = "Resolver reto",
                     .icon = "brain.head.profile",
                     .foreground = true}},
        .customDismissAction = true,
    };
    // The category is checked key by key because its actions are a typed list of maps inside a
    // variant, which is taken out as that type before it is compared.
    const QVariantMap map = DBusNotificationCenter::categoryMap(category);
    QCOMPARE(map.value("id").toString(), QStringLiteral("albrisa.alarm"));
    // Flags that are set become names in an options list. The category's dismiss flag goes in its
    // own list and the foreground flag in that of its action.
    QCOMPARE(map.value("options").toStringList(), QStringList{"customDismissAction"});
    const auto actions = map.value("actions").value<QList<QVariantMap>>();
    const QVariantMap expectedAction{{"id", "albrisa.challenge"},
                                     {"title", "Resolver reto"},
                                     {"icon", "brain.head.profile"},
                                     {"options", QStringList{"foreground"}}};
    QCOMPARE(actions, QList<QVariantMap>{expectedAction});
}

QTEST_GUILESS_MAIN(DBusNotificationCenterTest)
#include "dbus_notification_center_test.moc"
