// Every parameter page, for the registry. Their classes are private to their files.
#pragma once

#include <memory>

#include "param/page.h"

namespace qx {

using page_ptr = std::unique_ptr<CParamBase>;

page_ptr make_alarm_encode();
page_ptr make_alarm_io();
page_ptr make_alarm_motion();
page_ptr make_alarm_new_io();
page_ptr make_alarm_pir();
page_ptr make_boot_wizard();
page_ptr make_ch_live();
page_ptr make_default_param();
page_ptr make_devlog();
page_ptr make_drop_box_param();
page_ptr make_flood_light();
page_ptr make_ipc_set();
page_ptr make_json_page();
page_ptr make_key_id_board_id();
page_ptr make_live_channel_set();
page_ptr make_live_param();
page_ptr make_main_encode();
page_ptr make_mobile_encode();
page_ptr make_net_base();
page_ptr make_net_email();
page_ptr make_new_net_email();
page_ptr make_pelso_clo_sto();
page_ptr make_push();
page_ptr make_push_subscription();
page_ptr make_rec_config();
page_ptr make_rec_info();
page_ptr make_rec_plan();
page_ptr make_rec_plan_ipc();
page_ptr make_sub_encode();
page_ptr make_sys_inf_base();
page_ptr make_sys_inf_hdd();
page_ptr make_sys_param_dst();
page_ptr make_sys_param_user();
page_ptr make_video_set();

// Every JsonPage shares the sets that it has sent. This forgets them, and so their replies.
void ForgetJsonPageSets() noexcept;

}  // namespace qx
