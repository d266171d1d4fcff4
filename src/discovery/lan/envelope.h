// The envelope around what concerns one device: X25519, HKDF-Expand and AES-256-GCM.
//
//   key form   0xB0, the raw public key (32)
//   blob       0xB0, the ciphertext, the IV (12), the tag (16)
#pragma once

#include <openssl/ossl_typ.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/secret.h"

namespace qx::lan {

// A job's key for one round. Like all of this file it throws only when libcrypto itself fails.
class key_pair {
public:
    static key_pair generate_key_pair();
    explicit key_pair(const secret& private_key);

    std::string public_form() const;

    // The shared secret; nothing for a key form that is too short or of low order.
    std::optional<secret> agree(byte_view peer_form) const;

    // Nothing when the peer's key is unusable or the plaintext is more than a device takes.
    std::optional<std::string> seal(byte_view peer_form, byte_view plaintext) const;

    // Nothing unless the blob was sealed between the two keys and is unchanged.
    std::optional<secret> open(byte_view peer_form, byte_view blob) const;

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
};

secret hkdf_expand(byte_view key, std::string_view info, size_t size);

// Proves the password to a device that set the challenge.
secret update_digest(const secret& password, std::string_view challenge);

// At most 1024 bytes; none for a text that is not base64.
std::string multicast_base64_decode(std::string_view text);

}  // namespace qx::lan
