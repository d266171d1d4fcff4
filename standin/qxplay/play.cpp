/*
 * Gives access to the one simulated library that the QXPlay functions share, and answers those
 * that belong to no port. Each function turns its arguments into a request and gets its result
 * through play(), which the functions with a port use as well. The volume is the one value kept
 * here.
 */
#include "qxplay/play.h"

#include <atomic>

#include "platform/qxplay.h"

namespace standin {

library& play() {
    return never_destroyed<library>();
}

control* QXPlayStandIn() {
    return &play();
}

}  // namespace standin

using namespace standin;

namespace {

// Atomic, since no lock guards it here. It starts at 50, and a deinit leaves it as it was.
std::atomic<int32_t> play_volume = 50;

}  // namespace

int32_t qx::QXPlayInitPlayLib(int32_t mode, int32_t option1, int32_t option2) {
    return play().answer(request(__func__, mode, option1, option2), 0);
}

int32_t qx::QXPlayDeinitPlayLib() {
    play().shut_down();
    return play().answer(request(__func__), 0);
}

int32_t qx::QXPlaySetMaxHardwareDecodeNumber(int32_t number) {
    return play().answer(request(__func__, number), 0);
}

int32_t qx::QXPlayRegisterPlayInfo(const play_info_record* record) {
    return play().answer(request(__func__, record)
                             .text(record->aec_model1_file)
                             .text(record->aec_model2_file)
                             .text(record->aec_model_key),
                         0);
}

int32_t qx::QXPlayInitLog(const play_log_record* record) {
    return play().answer(request(__func__, record).text(record->directory), 0);
}

int32_t qx::QXPlayGetPlayVolume() {
    return play().answer(request(__func__), play_volume);
}

int32_t qx::QXPlaySetPlayVolume(int32_t volume) {
    return play().answer_with(request(__func__, volume), [&] {
        play_volume = volume;
        return 0;
    });
}
