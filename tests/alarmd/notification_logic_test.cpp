// The notification centre's rules without D-Bus: when a calendar trigger fires next, what a
// request and a category may hold, and the store.
#include "alarmd/notifications/notification_checks.h"
#include "alarmd/notifications/notification_store.h"
#include "alarmd/notifications/notification_trigger.h"
#include "alarmd/store/authorization_state.h"
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <QDBusMetaType>

using namespace albrisa;
using namespace albrisa::alarmd;
namespace checks = albrisa::alarmd::notification_checks;

namespace {

// Fixed zone and locale, so the expected instants don't depend on the settings of the machine that
// runs the tests.
const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
const Calendar utc = Calendar::fixed("UTC", "es_ES");

// The result of makeInstant is dereferenced unchecked, so pass only wall times that give an
// instant.
Timestamp local(int year, int month, int day, int hour, int minute, int second = 0) {
    return *madrid.makeInstant(year, month, day, hour, minute, second);
}
// For instants that a Madrid wall time can't name clearly: 02:30 on 2026-10-25 comes twice, at
// 00:30 and 01:30 UTC, and only the UTC form says which one is meant.
Timestamp inUtc(int year, int month, int day, int hour, int minute) {
    return *utc.makeInstant(year, month, day, hour, minute);
}

// Loaded from the source tree at the first call and then shared by the tests of this program.
const SoundLibrary& sounds() {
    static const SoundLibrary library = SoundLibrary::load(test::sourcePath("resources/sounds"));
    return library;
}

// The arguments go by position, with the weekday between the day and the hour. The result never
// repeats; a test that needs a repeating trigger has to set that itself.
CalendarTrigger trigger(std::optional<int> year, std::optional<int> month, std::optional<int> day,
                        std::optional<int> weekday, std::optional<int> hour,
                        std::optional<int> minute, std::optional<int> second = std::nullopt) {
    return CalendarTrigger{.year = year,
                           .month = month,
                           .day = day,
                           .weekday = weekday,
                           .hour = hour,
                           .minute = minute,
                           .second = second,
                           .repeats = false};
}

// Stands for a component left out of a trigger, so that the rows below stay short. It is an empty
// optional and not a wildcard value: the component is simply absent.
constexpr std::nullopt_t any = std::nullopt;

} // namespace

