#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace albrisa::test {

// feedbackd as far as events go (org.sigxcpu.Feedback): records the feedbacks it is asked to
// play and which of them still run.
class TestFeedbackDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sigxcpu.Feedback")
public:
    struct Feedback {
        uint id = 0;
        QString appId;
        QString event;
        QVariantMap hints;
        int timeout = 0; // -1 the event's own length, 0 until ended, else seconds
        bool ended = false;
    };

    // Takes feedbackd's name and object on the bus.
    bool registerOn(QDBusConnection bus);
    void unregisterFrom(QDBusConnection bus);

    const std::vector<Feedback>& triggered() const { return triggered_; }
    int running() const;

public slots:
    uint TriggerFeedback(const QString& appId, const QString& event, const QVariantMap& hints,
                         int timeout);
    void EndFeedback(uint id);

signals:
    void FeedbackEnded(uint id, uint reason);

private:
    std::vector<Feedback> triggered_;
};

} // namespace albrisa::test
