#include "common/secret.h"

#include <openssl/crypto.h>

#include "common/barrier.h"

namespace qx {

void wipe(mutable_bytes bytes) noexcept {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

secret::secret(std::string&& text) {
    // Also when the copy cannot be made: the text is freed unwiped by its owner otherwise.
    const at_exit wiped([&] { wipe(text); });
    bytes_.assign(text.begin(), text.end());
}

secret::~secret() {
    wipe(bytes_);
}

}  // namespace qx
