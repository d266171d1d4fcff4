#include "discovery/lan/datagram.h"

namespace qx::lan {
namespace {

constexpr std::string_view kPrefix = "\x11\xAA";
constexpr size_t kMaxReceived = 1024;

bool parse(google::protobuf::MessageLite& message, byte_view bytes) {
    return !bytes.empty() && message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

std::string write_datagram(const multicast::Multicast& message) {
    return std::string(kPrefix) + message.SerializeAsString();
}

std::optional<raw_reply_record> read_datagram(byte_view datagram) {
    if (datagram.size() > kMaxReceived || !as_text(datagram).starts_with(kPrefix)) {
        return std::nullopt;
    }
    multicast::Multicast message;
    if (!parse(message, slice(datagram, kPrefix.size()))) return std::nullopt;
    const auto& reply = message.reply();
    if (reply.enc_reply().empty()) return std::nullopt;
    return raw_reply_record{reply.dev_key(), reply.enc_reply(), message.sender_key()};
}

std::optional<opened_reply> decrypt_reply(const key_pair& key, const raw_reply_record& reply) {
    const std::string& peer_form = reply.dev_key.empty() ? reply.sender_key : reply.dev_key;
    const auto plaintext = key.open(as_bytes(peer_form), as_bytes(reply.enc_reply));
    opened_reply opened{.sender_key = reply.sender_key};
    if (!plaintext || !parse(opened.content, plaintext->bytes())) return std::nullopt;
    return opened;
}

}  // namespace qx::lan
