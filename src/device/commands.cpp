#include "device/commands.h"

#include <utility>

#include "common/result.h"
#include "common/text.h"
#include "common/words.h"
#include "platform/qxnet_connection.h"

namespace qx {
namespace {

constexpr uint32_t kUnknownCommand = 0;
constexpr uint32_t kCruise = 51;
constexpr uint32_t kSetCruise = 53;
constexpr uint32_t kCallCruise = 54;

constexpr word<uint32_t> normal_operations[] = {
    {"up", 1},         {"down", 2},           {"left", 3},
    {"right", 4},      {"up left", 5},        {"up right", 6},
    {"down left", 7},  {"down right", 8},     {"zoom in", 11},
    {"zoom out", 12},  {"focus near", 13},    {"focus far", 14},
    {"iris open", 15}, {"iris close", 16},    {"auto scan", 21},
    {"scan line", 51}, {"privacy mode", 121},
};

constexpr word<uint32_t> preset_operations[] = {{"set", 91}, {"clear", 92}, {"call", 93}};

struct lens_operation {
    uint32_t code;
    uint32_t direction = 0;
};

constexpr word<lens_operation> lens_operations[] = {
    {"restore", {100}},      {"zoom position", {101}}, {"focus position", {102}},
    {"zoom out", {103, 0}},  {"zoom in", {103, 1}},    {"focus near", {104, 0}},
    {"focus far", {104, 1}}, {"auto focus", {105}},    {"refresh", {107}},
};

struct ptz_command {
    const char* log_name = nullptr;
    uint32_t code = kUnknownCommand;
    ptz_control_record record{};
};

ptz_control_record make_record(uint32_t action, uint32_t first = 0, uint32_t second = 0,
                               uint32_t third = 0) {
    ptz_control_record record{.action = action};
    record.values[0] = first;
    record.values[1] = second;
    record.values[2] = third;
    return record;
}

ptz_command set_cruise_command(json::view request) {
    ptz_control_record::cruise_presets presets{.fixed = 5,
                                               .speed = request["speed"].low_bits<uint8_t>()};
    const auto count = request["preset count"].within<uint8_t>(0, sizeof presets.numbers);
    if (!count) return {};
    presets.count = *count;
    for (size_t i = 0; i < presets.count; ++i) {
        presets.numbers[i] = request["pps"][i].low_bits<uint8_t>();
    }

    ptz_control_record record = make_record(1);
    record.cruise = presets;
    return {"ptz_control set cruise", kSetCruise, record};
}

ptz_command read_ptz_command(json::view request) {
    const std::string type = request["ptz type"].text();
    const std::string operation = request["operation"].text();
    const uint32_t stop = request["flag"].text() == "stop" ? 1 : 0;
    const uint32_t speed = request["speed"].u32();

    if (type == "normal") {
        return {"ptz_control start normal", code_of(normal_operations, operation, kUnknownCommand),
                make_record(stop, speed)};
    }
    if (type == "preset") {
        // The device counts its presets from 1.
        const auto index = request["index"].within<uint32_t>(0, UINT32_MAX - 1);
        if (!index) return {};
        return {"ptz_control start preset", code_of(preset_operations, operation, kUnknownCommand),
                make_record(*index + 1, 3)};
    }
    if (type == "cruise") {
        return {"ptz_control start cruise", kCruise,
                make_record(stop, 1, request["time"].u32(), speed)};
    }
    if (type == "set cruise") return set_cruise_command(request);
    if (type == "call cruise") return {"ptz_control call cruise", kCallCruise, make_record(1)};
    return {};
}

ptz_command read_lens_command(json::view request) {
    const auto operation = code_of(lens_operations, request["operation"].text());
    if (!operation || request["ptz type"].text() != "normal") return {};

    const word<uint32_t> actions[] = {{"start", operation->direction}, {"stop", 2}};
    return {"new_ptz_control start normal", operation->code,
            make_record(code_of(actions, request["flag"].text(), 0), request["speed"].u32())};
}

qx_error_code send_ptz(device_connection& connection, const char* json, const char* log_name,
                       ptz_command (*read_command)(json::view)) {
    const auto request = json::parse(json);
    if (!request) return log_error(connection.tag(), log_name, qx_parse_json_error);

    ptz_command command = read_command(request.root());
    // A number of 2^31 or more counts as negative.
    const auto channel = request["channel"].within<int32_t>(0);
    const uint64_t handle = connection.connection_handle();
    if (command.code == kUnknownCommand || !channel || handle == 0) {
        return log_error(connection.tag(), log_name, qx_parse_ptz_param_error);
    }

    command.record.channel = static_cast<uint32_t>(*channel);
    const int32_t result = QXNetPTZControl(handle, command.code, &command.record);
    // The line tells whether QXNet answered at all; the result tells what the answer was.
    log_result(connection.tag(), command.log_name, result != 0);
    return result == kPtzNoRight ? qx_no_right : success_if(result == kPtzDone);
}

}  // namespace

qx_error_code ptz_control(device_connection& connection, const char* json) {
    return send_ptz(connection, json, "ptz_control start", read_ptz_command);
}

qx_error_code new_ptz_control(device_connection& connection, const char* json) {
    return send_ptz(connection, json, "new_ptz_control start", read_lens_command);
}

qx_error_code capture_from_device(device_connection& connection, const char* json) {
    constexpr const char* kLogName = "capture_from_device";
    const auto request = json::parse(json);
    if (!request) return log_error(connection.tag(), kLogName, qx_parse_json_error);

    const auto channel = request["channel"].within<uint8_t>();
    if (!channel) return log_error(connection.tag(), kLogName, qx_invalid_argument);
    device_capture_record record{.channel = *channel, .fixed = 8};
    const uint64_t handle = connection.connection_handle();
    if (handle == 0) {
        return log_error({connection.tag().name, record.channel}, kLogName, qx_need_login_first);
    }
    fill_terminated(record.picture_name, request["picture name"].text());
    return success_if(QXNetCapture(handle, &record) != 0);
}

void reset_connection(device_connection& connection) {
    const uint64_t handle = connection.connection_handle();
    if (handle == 0) return;
    QXNetResetConnection(handle);
    log_result(connection.tag(), "connection reset_connection", true);
}

void send_simple_command(device_connection& connection, const simple_command_record& command) {
    const simple_cmd_record record{command.command_class, command.command_code, command.argument1,
                                   command.argument2};
    if (const uint64_t handle = connection.connection_handle()) QXNetSimpleCmd(handle, &record);
}

qx_error_code set_even_check_data(device_connection& connection, const char* data) {
    const uint64_t handle = connection.connection_handle();
    return success_if(handle != 0 && QXNetSetEvenCheck(handle, data) == 0);
}

}  // namespace qx
