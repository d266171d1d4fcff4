#include "support/device_test.h"

namespace test {
namespace {

using command = int32_t (*)(device_handle, const char*);

class Commands : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        cam = &logged_in();
    }

    // Sends the members for channel 7, with speed 300.
    void expect_ptz(command send, const std::string& members, uint32_t code, wire record,
                    const std::string& log_name) {
        SCOPED_TRACE(members);
        const std::string json = R"({"channel": 7, "speed": 300, )" + members + "}";
        ASSERT_EQ(send(cam->handle, json.c_str()), 0);
        const call made = last("QXNetPTZControl");
        EXPECT_EQ(made.args[0], cam->connection());
        EXPECT_EQ(made.args[1], code);
        EXPECT_TRUE(record.u32(0, 7).matches(made.record));
        EXPECT_THAT(take_log(), ElementsAre("[cam] call <" + log_name + "> result:success\n"));
    }

    test_device* cam = nullptr;
};

std::string normal(const std::string& operation) {
    return R"("ptz type": "normal", "operation": ")" + operation + "\"";
}

const std::string kStart = R"(, "flag": "start")";
const std::string kStop = R"(, "flag": "stop")";
const std::string kZoomIn = "{" + normal("zoom in") + "}";

TEST_F(Commands, PtzMoves) {
    const std::pair<const char*, uint32_t> operations[] = {
        {"up", 1},         {"down", 2},          {"left", 3},
        {"right", 4},      {"up left", 5},       {"up right", 6},
        {"down left", 7},  {"down right", 8},    {"zoom in", 11},
        {"zoom out", 12},  {"focus near", 13},   {"focus far", 14},
        {"iris open", 15}, {"iris close", 16},   {"auto scan", 21},
        {"scan line", 51}, {"privacy mode", 121}};
    for (const auto& [operation, code] : operations) {
        for (const std::string& flag : {std::string(), kStart, kStop}) {
            expect_ptz(qx_ptz_control, normal(operation) + flag, code,
                       wire(44).u32(4, flag == kStop).u32(8, 300), "ptz_control start normal");
        }
    }
}

TEST_F(Commands, PtzPresetsAndCruises) {
    const std::pair<std::string, uint32_t> presets[] = {{"set", 91}, {"clear", 92}, {"call", 93}};
    for (const auto& [operation, code] : presets) {
        expect_ptz(qx_ptz_control,
                   R"("ptz type": "preset", "index": 254, "operation": ")" + operation + "\"", code,
                   wire(44).u32(4, 255).u32(8, 3), "ptz_control start preset");
    }
    for (const std::string& flag : {kStart, kStop}) {
        expect_ptz(qx_ptz_control, R"("ptz type": "cruise", "time": 9)" + flag, 51,
                   wire(44).u32(4, flag == kStop).u32(8, 1).u32(12, 9).u32(16, 300),
                   "ptz_control start cruise");
    }
    expect_ptz(qx_ptz_control, R"("ptz type": "call cruise")", 54, wire(44).u32(4, 1),
               "ptz_control call cruise");
    expect_ptz(qx_ptz_control, R"("ptz type": "set cruise", "preset count": 32, "pps": [7, 265])",
               53, wire(44).u32(4, 1).raw(8, {32, 5, 44, 0, 7, 9}), "ptz_control set cruise");
    expect_ptz(qx_ptz_control, R"("ptz type": "set cruise", "preset count": 1, "pps": [7, 9])", 53,
               wire(44).u32(4, 1).raw(8, {1, 5, 44, 0, 7}), "ptz_control set cruise");
}

