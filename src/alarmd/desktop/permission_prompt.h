#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace albrisa::alarmd {

class NotificationClient;

// Asks the user, through a notification with "Permitir" and "No permitir", whether the app may
// do what the question names (schedule alarms, send notifications). The answer is "authorized"
// or "denied"; nothing when the user closed the question or no notification server showed it.
class PermissionPrompt : public QObject {
    Q_OBJECT
public:
    struct Wording {
        QString question;
        QString body;
    };

    PermissionPrompt(NotificationClient& notifications, Wording wording, QObject* parent = nullptr);

    // Shows the question unless it is already shown; every caller gets the one answer.
    void ask(std::function<void(std::optional<QString>)> answered);

private:
    void answer(std::optional<QString> value);

    NotificationClient& notifications_;
    Wording wording_;
    std::optional<uint> notification_;
    bool asking_ = false;
    std::vector<std::function<void(std::optional<QString>)>> waiting_;
};

} // namespace albrisa::alarmd
