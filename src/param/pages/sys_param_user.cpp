#include "common/text.h"
#include "param/pages/pages.h"

namespace qx {
namespace {

constexpr field more_channels(size_t offset, const char* key) {
    return u32(offset, key).array(8).items();
}

// The passwords are read-only here because a set writes them only on conditions, below.
constexpr field account_fields[] = {
    text(8, 8, "Password").read_only(),
    text(16, 8, "Password2").read_only(),
    text(24, 10, "UserName"),
    u8(34, "HaveSwitch"),
    u8(35, "HaveUser"),
    u8(36, "UserStatus").read_only(),
    text(80, 32, "c32Password").read_only(),
    text(112, 32, "UserName2"),
};
constexpr layout account_layout{272, account_fields};

constexpr field rights_fields[] = {
    u32(40, "UserSetRight"),
    u32(44, "PreviewChannel"),
    u32(48, "PlayBackChannel"),
    u32(52, "BackupChannel"),
    u32(56, "PtzControlChannel"),
    u8(60, "UserPreview"),
    u8(61, "UserPlayBack"),
    u8(62, "UserBackup"),
    u8(63, "UserPtzControl"),
    bits(64, 4, 1, "UserRtsp"),
    u8(65, "OnivfRight"),
    more_channels(144, "PreviewChannel_EX"),
    more_channels(176, "PlayBackChannel_EX"),
    more_channels(208, "BackupChannel_EX"),
    more_channels(240, "PtzControlChannel_EX"),
};
constexpr layout rights_layout{account_layout.size(), rights_fields};

constexpr param_form user_form{.code = 505,
                               .main_size = 48,
                               .record_size = account_layout.size(),
                               .selector = param_form::selection::none};

constexpr field kLongPassword = account_layout["c32Password"];
constexpr field short_passwords[] = {account_layout["Password"], account_layout["Password2"]};

// The "nClient" of the application that is shown stars for passwords, and its two extra keys.
constexpr uint32_t kMaskedClient = 165;
constexpr const char* kHasPassword = "IsHavePsw";
constexpr const char* kPasswordChanged = "bChangedPsw";

void mask_passwords(Json::Value& element, byte_view record) {
    const bool has_password = !kLongPassword.get_text(record).empty();
    for (const field& each : short_passwords) json::put(element, each.key(), "********");
    json::put(element, kLongPassword.key(), has_password ? "*************" : "");
    json::put(element, kHasPassword, has_password ? 1 : 0);
    json::put(element, kPasswordChanged, 0);
}

bool changes_password(json::view element) {
    return element[kPasswordChanged].within<uint32_t>() != 0;
}

// Whether a password that the elements change would be another user's too.
bool repeats_a_password(json::view elements, const record_list& users) {
    std::vector<std::string> passwords;
    for (size_t i = 0; i < users.size(); ++i) {
        const std::string given = elements[i][kLongPassword.key()].text();
        passwords.emplace_back(changes_password(elements[i]) ? until_zero(given)
                                                             : kLongPassword.get_text(users[i]));
    }
    for (size_t i = 0; i < users.size(); ++i) {
        if (changes_password(elements[i]) && std::ranges::count(passwords, passwords[i]) > 1) {
            return true;
        }
    }
    return false;
}

bool is_login_password(const param_call& call, json::view password) {
    return password.reads_as_text() &&
           until_zero(password.text()) == until_zero(call.connection->state()->password);
}

// The first element may ask for either check.
bool passes_checks(const param_call& call, json::view elements, const record_list& users) {
    const json::view first = elements[size_t{0}];
    if (first["needCheckPswSame"].present() && repeats_a_password(elements, users)) return false;
    const json::view current = first["CheckCurPsw"];
    return !current.present() || is_login_password(call, current);
}

void assign_passwords(json::view password, mutable_bytes record) {
    for (const field& each : short_passwords) each.assign(password, record);
    kLongPassword.assign(password, record);
}

class SysParamUSer final : public list_page {
public:
    SysParamUSer() : list_page(user_form, account_layout) {}

    std::string QueryWithData(const param_call& call, const std::string& data) override {
        const auto options = json::parse_page_data(data.c_str());
        if (!options) return kAnswerFailed;
        masked_ = options["nClient"].within<uint32_t>() == kMaskedClient;
        return QueryAll(call, false);
    }

    ParamSetResult SetFirstUserPassword(const param_call& call, const char* password) override {
        if (!password) return ParamSetResult::failed;
        const Json::Value text(password);
        return update_first_user(
            call, [&](mutable_bytes record) { assign_passwords(json::view(text), record); });
    }

    ParamSetResult SetFirstUserAccount(const param_call& call, const char* data) override {
        const auto object = object_data(data);
        if (!object) return ParamSetResult::failed;
        return update_first_user(call, [&](mutable_bytes record) {
            account_layout["UserName"].assign(object["UserName"], record);
            account_layout["UserName2"].assign(object["UserName"], record);
            assign_passwords(object["Password"], record);
        });
    }

private:
    Json::Value RecordToJson(const param_call& call, size_t user) const override {
        Json::Value element = list_page::RecordToJson(call, user);
        rights_layout.add_to(element, records().list[user]);
        if (masked_) mask_passwords(element, records().list[user]);
        return element;
    }

    bool JsonToRecords(const param_call& call, json::view elements,
                       param_records& records) const override {
        record_list& users = records.list;
        if (users.empty() || !passes_checks(call, elements, users)) return false;
        for (size_t i = 0; i < users.size(); ++i) {
            if (!elements[i].is_object()) continue;
            account_layout.apply(elements[i], users[i]);
            apply_passwords(elements[i], users[i]);
            // The first user is the administrator, whose rights nobody can take away.
            if (i > 0) rights_layout.apply(elements[i], users[i]);
        }
        return true;
    }

    void apply_passwords(json::view element, mutable_bytes record) const {
        // Another caller may have ended the masking since this element was answered with stars.
        if (!masked_ && !element.has(kHasPassword)) {
            for (const field& each : short_passwords) each.assign(element[each.key()], record);
        }
        if (!element[kPasswordChanged].present() || changes_password(element)) {
            kLongPassword.assign(element[kLongPassword.key()], record);
        }
    }

    // Always queries first: the caller has not seen the other users, who are sent along.
    template <class Change>
    ParamSetResult update_first_user(const param_call& call, Change change) {
        const query_outcome outcome = cache_.query(call, user_form);
        if (outcome != query_outcome::done) return refusal_result(outcome);
        param_records changed = records();
        if (changed.list.empty()) return ParamSetResult::failed;
        change(changed.list[0]);
        return cache_.commit(call, user_form.code, std::move(changed));
    }

    bool masked_ = false;
};

}  // namespace

page_ptr make_sys_param_user() {
    return std::make_unique<SysParamUSer>();
}

}  // namespace qx
