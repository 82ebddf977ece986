#include "alarmd/notifications/notification_checks.h"

#include "alarmd/service_texts.h"
#include "alarmd/sound_name_check.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSet>

#include <array>
#include <cmath>
#include <utility>

namespace albrisa::alarmd::notification_checks {

namespace {

constexpr qsizetype idLength = 200;    // characters of an identifier at most
constexpr qsizetype textLength = 4096; // characters of a title or a body at most

std::unexpected<std::string> refusal(std::string_view text) {
    return std::unexpected(std::string(text));
}

bool isText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}

bool isTextList(const QVariant& value) {
    return value.metaType().id() == QMetaType::QStringList;
}

// An aa{sv} inside a variant arrives as a D-Bus argument; in process it is the list itself.
std::optional<QList<QVariantMap>> mapList(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QStringLiteral("aa{sv}")) {
            return std::nullopt;
        }
        return qdbus_cast<QList<QVariantMap>>(argument);
    }
    if (value.metaType() == QMetaType::fromType<QList<QVariantMap>>()) {
        return value.value<QList<QVariantMap>>();
    }
    return std::nullopt;
}

bool isIdentifier(const QString& id) {
    return !id.isEmpty() && id.size() <= idLength;
}

bool onlyKnown(const QStringList& options, const QStringList& known) {
    for (const QString& option : options) {
        if (!known.contains(option)) {
            return false;
        }
    }
    return true;
}

std::expected<NotificationAction, std::string> checkedAction(const QVariantMap& map) {
    static const QSet<QString> fields{QStringLiteral("id"), QStringLiteral("title"),
                                      QStringLiteral("icon"), QStringLiteral("options")};
    for (auto field = map.cbegin(); field != map.cend(); ++field) {
        if (!fields.contains(field.key())) {
            return refusal(service_texts::invalidAction);
        }
    }
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant title = map.value(QStringLiteral("title"));
    const QVariant icon = map.value(QStringLiteral("icon"), QString());
    const QVariant options = map.value(QStringLiteral("options"), QStringList());
    if (!isText(id) || !isText(title) || !isText(icon) || !isTextList(options)) {
        return refusal(service_texts::invalidAction);
    }
    NotificationAction action{.id = id.toString(),
                              .title = title.toString(),
                              .icon = icon.toString(),
                              .options = options.toStringList()};
    // "default" and "dismiss" are the responses of a click and a dismissal.
    if (!isIdentifier(action.id) || action.id == QStringLiteral("default") ||
        action.id == QStringLiteral("dismiss") || action.title.trimmed().isEmpty() ||
        action.title.size() > textLength || action.icon.size() > idLength ||
        !onlyKnown(action.options, {QStringLiteral("foreground")})) {
        return refusal(service_texts::invalidAction);
    }
    return action;
}

std::expected<NotificationCategory, std::string> checkedCategory(const QVariantMap& map) {
    static const QSet<QString> fields{QStringLiteral("id"), QStringLiteral("options"),
                                      QStringLiteral("actions")};
    for (auto field = map.cbegin(); field != map.cend(); ++field) {
        if (!fields.contains(field.key())) {
            return refusal(service_texts::invalidCategory);
        }
    }
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant options = map.value(QStringLiteral("options"), QStringList());
    if (!isText(id) || !isIdentifier(id.toString()) || !isTextList(options) ||
        !onlyKnown(options.toStringList(), {QStringLiteral("customDismissAction")})) {
        return refusal(service_texts::invalidCategory);
    }
    NotificationCategory category{
        .id = id.toString(), .options = options.toStringList(), .actions = {}};
    if (map.contains(QStringLiteral("actions"))) {
        const auto actions = mapList(map.value(QStringLiteral("actions")));
        if (!actions) {
            return refusal(service_texts::invalidAction);
        }
        QSet<QString> seen;
        for (const QVariantMap& entry : *actions) {
            auto action = checkedAction(entry);
            if (!action) {
                return std::unexpected(action.error());
            }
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

std::expected<QString, std::string> checkedRequestId(const QString& id) {
    if (!isIdentifier(id)) {
        return refusal(service_texts::invalidRequestId);
    }
    return id;
}

std::expected<NotificationContent, std::string> checkedContent(const QVariantMap& map,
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
    if (content.title.size() > textLength || content.body.size() > textLength ||
        content.category.size() > idLength || content.thread.size() > idLength) {
        return refusal(service_texts::invalidContent);
    }
    static const QStringList levels{QStringLiteral("passive"), QStringLiteral("active"),
                                    QStringLiteral("timeSensitive"), QStringLiteral("critical")};
    if (!levels.contains(content.interruptionLevel)) {
        return refusal(service_texts::invalidInterruptionLevel);
    }
    if (map.contains(QStringLiteral("relevanceScore"))) {
        const QVariant score = map.value(QStringLiteral("relevanceScore"));
        if (score.metaType().id() != QMetaType::Double || !std::isfinite(score.toDouble()) ||
            score.toDouble() < 0 || score.toDouble() > 1) {
            return refusal(service_texts::invalidRelevance);
        }
        content.relevanceScore = score.toDouble();
    }
    const QByteArray sound = content.sound.toUtf8();
    if (auto checked = checkedSoundName(std::string_view(sound.constData(), sound.size()), sounds);
        !checked) {
        return std::unexpected(checked.error());
    }
    return content;
}

std::expected<CalendarTrigger, std::string> checkedTrigger(const QVariantMap& map) {
    CalendarTrigger trigger;
    qsizetype used = 0;
    for (const auto& [name, member] : calendarTriggerFields) {
        const QString key = QString::fromLatin1(name);
        if (!map.contains(key)) {
            continue;
        }
        const QVariant value = map.value(key);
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
    if (used != map.size() || !notification_trigger::isValid(trigger)) {
        return refusal(service_texts::invalidTrigger);
    }
    return trigger;
}

std::expected<std::vector<NotificationCategory>, std::string>
checkedCategories(const QList<QVariantMap>& categories) {
    std::vector<NotificationCategory> checked;
    QSet<QString> seen;
    for (const QVariantMap& map : categories) {
        auto category = checkedCategory(map);
        if (!category) {
            return std::unexpected(category.error());
        }
        if (seen.contains(category->id)) {
            return refusal(service_texts::invalidCategory);
        }
        seen.insert(category->id);
        checked.push_back(std::move(*category));
    }
    return checked;
}

std::expected<void, std::string> checkedAuthorizationOptions(const QStringList& options) {
    if (!onlyKnown(options,
                   {QStringLiteral("alert"), QStringLiteral("sound"), QStringLiteral("badge")})) {
        return refusal(service_texts::invalidAuthorizationOption);
    }
    return {};
}

QVariantMap triggerMap(const CalendarTrigger& trigger) {
    QVariantMap map{{QStringLiteral("repeats"), trigger.repeats}};
    for (const auto& [name, member] : calendarTriggerFields) {
        if (const std::optional<int>& value = trigger.*member) {
            map.insert(QString::fromLatin1(name), *value);
        }
    }
    return map;
}

} // namespace albrisa::alarmd::notification_checks
