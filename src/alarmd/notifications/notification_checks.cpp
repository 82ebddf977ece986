/*
 * Turns the loosely typed maps and lists of a D-Bus call into typed notification values, or into a
 * Refusal with a text for the caller. Types must match exactly and unknown keys are refused, so a
 * misspelt field is reported instead of ignored. Sizes are tested before the finer rules, and the
 * tooLarge flag keeps an exceeded limit apart from a malformed argument. Categories are checked
 * from the outside in: the list, each category, then its actions, and the first refusal ends the
 * whole check. triggerMap() goes the other way, from a trigger to its map.
 */
#include "alarmd/notifications/notification_checks.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/service_texts.h"
#include "alarmd/sound_name_check.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace albrisa::alarmd::notification_checks {

namespace {

// Returns std::unexpected rather than a full result, so the same helper serves checks with
// different value types.
std::unexpected<Refusal> refusal(std::string_view text) {
    return std::unexpected(Refusal{.text = std::string(text), .tooLarge = false});
}

std::unexpected<Refusal> tooLarge() {
    return std::unexpected(
        Refusal{.text = std::string(service_texts::argumentTooLarge), .tooLarge = true});
}

// size() counts UTF-16 units, so an emoji outside the basic plane counts as two. A text of exactly
// `maximum` units still passes.
bool isTooLong(const QString& text, qsizetype maximum) {
    return text.size() > maximum;
}

// The number of items is compared first, so an overlong list is refused without looking at its
// texts.
bool isTooLong(const QStringList& texts, qsizetype maximum, qsizetype itemMaximum) {
    return texts.size() > maximum || std::ranges::any_of(texts, [&](const QString& text) {
               return text.size() > itemMaximum;
           });
}

// Compares the stored type instead of converting, since toString() would turn the number 5 into
// "5". A missing key yields an invalid variant, which fails here too; that is how absent required
// fields are refused.
bool isText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}

bool isTextList(const QVariant& value) {
    return value.metaType().id() == QMetaType::QStringList;
}

// An aa{sv} inside a variant arrives as a D-Bus argument; in process it is the list itself. A list
// longer than `maximum` is refused as soon as that is seen, before the rest is read.
std::expected<QList<QVariantMap>, Refusal> mapList(const QVariant& value, qsizetype maximum,
                                                   std::string_view malformed) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        // The loop below reads maps without looking at types again, so the signature has to be
        // settled first. An empty array still carries its full signature and gives an empty list.
        if (argument.currentSignature() != QStringLiteral("aa{sv}")) {
            return refusal(malformed);
        }
        QList<QVariantMap> list;
        argument.beginArray();
        while (!argument.atEnd()) {
            // Tested before the next entry is read. With a maximum of 4 and five entries, four are
            // read and the fifth is refused unread.
            if (list.size() == maximum) {
                return tooLarge();
            }
            QVariantMap entry;
            argument >> entry;
            list.append(std::move(entry));
        }
        argument.endArray();
        return list;
    }
    if (value.metaType() == QMetaType::fromType<QList<QVariantMap>>()) {
        auto list = value.value<QList<QVariantMap>>();
        if (list.size() > maximum) {
            return tooLarge();
        }
        return list;
    }
    return refusal(malformed);
}

// The length test repeats what callers have already checked with isTooLong(); after that, only an
// empty id can fail here.
bool isIdentifier(const QString& id) {
    return !id.isEmpty() && id.size() <= idLength;
}

// An empty list passes, and so does an option given twice; only a name outside `known` fails.
bool onlyKnown(const QStringList& options, const QStringList& known) {
    for (const QString& option : options) {
        if (!known.contains(option)) {
            return false;
        }
    }
    return true;
}

std::expected<NotificationAction, Refusal> checkedAction(const QVariantMap& map) {
    static const QSet<QString> fields{QStringLiteral("id"), QStringLiteral("title"),
                                      QStringLiteral("icon"), QStringLiteral("options")};
    for (auto field = map.cbegin(); field != map.cend(); ++field) {
        if (!fields.contains(field.key())) {
            return refusal(service_texts::invalidAction);
        }
    }
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant title = map.value(QStringLiteral("title"));
    // The defaults have the expected types, so a missing icon or options passes the type test
    // below. id and title have no default and are therefore required.
    const QVariant icon = map.value(QStringLiteral("icon"), QString());
    const QVariant options = map.value(QStringLiteral("options"), QStringList());
    if (!isText(id) || !isText(title) || !isText(icon) || !isTextList(options)) {
        return refusal(service_texts::invalidAction);
    }
    NotificationAction action{.id = id.toString(),
                              .title = title.toString(),
                              .icon = icon.toString(),
                              .options = options.toStringList()};
    // Runs before the rules below, which would also catch most overlong values but report them as
    // invalidAction instead of tooLarge.
    if (isTooLong(action.id, idLength) || isTooLong(action.title, textLength) ||
        isTooLong(action.icon, idLength) || isTooLong(action.options, maximumOptions, idLength)) {
        return tooLarge();
    }
    // "default" and "dismiss" are the responses of a click and a dismissal.
    if (!isIdentifier(action.id) || action.id == QStringLiteral("default") ||
        action.id == QStringLiteral("dismiss") || action.title.trimmed().isEmpty() ||
        action.title.size() > textLength || action.icon.size() > idLength ||
        !onlyKnown(action.options, {QStringLiteral("foreground")})) {
        // A title of spaces alone ends up here as well, yet a title that passes keeps its outer
        // spaces, because trimmed() works on a copy.
        return refusal(service_texts::invalidAction);
    }
    return action;
}

