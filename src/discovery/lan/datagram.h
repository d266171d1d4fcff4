// From messages to the bytes of a datagram and back. Nothing here touches a socket.
#pragma once

#include <multicast.pb.h>

#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "discovery/lan/envelope.h"

namespace qx::lan {

// An answer as it arrived, still sealed.
struct raw_reply_record {
    std::string dev_key;
    std::string enc_reply;
    std::string sender_key;
};

struct opened_reply {
    multicast::DecReply content;
    std::string sender_key;
};

using reply_list = std::vector<opened_reply>;

std::string write_datagram(const multicast::Multicast& message);

// Nothing for a datagram that is too long, foreign, damaged or no answer.
std::optional<raw_reply_record> read_datagram(byte_view datagram);

// Nothing for a reply that does not open or parse.
std::optional<opened_reply> decrypt_reply(const key_pair& key, const raw_reply_record& reply);

}  // namespace qx::lan
