/*
 * Lets the application find the simulated recorder and give it a new address. A search comes in
 * two forms: one reports once and ends before its call returns, the other has a handle and reports
 * again and again. Both build their report from the same atomic address, so a change made between
 * two reports shows in the next one.
 */
#include <array>
#include <bit>

#include "common/text.h"
#include "platform/qxnet_search.h"
#include "qxnet/recorder.h"

using namespace standin;
using namespace std::chrono_literals;

namespace {

constexpr std::array<uint8_t, 4> kFactoryAddress = {192, 0, 2, 10};

// Atomic because searches may read it on one thread while another changes it. The four parts are
// held in memory order, so casting back gives them in the order they are written, whatever the
// machine's byte order.
std::atomic<uint32_t> recorder_address{std::bit_cast<uint32_t>(kFactoryAddress)};

void report_recorder(qx::search_result_callback on_result, void* user) {
    std::string address;
    for (const uint8_t part : std::bit_cast<std::array<uint8_t, 4>>(recorder_address.load())) {
        if (!address.empty()) address += '.';
        address += std::to_string(part);
    }
    // The extra 32 bytes hold the text that follows the fixed part. put_text copies no terminator,
    // so each text is ended by the zeros already there.
    bytes info(qx::kSearchedDeviceFixedSize + 32);
    put_text(info, 0, address);
    put_text(info, 52, "255.255.255.0");
    put<uint32_t>(info, 116, 9000);  // the media port
    put<uint32_t>(info, 124, 2);     // a static address
    put_text(info, 204, "Simulated recorder");
    put_text(info, 240, "02-00-00-00-00-01");
    put<uint32_t>(info, 276, kRecorderChannels);
    put_text(info, qx::kSearchedDeviceFixedSize, "SIM0001");
    // The info is freed on return, so the callback must copy what it needs.
    on_result(reinterpret_cast<const char*>(info.data()), user);
}

// Having no handle that could outlive it, the search is over when its call returns.
int32_t search_once(call made, qx::search_result_callback on_result, void* user) {
    return net().answer_with(std::move(made), [&] {
        // When nothing is simulated the call still succeeds, but the callback isn't called at all,
        // not even with null.
        if (!net().simulating()) return 1;
        // The callbacks run on another thread, as they would in a lasting search. Joining it keeps
        // the captured references valid, but a callback that waits for the calling thread would
        // hang.
        std::thread([&] {
            report_recorder(on_result, user);
            // A null result tells the application that the search is over.
            on_result(nullptr, user);
        }).join();
        return 1;
    });
}

// Each run reports and then posts the next one a second later. Unlike search_once it never sends a
// null result.
void keep_searching(uint64_t search, qx::search_result_callback on_result, void* user,
                    std::chrono::milliseconds delay) {
    const auto find = [=] {
        report_recorder(on_result, user);
        keep_searching(search, on_result, user, 1s);
    };
    net().post(search, find, delay);
}

}  // namespace

int32_t qx::QXNetSearchDev(const search_dev_record* record) {
    return search_once(request(__func__, record), record->on_result, record->user);
}

int32_t qx::QXNetSearchDevPoint2Point(const search_dev_p2p_record* record) {
    return search_once(request(__func__, record), record->on_result, record->user);
}

uint64_t qx::QXNetStartSearchDevice(const start_search_record* record) {
    // A search belongs to no connection, so it is opened with open and not with open_on.
    return net().open(request(__func__, record).text(record->start_ip).text(record->stop_ip),
                      [&](uint64_t search) {
                          keep_searching(search, record->on_result, record->user, 0s);
                          return true;
                      });
}

int32_t qx::QXNetStopSearchDevice(uint64_t* search) {
    return net().close(request(__func__, search), *search);
}

int32_t qx::QXNetSetNewDevInfoEx(const new_dev_info_record* record) {
    return net().answer_with(request(__func__, record), [&] {
        // A local copy, because a failed exchange writes the present address into it.
        uint32_t current = record->original_ip;
        const bool allowed = qx::text_of(record->user) == kRecorderUser &&
                             qx::text_of(record->password) == kRecorderPassword;
        // The address changes only if it still equals the original the caller named. Comparing and
        // storing are one step, so no other change can slip in between. With a wrong user or
        // password the exchange isn't tried.
        return allowed && recorder_address.compare_exchange_strong(current, record->change_ip);
    });
}
