/* A tour of QXSDKWrapper, against the simulated recorder of the stand-ins. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qx_sdk_wrapper.h"
#include "sleep.h"

static void require(bool succeeded, const char* step) {
    if (succeeded) return;
    fprintf(stderr, "failed to %s\n", step);
    exit(EXIT_FAILURE);
}

/* Set to 1 by a callback. C99 has no threads; an application would use its own events. */
typedef volatile sig_atomic_t flag;

static void wait_for(const flag* done, const char* step) {
    for (int waited_ms = 0; !*done && waited_ms < 10000; waited_ms += 10) sleep_ms(10);
    require(*done, step);
}

/* Prints a JSON text on one line. */
static void show(const char* label, const char* json) {
    char line[512];
    size_t length = 0;
    for (; *json && length + 1 < sizeof line; ++json) {
        if (*json != '\t') line[length++] = (char)(*json == '\n' ? ' ' : *json);
    }
    line[length] = '\0';
    printf("%s: %s%s\n", label, line, *json ? "..." : "");
}

static flag searched;

static void on_found_device(const char* json, void* user) {
    (void)user;
    if (json) {
        show("found", json);
    } else {
        searched = 1;
    }
}

static void find_devices(void) {
    require(qx_search_device("{}", on_found_device, NULL) == qx_success, "search for devices");
    wait_for(&searched, "finish the search");
}

static flag logged_in;
static flag alarmed;

static void on_status(const char* json, void* user) {
    (void)user;
    show("status", json);
    if (strstr(json, "\"success\"")) logged_in = 1;
}

static void on_message(const char* name, const char* json, void* user) {
    (void)user;
    if (strcmp(name, "MsgAlarmIntManage") != 0) return;
    show("alarm", json);
    alarmed = 1;
}

static void log_in(device_handle device) {
    static char info[8192];
    const char* login =
        "{\"ip or id\": \"192.0.2.1\", \"port\": 9000,"
        " \"user\": \"admin\", \"password\": \"simulated\"}";
    require(qx_device_login(device, login, on_status, on_message, NULL) == qx_success,
            "start the login");
    wait_for(&logged_in, "log in");
    wait_for(&alarmed, "receive an alarm");

    /* An application would use its JSON parser. */
    require(qx_get_login_rsp(device, info, sizeof info) == qx_success, "read the login response");
    const char* member = strstr(info, "\"DeviceName\"");
    char name[64];
    require(member && sscanf(member, "\"DeviceName\" : \"%63[^\"]", name) == 1, "find the name");
    printf("device: %s, %d channels\n", name, (int)qx_get_channel_number(device));
}

int main(void) {
    char version[16];
    require(qx_sdk_wrapper_init(NULL) == qx_success, "start the library");
    require(qx_get_sdk_version(version, sizeof version) == qx_success, "read the version");
    printf("QXSDKWrapper %s\n", version);

    find_devices();

    device_handle device = qx_create_device();
    require(device != NULL, "create a device");
    log_in(device);

    require(qx_destroy_device(device) == qx_success, "destroy the device");
    require(qx_sdk_wrapper_uninit() == qx_success, "shut down");
    return EXIT_SUCCESS;
}
