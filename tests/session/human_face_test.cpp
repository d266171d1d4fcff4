#include <cmath>

#include "support/device_test.h"

namespace test {
namespace {

constexpr const char* kSubscribe = "QXNetStartAlarmRequestInfo";

wire text(std::string_view content) {
    return wire(content.size()).text(0, content);
}

wire header(int32_t items, unsigned version, bool shared_background = false) {
    return wire(16).u32(0, 16).u32(4, items).u16(8, version).u8(10, shared_background);
}

// From 2024-05-01 08:00:00, for five seconds.
wire item_header(unsigned object_type, size_t size = 112) {
    return wire(size)
        .u32(0, size)
        .u32(4, -2)
        .u32(16, 0x80000001)
        .time(36, 24, 5, 1, 8, 0, 0)
        .time(44, 24, 5, 1, 8, 0, 5)
        .u8(54, object_type)
        .u8(56, 200);
}

wire item(wire head, std::string_view first, std::string_view second = "",
          std::string_view feature = "", std::string_view background = "") {
    head.u32(8, first.size()).u32(12, second.size());
    head.u32(64, feature.size()).u32(68, background.size());
    return joined({head, text(first), text(second), text(feature), text(background)});
}

std::string snap(const std::string& more) {
    return R"({"SnapId": 2147483649, "Chn": -2, "StartTime": 1714550400, "EndTime": 1714550405, )" +
           more + "}";
}

std::string described(int type, int version) {
    return styled(R"({"report type": )" + std::to_string(type) + R"(, "version": )" +
                  std::to_string(version) + "}");
}

std::string faces(int version, const std::string& list) {
    return described(1, version) + styled(R"({"FaceInfo": [)" + list + "]}");
}

std::string objects(int version, const std::string& list) {
    return described(2, version) + styled(R"({"SnapedObjInfo": [)" + list + "]}");
}

class FaceReport : public device_test {
protected:
    void SetUp() override {
        device_test::SetUp();
        record = {logged_in().handle, {on_report}, inbox::receive, &reports};
        session = qx_start_human_face_alarm_report(&record);
        subscription = last(kSubscribe);
    }

    static void on_report(const void* data, int32_t length, const char* description, void* user) {
        static_cast<inbox*>(user)->add(description +
                                       std::string(static_cast<const char*>(data), length));
    }

    texts convert(const wire& report, uint8_t type = 0) {
        const uint8_t info[] = {type, 9};
        send(subscription, 0, 16, static_cast<const void*>(report.data()),
             static_cast<int32_t>(report.size()), &info[0]);
        return reports.take();
    }

    // The first item that a report gives.
    Json::Value first_of(const wire& report) {
        const std::string delivered = convert(report).at(0);
        return (*parsed(delivered.substr(delivered.find('}') + 1)).begin())[0];
    }

