// The network side of a job: a datagram to both groups from every local address, then the answers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "discovery/lan/datagram.h"

namespace qx::lan {

class multicast_session {
public:
    // Gives the datagram its body, for the key of this round.
    using composer = std::function<void(multicast::Multicast&, const key_pair&)>;

    explicit multicast_session(std::chrono::milliseconds timeout);
    ~multicast_session();

    // One round, with a new key and new sockets: sends, waits the timeout and returns the answers
    // that open, in their order of arrival. After a cancel or an error no further round is sent.
    reply_list exchange(const composer& compose) noexcept;

    // Cuts the wait of a running round short, from any thread. Before and between the rounds it
    // does nothing, so that a job that was started is also sent.
    void cancel() noexcept;

private:
    enum class state { idle, running, ended };
    class network;

    reply_list run_round(const composer& compose);
    bool leave_running(state next) noexcept;

    const std::chrono::milliseconds timeout_;
    const std::unique_ptr<network> network_;
    std::atomic<state> state_{state::idle};
};

}  // namespace qx::lan