// Checks a category's own fields first and its actions last, so a bad id or option is reported
// before any action is read.
std::expected<NotificationCategory, Refusal> checkedCategory(const QVariantMap& map) {
    static const QSet<QString> fields{QStringLiteral("id"), QStringLiteral("options"),
                                      QStringLiteral("actions")};
    for (auto field = map.cbegin(); field != map.cend(); ++field) {
        if (!fields.contains(field.key())) {
            return refusal(service_texts::invalidCategory);
        }
    }
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant options = map.value(QStringLiteral("options"), QStringList());
    if (!isText(id) || !isTextList(options)) {
        return refusal(service_texts::invalidCategory);
    }
    if (isTooLong(id.toString(), idLength) ||
        isTooLong(options.toStringList(), maximumOptions, idLength)) {
        return tooLarge();
    }
    if (!isIdentifier(id.toString()) ||
        !onlyKnown(options.toStringList(), {QStringLiteral("customDismissAction")})) {
        return refusal(service_texts::invalidCategory);
    }
    NotificationCategory category{
        .id = id.toString(), .options = options.toStringList(), .actions = {}};
    // A missing "actions" key and an empty array both give a category without actions. Another
    // type is refused by mapList() with the text for invalid actions.
    if (map.contains(QStringLiteral("actions"))) {
        const auto actions = mapList(map.value(QStringLiteral("actions")), maximumActions,
                                     service_texts::invalidAction);
        if (!actions) {
            // Passed on unchanged, so the flag that tells a limit from a malformed value reaches
            // the caller.
            return std::unexpected(actions.error());
        }
        QSet<QString> seen;
        for (const QVariantMap& entry : *actions) {
            auto action = checkedAction(entry);
            if (!action) {
                return std::unexpected(action.error());
            }
            // Ids need to be unique only within one category, because `seen` starts empty for
            // each; two categories may both have an action with the same id.
            if (seen.contains(action->id)) {
                return refusal(service_texts::invalidAction);
            }
            seen.insert(action->id);
            category.actions.push_back(std::move(*action));
        }
    }
    return category;
}

} // namespace

// Bounds the list and nothing more: an empty list and an empty id both pass, since the ids are
// only used to look up what exists.
std::expected<void, Refusal> checkedIdList(const QStringList& ids) {
    if (isTooLong(ids, maximumIds, idLength)) {
        return tooLarge();
    }
    return {};
}

std::expected<QString, Refusal> checkedRequestId(const QString& id) {
    // Tested ahead of isIdentifier(), so that an overlong id counts as too large and only an empty
    // one as invalid.
    if (isTooLong(id, idLength)) {
        return tooLarge();
    }
    if (!isIdentifier(id)) {
        return refusal(service_texts::invalidRequestId);
    }
    return id;
}

std::expected<NotificationContent, Refusal> checkedContent(const QVariantMap& map,
                                                           const SoundLibrary& sounds) {
    static const QStringList textFields{
        QStringLiteral("title"),    QStringLiteral("body"),   QStringLiteral("sound"),
        QStringLiteral("category"), QStringLiteral("thread"), QStringLiteral("interruptionLevel")};
    for (auto field = map.cbegin(); field != map.cend(); ++field) {
        const bool known =
            textFields.contains(field.key()) || field.key() == QStringLiteral("relevanceScore");
        if (!known) {
            return refusal(service_texts::invalidContent);
        }
    }
    // Must come before the conversions below, where toString() would accept a number. Missing
    // fields are skipped here and become empty texts, except for the interruption level.
    for (const QString& field : textFields) {
        if (map.contains(field) && !isText(map.value(field))) {
            return refusal(service_texts::invalidContent);
        }
    }
    NotificationContent content{
        .title = map.value(QStringLiteral("title")).toString(),
        .body = map.value(QStringLiteral("body")).toString(),
        .sound = map.value(QStringLiteral("sound")).toString(),
        .category = map.value(QStringLiteral("category")).toString(),
        .thread = map.value(QStringLiteral("thread")).toString(),
        .interruptionLevel =
            map.value(QStringLiteral("interruptionLevel"), QStringLiteral("active")).toString(),
        .relevanceScore = 0,
    };
    if (isTooLong(content.title, textLength) || isTooLong(content.body, textLength) ||
        isTooLong(content.category, idLength) || isTooLong(content.thread, idLength) ||
        isTooLong(content.sound, idLength) || isTooLong(content.interruptionLevel, idLength)) {
        return tooLarge();
    }
    static const QStringList levels{QStringLiteral("passive"), QStringLiteral("active"),
                                    QStringLiteral("timeSensitive"), QStringLiteral("critical")};
    // The default "active" applies only to a missing key. A level sent as an empty text is not in
    // the list and is refused.
    if (!levels.contains(content.interruptionLevel)) {
        return refusal(service_texts::invalidInterruptionLevel);
    }
    if (map.contains(QStringLiteral("relevanceScore"))) {
        const QVariant score = map.value(QStringLiteral("relevanceScore"));
        // Only a double counts: 1.0 passes, the integer 1 does not. NaN needs the isfinite() test,
        // because both range comparisons are false for it and would let it through.
        if (score.metaType().id() != QMetaType::Double || !std::isfinite(score.toDouble()) ||
            score.toDouble() < 0 || score.toDouble() > 1) {
            return refusal(service_texts::invalidRelevance);
        }
        content.relevanceScore = score.toDouble();
    }
    // Kept in a variable because the string_view below points into its bytes; a temporary would be
    // gone while the view was still in use.
    const QByteArray sound = content.sound.toUtf8();
    if (auto checked = checkedSoundName(std::string_view(sound.constData(), sound.size()), sounds);
        !checked) {
        return refusal(checked.error());
    }
    return content;
}

