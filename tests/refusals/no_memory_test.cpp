// Each allocation of the library fails in turn.
#include "refusals/starts.h"

namespace test {
namespace {

class NoMemory : public start_test, public testing::WithParamInterface<start_kind> {
protected:
    size_t fail_each_in(step faulty) {
        return fail_each_allocation([&](const fault& with) { live(GetParam(), faulty, with); });
    }
};

TEST_P(NoMemory, LeavesNothingBehindAndDamagesNoText) {
    rehearse(GetParam());
    // An asynchronous request is only handed on.
    EXPECT_EQ(fail_each_in(step::start) == 0, GetParam().name.starts_with("QXNetAsyncStart"));
    fail_each_in(step::callbacks);

    // What ends something has no way to fail, so it must not need memory at all.
    for (const step ending : {step::stop, step::logout, step::destruction}) {
        EXPECT_EQ(fail_each_in(ending), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(, NoMemory, testing::ValuesIn(start_kinds()),
                         [](const auto& each) { return each.param.name; });

}  // namespace
}  // namespace test