    inbox reports;
    human_face_start_record record{};
    session_handle session = nullptr;
    call subscription;
};

TEST_F(FaceReport, ADeviceHasOneSessionEvenWhenTwoStartAtOnce) {
    EXPECT_TRUE(wire(280).pointers({0, 8, 16}).matches(subscription.record));
    EXPECT_EQ(qx_start_human_face_alarm_report(&record), nullptr);
    EXPECT_EQ(qx_start_human_face_alarm_report(&record), nullptr);
    EXPECT_EQ(qx_stop_human_face_alarm_report(session), 0);

    on(kSubscribe, [&](call&) {
        on(kSubscribe, nullptr);
        std::thread([&] { EXPECT_EQ(qx_start_human_face_alarm_report(&record), nullptr); }).join();
    });
    EXPECT_NE(qx_start_human_face_alarm_report(&record), nullptr);
    EXPECT_EQ(calls(kSubscribe).size(), 2U);

    record.device = logged_in().handle;
    EXPECT_NE(qx_start_human_face_alarm_report(&record), nullptr);
}

TEST_F(FaceReport, PassesOnStatusesAndTheReportsThatNeedNoConversion) {
    for (const uint64_t code : {0, 1, 2, 3}) send(subscription, 8, 16, code);
    EXPECT_THAT(reports.take(), ElementsAre(status("success"), status("fail")));
    for (const uint8_t type : bytes{1, 2, 6}) {
        EXPECT_THAT(convert(text("raw"), type), ElementsAre(described(type, 9) + "raw"));
        EXPECT_THAT(convert(text(""), type), IsEmpty());
    }
    const wire sound = joined({header(1, 2), item_header(0)});
    for (const uint8_t type : bytes{3, 4, 5, 7}) EXPECT_THAT(convert(sound, type), IsEmpty());
}

TEST_F(FaceReport, EachVersionAddsToAFace) {
    const wire head = item_header(0, 120)
                          .f32(72, 25.9F)
                          .f32(76, 200)
                          .f32(92, -1.9F)
                          .f32(96, 3)
                          .f32(100, 4)
                          .f32(104, 5)
                          .f32(108, 6);
    const wire face = item(head, "one", "two!", "0123456789", "back");
    const std::string v2 = R"("Score": 200, "Image2": "b25l", "Image3": "dHdvIQ==")";
    const std::string v3 = v2 + R"(, "Feature": "MDEyMzQ1Njc=")";
    const std::string v4 = v3 + R"(, "Image4": "YmFjaw==")";
    const std::string v5 = v4 + R"(, "FaceAttr": {"Age": 25, "Beauty": -56, "Race": -1,
        "Expression": 3, "Gender": 4, "GlassType": 5, "MouthMask": 6, "bFAttr": true})";
    EXPECT_THAT(convert(joined({header(1, 1), face})), IsEmpty());
    int version = 2;
    for (const std::string& members : {v2, v3, v4, v5}) {
        EXPECT_THAT(convert(joined({header(1, version), face})),
                    ElementsAre(faces(version, snap(members))));
        ++version;
    }
}

TEST_F(FaceReport, GivesFacesThenObjectsAndSharesTheLastItemsBackground) {
    const wire report = joined({
        header(5, 4, true),
        item(item_header(1), "one", "skip", "skip"),
        item(item_header(0), "", "", "abc"),
        item(item_header(6), "two", "", "", "own"),
        item(item_header(7), "skip", "", "", "skip"),
        item(item_header(0), "all"),
    });
    EXPECT_THAT(
        convert(report),
        ElementsAre(
            faces(4, snap(R"("Score": 200, "Image4": "YWxs")")),
            objects(4, snap(R"("Type": 1, "ObjectImage": "b25l", "Background": "YWxs")") + "," +
                           snap(R"("Type": 6, "ObjectImage": "dHdv", "Background": "b3du")") + "," +
                           snap(R"("Type": 7, "Background": "YWxs")"))));

    for (size_t length = 0; length < report.size(); ++length) {
        EXPECT_THAT(convert(wire(bytes(report.data(), report.data() + length))), IsEmpty())
            << length;
    }

    reports.reaction = [&](const std::string&) { qx_stop_human_face_alarm_report(session); };
    EXPECT_EQ(convert(report).size(), 1U);
}

TEST_F(FaceReport, MapsAnObjectsTypeByItsMode) {
    const std::array<int, 3> cases[] = {{9, 0, 9}, {3, 1, 3}, {4, 1, 4}, {2, 1, 7},
                                        {3, 2, 5}, {4, 2, 6}, {5, 2, 7}, {3, 3, 7}};
    for (const auto& [type, mode, mapped] : cases) {
        EXPECT_EQ(first_of(joined({header(1, 2), item_header(type).u8(57, mode)}))["Type"], mapped);
    }
}

TEST_F(FaceReport, ReadsOddValuesAsZero) {
    for (const float age : {NAN, INFINITY, 3e9F, -3e9F}) {
        const wire report = joined({header(1, 5), item_header(0).f32(72, age)});
        EXPECT_EQ(first_of(report)["FaceAttr"]["Age"], 0) << age;
    }

    // What follows a short header is not part of it, and a negative length is none.
    const Json::Value face = first_of(joined(
        {header(1, 5), wire(20).u32(0, 20).u32(8, 99).u32(12, -1).u32(16, 7), wire(99, 0x41)}));
    EXPECT_EQ(face["SnapId"], 7);
    EXPECT_EQ(face["Score"], 0);
    EXPECT_EQ(face["FaceAttr"]["Age"], 0);

    // 2^32 seconds after 1970.
    const wire endless = joined({header(1, 2), item_header(0).time(44, 106, 2, 7, 6, 28, 16)});
    EXPECT_EQ(first_of(endless)["EndTime"], 1714550400);

    // Month 0 counts as the December before, 2024-12-31 08:00:00.
    const wire month_zero = joined({header(1, 2), item_header(0).time(36, 25, 0, 31, 8, 0, 0)});
    EXPECT_EQ(first_of(month_zero)["StartTime"], 1735632000);
}