std::expected<CalendarTrigger, Refusal> checkedTrigger(const QVariantMap& map) {
    CalendarTrigger trigger;
    // Counts the keys that were recognised, to be compared with the size of the map at the end.
    qsizetype used = 0;
    // The table pairs each field name with the member it sets. triggerMap() walks the same table,
    // so a field added there is both read and written.
    for (const auto& [name, member] : calendarTriggerFields) {
        const QString key = QString::fromLatin1(name);
        if (!map.contains(key)) {
            continue;
        }
        const QVariant value = map.value(key);
        // Only a D-Bus int32 is taken. An unsigned or 64-bit number is refused even when its value
        // would fit.
        if (value.metaType().id() != QMetaType::Int) {
            return refusal(service_texts::invalidTrigger);
        }
        trigger.*member = value.toInt();
        ++used;
    }
    if (map.contains(QStringLiteral("repeats"))) {
        const QVariant repeats = map.value(QStringLiteral("repeats"));
        if (repeats.metaType().id() != QMetaType::Bool) {
            return refusal(service_texts::invalidTrigger);
        }
        trigger.repeats = repeats.toBool();
        ++used;
    }
    // A map with two calendar fields, "repeats" and one unknown key has size 4 while `used` is 3,
    // so it is refused. isValid() then judges the values themselves, an empty map included.
    if (used != map.size() || !notification_trigger::isValid(trigger)) {
        return refusal(service_texts::invalidTrigger);
    }
    return trigger;
}

std::expected<std::vector<NotificationCategory>, Refusal>
checkedCategories(const QList<QVariantMap>& categories) {
    // Has a text of its own instead of the general one for oversized arguments, but sets the same
    // flag and so gives the same error name.
    if (std::size_t(categories.size()) > alarm_rules::maximumCategories) {
        return std::unexpected(
            Refusal{.text = std::string(service_texts::categoryLimitReached), .tooLarge = true});
    }
    std::vector<NotificationCategory> checked;
    QSet<QString> seen;
    for (const QVariantMap& map : categories) {
        auto category = checkedCategory(map);
        if (!category) {
            return std::unexpected(category.error());
        }
        // Refused rather than letting the later category win, so the result holds each id once and
        // keeps the caller's order.
        if (seen.contains(category->id)) {
            return refusal(service_texts::invalidCategory);
        }
        seen.insert(category->id);
        checked.push_back(std::move(*category));
    }
    return checked;
}

// The options are checked but not handed back: a call with none passes, and the caller learns only
// whether the list is acceptable.
std::expected<void, Refusal> checkedAuthorizationOptions(const QStringList& options) {
    if (isTooLong(options, maximumOptions, idLength)) {
        return tooLarge();
    }
    if (!onlyKnown(options,
                   {QStringLiteral("alert"), QStringLiteral("sound"), QStringLiteral("badge")})) {
        return refusal(service_texts::invalidAuthorizationOption);
    }
    return {};
}

QVariantMap triggerMap(const CalendarTrigger& trigger) {
    // "repeats" is written even when false, while calendar fields appear only when set. A trigger
    // with one field set gives a map of two entries.
    QVariantMap map{{QStringLiteral("repeats"), trigger.repeats}};
    for (const auto& [name, member] : calendarTriggerFields) {
        // Tests whether the optional holds a value, not whether the value is nonzero, so a field
        // set to 0 is still written.
        if (const std::optional<int>& value = trigger.*member) {
            map.insert(QString::fromLatin1(name), *value);
        }
    }
    return map;
}

} // namespace albrisa::alarmd::notification_checks
