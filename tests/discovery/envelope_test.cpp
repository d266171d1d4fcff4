#include "discovery/lan/envelope.h"

#include <gtest/gtest.h>

#include "support/lan.h"

namespace test {
namespace {

using namespace qx::lan;
using qx::as_bytes;
using qx::secret;

TEST(Envelope, AgreesOnTheSecretOfRfc7748) {
    const key_pair alice(
        secret(from_hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")));
    const std::string bob =
        from_hex("B0 de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    EXPECT_EQ(alice.public_form(),
              from_hex("B0 8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    EXPECT_EQ(alice.agree(as_bytes(bob)).value().text(),
              from_hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"));
}

TEST(Envelope, ExpandsAsRfc5869Does) {
    const std::string key =
        from_hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
    EXPECT_EQ(hkdf_expand(as_bytes(key), from_hex("f0f1f2f3f4f5f6f7f8f9"), 42).text(),
              from_hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"
                       "34007208d5b887185865"));
}

TEST(Envelope, NoticesEveryChangeToABlobButOfItsFirstByte) {
    const key_pair job = key_pair::generate_key_pair();
    const lan_device device("one");
    const std::string blob = device.seal(job.public_form(), "hello");
    const auto opens = [&](const std::string& changed) {
        return job.open(as_bytes(device.key_form()), as_bytes(changed)).has_value();
    };
    for (size_t at = 0; at < blob.size(); ++at) {
        std::string flipped = blob;
        flipped[at] ^= 1;
        EXPECT_EQ(opens(flipped), at == 0) << at;
        EXPECT_FALSE(opens(blob.substr(0, at))) << at;
    }
}

TEST(Envelope, SealsNoMoreThanADeviceTakes) {
    const key_pair job = key_pair::generate_key_pair();
    const std::string peer = lan_device("one").key_form();
    EXPECT_EQ(job.seal(as_bytes(peer), qx::byte_buffer(1024)).value().size(), 1053u);
    EXPECT_FALSE(job.seal(as_bytes(peer), qx::byte_buffer(1025)));
}

TEST(Envelope, DecodesBase64UpToItsLimit) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YQAA", std::string("a\0\0", 3)},
        {"YQ", ""},
        {"Y*==", ""},
        {"====", ""},
        {to_base64(std::string(1024, 'x')), std::string(1024, 'x')},
        {to_base64(std::string(2000, 'x')), std::string(1024, 'x')},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(multicast_base64_decode(text), bytes) << text;
}

}  // namespace
}  // namespace test
