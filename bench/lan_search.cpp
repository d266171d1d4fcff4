// How long an application waits for a search's list after the time-out. Unlike the other figures
// these are wall-clock times, since the work is on the job's own thread.
#include <lan_labels.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <chrono>
#include <future>
#include <memory>

#include "rig.h"
#include "support/lan.h"

namespace bench {
namespace {

namespace pb = test::pb;
using clock = std::chrono::steady_clock;

constexpr size_t kDevices = 1000;

// A simulated device with the plaintext that it seals anew for each request.
struct camera {
    test::lan_device device;
    std::string answer;
};

std::string search_answer(size_t number) {
    const std::string serial = std::to_string(100000000000 + number);
    const std::string ip =
        "10.0." + std::to_string(number % 4) + "." + std::to_string(1 + number / 4);
    const std::string info =
        pb::bytes(1, "camera") + pb::bytes(2, "V1.2.3.4_240501") +
        pb::bytes(3, "Camera " + std::to_string(number)) + pb::bytes(4, serial) +
        pb::bytes(5, "eth0") + pb::bytes(6, "116") + pb::bytes(7, "P2P-ID-" + serial) +
        pb::number(8, 1) + pb::number(13, 1) + pb::bytes(14, ip) + pb::bytes(15, "255.255.0.0") +
        pb::bytes(16, "10.0.0.254") + pb::bytes(17, "10.0.0.253") + pb::number(19, 80) +
        pb::number(22, 1) + pb::bytes(31, serial) + pb::number(100, 9000) + pb::number(101, 554);
    return pb::bytes(2, pb::bytes(1, info));
}

const std::vector<camera>& cameras() {
    // Made on the first call and shared by both benchmarks, so the library and libcrypto work on
    // the same answers.
    static const auto all = [] {
        std::vector<camera> made;
        for (size_t i = 0; i < kDevices; ++i) {
            made.push_back({test::lan_device("camera " + std::to_string(i)), search_answer(i)});
        }
        return made;
    }();
    return all;
}

struct search_outcome {
    size_t reported;
    std::chrono::duration<double> wait;
};

// Receives the search's callbacks. The count is a plain integer, so it may be read only after the
// future is ready: setting the promise makes the earlier increments visible to the waiting thread.
struct listener {
    static void on_device(const char* json, void* user) {
        auto& self = *static_cast<listener*>(user);
        // Null closes the list. The time is taken here, in the callback, so the waiting thread's
        // wake-up does not count.
        if (!json) return self.closed.set_value(clock::now());
        ++self.reported;
    }

    size_t reported = 0;
    std::promise<clock::time_point> closed;
};

// Nothing when a busy machine has made the devices late.
std::optional<search_outcome> search_for(std::chrono::milliseconds timeout) {
    // Fetched before the clock starts, since the first call makes all the devices.
    const std::vector<camera>& devices = cameras();
    test::private_lan lan;
    listener application;
    auto closed = application.closed.get_future();
    const std::string json = R"({"timeout": )" + std::to_string(timeout.count()) + "}";

    // The job's own wait begins a little later, which counts against the library.
    const auto timed_out = clock::now() + timeout;
    // Declared after the network and the listener, so it is destroyed before them. The job is thus
    // stopped while its user pointer is still valid, on the early return too.
    const std::unique_ptr<qx_multi_job, int32_t (*)(multi_job_handle)> job(
        qx_start_multi_search(json.c_str(), listener::on_device, &application),
        qx_stop_multi_search);
    const auto paths = lan.receive_round();
    // Spreads the devices evenly over the requests received. Each answer is sealed to the key of
    // the request that it replies to, so the two must stay paired.
    for (size_t i = 0; i < devices.size(); ++i) {
        const test::lan_request& request = paths[i % paths.size()];
        lan.reply(request, devices[i].device.answer(request.sender_key(), devices[i].answer));
    }
    // Some replies may have come after the time-out, and the count and the wait would then say
    // nothing about the library.
    if (clock::now() > timed_out) return std::nullopt;

    const auto wait = closed.get() - timed_out;
    return search_outcome{application.reported, wait};
}

void search_by_library(benchmark::State& state) {
    for (auto _ : state) {
        // A second is enough on an idle machine. If the replies were late, one more try gets ten
        // seconds, and value() throws if that fails as well.
        auto outcome = search_for(std::chrono::seconds(1));
        if (!outcome) outcome = search_for(std::chrono::seconds(10));
        // The wait alone is reported as the iteration's time, which leaves out the time-out and
        // the sealing of the replies.
        state.SetIterationTime(outcome.value().wait.count());
        state.counters["unreported"] = static_cast<double>(kDevices - outcome->reported);
    }
}

// X25519, the first block of HKDF-Expand, and AES-256-GCM. Empty unless all is well.
std::string open_reply(EVP_PKEY* own_key, byte_view key_form, byte_view blob) {
    std::array<uint8_t, 32> shared{}, key{};
    size_t size = shared.size();
    // Byte 0 of the key form is not part of the key, so the 32 key bytes start at 1.
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, &key_form[1], 32);
    EVP_PKEY_CTX* agreement = EVP_PKEY_CTX_new(own_key, nullptr);
    EVP_PKEY_derive_init(agreement);
    EVP_PKEY_derive_set_peer(agreement, peer);
    EVP_PKEY_derive(agreement, shared.data(), &size);
    EVP_PKEY_CTX_free(agreement);
    EVP_PKEY_free(peer);