// An absent component larger than the given ones is free, and an absent smaller one takes its
// lowest value: day 31 alone means midnight, month 3 alone means 1 March at 00:00. Weekdays count
// from Sunday as 1, so weekday 2 after Wednesday 16 December gives Monday the 21st. The search
// runs over wall times, each at its first instance: with minute 0, after 00:30 UTC on 2026-10-25
// (02:30 summer time) the second 02:00, at 01:00 UTC, is passed over and 03:00, at 02:00 UTC, is
// next.
TEST(NotificationTrigger, NextFireInstantInMadrid) {
    struct Case {
        const char* what;
        CalendarTrigger trigger;
        // An exclusive bound: a trigger that matches this very instant gives its following match.
        Timestamp after;
        // Empty when no later instant can match, because the year is over or the date doesn't
        // exist.
        std::optional<Timestamp> expected;
    };
    // 2026-12-16 is a Wednesday; Madrid goes to summer time on 2026-03-29 at 02:00 and back on
    // 2026-10-25 at 03:00.
    const Case cases[] = {
        {"hour and minute, tomorrow", trigger(any, any, any, any, 7, 30),
         local(2026, 12, 16, 17, 0), local(2026, 12, 17, 7, 30)},
        {"strictly after", trigger(any, any, any, any, 7, 30), local(2026, 12, 17, 7, 30),
         local(2026, 12, 18, 7, 30)},
        {"hour alone: minute and second 0", trigger(any, any, any, any, 7, any),
         local(2026, 12, 16, 6, 59, 59), local(2026, 12, 16, 7, 0)},
        {"minute alone: every hour", trigger(any, any, any, any, any, 15),
         local(2026, 12, 16, 17, 20), local(2026, 12, 16, 18, 15)},
        {"second alone: every minute", trigger(any, any, any, any, any, any, 30),
         local(2026, 12, 16, 17, 20, 30), local(2026, 12, 16, 17, 21, 30)},
        {"weekday at a time", trigger(any, any, any, 2, 8, 0), local(2026, 12, 16, 9, 0),
         local(2026, 12, 21, 8, 0)},
        {"day alone: midnight", trigger(any, any, 31, any, any, any), local(2026, 12, 16, 9, 0),
         local(2026, 12, 31, 0, 0)},
        {"day skips short months", trigger(any, any, 31, any, 9, 0), local(2027, 2, 1, 0, 0),
         local(2027, 3, 31, 9, 0)},
        {"29 February", trigger(any, 2, 29, any, any, any), local(2026, 12, 16, 9, 0),
         local(2028, 2, 29, 0, 0)},
        {"month alone: its first day", trigger(any, 3, any, any, any, any),
         local(2026, 12, 16, 9, 0), local(2027, 3, 1, 0, 0)},
        {"year alone: its first instant", trigger(2030, any, any, any, any, any),
         local(2026, 12, 16, 9, 0), local(2030, 1, 1, 0, 0)},
        {"Sunday the first", trigger(any, any, 1, 1, 10, 0), local(2026, 12, 16, 9, 0),
         local(2027, 8, 1, 10, 0)},
        {"a past year never fires", trigger(2020, 1, any, any, any, any), local(2026, 12, 16, 9, 0),
         std::nullopt},
        {"31 April never fires", trigger(2027, 4, 31, any, any, any), local(2026, 12, 16, 9, 0),
         std::nullopt},
        {"skipped wall time: first instant after the gap", trigger(any, any, any, any, 2, 30),
         local(2026, 3, 28, 12, 0), local(2026, 3, 29, 3, 0)},
        {"the day after the gap as usual", trigger(any, any, any, any, 2, 30),
         local(2026, 3, 29, 12, 0), local(2026, 3, 30, 2, 30)},
        {"repeated wall time: first instance", trigger(any, any, any, any, 2, 30),
         local(2026, 10, 24, 12, 0), inUtc(2026, 10, 25, 0, 30)},
        {"every hour across the repeated hour", trigger(any, any, any, any, any, 0),
         inUtc(2026, 10, 25, 0, 30), inUtc(2026, 10, 25, 2, 0)},
        {"late evening to the next day", trigger(any, any, any, any, 0, 5),
         local(2026, 12, 31, 23, 59), local(2027, 1, 1, 0, 5)},
    };
    // The expected side is an optional, so a trigger that never fires is compared in the same way
    // as one that does. The trace names the row, since a failure in any of them reports the same
    // line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(notification_trigger::nextFireInstant(c.trigger, c.after, madrid), c.expected);
    }
}

// Each component is tried just outside its limits, while the two accepted rows hold the lowest and
// the highest value of each. Only ranges count here, not whether the components agree: 1 January
// 1970 was a Thursday, yet it passes with weekday 1, Sunday. A date that can't exist is left to
// nextFireInstant, which then gives nothing. A trigger without components is invalid.
TEST(NotificationTrigger, ValidOnlyWithComponentsInRange) {
    struct Case {
        CalendarTrigger trigger;
        bool valid;
    };
    const Case cases[] = {
        {trigger(any, any, any, any, any, any), false},
        {trigger(1970, 1, 1, 1, 0, 0, 0), true},
        {trigger(9999, 12, 31, 7, 23, 59, 59), true},
        {trigger(1969, any, any, any, any, any), false},
        {trigger(10000, any, any, any, any, any), false},
        {trigger(any, 0, any, any, any, any), false},
        {trigger(any, 13, any, any, any, any), false},
        {trigger(any, any, 0, any, any, any), false},
        {trigger(any, any, 32, any, any, any), false},
        {trigger(any, any, any, 0, any, any), false},
        {trigger(any, any, any, 8, any, any), false},
        {trigger(any, any, any, any, -1, any), false},
        {trigger(any, any, any, any, 24, any), false},
        {trigger(any, any, any, any, any, 60), false},
        {trigger(any, any, any, any, any, any, 60), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notification_trigger::isValid(c.trigger), c.valid);
    }
}