TEST_F(Commands, TheNewerLensControl) {
    const std::tuple<const char*, uint32_t, uint32_t> operations[] = {
        {"restore", 100, 0},   {"zoom position", 101, 0}, {"focus position", 102, 0},
        {"zoom out", 103, 0},  {"zoom in", 103, 1},       {"focus near", 104, 0},
        {"focus far", 104, 1}, {"auto focus", 105, 0},    {"refresh", 107, 0}};
    for (const auto& [operation, code, direction] : operations) {
        const std::pair<std::string, uint32_t> actions[] = {
            {kStart, direction}, {kStop, 2}, {"", 0}};
        for (const auto& [flag, action] : actions) {
            expect_ptz(qx_new_ptz_control, normal(operation) + flag, code,
                       wire(44).u32(4, action).u32(8, 300), "new_ptz_control start normal");
        }
    }
}

TEST_F(Commands, BadPtzRequestsAreNotSent) {
    const std::pair<command, std::string> controls[] = {{qx_ptz_control, "ptz_control"},
                                                        {qx_new_ptz_control, "new_ptz_control"}};
    for (const auto& [send, name] : controls) {
        const std::string line = "[cam] call <" + name + " start> error:";
        for (const std::string& members :
             {normal("Zoom in"), normal("zoom in") + R"(, "channel": -1)",
              normal("zoom in") + R"(, "channel": 2147483648)",
              normal("zoom in") + R"(, "channel": 4294967297)",
              normal("zoom in") + R"(, "channel": 18446744073709551616)",
              std::string(R"("ptz type": "preset", "operation": "zoom in")"),
              std::string(R"("operation": "zoom in")"),
              std::string(R"("ptz type": "set cruise", "preset count": 33)"),
              std::string(R"("ptz type": "set cruise", "preset count": -1)"),
              std::string(R"("ptz type": "set cruise", "preset count": 4294967299, "pps": [1])")}) {
            EXPECT_EQ(send(cam->handle, ("{" + members + "}").c_str()), -12) << members;
            EXPECT_THAT(take_log(), ElementsAre(line + "qx_parse_ptz_param_error\n"));
        }
        EXPECT_EQ(send(cam->handle, "{"), -3);
        EXPECT_EQ(send(cam->handle, nullptr), -3);
        EXPECT_EQ(take_log(), texts(2, line + "qx_parse_json_error\n"));
    }
    EXPECT_THAT(take_calls(), IsEmpty());
}

TEST_F(Commands, OnlyAnAnswerOfZeroIsLoggedAsFailed) {
    const std::tuple<int32_t, int32_t, const char*> answers[] = {
        {2, -18, "success"}, {3, -1, "success"}, {-1, -1, "success"}, {0, -1, "fail"}};
    for (const auto& [result, code, word] : answers) {
        SCOPED_TRACE(result);
        answer("QXNetPTZControl", result);
        EXPECT_EQ(qx_ptz_control(cam->handle, kZoomIn.c_str()), code);
        EXPECT_EQ(qx_new_ptz_control(cam->handle, kZoomIn.c_str()), code);
        EXPECT_THAT(
            take_log(),
            ElementsAre(
                "[cam] call <ptz_control start normal> result:" + std::string(word) + "\n",
                "[cam] call <new_ptz_control start normal> result:" + std::string(word) + "\n"));
    }
}

TEST_F(Commands, Capture) {
    const std::string json = R"({"channel": 3, "picture name": ")" + std::string(300, 'p') + "\"}";
    answer("QXNetCapture", -5);
    EXPECT_EQ(qx_capture_picture_from_device(cam->handle, json.c_str()), 0);
    EXPECT_EQ(last("QXNetCapture").args[0], cam->connection());
    EXPECT_TRUE(
        wire(288).u32(0, 3).fill(16, 259, 'p').u32(276, 8).matches(last("QXNetCapture").record));

    answer("QXNetCapture", 0);
    EXPECT_EQ(qx_capture_picture_from_device(cam->handle, "{}"), -1);
    EXPECT_EQ(qx_capture_picture_from_device(cam->handle, "{"), -3);
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] call <capture_from_device> error:qx_parse_json_error\n"));
}

