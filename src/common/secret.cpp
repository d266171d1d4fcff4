#include "common/secret.h"

#include <openssl/crypto.h>

namespace qx {

void wipe(mutable_bytes bytes) noexcept {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

secret::secret(std::string&& text) : bytes_(text.begin(), text.end()) {
    wipe(text);
}

secret::~secret() {
    wipe(bytes_);
}

}  // namespace qx
