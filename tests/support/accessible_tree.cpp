/*
 * Reads and operates an application's accessible objects through blocking calls on the
 * accessibility bus. An application is found by the name of its root object, its tree is walked
 * into a flat list, and the other functions take a node from that list and address it by its
 * service and path. A node is a snapshot: its name and states date from the walk, while extents
 * and value are asked for anew. Failed calls become empty results, so an object that has vanished
 * shows as blank fields. Name changes arrive separately, as signals.
 */
#include "support/accessible_tree.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <utility>

namespace albrisa::test {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// The spelling used to register for the event; the signal itself calls the property
// accessible-name.
const QString nameChanged = QStringLiteral("Object:PropertyChange:AccessibleName");

// AT-SPI's state bits.
constexpr int checkedBit = 4;
constexpr int focusableBit = 11;
constexpr int focusedBit = 12;
const QString valueInterface = QStringLiteral("org.a11y.atspi.Value");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Blocks until the reply, an error or the timeout. Errors come back as a message too, so callers
// check its type.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message);
}

// Turns an error and a reply without arguments into the same invalid value, which the casts of the
// callers then read as empty or zero.
QVariant firstArgument(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst();
}

QString nameOf(const QDBusConnection& bus, const QString& service, const QString& path) {
    const QVariant value =
        firstArgument(call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")}));
    // Get answers with a variant around the property, so there are two layers to take off. A
    // failed call ends as an empty string.
    return qvariant_cast<QDBusVariant>(value).variant().toString();
}

quint64 statesOf(const QDBusConnection& bus, const QString& service, const QString& path) {
    const QVariant value =
        firstArgument(call(bus, service, path, accessibleInterface, QStringLiteral("GetState")));
    const auto words = qdbus_cast<QList<uint>>(value);
    quint64 states = 0;
    // The states come as 32-bit words, the low one first, and two fill the result. Widening comes
    // before the shift, as shifting a 32-bit value by 32 is undefined. The words 0x1800 and 0 give
    // bits 11 and 12: focusable and focused.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        states |= static_cast<quint64>(words[i]) << (32 * i);
    }
    return states;
}

QList<std::pair<QString, QString>> childrenOf(const QDBusConnection& bus, const QString& service,
                                              const QString& path) {
    QList<std::pair<QString, QString>> children;
    const QVariant value =
        firstArgument(call(bus, service, path, accessibleInterface, QStringLiteral("GetChildren")));
    // Qt has no ready type for an array of service and path pairs, so it stays a QDBusArgument to
    // be read by hand. An error reply does not convert and counts as no children.
    if (!value.canConvert<QDBusArgument>()) {
        return children;
    }
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        argument.beginStructure();
        argument >> childService >> childPath;
        argument.endStructure();
        children.push_back({childService, childPath.path()});
    }
    argument.endArray();
    return children;
}

// Adds the parent before its children, depth first, which is the order printedTree needs for its
// indentation. Each node takes four calls, so a tree that changes during the walk can be read
// partly before and partly after the change.
void walk(const QDBusConnection& bus, const QString& service, const QString& path, int depth,
          QList<AccessibleNode>& tree) {
    AccessibleNode node;
    node.service = service;
    node.path = path;
    node.role =
        firstArgument(call(bus, service, path, accessibleInterface, QStringLiteral("GetRoleName")))
            .toString();
    node.name = nameOf(bus, service, path);
    node.states = statesOf(bus, service, path);
    node.depth = depth;
    tree.push_back(node);
    // A child names its own service, which may differ from its parent's; the walk goes on with the
    // child's.
    for (const auto& [childService, childPath] : childrenOf(bus, service, path)) {
        walk(bus, childService, childPath, depth + 1, tree);
    }
}

} // namespace

bool AccessibleNode::focused() const {
    // The shift binds tighter than the mask: states 0x1800 shifted by 12 leaves 1, so the node has
    // the focus.
    return (states >> focusedBit & 1U) != 0;
}

bool AccessibleNode::focusable() const {
    return (states >> focusableBit & 1U) != 0;
}

bool AccessibleNode::checked() const {
    return (states >> checkedBit & 1U) != 0;
}

