// What activation and update share: a list of devices, each with a sealed request and a result.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "common/base64.h"
#include "discovery/lan/job.h"

namespace qx::lan {

// The part of a device's record that the list reads.
struct addressee {
    explicit addressee(json::view entry) : id(entry["id"].text()), key(entry["key"].text()) {}

    std::string id;
    std::string key;
    bool sent = false;  // in the latest round
    std::optional<int32_t> result;
};

// An operation's words for a device's result.
struct result_messages {
    std::span<const char* const> by_value;
    const char* otherwise;
};

// False, with nothing added, when the plaintext cannot be sealed for the device.
bool add_pack_request(multicast::Multicast::Request& request, const key_pair& key,
                      const addressee& device, const secret& plaintext);

std::string multi_result_json(const addressee& device, const result_messages& messages);

// Tells the application, on its own thread, why the start gives no job.
void report_parse_error(json_callback callback, void* user);

// A Record is an addressee with a static `read(entry)`, which may fail, and a `plaintext()`.
template <class Record>
class device_list {
public:
    // Starts a job that hands the input's devices to `run`.
    static std::unique_ptr<multi_job> start(const char* json, json_callback callback, void* user,
                                            report (*run)(multicast_session&, device_list&)) {
        const auto input = json::parse(json);
        if (!input) return nullptr;
        device_list devices;
        if (!devices.read(input.root())) {
            report_parse_error(callback, user);
            return nullptr;
        }
        return std::make_unique<multi_job>(
            input.root(), callback, user,
            [run, devices = std::move(devices)](multicast_session& session) mutable {
                return run(session, devices);
            });
    }

    // One round. Each device is sent its `plaintext()`; `take` gets it with its answer of the kind.
    template <class Take>
    void exchange(multicast_session& session, multicast::DecReply::ReplyCase kind, Take take) {
        const reply_list replies = session.exchange([&](auto& message, const key_pair& key) {
            auto& request = *message.mutable_request();
            request.set_delay(delay_);
            // Protobuf leaks a new element when there is no memory for the list to grow.
            request.mutable_pack_requests()->Reserve(static_cast<int>(devices_.size()));
            for (Record& device : devices_) {
                device.sent = add_pack_request(request, key, device, device.plaintext());
            }
        });

        // A device that hears the request twice may refuse the repeat: its first answer counts.
        std::optional<std::string> previous_id;
        for (const opened_reply& reply : replies) {
            if (reply.content.reply_case() != kind) continue;
            const std::string id = base64_encode(as_bytes(reply.content.dev_id()));
            if (std::exchange(previous_id, id) == id) continue;
            const auto device = std::find_if(devices_.begin(), devices_.end(), [&](auto& each) {
                return each.sent && each.id == id;
            });
            if (device != devices_.end()) take(*device, reply.content);
        }
    }

    report results(const result_messages& messages) const {
        report texts;
        texts.reserve(devices_.size());
        for (const Record& device : devices_) texts.push_back(multi_result_json(device, messages));
        return texts;
    }

private:
    bool read(json::view input) {
        delay_ = input["delay"].u32();
        const auto data = json::parse(secret(input["data"].text()).text());
        if (!data) return false;
        for (const json::view entry : data["device"]) {
            auto device = Record::read(entry);
            if (!device) return false;
            devices_.push_back(std::move(*device));
        }
        return true;
    }

    uint32_t delay_ = 0;
    std::vector<Record> devices_;
};

}  // namespace qx::lan
