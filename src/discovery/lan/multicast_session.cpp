#include "discovery/lan/multicast_session.h"

#include <deque>

#include "common/barrier.h"
#include "platform/network.h"

namespace qx::lan {
namespace {

using asio::ip::udp;
using boost::system::error_code;
namespace option = asio::ip::multicast;

constexpr uint16_t kPort = 9555;
constexpr char kGroupV4[] = "239.255.255.250";
constexpr char kGroupV6[] = "ff02::fff3";

// All devices answer at once, and a default socket buffer holds only a few hundred datagrams.
constexpr int kSocketBufferSize = 4 << 20;

// More than that buffer holds, yet a flood cannot keep a round from ending.
constexpr int kMaxDrained = 16384;

// Each answer costs a key agreement, and a flood must not stretch a round by more than a fraction
// of a second: enough for 1,000 devices that each hear the request from eight local addresses.
constexpr size_t kMaxAnswers = 8192;

// Windows fails a receive whose buffer is too small, so there is room for any datagram.
constexpr size_t kLargestDatagram = 65536;

// The socket of one local address. Its pending receive shares it.
struct group_socket {
    udp::socket socket;
    udp::endpoint group;
    udp::endpoint sender;
    byte_buffer buffer = byte_buffer(kLargestDatagram);
};

// Null for an address whose socket cannot be made or cannot multicast: devices on the other ones
// must still be found.
std::shared_ptr<group_socket> open_socket(asio::io_context& io, const asio::ip::address& local) {
    const udp::endpoint group(asio::ip::make_address(local.is_v4() ? kGroupV4 : kGroupV6), kPort);
    udp::socket socket(io);
    error_code error;
    socket.open(group.protocol(), error);
    if (!error) socket.set_option(udp::socket::reuse_address(true), error);
    if (!error) socket.set_option(option::enable_loopback(false), error);
    if (!error) socket.bind({group.protocol(), 0}, error);
    if (!error) socket.non_blocking(true, error);
    if (error) return nullptr;

    error_code ignored;
    socket.set_option(udp::socket::receive_buffer_size(kSocketBufferSize), ignored);

    error_code interface_error;
    error_code join_error;
    if (local.is_v4()) {
        socket.set_option(option::outbound_interface(local.to_v4()), interface_error);
        socket.set_option(option::join_group(group.address().to_v4(), local.to_v4()), join_error);
    } else {
        const auto index = static_cast<unsigned>(local.to_v6().scope_id());
        socket.set_option(option::outbound_interface(index), interface_error);
        socket.set_option(option::join_group(group.address()), join_error);
    }
    if (interface_error || join_error) return nullptr;
    return std::make_shared<group_socket>(group_socket{std::move(socket), group});
}

}  // namespace

// Used by the worker thread alone, but for `interrupt`.
class multicast_session::network {
public:
    void open_sockets() {
        io_.restart();
        kept_ = 0;
        for (const auto& address : local_addresses()) {
            if (auto opened = open_socket(io_, address)) sockets_.push_back(std::move(opened));
        }
    }

    void send_and_wait(const std::string& datagram, std::chrono::milliseconds timeout,
                       const key_pair& key) {
        receiving_ = true;
        for (const auto& each : sockets_) {
            start_receive(each);
            error_code ignored;
            each->socket.send_to(asio::buffer(datagram), each->group, 0, ignored);
        }
        // The wait lasts its time even when no socket is receiving.
        const auto work = asio::make_work_guard(io_);
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!io_.stopped() && std::chrono::steady_clock::now() < end) {
            // Opening an answer takes far longer than receiving one, so it only fills the pauses.
            if (raw_replies_.empty()) {
                io_.run_one_until(end);
            } else if (io_.poll_one() == 0) {
                open_next_reply(key);
            }
        }
    }

    void interrupt() { io_.stop(); }

    // The answers so far, with those that arrived in time but have not been read yet: no more
    // than a round keeps, also after a stop.
    reply_list process_replies(const key_pair& key) {
        receiving_ = false;
        error_code ignored;
        for (const auto& each : sockets_) each->socket.cancel(ignored);
        io_.restart();
        io_.run();
        for (const auto& each : sockets_) drain(*each);
        while (!raw_replies_.empty()) open_next_reply(key);
        return std::exchange(replies_, {});
    }

    // Closing leaves the groups too.
    void close_sockets() {
        error_code ignored;
        for (const auto& each : std::exchange(sockets_, {})) each->socket.close(ignored);
    }

private:
    // Then the round hears no more, and opens what it has.
    bool full() const { return kept_ >= kMaxAnswers; }

    void start_receive(const std::shared_ptr<group_socket>& from) {
        from->socket.async_receive_from(asio::buffer(from->buffer), from->sender,
                                        [this, from](const error_code& error, size_t size) {
                                            if (error) return;
                                            on_receive(*from, size);
                                            if (receiving_ && !full()) start_receive(from);
                                        });
    }

    void drain(group_socket& from) {
        for (int count = 0; count < kMaxDrained && !full(); ++count) {
            error_code error;
            const size_t size =
                from.socket.receive_from(asio::buffer(from.buffer), from.sender, 0, error);
            if (error) return;
            on_receive(from, size);
        }
    }

    void on_receive(const group_socket& from, size_t size) {
        if (full()) return;
        if (auto reply = read_datagram(byte_view(from.buffer).first(size))) {
            raw_replies_.push_back(std::move(*reply));
            ++kept_;
        }
    }

    void open_next_reply(const key_pair& key) {
        if (auto reply = decrypt_reply(key, raw_replies_.front())) {
            replies_.push_back(std::move(*reply));
        }
        raw_replies_.pop_front();
    }

    asio::io_context io_;
    std::vector<std::shared_ptr<group_socket>> sockets_;
    std::deque<raw_reply_record> raw_replies_;
    reply_list replies_;
    size_t kept_ = 0;  // answers of this round
    bool receiving_ = false;
};

multicast_session::multicast_session(std::chrono::milliseconds timeout)
    : timeout_(timeout), network_(std::make_unique<network>()) {}

multicast_session::~multicast_session() = default;

reply_list multicast_session::exchange(const composer& compose) noexcept {
    if (state_ == state::ended) return {};
    try {
        return run_round(compose);
    } catch (...) {
        count_caught_exception();
        state_ = state::ended;
        return {};
    }
}

void multicast_session::cancel() noexcept {
    state current = state_;
    while (current == state::running || current == state::between) {
        if (state_.compare_exchange_weak(current, state::ended)) {
            if (current == state::running) guarded([&] { network_->interrupt(); });
            return;
        }
    }
}

reply_list multicast_session::run_round(const composer& compose) {
    const at_exit close([&] { network_->close_sockets(); });
    network_->open_sockets();

    const key_pair key = key_pair::generate_key_pair();
    multicast::Multicast message;
    message.set_sender_key(key.public_form());
    compose(message, key);
    const std::string datagram = write_datagram(message);

    // A cancel since the last round means that this one is not sent.
    state before = state_;
    if (before == state::ended || !state_.compare_exchange_strong(before, state::running)) {
        return {};
    }
    network_->send_and_wait(datagram, timeout_, key);
    state expected = state::running;
    state_.compare_exchange_strong(expected, state::between);
    return network_->process_replies(key);
}

}  // namespace qx::lan
