// The messages of a device that describes itself in JSON.
#include "common/text.h"
#include "common/words.h"
#include "device/connection.h"
#include "device/messages.h"
#include "device/summaries.h"

namespace qx {
namespace {

using kind = alarm_kind;
using channel_abilities = json_ability_table::channel;

constexpr word<bool channel_abilities::*> ability_words[] = {
    {"Mainstream", &channel_abilities::main_stream},
    {"Substream", &channel_abilities::sub_stream},
    {"Mobilestream", &channel_abilities::mobile_stream},
    {"TalkHalf", &channel_abilities::talk_half},
    {"TalkFull", &channel_abilities::talk_full},
    {"Ptz", &channel_abilities::ptz},
    {"NewPtz", &channel_abilities::new_ptz},
    {"Fisheye", &channel_abilities::fisheye},
};

constexpr word<channel_state> connect_status_words[] = {
    {"Online", channel_state::online},
    {"Sleep", channel_state::asleep},
    {"Offline", channel_state::offline},
};

constexpr word<kind> record_flag_letters[] = {
    {"m", kind::motion}, {"i", kind::io},  {"p", kind::pir},        {"s", kind::smart},
    {"r", kind::record}, {"h", kind::hdd}, {"c", kind::lens_cover},
};

struct subtype {
    kind alarm;
    bool in_int_alarm = true;  // "alarm_state" knows them all
};

constexpr word<subtype> subtype_words[] = {
    {"video_tamper", {kind::vt}}, {"sod", {kind::smart_sod}}, {"lcd", {kind::smart_lcd}},
    {"pid", {kind::smart_pid}},   {"pd", {kind::smart_pd}},   {"fd", {kind::smart_fd}},
    {"sound", {kind::sound}},     {"pd_vd", {kind::pvd}},     {"cc", {kind::smart_cc}},
    {"cd", {kind::cd, false}},    {"qd", {kind::qd, false}},  {"lpd", {kind::lpd, false}},
    {"rsd", {kind::rsd, false}},  {"ad", {kind::ad, false}},
};

// Null, or an array or object with nothing in it.
bool is_blank(json::view value) {
    return value.value().empty();
}

channel_state state_of(json::view connect_status) {
    return code_of(connect_status_words, connect_status.text(), channel_state::unknown);
}

void add_abilities(channel_abilities& abilities, json::view words) {
    for (const json::view each : words) {
        if (const auto ability = code_of(ability_words, each.text())) abilities.** ability = true;
    }
}

void note_device_abilities(json_ability_table& abilities, json::view data) {
    abilities.new_record_detail = data["support_playback_new_rec_detail"].boolean();
    abilities.new_record_download = data["support_playback_new_rec_file_download"].boolean();
    abilities.ai_picture_report =
        data["support_ai_pic_report"].boolean() || !is_blank(data["device_preview_AI_item"]);
    const std::string talkback = data["talkback"].text();
    if (talkback == "TalkHalf") abilities.talk_half = true;
    if (talkback == "TalkFull") abilities.talk_full = true;
}

void note_channels(connection_state& state, json::view items) {
    for (size_t channel = 0; channel < std::min(items.size(), kMaxChannels); ++channel) {
        const json::view item = items[channel];
        fill_terminated(state.json_channel_table[channel].name, item["channel"].text());
        state.json_channel_table[channel].online = state_of(item["connect_status"]);
        add_abilities(state.json_abilities.channels[channel], item["ability"]);
    }
}

std::optional<size_t> channel_named(const connection_state& state, std::string_view name) {
    if (name.empty()) return 0;
    for (size_t channel = 0; channel < state.facts.channel_count; ++channel) {
        if (text_of(state.json_channel_table[channel].name) == name) return channel;
    }
    return std::nullopt;
}

// The three members of a channel's item that tell of alarms. Each says whether it was there.

bool note_record_flags(channel_alarms& row, json::view flags) {
    if (!flags.is_object()) return false;
    for (const auto& [letter, alarm] : record_flag_letters) {
        const json::view flag = flags[letter];
        row[alarm] = !flag.reads_as_text()                         ? alarm_level::none
                     : alarm == kind::record || flag.text() == "R" ? alarm_level::recording
                                                                   : alarm_level::raised;
    }
    return true;
}

bool note_alarm_states(channel_alarms& row, json::view states) {
    if (!states.is_array()) return false;
    row.clear(kind::smart_lcd, kind::ad);
    for (const json::view state : states) {
        const auto found = code_of(subtype_words, state["int_subtype"].text());
        if (found) row[found->alarm] = alarm_level::raised;
    }
    return true;
}

bool note_int_alarm(channel_alarms& row, json::view alarm) {
    if (!alarm.is_object()) return false;
    row.clear(kind::smart_lcd, kind::smart_cc);
    const auto found = code_of(subtype_words, alarm["int_subtype"].text());
    if (found && found->in_int_alarm) row[found->alarm] = raised_if(alarm["alarm_val"].boolean());
    return true;
}

struct touched_tables {
    bool status = false;
    bool alarms = false;
};

void note_channel_alarm(connection_state& state, json::view item, touched_tables& touched) {
    const auto channel = channel_named(state, item["channel"].text());
    if (!channel) return;

    channel_state& online = state.json_channel_table[*channel].online;
    const json::view camera = item["camera_connect_status"];
    if (const json::view status = camera["connect_status"]; status.reads_as_text()) {
        online = state_of(status);
        touched.status = true;
    }
    add_abilities(state.json_abilities.channels[*channel], camera["ability"]);
    if (const json::view lost = item["videoloss"]; lost.reads_as_number()) {
        online = online_if(!lost.boolean());
        touched.status = true;
    }

    channel_alarms& row = state.alarms.channel_alarm_table[*channel];
    touched.alarms |= note_record_flags(row, item["record_flag"]);
    touched.alarms |= note_alarm_states(row, item["alarm_state"]);
    touched.alarms |= note_int_alarm(row, item["int_alarm"]);
}

touched_tables note_alarm_list(connection_state& state, json::view alarm_list) {
    touched_tables touched;
    for (const json::view entry : alarm_list) {
        // A system alarm brings no summary of its own; it goes out with the next.
        for (const json::view alarm : entry["system_alarm"]) {
            if (is_blank(alarm)) continue;
            state.alarms.channel_alarm_table[0][kind::hdd] =
                disk_level(alarm["hdd"]["hdd_alarm_type"].text() == "OK");
        }
        const json::view items = entry["channel_alarm"];
        for (size_t i = 0; i < std::min(items.size(), kMaxChannels); ++i) {
            note_channel_alarm(state, items[i], touched);
        }
    }
    return touched;
}

void report_json_alarms(device_connection& connection, json::view data) {
    Json::Value error;
    if (data["error_code"].reads_as_text() && data["reason"].reads_as_text()) {
        for (const char* key : {"error_code", "reason", "type"}) {
            json::put(error, key, data[key].text());
        }
    }
    std::optional<channel_states> states;
    Json::Value changes;
    {
        const auto state = connection.state();
        const touched_tables touched = note_alarm_list(*state, data["alarm_list"]);
        if (touched.status) states = json_channel_states(*state);
        if (touched.alarms || !error.isNull()) changes = take_alarm_changes(*state);
    }
    if (states) send_channel_status_ex(connection, *states);
    send_alarm_status(connection, std::move(changes), std::move(error));
}

}  // namespace

void handle_json_message(device_connection& connection, uint16_t code, std::string_view text) {
    const auto message = json::parse_from_device(text);
    if (!message) return;
    const json::view data = message["data"];
    if (code == kMsgJsonAbilities) note_device_abilities(connection.state()->json_abilities, data);
    if (code == kMsgJsonChannels) {
        note_channels(*connection.state(), data["channel_param"]["items"]);
    }
    if (code == kMsgJsonAlarms) report_json_alarms(connection, data);
}

}  // namespace qx
