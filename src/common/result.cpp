#include "common/result.h"

#include <utility>

#include "common/words.h"

namespace qx {
namespace {

constexpr word<qx_error_code> log_words[] = {
    {"qx_parse_json_error", qx_parse_json_error},
    {"qx_file_not_found", qx_file_not_found},
    {"qx_file_access_error", qx_file_access_error},
    {"qx_need_input_password", qx_need_input_password},
    {"qx_parse_ptz_param_error", qx_parse_ptz_param_error},
    {"qx_need_login_first", qx_need_login_first},
    {"qx_invalid_argument", qx_invalid_argument},
    {"qx_hk_mp4_file", qx_hk_mp4_file},
    {"qx_unknown_mp4_file", qx_unknown_mp4_file},
    {"qx_decode_failed", qx_decode_failed},
    {"qx_frame_check_crc_failed", qx_frame_check_crc_failed},
};

}  // namespace

const char* log_word(qx_error_code code) noexcept {
    return word_of(log_words, code, "qx_unknown_error");
}

qx_error_code play_open_result_map(int32_t open_result) noexcept {
    switch (open_result) {
        case 0:
            return qx_success;
        case -2:
            return qx_file_not_found;
        case -3:
            return qx_file_access_error;
        case -4:
            return qx_need_input_password;
        case -5:
            return qx_hk_mp4_file;
        case -6:
            return qx_unknown_mp4_file;
        default:
            return qx_unknown_error;
    }
}

qx_error_code copy_out(std::string_view text, char* buffer, int64_t size) noexcept {
    if (!buffer || text.empty() || std::cmp_greater_equal(text.size(), size)) {
        return qx_buffer_too_small;
    }
    buffer[text.copy(buffer, text.size())] = '\0';
    return qx_success;
}

}  // namespace qx
