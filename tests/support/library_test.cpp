#include "support/library_test.h"

#include <json/reader.h>
#include <json/writer.h>

#include <random>

namespace test {
namespace {

inbox log_lines;

void on_log(const char* line, void*) {
    constexpr size_t kTimePrefix = 22;
    log_lines.add(line + kTimePrefix);
}

std::array<standin::control*, 2> stand_ins() {
    return {standin::QXNetStandIn(), standin::QXPlayStandIn()};
}

}  // namespace

void library_test::SetUp() {
    standin::QXNetStandIn()->choose(qxnet_model());
    const init_log_ex_record log{nullptr, on_log};
    qx_init_log_ex(&log);
    log_lines.take();
    ASSERT_EQ(qx_sdk_wrapper_init(nullptr), 0);
    for (auto* library : stand_ins()) {
        library->simulate(false);
        library->observe([this](call& made) { record(made); });
    }
}

void library_test::TearDown() {
    EXPECT_EQ(qx_sdk_wrapper_uninit(), 0);
    for (auto* library : stand_ins()) {
        library->observe(nullptr);
        EXPECT_THAT(library->open_handles(), IsEmpty());
        EXPECT_THAT(library->take_misuses(), IsEmpty());
    }
}

void library_test::simulate() {
    for (auto* library : stand_ins()) library->simulate(true);
}

void library_test::on(const std::string& operation, std::function<void(call&)> hook) {
    const std::lock_guard lock(mutex_);
    hooks_[operation] = std::move(hook);
}

void library_test::answer(const std::string& operation, int64_t result) {
    on(operation, [result](call& made) { made.result = result; });
}

std::vector<call> library_test::calls(const std::string& operation) {
    const std::lock_guard lock(mutex_);
    std::vector<call> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [&](const call& made) { return made.name == operation; });
    return found;
}

call library_test::last(const std::string& operation) {
    const auto found = calls(operation);
    if (found.empty()) throw std::logic_error(operation + " was not called");
    return found.back();
}

texts library_test::take_calls() {
    texts names;
    for (const call& made : take_whole_calls()) names.push_back(made.name);
    return names;
}

std::vector<call> library_test::take_whole_calls() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
}

texts library_test::take_log() {
    return log_lines.take();
}

void library_test::record(call& made) {
    std::unique_lock lock(mutex_);
    calls_.push_back(made);
    const std::array hooks{hooks_[""], hooks_[made.name]};
    lock.unlock();
    for (const auto& hook : hooks) {
        if (hook) hook(made);
    }
}

temporary_directory::temporary_directory() {
    do {
        path_ = std::filesystem::temp_directory_path() /
                ("qx-test-" + std::to_string(std::random_device()()));
    } while (!std::filesystem::create_directory(path_));
}

temporary_directory::~temporary_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Json::Value parsed(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

std::string styled(const std::string& text) {
    return Json::writeString(Json::StreamWriterBuilder(), parsed(text));
}

std::string compact(const std::string& text) {
    return compact(parsed(text));
}

std::string compact(const Json::Value& value) {
    return Json::FastWriter().write(value);
}

}  // namespace test
