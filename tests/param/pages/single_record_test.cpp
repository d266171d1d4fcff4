// The pages that are one record and its table: e-mail, and the key and board id.
#include "support/page_test.h"

namespace test {
namespace {

class SingleRecord : public page_test {
protected:
    // The answer has the table's keys, and a set changes its fields and no more.
    void expect_page(int code, const record_table& table) {
        wire record = table.sample(2);
        settings[code].main = record.u32(0, record.size());
        EXPECT_EQ(query(code, kDefaults), compact(table.answer(record)));

        const wire other = table.sample(3);
        ASSERT_EQ(set(code, table.answer(other)), 0);
        const sent set = take_one(code);
        EXPECT_TRUE(table.overlay(record, other).matches(set.main->content()));
        EXPECT_THAT(set.records, IsEmpty());
    }
};

TEST_F(SingleRecord, NetEmail) {
    expect_page(514, {264, R"(4 t36 SMTP; 40 t36 SendEmail; 76 t36 SendEmailPW; 112 t36 RecvEmail_0
        148 t36 RecvEmail_1; 184 t36 RecvEmail_2; 220 u32 Port; 224 u8 EmailSwitch; 225 u8 SSLSwitch
        226 u8 intervaltime; 228 t36 username)"});
    EXPECT_TRUE(wire(56).u32(0, 514).pointers({16}).u32(24, 264).matches(
        last("QXNetQueryDefaultParamEx").record));
}

TEST_F(SingleRecord, NewNetEmail) {
    expect_page(813,
                {912, R"(4 u8 EnReceivePasswd[3]; 7 u8 StreamType; 8 t128 SMTP; 136 t128 SendEmail
        264 t128 SendEmailPW; 392 t128 RecvEmail_0; 520 t128 RecvEmail_1; 648 t128 RecvEmail_2
        776 u32 Port; 780 u8 EmailSwitch; 781 u8 SSLSwitch; 782 u8 intervaltime; 784 t128 username)"});
    EXPECT_TRUE(wire(56).u32(0, 813).pointers({16}).u32(24, 912).matches(
        last("QXNetQueryDefaultParamEx").record));
}

TEST_F(SingleRecord, KeyIDBoardID) {
    expect_page(582, {32, "4 u32 KeyID; 8 t16 BoardID; 24 u8 DeviceType"});
    const call asked = last("QXNetQueryParam");
    EXPECT_TRUE(wire(64).u32(0, 582).u64(16, 32).pointers({8, 24, 48}).matches(asked.record));
    EXPECT_TRUE(wire(32).u32(0, 32).matches(asked.targets.at(8)));

    ASSERT_EQ(set(582, parsed(R"({"BoardID": "0123456789abcdefghij"})")), 0);
    EXPECT_TRUE(wire(*settings[582].main)
                    .fill(4, 21)
                    .text(8, "0123456789abcde")
                    .matches(take_one(582).main->content()));

    for (const auto& [first, length] :
         {std::pair(0x1F, 0U), {0x20, 16}, {0x7E, 16}, {0x7F, 0}, {0xFF, 0}}) {
        settings[582].main->u8(8, first);
        EXPECT_EQ(parsed(query(582))["BoardID"].asString().size(), length) << first;
    }
    settings[582].query_result = 2;
    EXPECT_EQ(query(582, kDefaults), "-18");
}

// JSON cannot carry a text that is not UTF-8, so a device's own bytes stand for its answer when it
// comes back; they still go out as a text of their field does, cut where the field needs a zero.
TEST_F(SingleRecord, ADevicesOwnTextSetBackKeepsItsBytesWithinItsFieldsRules) {
    using namespace std::string_literals;
    const std::string b2(15, '\xB2');
    const struct {
        int code;
        size_t size, offset, width;
        std::string stored, sent;
    } cases[] = {
        // The board id always ends with a zero byte.
        {582, 32, 8, 16, "A" + b2, "A" + b2.substr(1) + "\0"s},
        {582, 32, 8, 16, "0123456789abcdef", "0123456789abcde\0"s},
        {582, 32, 8, 16, "A\xB2\0zz"s, "A\xB2"},
        // A text of the mail server's width needs none.
        {514, 264, 4, 36, "\xB4\xF3" + std::string(34, 'x'), "\xB4\xF3" + std::string(34, 'x')},
        {514, 264, 4, 36, "S\xC3\0zz"s, "S\xC3"},
        {514, 264, 4, 36, "Mail", "Mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings[c.code].main = wire(c.size).u32(0, c.size).text(c.offset, c.stored);
        ASSERT_EQ(set(c.code, parsed(query(c.code))), 0);
        EXPECT_TRUE(wire(*settings[c.code].main)
                        .fill(c.offset, c.width)
                        .text(c.offset, c.sent)
                        .matches(take_one(c.code).main->content()));
    }
}

}  // namespace
}  // namespace test
