// The behaviours of QXNet that its description allows, for tests that run under several.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "qx_standin_control.h"

namespace test {

struct named_model {
    const char* name;
    standin::model chosen;
};

using model_threads = standin::model::threads;
using start_callbacks = standin::model::start_callbacks;

inline const named_model kOwnThreads{"OwnThreads", {}};
inline const named_model kConnectionThread{"ConnectionThread",
                                           {.callbacks_on = model_threads::per_connection}};
inline const named_model kLateCallbacks{"LateCallbacks", {.start = start_callbacks::late}};
inline const named_model kCallbacksInsideStart{"InsideTheStart",
                                               {.start = start_callbacks::inside}};
inline const named_model kCallbacksOnCaller{"OnTheCallersThread",
                                            {.start = start_callbacks::inside_on_caller}};

// Where the test stages every callback itself, only the threads make a difference.
inline const named_model kThreadModels[] = {kOwnThreads, kConnectionThread};
inline const named_model kAllModels[] = {kOwnThreads, kConnectionThread, kLateCallbacks,
                                         kCallbacksInsideStart, kCallbacksOnCaller};

// A fixture under one thread of QXNet per connection, which runs the connection's callbacks and
// answers the calls made on it from other threads, which wait for it until QXNet gives up on them.
template <class Fixture>
class on_one_thread_per_connection : public Fixture {
protected:
    standin::model qxnet_model() const override { return kConnectionThread.chosen; }
};

inline void PrintTo(const named_model& model, std::ostream* to) {
    *to << model.name;
}

inline std::string model_name(const testing::TestParamInfo<named_model>& info) {
    return info.param.name;
}

// Names the cases of a model and a choice, by the model and the word for the choice.
inline auto model_and_choice(const char* when_true, const char* when_false) {
    return [=](const testing::TestParamInfo<std::tuple<named_model, bool>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? when_true : when_false);
    };
}

}  // namespace test
