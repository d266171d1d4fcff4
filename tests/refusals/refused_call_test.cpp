// QXNet and QXPlay refuse each call in turn.
#include "refusals/starts.h"

namespace test {
namespace {

// QXNet's result for a refusal, like a missing handle, is 0. That is QXPlay's for a success.
int64_t refusal_of(const std::string& operation) {
    return operation.starts_with("QXNet") || operation == "QXPlayCreatePlayInstance" ? 0 : -1;
}

class RefusedCall : public start_test, public testing::WithParamInterface<step> {
protected:
    // Refuses the step's call of that number, and notes which operation it was.
    fault refusing(int number, std::string& refused) {
        return [=, this, &refused](const std::function<void()>& body) {
            int count = 0;
            on_any([&](call& made) {
                if (count++ != number) return;
                refused = made.name;
                made.result = refusal_of(made.name);
            });
            body();
            on_any(nullptr);
        };
    }

    void refuse_each_call(const start_kind& kind, step faulty) {
        for (int number = 0;; ++number) {
            std::string refused;
            const bool started = live(kind, faulty, refusing(number, refused));
            const bool needed = faulty == step::start && std::ranges::count(kind.needs, refused);
            EXPECT_EQ(started, !needed) << refused;
            if (refused.empty()) return;
        }
    }
};

TEST_P(RefusedCall, FailsOnlyAStartThatNeedsItAndLeavesNothingBehind) {
    // A query or set of a page is over when its call returns.
    for (const start_kind& kind : start_kinds(GetParam() == step::start)) {
        // A refusal tells this page that the device lacks a group of keys, as its own test shows.
        if (kind.name == "Query511_1000" || kind.name == "Set511") continue;
        SCOPED_TRACE(kind.name);
        rehearse(kind);
        refuse_each_call(kind, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(, RefusedCall,
                         testing::Values(step::start, step::callbacks, step::stop, step::logout,
                                         step::destruction),
                         [](const auto& each) { return name_of(each.param); });

}  // namespace
}  // namespace test