// The map must hold at least one calendar component, and "repeats" doesn't count as one. Types are
// compared without conversion: 7.0 and "7" are refused as an hour although QVariant could turn
// both into 7, and 1 is refused as a bool. An unknown key refuses the whole map, so a slip such as
// "minutes" for "minute" can't turn into a trigger that fires at another time.
TEST(NotificationChecks, TriggerMapsTypedAndInRange) {
    struct Case {
        const char* what;
        QVariantMap map;
        bool accepted;
    };
    const Case cases[] = {
        {"hour and minute", {{"hour", 7}, {"minute", 30}, {"repeats", true}}, true},
        {"every component",
         {{"year", 2027},
          {"month", 2},
          {"day", 3},
          {"weekday", 4},
          {"hour", 5},
          {"minute", 6},
          {"second", 7}},
         true},
        {"no component", {{"repeats", true}}, false},
        {"empty", {}, false},
        {"hour 24", {{"hour", 24}}, false},
        {"month 0", {{"month", 0}}, false},
        {"weekday 8", {{"weekday", 8}}, false},
        {"year 1969", {{"year", 1969}}, false},
        {"hour as text", {{"hour", QStringLiteral("7")}}, false},
        {"hour as double", {{"hour", 7.0}}, false},
        {"repeats as int", {{"hour", 7}, {"repeats", 1}}, false},
        {"unknown component", {{"hour", 7}, {"minutes", 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto checked = checks::checkedTrigger(c.map);
        EXPECT_EQ(checked.has_value(), c.accepted);
        if (checked) {
            // Turns the checked trigger back into a map, so both directions are covered for
            // "repeats". A missing key reads as an invalid QVariant, whose toBool() is false; a
            // row without "repeats" therefore expects false.
            EXPECT_EQ(checks::triggerMap(*checked).value("repeats").toBool(),
                      c.map.value("repeats").toBool());
        } else {
            // A refusal has to carry a text, though the wording is left open here.
            EXPECT_FALSE(checked.error().text.empty());
        }
    }
}

// An id holds from 1 to 200 characters, and spaces and accented letters are fine. Content may
// leave out any field, but a field that is present must have a known name, the right type and an
// allowed value.
TEST(NotificationChecks, RequestIdsAndContent) {
    EXPECT_TRUE(checks::checkedRequestId(QStringLiteral("x")));
    EXPECT_TRUE(checks::checkedRequestId(QStringLiteral("recordatorio de la mañana")));
    // The longest id allowed; one character more is refused below.
    EXPECT_TRUE(checks::checkedRequestId(QString(200, QLatin1Char('a'))));
    EXPECT_FALSE(checks::checkedRequestId(QString()));
    EXPECT_FALSE(checks::checkedRequestId(QString(201, QLatin1Char('a'))));

    struct Case {
        const char* what;
        QVariantMap map;
        bool accepted;
    };
    // An empty sound is accepted while an unknown name is not, so a mistyped file can't quietly
    // become the default. A sound must be a plain name from the catalogue, without a path. The
    // relevance score has to be a number from 0 to 1: 1.5 and -0.1 are out of range, and "1" has
    // the wrong type.
    const Case cases[] = {
        {"full",
         {{"title", "Hola"},
          {"body", "Texto"},
          {"sound", "sonar.caf"},
          {"category", "alarma"},
          {"thread", "t"},
          {"interruptionLevel", "critical"},
          {"relevanceScore", 0.5}},
         true},
        {"empty: defaults", {}, true},
        {"default sound", {{"sound", ""}}, true},
        {"unknown sound", {{"sound", "nada.caf"}}, false},
        {"sound with a path", {{"sound", "../sonar.caf"}}, false},
        {"unknown level", {{"interruptionLevel", "urgent"}}, false},
        {"relevance above 1", {{"relevanceScore", 1.5}}, false},
        {"relevance below 0", {{"relevanceScore", -0.1}}, false},
        {"relevance as text", {{"relevanceScore", "1"}}, false},
        {"title as number", {{"title", 3}}, false},
        {"unknown field", {{"subtitle", "x"}}, false},
        {"title too long", {{"title", QString(5000, QLatin1Char('a'))}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto checked = checks::checkedContent(c.map, sounds());
        EXPECT_EQ(checked.has_value(), c.accepted);
        // Only the empty map shows what the defaults are; in the other accepted row the level is
        // given.
        if (checked && c.map.isEmpty()) {
            EXPECT_EQ(checked->interruptionLevel, QStringLiteral("active"));
        }
    }
}

// One bad category or action refuses the whole list. Ids must be text, not empty, and unique:
// categories among themselves, actions within their category. The action id "default" is reserved,
// and each action needs both an id and a title.
TEST(NotificationChecks, Categories) {
    // Has no icon, while the next one has, so the accepted row covers an action with the optional
    // field and one without.
    const QVariantMap stop{{"id", "stop"}, {"title", "Detener"}, {"options", QStringList{}}};
    const QVariantMap open{{"id", "open"},
                           {"title", "Abrir"},
                           {"icon", "alarm"},
                           {"options", QStringList{"foreground"}}};
    // The id is taken as a QVariant so that a row can pass a number where text is needed.
    // fromValue keeps the actions as a QList<QVariantMap>, the type this test hands to the check.
    auto category = [](const QVariant& id, QStringList options, QList<QVariantMap> actions) {
        return QVariantMap{
            {"id", id}, {"options", options}, {"actions", QVariant::fromValue(actions)}};
    };
    struct Case {
        const char* what;
        QList<QVariantMap> categories;
        bool accepted;
    };
    // The last row writes its map out by hand, because the helper can only build actions of the
    // right type.
    const Case cases[] = {
        {"none", {}, true},
        {"two",
         {category("a", {"customDismissAction"}, {stop, open}), category("b", {}, {})},
         true},
        {"empty id", {category("", {}, {})}, false},
        {"id as number", {category(3, {}, {})}, false},
        {"duplicate ids", {category("a", {}, {}), category("a", {}, {})}, false},
        {"unknown option", {category("a", {"hiddenPreviews"}, {})}, false},
        {"action without title", {category("a", {}, {{{"id", "x"}}})}, false},
        {"action without id", {category("a", {}, {{{"title", "X"}}})}, false},
        {"action named default", {category("a", {}, {{{"id", "default"}, {"title", "X"}}})}, false},
        {"unknown action option",
         {category("a", {},
                   {{{"id", "x"}, {"title", "X"}, {"options", QStringList{"destructive"}}}})},
         false},
        {"duplicate actions", {category("a", {}, {stop, stop})}, false},
        {"actions of the wrong type", {{{"id", "a"}, {"actions", "stop"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto checked = checks::checkedCategories(c.categories);
        EXPECT_EQ(checked.has_value(), c.accepted);
        if (checked) {
            // Accepted input keeps its count, so no category is dropped or merged on the way. The
            // cast avoids comparing a signed Qt size with an unsigned one.
            EXPECT_EQ(checked->size(), std::size_t(c.categories.size()));
        }
    }
    // A single unknown option refuses the list, even next to a known one.
    EXPECT_FALSE(checks::checkedAuthorizationOptions({"alert", "lockScreen"}));
    EXPECT_TRUE(checks::checkedAuthorizationOptions({"alert", "sound", "badge"}));
}

// Writes through one store, lets it go, and reads through a second one on the same path, so that
// the values compared come from the file and not from memory.
TEST(NotificationStore, KeepsRequestsDeliveredCategoriesAndAuthorization) {
    const test::TemporaryDirectory folder;
    const auto path = folder.path() / "alarms.sqlite";
    // The id holds quotes and an SQL statement: it must be kept as plain data, or saving would
    // fail or harm the table. The other fields are filled too, so that losing one breaks the
    // comparison after reopening. 2026-12-21 is a Monday and so agrees with weekday 2, and 0.25
    // has an exact binary form, so it can be compared for equality.
    const NotificationRequest request{
        .id = QStringLiteral("id con 'comillas'; DROP TABLE notification_requests;--"),
        .content = {.title = QStringLiteral("Título"),
                    .body = QStringLiteral("Cuerpo"),
                    .sound = QStringLiteral("sonar.caf"),
                    .category = QStringLiteral("alarma"),
                    .thread = QStringLiteral("hilo"),
                    .interruptionLevel = QStringLiteral("timeSensitive"),
                    .relevanceScore = 0.25},
        .trigger = trigger(any, any, any, 2, 7, 30),
        .next = local(2026, 12, 21, 7, 30)};
    const NotificationCategory category{.id = QStringLiteral("alarma"),
                                        .options = {QStringLiteral("customDismissAction")},
                                        .actions = {{.id = QStringLiteral("stop"),
                                                     .title = QStringLiteral("Detener"),
                                                     .icon = QStringLiteral("stop"),
                                                     .options = {QStringLiteral("foreground")}}}};
    {
        auto store = NotificationStore::open(path);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*store)->saveRequest(request));
        // The same request under another id and without a next instant, which must come back as
        // absent and not as zero.
        NotificationRequest never = request;
        never.id = QStringLiteral("never");
        never.next = std::nullopt;
        ASSERT_TRUE((*store)->saveRequest(never));
        // Only the id and the instant are set; the rest must come back with its default values.
        ASSERT_TRUE((*store)->saveDelivered({.id = QStringLiteral("d"), .deliveredAt = {5}}));
        ASSERT_TRUE((*store)->replaceCategories({category}));
        // The permission lives in the same database as the notifications. The first star gives the
        // pointer to the store, the second the store itself, which is declared earlier and so
        // outlives this object.
        AuthorizationState authorization(**store, notificationAuthorizationValues());
        ASSERT_TRUE(authorization.set(QStringLiteral("provisional")));
    }
    auto store = NotificationStore::open(path);
    ASSERT_TRUE(store) << store.error();
    const auto requests = (*store)->requests();
    ASSERT_TRUE(requests);
    // Has to be an assertion, since the lines below read the elements by index.
    ASSERT_EQ(requests->size(), 2U);
    // Compares the whole request, the id with the quotes included.
    EXPECT_EQ(requests->at(0), request);
    EXPECT_EQ(requests->at(1).next, std::nullopt);
    EXPECT_EQ(*(*store)->delivered(), (std::vector<DeliveredNotification>{
                                          {.id = QStringLiteral("d"), .deliveredAt = {5}}}));
    EXPECT_EQ(*(*store)->categories(), std::vector<NotificationCategory>{category});
    // A fresh object on the reopened store, so the value can't be one remembered by the object
    // that set it.
    EXPECT_EQ(AuthorizationState(**store, notificationAuthorizationValues()).value(),
              QStringLiteral("provisional"));

    // An id that isn't stored is no error, and the known one beside it is still removed.
    ASSERT_TRUE((*store)->removeRequests({request.id, QStringLiteral("unknown")}));
    ASSERT_TRUE((*store)->removeDelivered({QStringLiteral("d")}));
    // An empty list is a valid replacement and clears the categories.
    ASSERT_TRUE((*store)->replaceCategories({}));
    // The request left is "never", which wasn't in the list of ids to remove.
    EXPECT_EQ((*store)->requests()->size(), 1U);
    EXPECT_TRUE((*store)->delivered()->empty());
    EXPECT_TRUE((*store)->categories()->empty());
}