TEST_F(Commands, ResetAndSimpleCommandsSucceedWhateverTheAnswer) {
    answer("QXNetResetConnection", 0);
    EXPECT_EQ(qx_reset_connection(cam->handle), 0);
    EXPECT_THAT(last("QXNetResetConnection").args, ElementsAre(cam->connection()));
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] call <connection reset_connection> result:success\n"));

    // The application's record ends in four bytes of padding, which must not travel.
    const wire given = wire(24, 0xEE).u32(0, 1).u32(4, 2).u64(8, 0x300000004).u32(16, 5);
    simple_command_record record;
    std::memcpy(&record, given.data(), sizeof record);
    answer("QXNetSimpleCmd", 0);
    EXPECT_EQ(qx_send_simple_command(cam->handle, &record), 0);
    EXPECT_EQ(last("QXNetSimpleCmd").args[0], cam->connection());
    EXPECT_TRUE(wire(given).u32(20, 0).matches(last("QXNetSimpleCmd").record));
}

TEST_F(Commands, EventCheckDataSucceedsForTheAnswerZeroOnly) {
    for (const auto& [result, code] : {std::pair{0, 0}, {1, -1}, {-1, -1}}) {
        answer("QXNetSetEvenCheck", result);
        EXPECT_EQ(qx_set_even_check_data(cam->handle, "data"), code);
    }
    EXPECT_EQ(last("QXNetSetEvenCheck").args[0], cam->connection());
    EXPECT_THAT(last("QXNetSetEvenCheck").texts, ElementsAre("data"));
}

TEST_F(Commands, NothingIsSentWithoutAConnection) {
    qx_device_logout(cam->handle);
    take_calls();
    take_log();
    const simple_command_record record{};
    EXPECT_EQ(qx_ptz_control(cam->handle, kZoomIn.c_str()), -12);
    EXPECT_EQ(qx_new_ptz_control(cam->handle, kZoomIn.c_str()), -12);
    EXPECT_EQ(qx_capture_picture_from_device(cam->handle, R"({"channel": 3})"), -13);
    EXPECT_EQ(qx_reset_connection(cam->handle), 0);
    EXPECT_EQ(qx_send_simple_command(cam->handle, &record), 0);
    EXPECT_EQ(qx_set_even_check_data(cam->handle, "data"), -1);
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(take_log(),
                ElementsAre("[cam] call <ptz_control start> error:qx_parse_ptz_param_error\n",
                            "[cam] call <new_ptz_control start> error:qx_parse_ptz_param_error\n",
                            "[cam ch:3] call <capture_from_device> error:qx_need_login_first\n"));
}

TEST_F(Commands, NullDevicesAndRecordsAreRefused) {
    char buffer[8];
    const device_login_param login{};
    const simple_command_record simple{};
    const cms_callback_record cms{};
    EXPECT_THAT(
        (std::vector{qx_device_login(nullptr, "{}", nullptr, nullptr, nullptr),
                     qx_device_login_ex(&login), qx_device_logout(nullptr),
                     qx_get_login_rsp(nullptr, buffer, sizeof buffer),
                     qx_ptz_control(nullptr, "{}"), qx_new_ptz_control(nullptr, "{}"),
                     qx_capture_picture_from_device(nullptr, "{}"), qx_reset_connection(nullptr),
                     qx_send_simple_command(nullptr, &simple)}),
        testing::Each(-4));
    EXPECT_THAT(
        (std::vector{qx_device_login_ex(nullptr), qx_send_simple_command(cam->handle, nullptr),
                     qx_cms_register_callback(cam->handle, nullptr),
                     qx_set_even_check_data(nullptr, "data"),
                     qx_set_even_check_data(cam->handle, nullptr)}),
        testing::Each(-1));
    EXPECT_EQ(qx_cms_register_callback(nullptr, &cms), -5);
    EXPECT_EQ(qx_cms_register_callback(cam->handle, &cms), 0);
    EXPECT_EQ(qx_destroy_device(nullptr), 0);
    EXPECT_THAT(take_calls(), IsEmpty());
}

}  // namespace
}  // namespace test
