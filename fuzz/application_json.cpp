// The application's JSON. That of recordings is in record_lists.cpp, and that of LAN jobs in
// lan_requests.cpp. The log set-up is left out, because it renames the files that it is told of.
#include "common/json.h"
#include "device.h"
#include "support/session_kinds.h"

using namespace fuzz;

namespace {

// Lists the value itself and then everything inside it, parents before children. A scalar has
// nothing to iterate over and ends the recursion. The pointers lead into the tree, so they hold
// only while its structure stays unchanged.
void collect_values(Json::Value& value, std::vector<Json::Value*>& all) {
    all.push_back(&value);
    for (Json::Value& inner : value) collect_values(inner, all);
}

// Changing one value of a page's own answer reaches every key, however deep it lies.
std::string edited(const std::string& answer, size_t position, std::string_view json) {
    // The root is in the list too, so the list is never empty and the modulo is defined. For
    // {"a":1,"b":[2,3]} the order is root, a, b, 2, 3; position 7 gives 7 % 5 = 2 and replaces the
    // whole of b, while position 5 replaces the entire page.
    Json::Value page = parsed(answer);
    std::vector<Json::Value*> values;
    collect_values(page, values);
    *values[position % values.size()] = parsed(json);
    return qx::json::compact(page);
}

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device device;
    // Declared after the device and therefore destroyed before it. The last session is thus
    // stopped by the time the device's destructor checks for handles left open.
    current_session session;
    const device_handle handle = device.handle();

    // Each makes a verb that takes JSON.
    const auto plain = [](auto call) { return [=](step& s) { call(s.text().data()); }; };
    const auto command = [&](auto call) { return [=](step& s) { call(handle, s.text().data()); }; };
    const auto control = [&](auto call) {
        // The handle is looked up when the step runs, not when the verb is made, so it is that of
        // the current session, or null if there is none.
        return [&, call](step& s) { call(session.handle(), s.text().data()); };
    };
    const auto start = [&](auto call, auto stop) {
        // The new session is started before `replace` stops the old one, because arguments are
        // evaluated first. For a moment both are open.
        return [&, call, stop](step& s) { session.replace(call(s.text().data()), stop); };
    };
    const auto start_kind = [&](std::string_view name) {
        // Looked up once per verb. The pointer is captured by value, as this local is gone when
        // the verb runs.
        const test::session_kind* kind = &test::session_kind_named(name);
        return [&, kind](step& s) {
            // Needs a name of its own: the start record keeps only a pointer into it, and a
            // temporary would be gone before the start.
            const block json = s.text();
            const test::session_start with{
                .device = handle,
                .json = json.data(),
                .on_json = read_text,
                .on_picture = [](const void*, uint32_t, uint64_t, void*) {},
            };
            session.replace(kind->start(with), kind->stop);
        };
    };

    const auto connect = [&](const char* json) {
        qx_device_login(handle, json, read_text, nullptr, nullptr);
    };
    const auto check_p2p = [](const char* json) { qx_check_p2p_status(json, read_text, nullptr); };
    const auto search = [](const char* json) {
        qx_search_device(json, read_text, nullptr);
        // The second search is stopped as soon as it has started, which covers the pair of calls
        // beside the single one above.
        qx_stop_search_device(qx_start_search_device(json, read_text, nullptr));
    };
    const auto file_time = [](const char* json) {
        block buffer(256);
        const file_time_v1_record record{json, buffer.data(), 256};
        qx_get_file_time_v1(&record);
    };
    const auto page_request = [&](const char* json) {
        block buffer(256);
        qx_query_param(handle, json, buffer.data(), 256);
        // The same text serves as the request and as the data to set.
        qx_set_param(handle, json, json);
    };

    // Through the other export of talk.
    const auto talk = [&](const char* json) {
        return qx_start_talk_to_channel(handle, json, read_text, nullptr);
    };

    // TYPE JSON
    const auto test = [&](step& s) {
        // Read into a local first, because the order in which a call's arguments are evaluated is
        // unspecified and the type precedes the JSON in the input.
        const auto type = s.number();
        qx_remote_test(handle, type, s.text().data(), nullptr, nullptr);
    };
    // MESSAGE TYPE data
    const auto set = [&](step& s) {
        const auto message = s.number();
        const auto type = s.number();
        device.set_page(message, type, s.rest());
    };
    // MESSAGE QUERY-TYPE SET-TYPE POSITION JSON
    const auto edit = [&](step& s) {
        const auto message = s.number();
        // The numbers must be taken in the order of the verb's format, so the query comes before
        // the set type is even read.
        const std::string answer = device.query_page(message, s.number());
        const auto type = s.number();
        const auto position = s.number();
        device.set_page(message, type, edited(answer, position, s.rest()));
    };

    // Names that inputs use for the verbs. `run` adds its own login, channel and answer verbs to
    // this list.
    device.run(data, size,
               {{"init", plain(qx_sdk_wrapper_init)},
                {"init-p2p", plain(qx_init_p2p_resource_manual)},
                {"check-p2p", plain(check_p2p)},
                {"connect", plain(connect)},
                {"search", plain(search)},
                {"modify", plain(qx_modify_device)},
                {"file-time", plain(file_time)},
                {"page", plain(page_request)},
                {"ability", command(qx_has_ability)},
                {"authority", command(qx_has_authority)},
                {"ptz", command(qx_ptz_control)},
                {"lens", command(qx_new_ptz_control)},
                {"snapshot", command(qx_capture_picture_from_device)},
                {"preview", start_kind("preview")},
                {"remote-playback", start_kind("remote playback")},
                {"local-playback", start_kind("local playback")},
                {"talk", start(talk, qx_stop_talk)},
                {"convert", start_kind("conversion")},
                {"thumbnails", start_kind("file's thumbnails")},
                {"upgrade", start_kind("upgrade")},
                {"tunnel", start_kind("tunnel")},
                {"http", start_kind("HTTP request")},
                {"stream", control(qx_switch_stream_type)},
                {"seek", control(qx_seek_by_time)},
                {"mode", control(qx_set_play_mode)},
                {"record", control(qx_start_record)},
                {"next-file", control(qx_manual_switch_record)},
                {"capture", control(qx_capture_picture)},
                {"proportion", control(qx_set_video_proportion)},
                {"fisheye-mouse", control(qx_fisheye_mouse_control)},
                {"fisheye-ptz", control(qx_fisheye_ptz_control)},
                {"test", test},
                {"set", set},
                {"edit", edit}});
    return 0;
}
