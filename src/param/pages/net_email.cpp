/*
 * Maps two mail settings records between device bytes and JSON, the second with wider text fields
 * and a few bytes of its own. Each factory hands a table of offsets and keys to a record_page, so
 * the two pages differ only in their table and their code.
 */
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field email_fields[] = {
    text(4, 36, "SMTP"),
    text(40, 36, "SendEmail"),
    text(76, 36, "SendEmailPW"),
    text(112, 36, "RecvEmail_0"),
    text(148, 36, "RecvEmail_1"),
    text(184, 36, "RecvEmail_2"),
    u32(220, "Port"),
    u8(224, "EmailSwitch"),
    u8(225, "SSLSwitch"),
    u8(226, "intervaltime"),
    text(228, 36, "username"),
};
constexpr layout email_layout{264, email_fields};

constexpr field new_email_fields[] = {
    u8(4, "EnReceivePasswd").array(3),
    u8(7, "StreamType"),
    text(8, 128, "SMTP"),
    text(136, 128, "SendEmail"),
    text(264, 128, "SendEmailPW"),
    text(392, 128, "RecvEmail_0"),
    text(520, 128, "RecvEmail_1"),
    text(648, 128, "RecvEmail_2"),
    u32(776, "Port"),
    u8(780, "EmailSwitch"),
    u8(781, "SSLSwitch"),
    u8(782, "intervaltime"),
    text(784, 128, "username"),
};
// The size has to reach the end of the last field: "username" starts at 784 and takes 128 bytes,
// which gives 912.
constexpr layout new_email_layout{912, new_email_fields};

}  // namespace

page_ptr make_net_email() {
    return std::make_unique<record_page>(single_record_form(514, email_layout.size()),
                                         email_layout);
}

page_ptr make_new_net_email() {
    return std::make_unique<record_page>(single_record_form(813, new_email_layout.size()),
                                         new_email_layout);
}

}  // namespace qx
