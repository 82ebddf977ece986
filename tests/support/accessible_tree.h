#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace albrisa::test {

// AT-SPI's role names, as AccessibleNode::role holds them.
namespace atspi_role {
inline const QString button = QStringLiteral("push button");
inline const QString checkBox = QStringLiteral("check box");
inline const QString dialog = QStringLiteral("dialog");
inline const QString heading = QStringLiteral("heading");
inline const QString label = QStringLiteral("label");
inline const QString scrollBar = QStringLiteral("scroll bar");
inline const QString spinBox = QStringLiteral("spin box");
} // namespace atspi_role

// One object of an application's accessibility tree, as a screen reader reads it over AT-SPI.
struct AccessibleNode {
    QString service;
    QString path;
    QString role; // AT-SPI's role name: "push button", "label", "heading", "text"
    QString name;
    quint64 states = 0;
    int depth = 0;

    bool focused() const;
    bool focusable() const;
    bool checked() const;
};

// The unique bus name of the application called `name` on the accessibility bus; absent when
// none has its tree there.
std::optional<QString> accessibleApplication(const QDBusConnection& bus, const QString& name);

// The application's tree from its root, depth first, in the order a screen reader walks it.
QList<AccessibleNode> accessibleTree(const QDBusConnection& bus, const QString& service);

// The tree as text, a line per node ("  push button: OK [focused]"), for a failure's message.
QString printedTree(const QList<AccessibleNode>& tree);

// The first node of a tree with this role and name; absent when there is none.
std::optional<AccessibleNode> findAccessible(const QList<AccessibleNode>& tree, const QString& role,
                                             const QString& name);

// Where the node is on the screen, in screen pixels; absent when it does not say.
std::optional<QRect> screenExtents(const QDBusConnection& bus, const AccessibleNode& node);

// The value of a node with one (a spin button's); absent when it has none.
std::optional<double> accessibleValue(const QDBusConnection& bus, const AccessibleNode& node);
// Sets it, as a screen reader's value change does; false when the node refused.
bool setAccessibleValue(const QDBusConnection& bus, const AccessibleNode& node, double value);

// Runs the node's first action ("Press" for a button), as a screen reader's activation does.
bool pressAccessible(const QDBusConnection& bus, const AccessibleNode& node);

// The objects whose names changed, as AT-SPI tells a screen reader, which then reads the new
// name. Registers the listener at the registry, as a screen reader does; only then do
// applications send them.
class AccessibleNameChanges : public QObject {
    Q_OBJECT
public:
    explicit AccessibleNameChanges(QDBusConnection bus);
    bool registered() const { return registered_; }

    QStringList paths;

private slots:
    void propertyChanged(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace albrisa::test
