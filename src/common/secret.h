// Passwords and keys. What holds one is wiped when it goes, so that no copy outlives its use.
#pragma once

#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qx {

// Unlike a plain fill, this is never left out for memory that is about to be freed.
void wipe(mutable_bytes bytes) noexcept;

inline void wipe(std::string& text) noexcept {
    wipe({reinterpret_cast<uint8_t*>(text.data()), text.size()});
}

template <size_t Width>
void wipe(char (&field)[Width]) noexcept {
    wipe({reinterpret_cast<uint8_t*>(field), Width});
}

// A key, a password or a text that holds one; wiped when it goes.
class secret {
public:
    explicit secret(size_t size) : bytes_(size) {}
    // Wipes the text that it takes.
    explicit secret(std::string&& text);
    secret(secret&&) noexcept = default;
    ~secret();

    uint8_t* data() noexcept { return bytes_.data(); }
    byte_view bytes() const noexcept { return bytes_; }
    std::string_view text() const noexcept { return as_text(bytes_); }

private:
    byte_buffer bytes_;
};

}  // namespace qx
