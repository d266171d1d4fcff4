#include "session/sync_playback.h"

#include <utility>

#include "common/claim.h"
#include "common/result.h"
#include "common/words.h"
#include "session/play_mode.h"
#include "session/playing_session.h"

namespace qx {
namespace {

constexpr word<uint32_t> sync_message_words[] = {
    {"file play end", 11},
    {"create decoder failed", 21},
    {"file create failed", 31},
    {"file write failed", 32},
};

constexpr uint32_t kNoChannel = UINT32_MAX;

class sync_playback final : public base_instance {
public:
    sync_playback(json_callback on_json, void* user)
        : base_instance("sync_playback", nullptr, on_json, user) {}

    qx_error_code start(const session_handle* members, int32_t count) {
        bool started = port_.create(play_kind::sync_playback) && members && count != 0;
        for (int32_t i = 0; started && i < count; ++i) {
            started = take(find(members[i]), stream_rule::must_start);
        }
        return start_play(started);
    }

    qx_error_code seek_by_time(const char* time) override {
        const claim changing(changing_);
        if (!changing || !has_port()) return qx_failed;
        for (const member& held : members_) {
            const gate::pass pass(held.session->entrance());
            if (pass) held.session->seek_by_time(time);
        }
        return qx_success;
    }

    qx_error_code set_play_mode(const char* json) override {
        return set_forward_play_mode(use_port().get(), json);
    }

    qx_error_code sync_add_session(const std::shared_ptr<base_instance>& session) override {
        const claim changing(changing_);
        if (!changing || !session->owner()) return qx_failed;
        return has_port() ? success_if(take(session, stream_rule::may_fail)) : restart(session);
    }

    qx_error_code sync_del_session(base_instance& session) override {
        const claim changing(changing_);
        if (!changing || !session.owner()) return qx_failed;
        if (std::ranges::count(members_, true, &member::in_step) < 2) {
            sync_playback_halt(member_fate::kept);
            return qx_success;
        }
        if (const gate::pass pass(session.entrance()); pass) {
            const auto port = session.use_port();
            if (port) QXPlayDelSyncPlayInstance(play_port(), port.get());
        }
        if (member* held = member_of(session)) held->in_step = false;
        return qx_success;
    }

    void stop() noexcept override {
        sync_playback_halt(member_fate::ended);
        for (const member& kept : members_) kept.session->end();
        ended_ = std::exchange(members_, {});
        port_.release();
    }

    void await_ended_parts() noexcept override {
        for (const member& kept : ended_) kept.session->entrance().await_teardown();
    }

private:
    struct member {
        std::shared_ptr<base_instance> session;
        bool in_step;  // false once it is taken out, though the group still ends it
    };

    enum class stream_rule { must_start, may_fail };
    enum class member_fate { kept, ended };

    bool has_port() const noexcept { return port_ && !port_.withdrawn(); }

    member* member_of(const base_instance& session) {
        for (member& held : members_) {
            if (held.session.get() == &session) return &held;
        }
        return nullptr;
    }

    // A session that is not taken stays the application's, so it joins only when nothing else can
    // fail. A stop that gets to it sooner waits at its gate.
    bool take(const std::shared_ptr<base_instance>& session, stream_rule rule) {
        if (!session || !session->may_join(*this)) return false;
        members_.reserve(members_.size() + 1);
        const gate::pass pass(session->entrance());
        if (!pass) return false;
        if (const auto port = session->use_port()) {
            QXPlayAddSyncPlayInstance(play_port(), port.get());
        } else {
            return false;
        }

        const bool has_input = !session->owner() || session->start_net_stream() == qx_success;
        if ((!has_input && rule == stream_rule::must_start) || !session->join_group(*this)) {
            return false;
        }
        member* held = member_of(*session);
        (held ? *held : members_.emplace_back(member{session})).in_step = true;
        return true;
    }

    qx_error_code start_play(bool has_members) {
        if (has_members) {
            QXPlaySetCallbackMessageEx(play_port(), relay<&sync_playback::on_sync_play_message>,
                                       user_value());
            set_running(true);
            QXPlayStartPlay(play_port());
        }
        log_result(tag(), "sync_playback start", has_members);
        return success_if(has_members);
    }

    // A halted group starts afresh with its next member, and reports nothing from then on.
    qx_error_code restart(const std::shared_ptr<base_instance>& first) {
        release_withdrawn_port(nullptr);
        if (port_) return qx_failed;
        restarted_ = true;
        const bool started =
            port_.create(play_kind::sync_playback) && take(first, stream_rule::must_start);
        const qx_error_code result = start_play(started);
        // A port that was never started would take later members and not play them. The members
        // that the halt kept have been stopped already, so there is nothing more to stop or say.
        if (!started && port_.withdraw()) release_withdrawn_port(nullptr);
        return result;
    }

    void sync_playback_halt(member_fate fate) noexcept {
        if (!port_.withdraw()) return;
        set_running(false);
        for (const member& held : members_) {
            const gate::pass pass(held.session->entrance());
            if (pass) held.session->stop_net_stream();
        }
        QXPlayStopPlay(play_port());
        for (member& held : members_) {
            if (const gate::pass pass(held.session->entrance()); pass) held.session->halt();
            held.session->detach_from_device();
            held.in_step = false;
            if (fate == member_fate::ended) held.session->end();
        }
        release_withdrawn_port(nullptr);
        log_result(tag(), "sync_playback stop", true);
    }

    void on_sync_play_message(uint32_t code) {
        if (restarted_) return;
        deliver(
            playback_status_json(kNoChannel, word_of(sync_message_words, code, "unknown error")));
    }

    std::atomic<bool> restarted_{false};
    std::atomic<bool> changing_{false};
    std::vector<member> members_;  // belongs to whoever has claimed changing_, and to the stop
    std::vector<member> ended_;    // by the stop, whose waiters read it once it is over
};

}  // namespace

session_handle sync_playback_start(const sync_playback_start_record* record) {
    const auto given = record ? *record : sync_playback_start_record{};
    return start_session(std::make_shared<sync_playback>(given.on_json, given.user), given.members,
                         given.member_count);
}

}  // namespace qx
