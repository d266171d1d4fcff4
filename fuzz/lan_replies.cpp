// What anybody on the LAN can send to a job, without a socket.
#include "discovery/lan/search.h"
#include "steps.h"
#include "support/lan.h"

using namespace fuzz;
using namespace qx::lan;
using qx::secret;

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const key_pair job_key(secret(std::string(32, 'k')));
    static const test::lan_device sender("sender");
    // protobuf would write a line for every text that is not UTF-8.
    const google::protobuf::LogSilencer silencer;
    reply_list replies;

    const auto receive = [&](std::string_view bytes) {
        const block datagram = block_of(bytes);
        deliver(datagram.size(), [&] {
            const auto raw = read_datagram(qx::payload_of(datagram.data(), std::ssize(datagram)));
            auto reply = raw ? decrypt_reply(job_key, *raw) : std::nullopt;
            if (reply) replies.push_back(std::move(*reply));
        });
    };
    // No change to a sealed reply opens, so the input gives the plaintext and is sealed here.
    const auto sealed = [&](step& s) {
        const count_allocations harness(false);
        const std::string blob = sender.seal(job_key.public_form(), std::string(s.rest()));
        const std::string datagram =
            test::reply_datagram(sender.key_form(), test::pb::bytes(1, blob));
        const count_allocations library(true);
        receive(datagram);
    };
    const auto report = [&] {
        for (const std::string& text : report_search(replies)) read_text(text.c_str());
    };

    run_steps(data, size, {{"datagram", [&](step& s) { receive(s.rest()); }}, {"sealed", sealed}},
              report);
    return 0;
}