    // HKDF-Expand ends the input of its first block with the counter byte 1. That block is 32
    // bytes with SHA-256, just the length of an AES-256 key.
    const byte_view label = qx::as_bytes(QX_LAN_LABEL_A "\x01");
    HMAC(EVP_sha256(), shared.data(), 32, label.data(), label.size(), key.data(), nullptr);

    // A blob is one leading byte, the ciphertext, a 12-byte nonce and a 16-byte tag, so 1 + 12 +
    // 16 = 29 bytes are not text. The blob has to be at least that long.
    std::string plaintext(blob.size() - 29, '\0');
    auto* out = reinterpret_cast<uint8_t*>(plaintext.data());
    auto tag = load<std::array<uint8_t, 16>>(blob.last(16));
    int written = 0;
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    // The last 28 bytes are the nonce and the tag. GCM takes a 12-byte nonce unless told
    // otherwise, so only the first 12 of them are read.
    EVP_DecryptInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), blob.last(28).data());
    EVP_DecryptUpdate(cipher, out, &written, &blob[1], static_cast<int>(plaintext.size()));
    EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    // The tag is checked here, after the text has been written, so a mismatch has to discard what
    // is already in plaintext.
    if (EVP_DecryptFinal_ex(cipher, out, &written) <= 0) plaintext.clear();
    EVP_CIPHER_CTX_free(cipher);
    return plaintext;
}

void open_by_libcrypto(benchmark::State& state) {
    const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, noise(32).data(), 32),
        EVP_PKEY_free);
    // The public key overwrites bytes 1 to 32 and leaves the leading 0xB0 in place.
    byte_buffer key_form(33, 0xB0);
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(key.get(), &key_form[1], &size);

    std::vector<std::string> plaintexts, blobs;
    for (const auto& [device, answer] : cameras()) {
        // The device's id goes in front of the answer. The sealed form is expected to open to
        // exactly this text.
        plaintexts.push_back(pb::bytes(1, device.id()) + answer);
        blobs.push_back(device.seal(std::string(qx::as_text(key_form)), plaintexts.back()));
    }

    std::vector<std::string> opened(kDevices);
    for (auto _ : state) {
        for (size_t i = 0; i < kDevices; ++i) {
            opened[i] = open_reply(key.get(), qx::as_bytes(cameras()[i].device.key_form()),
                                   qx::as_bytes(blobs[i]));
        }
    }
    // Compared after the loop, so the check costs no measured time yet shows that the baseline
    // really opened every reply.
    require(opened == plaintexts, "libcrypto did not open the replies");
}

BENCHMARK(search_by_library)->Name("lan_search/library")->Iterations(1)->UseManualTime();
// Real time, since the library's side is a wall-clock wait and the ratio needs the same kind of
// clock on both.
BENCHMARK(open_by_libcrypto)->Name("lan_search/baseline")->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench
