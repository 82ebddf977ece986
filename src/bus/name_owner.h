#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace albrisa {

// Which connection owns a well-known bus name now, known without waiting: the bus is asked once
// (GetNameOwner) and NameOwnerChanged is followed from then on. The bus sends both in the order
// things happened, so the latest to arrive is right. A reply's own sender cannot stand in for
// this: Qt 6.8 leaves it empty on the replies to asynchronous calls.
class NameOwner : public QObject {
    Q_OBJECT
public:
    NameOwner(QDBusConnection bus, const QString& name, QObject* parent = nullptr);

    // The owner's unique name; empty while the name has none, or before the bus has said.
    const QString& current() const { return owner_; }
    // Whether `message` comes from the owner.
    bool sent(const QDBusMessage& message) const;

signals:
    // NameOwnerChanged: the name went from `oldOwner` to `newOwner` (either may be empty). The
    // first answer to GetNameOwner is not a change.
    void changed(const QString& oldOwner, const QString& newOwner);

private:
    QDBusServiceWatcher watcher_;
    QString owner_;
};

} // namespace albrisa