// Tiny faces and objects that all repeat a background, then as many bytes as the size asks for.
wire crowd(int32_t items, size_t size = 0) {
    std::vector<wire> parts(items, wire(4).u32(0, 4));
    for (size_t i = 0; i < parts.size(); i += 3) parts[i] = item_header(1, 60);
    parts.insert(parts.begin(), header(items + 1, 2, true));
    parts.push_back(item(item_header(0), std::string(3000, 'b')));
    const wire report = joined(parts);
    return joined({report, wire(size > report.size() ? size - report.size() : 0)});
}

TEST_F(FaceReport, DropsAReportWhoseTextWouldPassSixteenTimesItsSize) {
    const auto text_size = [&](const wire& report) {
        size_t size = 0;
        for (int type = 1; const std::string& delivered : convert(report)) {
            size += delivered.size() - described(type++, 2).size();
        }
        return size;
    };
    const size_t text = text_size(crowd(30, 1 << 20));
    ASSERT_GT(text, 16 * crowd(30).size());
    EXPECT_EQ(text_size(crowd(30, (text + 15) / 16)), text);
    EXPECT_THAT(convert(crowd(30, (text + 15) / 16 - 1)), IsEmpty());
}

TEST_F(FaceReport, DropsAReportWhoseSizesLie) {
    const wire lies[] = {
        crowd(1000),
        joined({header(1, 2).u32(0, 0xFFFFFFFF), item_header(0)}),
        joined({header(INT32_MAX, 2), item_header(0)}),
        joined({header(INT32_MIN, 2, true), item_header(0)}),
        joined({header(INT32_MAX, 2), item_header(0).u32(0, 0)}),
        joined({header(1, 2), item_header(0).u32(0, 3)}),
        joined({header(1, 2), item_header(0).u32(0, 0xFFFFFFF0)}),
        joined({header(1, 4), item_header(0).u32(8, INT32_MAX).u32(12, INT32_MAX).u32(64, 2)}),
    };
    for (const wire& lie : lies) EXPECT_THAT(convert(lie), IsEmpty()) << &lie - lies;
}

TEST_F(FaceReport, ParametersGoOutAndRepliesComeBackUnchanged) {
    record.on_data.reply = [](const char* json, int32_t length, void* user) {
        static_cast<inbox*>(user)->add(std::string(json, length));
    };
    ASSERT_NE(qx_start_human_face_param(&record), nullptr);
    const session_handle second = qx_start_human_face_param(&record);
    const call channel = last("QXNetStartAlarmParamInfo");
    EXPECT_TRUE(wire(280).pointers({0, 8, 16}).matches(channel.record));

    const char* json = "{} and more";
    answer("QXNetSendAlarmParamJson", 0);
    EXPECT_EQ(qx_send_human_face_param(second, json, 2), 0);
    EXPECT_EQ(qx_send_human_face_param(second, json, 0), 0);
    EXPECT_EQ(qx_send_human_face_param(second, json, -1), 0);
    EXPECT_EQ(qx_send_human_face_param(second, nullptr, 2), 0);
    EXPECT_EQ(qx_send_human_face_param(session, json, 2), -1);
    const auto sent = calls("QXNetSendAlarmParamJson");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].args[0], channel.handle);
    EXPECT_TRUE(wire(272).address(0, json).u32(8, 2).matches(sent[0].record));

    send(channel, 0, 16, json, 6);
    EXPECT_THAT(reports.take(), ElementsAre("{} and"));
}

}  // namespace
}  // namespace test
