// Upgrades, tunnels, HTTP requests and parameter files.
#include "support/device_test.h"

namespace test {
namespace {

class Upgrade : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        device = logged_in().handle;
    }

    session_handle start(const std::string& type, const std::string& channels) {
        const std::string json = R"({"file name": "new.sw", "sleep time": -3, "file type": ")" +
                                 type + R"(", "channel": ")" + channels + R"("})";
        const auto on_status = [](const char* text, int32_t reserved, void* user) {
            EXPECT_EQ(reserved, 0);
            inbox::receive(text, user);
        };
        return qx_start_upgrade(device, json.c_str(), on_status, &reports);
    }

    device_handle device = nullptr;
    inbox reports;
};

TEST_F(Upgrade, SelectsExactlyTheCamerasThatAreNamed) {
    const std::tuple<const char*, const char*, wire> cases[] = {
        {"normal", "", wire(104).u32(24, 3)},
        {"61w", "all", wire(104).u32(24, 6)},
        {"kwd3", "1", wire(104).u32(24, 7)},
        {"kesto ipc", "0 33", wire(104).u32(24, 4).u32(28, 1).u32(40, 2)},
        {"qx ipc", "3  31", wire(104).u32(24, 5).u32(28, 0x80000009)},
        {"qx ipc", "3 ", wire(104).u32(24, 5).u32(28, 9)},
        {"qx ipc", "x 40", wire(104).u32(24, 5).u32(28, 1).u32(40, 0x100)},
        {"quorvane ipc", "32 543", wire(104).u32(24, 5).u32(40, 1).u32(100, 0x80000000)},
    };
    for (auto [type, channels, expected] : cases) {
        ASSERT_NE(start(type, channels), nullptr) << type;
        const call made = last("QXNetStartRemoteUpgradeEx");
        EXPECT_TRUE(expected.u32(32, -3).pointers({0, 8, 16}).matches(made.record)) << type;
        EXPECT_EQ(made.text_at(0), "new.sw");
    }

    take_calls();
    take_log();
    EXPECT_EQ(start("Normal", "1"), nullptr);
    for (const char* channels : {"", "all", "1 -1", "1 544", "4294967297"}) {
        EXPECT_EQ(start("qx ipc", channels), nullptr) << channels;
    }
    EXPECT_EQ(start("kesto ipc", ""), nullptr);
    EXPECT_THAT(take_calls(), IsEmpty());
    EXPECT_THAT(take_log(), IsEmpty());
}

TEST_F(Upgrade, ReportsEveryStatus) {
    ASSERT_NE(start("normal", ""), nullptr);
    const auto report = [&](uint32_t code, auto value) {
        send(last("QXNetStartRemoteUpgradeEx"), 8, 16, code, value);
        return reports.take().at(0);
    };
    const std::pair<uint32_t, const char*> words[] = {
        {390, "upgrade close"}, {391, "upgrade ok"},          {392, "read file error"},
        {393, "invalid file"},  {395, "version error"},       {396, "upgrading"},
        {397, "version same"},  {398, "language error"},      {399, "user interface"},
        {400, "unknown error"}, {764, "write flash progress"}};
    for (const auto& [code, word] : words) EXPECT_EQ(report(code, uint64_t{57}), status(word));
    EXPECT_EQ(report(394, uint64_t{0x100000039}),
              styled(R"({"percent": 57, "status": "percent"})"));
    EXPECT_EQ(report(394, uint64_t{0xFFFFFFFF}), status("percent"));

    const std::pair<int, std::string> results[] = {{0, R"(percent", "percent": 40)"},
                                                   {1, R"(success")"},
                                                   {254, R"(error")"},
                                                   {255, R"(fail")"},
                                                   {2, R"(unknown error")"}};
    for (const auto& [result, rest] : results) {
        EXPECT_EQ(report(402, wire(10).u32(4, 2).u8(8, result).u8(9, 40).data()),
                  styled(R"({"channel": 2, "status": "ipc upgrade )" + rest + "}"));
    }
    EXPECT_EQ(report(402, uint64_t{0}), status("ipc upgrade unknown error"));
}

class Deviceless : public library_test {
protected:
    texts send_record(const call& start, const wire& record) {
        as_callback(*standin::QXNetStandIn(), start.handle,
                    [&] { start.field<void (*)(const void*)>(24)(record.data()); });
        return reports.take();
    }

    inbox reports;
};

TEST_F(Deviceless, ATunnelReadsItsKeysAsALoginDoes) {
    const std::pair<std::string, wire> cases[] = {
        {R"("ddns id server addr": "", "real_protocol": "http")", wire(296)},
        {R"("port": null, "media port": 81, "enable_http_check": false)",
         wire(296).u32(8, 81).u8(41, 1)},
        {R"("port": 80, "media port": 81, "enable_http_check": true)",
         wire(296).u32(8, 80).u8(41, 7)},
        {R"("enable_http_check": true, "protocol": "https")", wire(296).u8(41, 4)},
        {R"("protocol": "media http", "p2p type": "ddns", "oem type": "rud",
            "enable_http_api_version_check": true, "ddns id server addr": "names")",
         wire(296).u32(12, 23).u8(40, 8).u8(41, 3).u8(42, 1).pointers({16})},
    };
    for (auto [keys, expected] : cases) {
        const std::string json = R"({"ip or id": "far", )" + keys + "}";
        EXPECT_EQ(qx_stop_p2p_tunnel(qx_start_p2p_tunnel(json.c_str(), nullptr, nullptr)), 0);
        EXPECT_TRUE(expected.pointers({0, 24, 32}).matches(last("QXNetStartP2PTunnel").record))
            << keys;
    }
    EXPECT_EQ(last("QXNetStartP2PTunnel").text_at(0), "far");
    EXPECT_EQ(last("QXNetStartP2PTunnel").text_at(16), "names");
}

