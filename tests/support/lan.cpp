/*
 * Plays the devices' side of a search on a private network with two links. The sockets receive the
 * job's multicast datagrams over IPv4 and IPv6 and note the link and port each came from; a
 * lan_device then opens the pack meant for its id, and its sealed answer goes back to that same
 * port. Sealing rests on an X25519 shared secret, from which HMAC-SHA256 derives the AES-256-GCM
 * key. The pb functions write and read the tagged fields that carry all this.
 */
#include "support/lan.h"

#include <lan_labels.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/network.h"

#include <boost/asio/ip/v6_only.hpp>

namespace test {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;

constexpr uint16_t kPort = 9555;
// The last part of an address on a link: requests must come from the host end, and the sockets
// here join their IPv4 groups on the device end.
constexpr int kHostEnd = 1;
constexpr int kDeviceEnd = 2;

void require(bool holds, const char* what) {
    if (!holds) throw std::runtime_error(what);
}

const uint8_t* in(const std::string& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// OpenSSL writes through this pointer without knowing the string's size, so the string must have
// its full length beforehand.
uint8_t* out(std::string& bytes) {
    return reinterpret_cast<uint8_t*>(bytes.data());
}

int length(const std::string& bytes) {
    return static_cast<int>(bytes.size());
}

// Seven bits go out at a time, lowest first, with the top bit set on all bytes but the last: 300
// becomes AC 02.
std::string varint(uint64_t value) {
    std::string bytes;
    for (; value >= 0x80; value >>= 7) bytes += static_cast<char>(value | 0x80);
    return bytes + static_cast<char>(value);
}

// Cuts the bytes it reads off the caller's view. AC 02 gives 0x2C + (2 << 7) = 300. If the view
// ends within a number, at(0) throws.
uint64_t take_varint(std::string_view& bytes) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes.at(0));
        bytes.remove_prefix(1);
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

using key_owner = std::shared_ptr<EVP_PKEY>;

key_owner private_key(const std::string& raw) {
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, in(raw), 32), EVP_PKEY_free};
}

std::string shared_secret(const std::string& own, const std::string& peer_form) {
    // Checked first because the next step reads 32 bytes after the leading B0.
    require(peer_form.size() == 33 && peer_form[0] == '\xB0', "the job's key has the wrong form");
    const key_owner peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, in(peer_form) + 1, 32),
        EVP_PKEY_free);
    const std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(private_key(own).get(), nullptr),
                                                EVP_PKEY_CTX_free);
    std::string secret(32, 0);
    size_t size = secret.size();
    require(EVP_PKEY_derive_init(context.get()) > 0 &&
                EVP_PKEY_derive_set_peer(context.get(), peer.get()) > 0 &&
                EVP_PKEY_derive(context.get(), out(secret), &size) > 0,
            "no shared secret");
    return secret;
}

// The first block of HKDF-Expand.
std::string expand(const std::string& secret, const std::string& label) {
    // The shared secret serves as the HMAC key directly, with no extract step before it. The byte
    // 01 is the counter of the first block, whose 32 bytes are enough for an AES-256 key.
    const std::string input = label + '\x01';
    std::string block(32, 0);
    HMAC(EVP_sha256(), secret.data(), length(secret), in(input), input.size(), out(block), nullptr);
    return block;
}

struct ciphered {
    std::string text;
    std::string tag;
};

// GCM is a stream cipher: encrypting a ciphertext gives its plaintext.
ciphered encrypt(const std::string& secret, const std::string& iv, const std::string& input) {
    // The iv must have 12 bytes, the length GCM takes unless told otherwise. When the input is a
    // ciphertext, the text that comes out is right but the tag is not the sender's, as it covers
    // the wrong side.
    const std::shared_ptr<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const std::string key = expand(secret, QX_LAN_LABEL_A);
    ciphered result{input, std::string(16, 0)};
    int size = 0;
    // The final step yields no bytes for GCM, so pointing it at the start of the text overwrites
    // nothing. The tag can only be fetched after it.
    require(
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, in(key), in(iv)) &&
            EVP_EncryptUpdate(cipher.get(), out(result.text), &size, in(input), length(input)) &&
            EVP_EncryptFinal_ex(cipher.get(), out(result.text), &size) &&
            EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, 16, out(result.tag)),
        "the cipher failed");
    return result;
}

// Marker, ciphertext, 12 bytes of iv and 16 of tag: 29 bytes more than the plaintext, so 10 bytes
// become 39.
std::string blob_of(const std::string& secret, const std::string& iv, const std::string& plain) {
    const ciphered sealed = encrypt(secret, iv, plain);
    return '\xB0' + sealed.text + iv + sealed.tag;
}

// The network must be set up with these interface indexes: 21 for link 1 and 22 for link 2.
unsigned device_interface(int link) {
    return 20 + link;
}

