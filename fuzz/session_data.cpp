// What a device streams and answers to the sessions that carry data: live and recorded streams,
// talk, the face channel, tunnels, HTTP requests and exports. Downloads are in record_lists.cpp.
// Their data goes on as it came, to QXPlay or the application, and their statuses and texts are
// turned into JSON.
#include <map>

#include "device.h"
#include "platform/qxnet_jobs.h"
#include "platform/qxnet_stream.h"
#include "support/session_kinds.h"

using namespace fuzz;

namespace {

// How the callbacks of one QXNet operation's request are reached.
struct callbacks {
    // A member left empty means that the operation has no such callback; the steps test for that
    // before they call.
    std::function<void(const standin::call&, const block&)> data;
    std::function<void(const standin::call&, uint32_t, const block&)> status;
    std::function<void(const standin::call&, const char*)> text;
};

// Serves the records whose three callbacks take the same arguments. The record is read anew from
// the recorded call each time, so the user pointer is the one that this very call passed.
template <class Record>
callbacks of_stream() {
    return {
        [](const standin::call& made, const block& bytes) {
            const auto to = made.field<Record>(0);
            to.on_data(bytes.data(), static_cast<uint32_t>(bytes.size()), to.user);
        },
        [](const standin::call& made, uint32_t code, const block&) {
            const auto to = made.field<Record>(0);
            to.on_status(static_cast<decltype(code)>(code), to.user);
        },
        [](const standin::call& made, const char* text) {
            const auto to = made.field<Record>(0);
            to.on_text(text, to.user);
        },
    };
}

// Built on first use and shared by all inputs. The keys are both the names that the input writes
// and those by which the device looks up its latest call.
const std::map<std::string, callbacks>& operations() {
    static const std::map<std::string, callbacks> all = {
        {"QXNetStartPreviewV1", of_stream<qx::preview_net_record>()},
        {"QXNetStartRecordPlayV2", of_stream<qx::record_play_request>()},
        {"QXNetStartDualtalk", of_stream<qx::talk_net_request>()},
        {"QXNetStartAlarmParamInfo",
         {[](const standin::call& made, const block& bytes) {
              // Written out rather than made by `of_stream`, as the length is signed here and
              // there is no text callback.
              const auto to = made.field<qx::face_param_subscription>(0);
              to.on_data(bytes.data(), static_cast<int32_t>(bytes.size()), to.user);
          },
          [](const standin::call& made, uint32_t code, const block&) {
              const auto to = made.field<qx::face_param_subscription>(0);
              to.on_status(code, to.user);
          },
          {}}},
        {"QXNetStartP2PTunnel",
         {{},
          [](const standin::call& made, uint32_t code, const block& text) {
              const auto to = made.field<qx::p2p_tunnel_start_record>(0);
              qx::p2p_tunnel_status_record status{};
              status.status = code;
              status.user = to.user;
              // One text fills all three fields, so it must stay alive until the callback returns.
              // Fields not set here are zero.
              status.real_ip_or_id = status.protocol = status.local_address = text.data();
              to.on_status(&status);
          },
          {}}},
        {"QXNetStartHttpClient",
         {{},
          {},
          [](const standin::call& made, const char* text) {
              const auto to = made.field<qx::http_request_record>(0);
              // Lives on the stack, so the pointer handed over is good only during the callback.
              const qx::http_response_record response{text, to.user};
              to.on_response(&response);
          }}},
    };
    return all;
}

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device device;
    // Declared after the device, so it is destroyed first, while the device still exists.
    current_session session;

    // KIND|JSON, a kind of tests/support/session_kinds.h
    const auto start = [&](step& s) {
        std::string_view rest = s.rest();
        // Only the first bar separates, so the JSON may contain others. Without a bar, or with an
        // unknown kind, the step is ignored and the current session stays.
        const size_t bar = rest.find('|');
        if (bar == rest.npos) return;
        const test::session_kind* kind = test::find_session_kind(rest.substr(0, bar));
        if (!kind) return;
        // A named block, because `with` keeps only a pointer into it and the start below reads
        // that.
        const block json = terminated(rest.substr(bar + 1));
        const test::session_start with{
            .device = device.handle(),
            .json = json.data(),
            .on_json = read_text,
            .on_raw_frame = [](const void* frame, uint32_t length, void*) -> int32_t {
                read_bytes(frame, length);
                return 1;
            },
            .on_data = [](const void* bytes, uint32_t length, void*) -> int32_t {
                read_bytes(bytes, length);
                return 1;
            },
        };
        // The new session is started before `replace` is entered, since arguments are evaluated
        // first. The stop function goes along because each kind has its own.
        session.replace(kind->start(with), kind->stop);
    };
    // Each takes the operation's name, then what goes to its callback.
    const auto feed = [&](auto call) {
        // Wraps a handler so that it gets the operation's callbacks, its latest call and a step
        // without the name. The handler is captured by value to outlive this call.
        return [&, call](step& s) {
            std::string_view rest = s.rest();
            const std::string operation(rest.substr(0, rest.find(' ')));
            const auto found = operations().find(operation);
            const auto made = device.latest(operation);
            // Nothing is fed for an unknown operation, or for one that the library has not called
            // yet, as there would be no callback to reach.
            if (found == operations().end() || !made) return;
            // Drops the name and one space: "QXNetStartDualtalk 7 abc" leaves "7 abc", from which
            // a status step takes code 7 and the text "abc". The minimum covers a name with
            // nothing after it, where the offset would pass the end and `substr` would throw.
            s = step(rest.substr(std::min(rest.size(), operation.size() + 1)));
            call(found->second, *made, s);
        };
    };
    // OPERATION COUNT head|unit|tail
    const auto stream_data = feed([](const callbacks& to, const standin::call& made, step& s) {
        // The count repeats the unit only: "3 a|bc|d" gives "abcbcbcd". Repeats stop where the
        // whole would pass 16 MiB, so a huge count stays affordable.
        const block bytes = expanded(s);
        if (to.data) deliver(bytes.size(), [&] { to.data(made, bytes); });
    });
    // OPERATION CODE text
    const auto status = feed([](const callbacks& to, const standin::call& made, step& s) {
        // The code must be read first, for the text is whatever remains after it.
        const uint32_t code = s.number();
        const block text = s.text();
        if (to.status) deliver(text.size(), [&] { to.status(made, code, text); });
    });
    // OPERATION text
    const auto text = feed([](const callbacks& to, const standin::call& made, step& s) {
        const block text = s.text();
        if (to.text) deliver(text.size(), [&] { to.text(made, text.data()); });
    });

    // The device's configuration, which comes as "#answer" gives it.
    const auto export_configuration = [&](step&) {
        // The callback captures nothing and only reads the bytes through, which checks the length
        // it is given.
        const remote_export_record record{
            device.handle(),
            [](const void* bytes, uint32_t length, void*) { read_bytes(bytes, length); }};
        qx_remote_export(&record);
    };

    device.run(data, size,
               {{"start", start},
                {"data", stream_data},
                {"status", status},
                {"text", text},
                {"export", export_configuration}});
    return 0;
}
