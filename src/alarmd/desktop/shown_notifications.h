#pragma once

#include "alarmd/desktop/notification_client.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace albrisa::alarmd {

// The desktop notifications a presenter shows, one for each thing it presents (an alarm, a
// request), named by that thing's id, with the presenter's own `Details` of each. The server
// numbers a notification only when it answers: one withdrawn or shown again before then is closed
// as soon as its number arrives.
template <typename Details> class ShownNotifications {
public:
    explicit ShownNotifications(NotificationClient& client) : client_(client) {}

    // Shows `notification` for `id`, closing what was shown for it before.
    void show(const QString& id, const Notification& notification, Details details = {}) {
        withdraw(id);
        const unsigned serial = ++state_->serial;
        state_->shown[id] = Entry{.number = std::nullopt, .serial = serial, .details = details};
        std::weak_ptr<State> weak = state_;
        NotificationClient* client = &client_;
        client_.notify(notification, [weak, client, id, serial](std::optional<uint> number) {
            const auto state = weak.lock();
            if (!state || !number) {
                return;
            }
            const auto at = state->shown.find(id);
            if (at == state->shown.end() || at->second.serial != serial) {
                // Withdrawn (or shown again) before the server answered.
                client->close(*number);
                return;
            }
            at->second.number = number;
        });
    }

    // Forgets `id` and closes its notification if it is on the screen; false when `id` had none.
    bool withdraw(const QString& id) {
        const auto at = state_->shown.find(id);
        if (at == state_->shown.end()) {
            return false;
        }
        const std::optional<uint> number = at->second.number;
        state_->shown.erase(at);
        if (number) {
            client_.close(*number);
        }
        return true;
    }

    // The server closed `id`'s notification: nothing is left to close, but `id` stays known.
    void closed(const QString& id) {
        if (const auto at = state_->shown.find(id); at != state_->shown.end()) {
            at->second.number = std::nullopt;
        }
    }

    // The server that showed the notifications is gone: none of them is on the screen any more.
    void forgetNumbers() {
        for (auto& [id, entry] : state_->shown) {
            entry.number = std::nullopt;
        }
    }

    // Every id shown, on the screen or not.
    std::vector<QString> ids() const {
        std::vector<QString> ids;
        for (const auto& [id, entry] : state_->shown) {
            ids.push_back(id);
        }
        return ids;
    }

    // Whether `id` is known and its notification is not on the screen.
    bool isHidden(const QString& id) const {
        const auto at = state_->shown.find(id);
        return at != state_->shown.end() && !at->second.number;
    }

    // Forgets `id` without closing anything.
    void forget(const QString& id) { state_->shown.erase(id); }
    // Forgets everything without closing anything.
    void forgetAll() { state_->shown.clear(); }

    // The id whose notification the server numbered `number`.
    std::optional<QString> idOf(uint number) const {
        for (const auto& [id, entry] : state_->shown) {
            if (entry.number == number) {
                return id;
            }
        }
        return std::nullopt;
    }

    // The details of `id`'s notification; null when `id` has none.
    Details* details(const QString& id) {
        const auto at = state_->shown.find(id);
        return at == state_->shown.end() ? nullptr : &at->second.details;
    }

private:
    struct Entry {
        std::optional<uint> number; // absent until the server answers
        unsigned serial = 0;        // which show() showed it
        Details details;
    };
    // Shared with the server's pending answers, which see whether it is still there.
    struct State {
        std::map<QString, Entry> shown;
        unsigned serial = 0;
    };

    NotificationClient& client_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace albrisa::alarmd