// As the devices' end of the link sees it.
asio::ip::address address_on(int link, int end, bool ipv6) {
    const std::string tail = std::to_string(link) + (ipv6 ? ":" : ".") + std::to_string(end);
    if (!ipv6) return asio::ip::make_address("198.18." + tail);
    auto address = asio::ip::make_address_v6("fe80::" + tail);
    // Link-local addresses mean nothing without their interface. The scope also takes part in
    // comparisons with a sender's address and picks the link for a reply.
    address.scope_id(device_interface(link));
    return address;
}

}  // namespace

std::string from_hex(std::string_view digits) {
    std::string packed(digits);
    std::erase(packed, ' ');
    std::string bytes;
    // Two digits make a byte. An odd last digit makes one by itself, so "abc" gives AB 0C.
    for (size_t at = 0; at < packed.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(packed.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

std::string to_base64(const std::string& bytes) {
    // Base64 needs four characters for every three bytes begun, and EVP_EncodeBlock adds a zero.
    // Twice the size plus 4 covers that even for tiny inputs: one byte needs 5 and has 6. The
    // resize then drops the rest.
    std::string text(bytes.size() * 2 + 4, 0);
    text.resize(EVP_EncodeBlock(out(text), in(bytes), length(bytes)));
    return text;
}

std::string sha256(const std::string& bytes) {
    std::string digest(SHA256_DIGEST_LENGTH, 0);
    SHA256(in(bytes), bytes.size(), out(digest));
    return digest;
}

// The low three bits of the tag are 0 for a number and 2 for bytes, so number(1, 300) gives 08 AC
// 02.
std::string pb::number(uint32_t field, uint64_t value) {
    return varint(field << 3) + varint(value);
}

std::string pb::bytes(uint32_t field, const std::string& content) {
    return varint(field << 3 | 2) + varint(content.size()) + content;
}

std::vector<std::string> pb::all(std::string_view message, uint32_t field) {
    std::vector<std::string> contents;
    while (!message.empty()) {
        const uint64_t tag = take_varint(message);
        const uint64_t value = take_varint(message);
        // For a number, the value has already been read and nothing follows it. For any other
        // field it is the length of the content, and a length beyond the end makes the last substr
        // throw.
        if ((tag & 7) == 0) continue;
        if (tag >> 3 == field) contents.emplace_back(message.substr(0, value));
        message = message.substr(value);
    }
    return contents;
}

// A missing field and an empty one look the same to the caller.
std::string pb::first(std::string_view message, uint32_t field) {
    const auto contents = all(message, field);
    return contents.empty() ? std::string() : contents.front();
}

// The private key is the hash of the id, so equal ids have equal keys in every run. Hashing reads
// the member because the parameter has been moved from, which needs id_ declared before
// private_key_. The first B0 of key_form_ stays as the marker and the public key replaces the
// other 32 bytes.
lan_device::lan_device(std::string id)
    : id_(std::move(id)), private_key_(sha256(id_)), key_form_(33, '\xB0') {
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(private_key(private_key_).get(), out(key_form_) + 1, &size);
}

// Returns nothing if no pack carries this device's id, and throws if its pack is sealed wrongly.
std::optional<std::string> lan_device::open(const lan_request& request) const {
    for (const std::string& pack : request.packs()) {
        if (pb::first(pack, 1) != id_) continue;
        const std::string blob = pb::first(pack, 2);
        const std::string secret = shared_secret(private_key_, request.sender_key());
        // The iv is derived from the secret, not read from the blob, so the comparison below also
        // proves that the sender derived it this way.
        const std::string iv = expand(secret, QX_LAN_LABEL_A QX_LAN_LABEL_B).substr(0, 12);
        std::string plaintext = encrypt(secret, iv, blob.substr(1, blob.size() - 29)).text;
        // Decrypting checked no tag. Sealing the plaintext again and comparing whole blobs checks
        // marker, ciphertext, iv and tag at once.
        require(blob == blob_of(secret, iv, plaintext), "the request is not properly sealed");
        return plaintext;
    }
    return std::nullopt;
}

// Unlike a request's, this iv comes from the plaintext's hash and travels in the blob. The same
// plaintext for the same job key gives the same blob.
std::string lan_device::seal(const std::string& job_key, const std::string& plaintext) const {
    return blob_of(shared_secret(private_key_, job_key), sha256(plaintext).substr(0, 12),
                   plaintext);
}

// The body must consist of encoded fields already, as it is appended to the id's field before
// sealing.
std::string lan_device::answer(const std::string& job_key, const std::string& body) const {
    return reply_datagram(key_form_, pb::bytes(1, seal(job_key, pb::bytes(1, id_) + body)));
}

std::string reply_datagram(const std::string& sender_key, const std::string& reply) {
    return "\x11\xAA" + pb::bytes(2, sender_key) + pb::bytes(5, reply);
}

struct private_lan::sockets {
    // Declared first, so that it is destroyed after the sockets that use it.
    asio::io_context io;
    udp::socket v4{io, udp::v4()};
    udp::socket v6{io, udp::v6()};
    std::vector<udp::socket> taken;

    udp::socket& of(bool ipv6) { return ipv6 ? v6 : v4; }
};

bool private_lan::is_available() {
    if (!std::getenv("QX_PRIVATE_LAN")) return false;
    // The variable alone may have been inherited, or set by hand.
    asio::io_context io;
    boost::system::error_code error;
    // Port 0 lets the system pick one, so this fails only if the address itself cannot be used.
    udp::socket(io, udp::v4()).bind({address_on(2, kDeviceEnd, false), 0}, error);
    return !error;
}

private_lan::private_lan() : sockets_(std::make_unique<sockets>()) {
    require(is_available(), "run this through scripts/private-lan");
    using asio::ip::multicast::join_group;
    auto& [io, v4, v6, taken] = *sockets_;
    // Without this the IPv6 socket could claim IPv4 as well and collide with the other socket on
    // the same port.
    v6.set_option(asio::ip::v6_only(true));
    v4.bind({udp::v4(), kPort});
    v6.bind({udp::v6(), kPort});
    for (const int link : {1, 2}) {
        v4.set_option(join_group(asio::ip::make_address_v4("239.255.255.250"),
                                 address_on(link, kDeviceEnd, false).to_v4()));
        v6.set_option(join_group(asio::ip::make_address_v6("ff02::fff3"), device_interface(link)));
    }
}

// Defined here because the unique_ptr needs the complete sockets type to delete it.
private_lan::~private_lan() = default;

lan_request private_lan::receive(bool ipv6) {
    std::string datagram(65536, 0);
    udp::endpoint sender;
    sockets_->of(ipv6).async_receive_from(asio::buffer(datagram), sender,
                                          [&](const auto&, size_t size) { datagram.resize(size); });
    // An io_context that has run out of work stays stopped until restarted, so a second receive
    // would otherwise return at once.
    sockets_->io.restart();
    sockets_->io.run_for(std::chrono::seconds(30));
    // After a timeout the handler is still pending and refers to this function's locals.
    // Cancelling and running once more makes it finish here, with size 0, which empties the
    // datagram and trips the check below.
    sockets_->of(ipv6).cancel();
    sockets_->io.run();
    require(!datagram.empty(), "no datagram came");

    for (const int link : {1, 2}) {
        if (sender.address() == address_on(link, kHostEnd, ipv6)) {
            return {link, ipv6, sender.port(), datagram};
        }
    }
    throw std::runtime_error("a datagram came from " + sender.address().to_string());
}

// Takes four datagrams, IPv4 before IPv6. The links may come in either order but are returned as
// 1, 2 for each.
std::vector<lan_request> private_lan::receive_round() {
    std::vector<lan_request> round;
    for (const bool ipv6 : {false, true}) {
        lan_request one = receive(ipv6);
        lan_request other = receive(ipv6);
        require(one.link != other.link, "one link got two datagrams");
        if (one.link > other.link) std::swap(one, other);
        round.insert(round.end(), {one, other});
    }
    return round;
}

void private_lan::take_ipv4_port(uint16_t port) {
    // Without the reuse option, nobody else can bind the port.
    sockets_->taken.emplace_back(sockets_->io, udp::endpoint(udp::v4(), port));
}

bool private_lan::has_datagram(bool ipv6) {
    return sockets_->of(ipv6).available() != 0;
}

void private_lan::reply(const lan_request& request, const std::string& datagram) {
    const udp::endpoint job(address_on(request.link, kHostEnd, request.ipv6), request.port);
    sockets_->of(request.ipv6).send_to(asio::buffer(datagram), job);
}

void private_lan::wait_until_closed(const lan_request& request) {
    // The job's socket shares its port only with sockets that ask to, so a plain bind to that port
    // succeeds once the socket is gone. Refusals from a closed port would say the same, but not
    // every system reports them to a UDP socket.
    const udp::endpoint port(request.ipv6 ? udp::v6() : udp::v4(), request.port);
    for (int tries = 0; tries < 30000; ++tries) {
        // A fresh socket for each try, closed at the end of the pass, so the probe itself does not
        // keep the port.
        udp::socket probe(sockets_->io, port.protocol());
        if (request.ipv6) probe.set_option(asio::ip::v6_only(true));
        boost::system::error_code error;
        if (!probe.bind(port, error)) return;
        if (error != asio::error::address_in_use) throw boost::system::system_error(error);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("the job's socket stayed open");
}

}  // namespace test
