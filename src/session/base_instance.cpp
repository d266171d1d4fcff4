#include "session/base_instance.h"

#include <optional>

#include "common/immortal.h"

namespace qx {
namespace {

struct session_registry {
    std::map<session_handle, std::shared_ptr<base_instance>> live;
    // A handle is an address, and the allocator would give an ended session's address to the very
    // next one, which a late stop would then hit. These keep the latest ones out of use.
    std::array<std::weak_ptr<base_instance>, 256> ended;
    size_t ended_count;
};
immortal<synchronized<session_registry>> registry;

session_handle handle_of(base_instance* session) {
    return reinterpret_cast<session_handle>(session);
}

void retire(base_instance* session) {
    // The entry outlives the lock, in case it is the session's last owner.
    decltype(session_registry::live)::node_type entry;
    const auto sessions = registry->lock();
    entry = sessions->live.extract(handle_of(session));
    if (entry) sessions->ended[sessions->ended_count++ % sessions->ended.size()] = entry.mapped();
}

}  // namespace

base_instance::base_instance(const char* name, device* owner, json_callback on_json, void* user)
    : callback_target(owner ? &owner->sessions().pending_teardowns() : nullptr),
      name_(name),
      owner_(owner ? owner->shared_from_this() : nullptr),
      logout_epoch_(owner ? owner->sessions().logout_epoch() : 0),
      connection_(owner ? owner->connection() : nullptr),
      connection_handle_(owner ? connection_->connection_handle() : 0),
      on_json_(on_json),
      user_(user) {}

std::shared_ptr<base_instance> base_instance::find(session_handle handle) {
    const auto sessions = registry->lock();
    const auto found = sessions->live.find(handle);
    return found == sessions->live.end() ? nullptr : found->second;
}

session_handle base_instance::publish() {
    const auto self = std::static_pointer_cast<base_instance>(shared_from_this());
    registry->lock()->live.emplace(handle_of(this), self);
    if (!owner_ ||
        guarded<bool>(false, [&] { return owner_->sessions().admit(self, logout_epoch_); })) {
        return handle_of(this);
    }
    // Nobody has seen this handle, so its address need not be kept out of use.
    registry->lock()->live.erase(handle_of(this));
    return nullptr;
}

qx_error_code base_instance::stop_for_application() noexcept {
    // The session joins a group of its own, so to speak, and so no other can take it any more.
    if (join_group(*this)) {
        end();
    } else if (owner_) {
        detach_from_device();
        // The turn lets a delivery that has begun end first; a callback waits for none.
        std::optional<gate::turn> turn;
        if (!gate::on_callback_thread()) turn.emplace(entrance());
        fall_silent();
    } else {
        return qx_invalid_session;
    }
    return qx_success;
}

void base_instance::end() noexcept {
    entrance().close([&] {
        stop();
        detach_from_device();
        retire(this);
    });
    if (!gate::on_callback_thread()) await_ended_parts();
}

void base_instance::end_failed_start(const std::shared_ptr<base_instance>& session) noexcept {
    // Its callbacks may already be running, and one of them may log the device out, which then
    // waits for the callback that made this start.
    const bool waits = !gate::on_callback_thread();
    if (waits && session->owner_ && session->owner_->sessions().await_failed_start(session)) return;
    session->end();
}

bool base_instance::join_group(const base_instance& group) noexcept {
    const base_instance* holder = nullptr;
    return ended_by_.compare_exchange_strong(holder, &group) || holder == &group;
}

bool base_instance::may_join(const base_instance& group) const noexcept {
    const base_instance* holder = ended_by_;
    return is_playback() && (!holder || holder == &group);
}

void base_instance::detach_from_device() noexcept {
    if (owner_) owner_->sessions().dismiss(*this);
}

void base_instance::deliver(const char* text) const {
    if (delivers()) on_json_(text, user_);
}

void base_instance::deliver(const Json::Value& document) const {
    if (delivers()) deliver(json::styled(document).c_str());
}

void base_instance::deliver_in_turn(const char* text) {
    if (!delivers()) return;
    {
        std::unique_lock lock(turn_.lock);
        const std::thread::id self = std::this_thread::get_id();
        if (turn_.holder == self) {
            // The application has called back in from a delivery: this one comes inside it.
            lock.unlock();
            return deliver(text);
        }
        if (turn_.holder != std::thread::id()) {
            bool drops = false;
            if (turn_.waiting.size() == kMaxWaitingTexts) {
                turn_.waiting.pop_front();
                drops = !std::exchange(turn_.overflowed, true);
            }
            turn_.waiting.emplace_back(text);
            lock.unlock();
            if (drops) log_dropped_texts();
            return;
        }
        turn_.holder = self;
    }
    deliver(text);
    for (;;) {
        std::string next;
        {
            const std::lock_guard lock(turn_.lock);
            if (turn_.waiting.empty()) {
                turn_.holder = std::thread::id();
                turn_.overflowed = false;
                return;
            }
            next = std::move(turn_.waiting.front());
            turn_.waiting.pop_front();
        }
        deliver(next.c_str());
    }
}

void base_instance::log_dropped_texts() const noexcept {
    const log_tag whose = own_tag();
    if (whose.channel) {
        wrapper_log("[%s ch:%d] ===text_queue_full:%s keeps the latest %zu\n", whose.name,
                    static_cast<int>(*whose.channel), name(), kMaxWaitingTexts);
    } else {
        wrapper_log("[%s] ===text_queue_full:%s keeps the latest %zu\n", whose.name, name(),
                    kMaxWaitingTexts);
    }
}

void base_instance::deliver_in_turn(const Json::Value& document) {
    if (delivers()) deliver_in_turn(json::styled(document).c_str());
}

void forget_ended_sessions() noexcept {
    registry->lock()->ended = {};
}

}  // namespace qx