std::optional<QString> accessibleApplication(const QDBusConnection& bus, const QString& name) {
    const QStringList services = bus.interface()->registeredServiceNames().value();
    for (const QString& service : services) {
        // Names starting with a colon are the unique ones, one for each connection; well-known
        // names would ask the same application again. A connection without an accessible root
        // yields an empty name and is passed over unless `name` is empty. The first match wins.
        if (service.startsWith(QLatin1Char(':')) && nameOf(bus, service, rootPath) == name) {
            return service;
        }
    }
    return std::nullopt;
}

QList<AccessibleNode> accessibleTree(const QDBusConnection& bus, const QString& service) {
    QList<AccessibleNode> tree;
    walk(bus, service, rootPath, 0, tree);
    return tree;
}

QString printedTree(const QList<AccessibleNode>& tree) {
    QString text;
    for (const AccessibleNode& node : tree) {
        text += QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(": ") +
                node.name + (node.focused() ? QStringLiteral(" [focused]") : QString()) +
                QLatin1Char('\n');
    }
    return text;
}

// Role and name must both match exactly. Among several matches the first in the order of the walk
// is returned.
std::optional<AccessibleNode> findAccessible(const QList<AccessibleNode>& tree, const QString& role,
                                             const QString& name) {
    for (const AccessibleNode& node : tree) {
        if (node.role == role && node.name == name) {
            return node;
        }
    }
    return std::nullopt;
}

std::optional<QRect> screenExtents(const QDBusConnection& bus, const AccessibleNode& node) {
    // The 0 asks for screen coordinates and not those of the window. It must be unsigned, since
    // the argument's type is part of the D-Bus signature.
    const QVariant value =
        firstArgument(call(bus, node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
                           QStringLiteral("GetExtents"), {QVariant::fromValue(uint{0})}));
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const auto argument = value.value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The four numbers come inside one structure, which has to be entered before they can be read.
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

std::optional<double> accessibleValue(const QDBusConnection& bus, const AccessibleNode& node) {
    const QVariant value =
        firstArgument(call(bus, node.service, node.path, propertiesInterface, QStringLiteral("Get"),
                           {valueInterface, QStringLiteral("CurrentValue")}));
    // A failed call and a value that is not a number both give nothing, which keeps them apart
    // from a real value of 0.
    if (!value.canConvert<QDBusVariant>()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value.value<QDBusVariant>().variant().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// True means that the application answered without an error, not that it took exactly this value;
// accessibleValue reads back what it holds.
bool setAccessibleValue(const QDBusConnection& bus, const AccessibleNode& node, double value) {
    return call(bus, node.service, node.path, propertiesInterface, QStringLiteral("Set"),
                {valueInterface, QStringLiteral("CurrentValue"),
                 QVariant::fromValue(QDBusVariant(value))})
               .type() == QDBusMessage::ReplyMessage;
}

// Performs the node's first action, index 0. An error reply and an action that reports failure
// both give false.
bool pressAccessible(const QDBusConnection& bus, const AccessibleNode& node) {
    const QVariant done =
        firstArgument(call(bus, node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                           QStringLiteral("DoAction"), {0}));
    return done.toBool();
}

AccessibleNameChanges::AccessibleNameChanges(QDBusConnection bus) : bus_(std::move(bus)) {
    // Empty service and path accept the signal from any application and object. The subscription
    // comes before the registration, so an event sent right after RegisterEvent returns is not
    // missed.
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                 QStringLiteral("PropertyChange"), this, SLOT(propertyChanged(QDBusMessage)));
    // Applications may hold back events that nobody registered for, so the subscription alone is
    // not enough.
    const QDBusMessage reply =
        call(bus_, QStringLiteral("org.a11y.atspi.Registry"),
             QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
             QStringLiteral("RegisterEvent"), {nameChanged, QStringList(), QString()});
    registered_ = reply.type() == QDBusMessage::ReplyMessage;
}

// The first argument tells which property changed; others are ignored. Just the object's path is
// kept, once for each signal, so an object renamed twice appears twice.
void AccessibleNameChanges::propertyChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (!arguments.isEmpty() && arguments[0].toString() == QStringLiteral("accessible-name")) {
        paths.push_back(message.path());
    }
}

} // namespace albrisa::test
