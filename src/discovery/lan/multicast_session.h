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

    // Cuts the wait of a running round short and sends no further round, from any thread. Before
    // the first round it does nothing, so that a job that was started is also sent.
    void cancel() noexcept;

private:
    // `between` follows each round, until the next one is sent.
    enum class state { idle, running, between, ended };
    class network;

    reply_list run_round(const composer& compose);

    const std::chrono::milliseconds timeout_;
    const std::unique_ptr<network> network_;
    std::atomic<state> state_{state::idle};
};

}  // namespace qx::lan