TEST_F(Deviceless, ATunnelReportsItsStateAndItsEnds) {
    const session_handle session = qx_start_p2p_tunnel("{}", inbox::receive, &reports);
    const call start = last("QXNetStartP2PTunnel");
    wire record = wire(100)
                      .u64(16, start.field<uint64_t>(32))
                      .address(64, "10.0.0.9")
                      .u32(72, 80)
                      .address(80, "http")
                      .address(88, "127.0.0.1")
                      .u32(96, 5000);
    const std::pair<int, const char*> words[] = {
        {0, "connecting"}, {1, ""}, {2, "close"}, {3, "close"}, {4, "close"}};
    for (const auto& [code, word] : words) {
        EXPECT_THAT(send_record(start, record.u32(0, code)), ElementsAre(status(word)));
    }
    EXPECT_THAT(send_record(start, record.u32(0, 101)),
                ElementsAre(styled(R"({"status": "success", "info": {"real_ip_or_id": "10.0.0.9",
                    "real_port": 80, "protocol": "http", "ip": "127.0.0.1", "port": 5000}})")));
    EXPECT_THAT(send_record(start, record.fill(64, 32)),
                ElementsAre(styled(R"({"status": "success", "info": {"port": 5000}})")));
    EXPECT_THAT(send_record(start, record.u64(16, 0)), IsEmpty());
    EXPECT_THAT(send_record(start, wire(0)), IsEmpty());
    EXPECT_EQ(qx_stop_p2p_tunnel(session), 0);
}

TEST_F(Deviceless, AnHttpRequestGoesOutAndItsResponsesComeBack) {
    const std::tuple<std::string, int, std::optional<std::string>> cases[] = {
        {R"("http_method": "get", "post_data": null)", 0, std::nullopt},
        {R"("http_method": "GET", "post_data": "a=1")", 1, "a=1"},
        {R"("post_data": "")", 1, ""},
    };
    for (const auto& [keys, method, body] : cases) {
        const std::string json = R"({"url": "http://cam/x", )" + keys + "}";
        const http_client_start_record record{json.c_str(), inbox::receive, &reports};
        const session_handle session = qx_start_http_client(&record);
        const call start = last("QXNetStartHttpClient");
        EXPECT_TRUE(wire(296)
                        .u64(8, start.field<uint64_t>(8))
                        .u8(16, method)
                        .pointers({0, 24, 32})
                        .matches(start.record));
        EXPECT_EQ(start.text_at(0), "http://cam/x");
        EXPECT_EQ(start.text_at(8), body);

        wire response = wire(16).u64(8, start.field<uint64_t>(32));
        EXPECT_THAT(send_record(start, response), IsEmpty());
        EXPECT_THAT(send_record(start, response.address(0, "<html>")), ElementsAre("<html>"));
        EXPECT_EQ(qx_stop_http_client(session), 0);
    }
}

using ParameterFile = device_test;

TEST_F(ParameterFile, IsImportedOnlyIfItFits) {
    const auto import = [](device_handle device, const void* data, int32_t size) {
        const remote_import_record record{device, data, size};
        return qx_remote_import(&record);
    };
    const device_handle device = logged_in().handle;
    const bytes file(393217, 'f');
    EXPECT_EQ(qx_remote_import(nullptr), -1);
    EXPECT_EQ(import(nullptr, file.data(), 1), -4);
    EXPECT_EQ(import(device, nullptr, 1), -14);
    EXPECT_EQ(import(device, file.data(), -1), -14);
    EXPECT_EQ(import(device, file.data(), 393217), -14);
    EXPECT_THAT(take_calls(), IsEmpty());

    for (const int32_t size : {0, 5, 393216}) {
        EXPECT_EQ(import(device, file.data(), size), 0);
        EXPECT_TRUE(wire(393256)
                        .u32(0, 393256)
                        .u32(4, size)
                        .fill(40, size, 'f')
                        .matches(last("QXNetRemoteParamImportNew").record));
    }
    EXPECT_EQ(import(new_device().handle, file.data(), 1), -1);
    EXPECT_THAT(take_log(), IsEmpty());
}

TEST_F(ParameterFile, IsExportedDuringTheCall) {
    inbox pieces;
    const auto on_data = [](const void* data, uint32_t length, void* user) {
        static_cast<inbox*>(user)->add({static_cast<const char*>(data), length});
    };
    remote_export_record record{logged_in().handle, on_data, &pieces};
    on("QXNetExportBackupNew", [](call& made) {
        for (const char* piece : {"one", "two"}) {
            made.field<data_callback>(8)(piece, 3, made.field<void*>(0));
        }
        made.result = made.args[0] != 0 ? 7 : 0;
    });
    EXPECT_EQ(qx_remote_export(&record), 0);
    EXPECT_THAT(pieces.take(), ElementsAre("one", "two"));

    record = {new_device().handle};
    EXPECT_EQ(qx_remote_export(&record), -1);
    record.device = nullptr;
    EXPECT_EQ(qx_remote_export(&record), -4);
    EXPECT_EQ(qx_remote_export(nullptr), -1);
}

}  // namespace
}  // namespace test
