// The devices' side of the LAN protocol. It shares no code with the library, not even the generated
// messages, so that a wrong field number or derivation shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Bytes from hex digits, which blanks may separate.
std::string from_hex(std::string_view digits);
std::string to_base64(const std::string& bytes);
std::string sha256(const std::string& bytes);

// The protobuf wire format. A message is its fields joined with `+`.
namespace pb {
std::string number(uint32_t field, uint64_t value);
std::string bytes(uint32_t field, const std::string& content);
// The contents of a length-delimited field, one for each time that it occurs.
std::vector<std::string> all(std::string_view message, uint32_t field);
std::string first(std::string_view message, uint32_t field);
}  // namespace pb

// A job's datagram, as heard on one link over one IP version.
struct lan_request {
    int link;  // 1 or 2
    bool ipv6;
    uint16_t port;
    std::string datagram;

    std::string_view message() const { return std::string_view(datagram).substr(2); }
    std::string sender_key() const { return pb::first(message(), 2); }
    // The requests that are addressed to single devices.
    std::vector<std::string> packs() const { return pb::all(pb::first(message(), 4), 2); }
};

// A device's id and key.
class lan_device {
public:
    explicit lan_device(std::string id);

    const std::string& id() const { return id_; }
    const std::string& key_form() const { return key_form_; }

    // The plaintext that the request holds for this device. Throws when it is not properly sealed.
    std::optional<std::string> open(const lan_request& request) const;

    // The blob of a plaintext for the job that has the key.
    std::string seal(const std::string& job_key, const std::string& plaintext) const;

    // The whole datagram of an answer; `body` is what follows the id in the plaintext.
    std::string answer(const std::string& job_key, const std::string& body) const;

private:
    std::string id_;
    std::string private_key_;
    std::string key_form_;
};

// A datagram around the fields of a reply.
std::string reply_datagram(const std::string& sender_key, const std::string& reply);

// The devices' ends of the links that scripts/private-lan lays out.
class private_lan {
public:
    // Whether this process runs inside that script's network. Start no job unless it does.
    static bool is_available();

    private_lan();
    ~private_lan();

    // The next datagram over that IP version; throws when none comes.
    lan_request receive(bool ipv6);

    // A job's datagram on all four paths: IPv4 on links 1 and 2, then IPv6 on both.
    std::vector<lan_request> receive_round();

    bool has_datagram(bool ipv6);
    bool is_silent() { return !has_datagram(false) && !has_datagram(true); }

    // Keeps the port of every IPv4 address from anybody else while the network lasts.
    void take_ipv4_port(uint16_t port);

    // Sends a datagram back along the path of the request.
    void reply(const lan_request& request, const std::string& datagram);

    // Returns once the socket that sent the request is closed; throws when it stays open.
    void wait_until_closed(const lan_request& request);

private:
    struct sockets;
    std::unique_ptr<sockets> sockets_;
};

}  // namespace test
