#include "discovery/lan/envelope.h"

#include <lan_labels.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "common/base64.h"

namespace qx::lan {
namespace {

constexpr uint8_t kMark = 0xB0;
constexpr size_t kKeySize = 32;
constexpr size_t kDigestSize = 32;
constexpr size_t kIvSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kBlobOverhead = 1 + kIvSize + kTagSize;
constexpr size_t kMaxRequest = 1024;
constexpr size_t kMaxReply = 1023;
constexpr size_t kMaxDecoded = 1024;

constexpr std::string_view kKeyLabel = QX_LAN_LABEL_A;
constexpr std::string_view kIvLabel = QX_LAN_LABEL_A QX_LAN_LABEL_B;

void check(bool succeeded) {
    if (!succeeded) throw std::runtime_error("libcrypto failed");
}

template <class Object>
std::unique_ptr<Object, void (*)(Object*)> own(Object* object, void (*release)(Object*)) {
    check(object != nullptr);
    return {object, release};
}

int length_of(byte_view bytes) {
    return static_cast<int>(bytes.size());
}

enum class direction { decrypt = 0, encrypt = 1 };

// Writes as many bytes as the input has. Encrypting writes the tag, decrypting tests it.
bool aes_gcm(direction way, const secret& shared, byte_view iv, byte_view input, uint8_t* output,
             byte_array<kTagSize>& tag) {
    secret key = hkdf_expand(shared.bytes(), kKeyLabel, kKeySize);
    const auto owner = own(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* cipher = owner.get();
    const auto pass_tag = [&](int command) {
        check(EVP_CIPHER_CTX_ctrl(cipher, command, length_of(tag), tag.data()) > 0);
    };

    int written = 0;
    check(EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), iv.data(),
                            static_cast<int>(way)) > 0);
    check(input.empty() ||
          EVP_CipherUpdate(cipher, output, &written, input.data(), length_of(input)) > 0);
    if (way == direction::decrypt) pass_tag(EVP_CTRL_GCM_SET_TAG);
    if (EVP_CipherFinal_ex(cipher, output, &written) <= 0) return false;
    if (way == direction::encrypt) pass_tag(EVP_CTRL_GCM_GET_TAG);
    return true;
}

}  // namespace

key_pair key_pair::generate_key_pair() {
    // Any 32 bytes are an X25519 private key.
    secret private_key(kKeySize);
    check(RAND_priv_bytes(private_key.data(), length_of(private_key.bytes())) > 0);
    return key_pair(private_key);
}

key_pair::key_pair(const secret& private_key)
    : key_(own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, private_key.bytes().data(),
                                            private_key.bytes().size()),
               EVP_PKEY_free)) {}

std::string key_pair::public_form() const {
    byte_array<1 + kKeySize> form{kMark};
    size_t size = kKeySize;
    check(EVP_PKEY_get_raw_public_key(key_.get(), &form[1], &size) > 0);
    return std::string(as_text(form));
}

std::optional<secret> key_pair::agree(byte_view peer_form) const {
    const byte_view raw = slice(peer_form, 1, kKeySize);
    if (raw.size() < kKeySize) return std::nullopt;
    const auto peer = own(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, raw.data(), kKeySize), EVP_PKEY_free);
    const auto context = own(EVP_PKEY_CTX_new(key_.get(), nullptr), EVP_PKEY_CTX_free);
    check(EVP_PKEY_derive_init(context.get()) > 0);

    secret shared(kKeySize);
    size_t size = kKeySize;
    if (EVP_PKEY_derive_set_peer(context.get(), peer.get()) <= 0 ||
        EVP_PKEY_derive(context.get(), shared.data(), &size) <= 0) {
        return std::nullopt;
    }
    return shared;
}

std::optional<std::string> key_pair::seal(byte_view peer_form, byte_view plaintext) const {
    if (plaintext.size() > kMaxRequest) return std::nullopt;
    const auto shared = agree(peer_form);
    if (!shared) return std::nullopt;

    // The IV travels in the blob, but a device may derive it too and insist on it.
    const secret iv = hkdf_expand(shared->bytes(), kIvLabel, kIvSize);
    byte_buffer blob(1 + plaintext.size(), kMark);
    byte_array<kTagSize> tag{};
    check(aes_gcm(direction::encrypt, *shared, iv.bytes(), plaintext, blob.data() + 1, tag));
    return std::string(as_text(blob)).append(iv.text()).append(as_text(tag));
}

std::optional<secret> key_pair::open(byte_view peer_form, byte_view blob) const {
    if (blob.size() < kBlobOverhead || blob.size() > kBlobOverhead + kMaxReply) return std::nullopt;
    const auto shared = agree(peer_form);
    if (!shared) return std::nullopt;

    const size_t size = blob.size() - kBlobOverhead;
    auto tag = load<byte_array<kTagSize>>(blob.last(kTagSize));
    secret plaintext(size);
    if (!aes_gcm(direction::decrypt, *shared, slice(blob, 1 + size, kIvSize), slice(blob, 1, size),
                 plaintext.data(), tag)) {
        return std::nullopt;
    }
    return plaintext;
}

secret hkdf_expand(byte_view key, std::string_view info, size_t size) {
    const auto owner = own(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY_CTX* context = owner.get();
    const byte_view label = as_bytes(info);
    secret output(size);
    check(EVP_PKEY_derive_init(context) > 0 &&
          EVP_PKEY_CTX_hkdf_mode(context, EVP_PKEY_HKDEF_MODE_EXPAND_ONLY) > 0 &&
          EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) > 0 &&
          EVP_PKEY_CTX_set1_hkdf_key(context, key.data(), length_of(key)) > 0 &&
          EVP_PKEY_CTX_add1_hkdf_info(context, label.data(), length_of(label)) > 0 &&
          EVP_PKEY_derive(context, output.data(), &size) > 0);
    return output;
}

secret update_digest(const secret& password, std::string_view challenge) {
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    secret digest(kDigestSize);
    check(EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) > 0 &&
          EVP_DigestUpdate(context.get(), password.bytes().data(), password.bytes().size()) > 0 &&
          EVP_DigestUpdate(context.get(), challenge.data(), challenge.size()) > 0 &&
          EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) > 0);
    return digest;
}

std::string multicast_base64_decode(std::string_view text) {
    const byte_view input = slice(as_bytes(text), 0, base64_size(kMaxDecoded));
    if (input.empty()) return {};
    byte_buffer output(input.size());
    // libcrypto counts the padding as bytes.
    const auto size = EVP_DecodeBlock(output.data(), input.data(), length_of(input)) -
                      std::count(input.begin(), input.end(), '=');
    if (size <= 0) return {};
    return std::string(as_text(output).substr(0, std::min<size_t>(size, kMaxDecoded)));
}

}  // namespace qx::lan
