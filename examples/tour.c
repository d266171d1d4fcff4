/*
 * A tour of QXSDKWrapper, against the simulated recorder of the stand-ins.
 * Its one argument names a folder, with forward slashes, for the files that it writes and removes.
 */
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "event.h"
#include "qx_sdk_wrapper.h"

static void require(bool succeeded, const char* step) {
    /* A failure ends the whole process, so later steps can rely on the earlier ones without checks
       of their own. */
    if (succeeded) return;
    fprintf(stderr, "failed to %s\n", step);
    exit(EXIT_FAILURE);
}

/* Callbacks come on the library's threads; the tour waits for them with events. */
static void wait_for(event* done, const char* step) {
    /* Gives up after ten seconds, so a callback that never comes ends the tour instead of hanging
       it. */
    require(event_wait(done, 10), step);
}

/* Prints a JSON text on one line. */
static void show(const char* label, const char* json) {
    char line[512];
    size_t length = 0;
    /* Stops at 511 characters to keep a byte for the terminator. Tabs vanish and newlines become
       spaces, so an indented object comes out on one line. If the text was cut, `json` still
       points at a character, and the dots are printed. */
    for (; *json && length + 1 < sizeof line; ++json) {
        if (*json != '\t') line[length++] = (char)(*json == '\n' ? ' ' : *json);
    }
    line[length] = '\0';
    printf("%s: %s%s\n", label, line, *json ? "..." : "");
}

static event searched = EVENT_INIT;

static void on_found_device(const char* json, void* user) {
    (void)user;
    /* A null text marks the end of the search; until then each call carries one result. */
    if (json) {
        show("found", json);
    } else {
        event_set(&searched);
    }
}

static void find_devices(void) {
    require(qx_search_device("{}", on_found_device, NULL) == qx_success, "search for devices");
    wait_for(&searched, "finish the search");
}

static event logged_in = EVENT_INIT;
static event alarmed = EVENT_INIT;

static void on_status(const char* json, void* user) {
    (void)user;
    show("status", json);
    /* Other statuses are only printed, so a refused login shows up as a timeout in `log_in`. The
       quotes in the pattern keep it from matching a longer word. */
    if (strstr(json, "\"success\"")) event_set(&logged_in);
}

static void on_message(const char* name, const char* json, void* user) {
    (void)user;
    if (strcmp(name, "MsgAlarmIntManage") != 0) return;
    show("alarm", json);
    event_set(&alarmed);
}

static void log_in(device_handle device) {
    static char info[8192];
    const char* login =
        "{\"ip or id\": \"192.0.2.1\", \"port\": 9000,"
        " \"user\": \"admin\", \"password\": \"simulated\"}";
    require(qx_device_login(device, login, on_status, on_message, NULL) == qx_success,
            "start the login");
    /* An event stays set, so it does no harm if the alarm arrives before this wait is over. */
    wait_for(&logged_in, "log in");
    wait_for(&alarmed, "receive an alarm");

    /* An application would use its JSON parser. */
    require(qx_get_login_rsp(device, info, sizeof info) == qx_success, "read the login response");
    const char* member = strstr(info, "\"DeviceName\"");
    char name[64];
    /* At most 63 characters are read, which leaves room for the terminator in `name`. The scan
       stops at the next quote, and an empty name fails the step because `%[` must match at least
       one character. */
    require(member && sscanf(member, "\"DeviceName\" : \"%63[^\"]", name) == 1, "find the name");
    printf("device: %s, %d channels\n", name, (int)qx_get_channel_number(device));
}

/* Reads the first channel's on-screen display and returns where its name begins. */
static const char* read_display(device_handle device, char* page, uint32_t size) {
    /* Page answers have no spaces around the colon, unlike the login response, so the key is
       spelled without them. The result points into `page` and is good only until that buffer is
       filled again. */
    const char* key = "\"ChnName\":\"";
    require(qx_query_param(device, "{\"message\": 573, \"type\": 0}", page, size) == qx_success,
            "read a page");
    const char* member = strstr(page, key);
    require(member != NULL, "find the channel's name");
    return member + strlen(key);
}

static void rename_channel(device_handle device) {
    /* A page has at most 4095 characters. The brackets and the new name add 12, which makes 4107
       and fits in `data` even if the old name was empty. */
    static char page[4096], data[4200];
    const char* name = read_display(device, page, sizeof page);

    /* Every other key goes back as it came. A list of one element sets the first channel alone. */
    snprintf(data, sizeof data, "[%.*sFront door%s]", (int)(name - page), page, strchr(name, '"'));
    require(qx_set_param(device, "{\"message\": 573, \"type\": 2000}", data) == qx_success,
            "set the page");

    /* This overwrites the page that the old `name` pointed into, so the new data had to be built
       first. */
    name = read_display(device, page, sizeof page);
    /* Comparing with `name` itself demands a match at the very start, and the closing quote rules
       out a longer name such as "Front door 2". */
    require(strstr(name, "Front door\"") == name, "read the new name back");
    printf("channel 0 is now called %.*s\n", (int)strcspn(name, "\""), name);
}

static event showing = EVENT_INIT;
static event played_a_second = EVENT_INIT;

static void on_preview_status(const char* json, void* user) {
    (void)user;
    show("preview", json);
    if (strstr(json, "\"render picture\"")) event_set(&showing);
}

/* Sees each frame before QXPlay does; it must not call the library. */
static int32_t on_frame(const void* data, uint32_t length, void* user) {
    (void)data;
    (void)length;
    static atomic_int frames;
    /* The add returns the old count, so the 25th frame gives 24 + 1 and sets the event. Testing
       for equality makes that happen once, however many frames follow. `user` is the event given
       in the start record. */
    if (atomic_fetch_add(&frames, 1) + 1 == 25) event_set(user);
    return 1; /* lets the frame through */
}

static void preview_a_channel(device_handle device) {
    /* An application would name a window too. */
    const preview_start_record start = {.device = device,
                                        .json = "{\"channel\": 0}",
                                        .on_json = on_preview_status,
                                        .user = &played_a_second,
                                        .on_raw_frame = on_frame};
    session_handle preview = qx_start_preview(&start);
    require(preview != NULL, "start the preview");
    /* Both events are awaited because they come from different callbacks: a status text reports
       the picture, while the frame count reports steady play. */
    wait_for(&showing, "show a picture");
    wait_for(&played_a_second, "play 25 frames");

    char rates[64];
    require(qx_get_stream_info(preview, rates, sizeof rates) == qx_success, "read the frame rate");
    show("stream", rates);
    require(qx_stop_preview(preview) == qx_success, "stop the preview");
}

static event listed = EVENT_INIT;
static event downloaded = EVENT_INIT;

static void on_recording(const char* json, void* last_index) {
    if (json) {
        show("recording", json);
        const char* member = strstr(json, "\"index\" : ");
        /* Each recording overwrites the index of the one before, so the last one listed is
           downloaded. `strtoul` skips the space after the colon. */
        if (member) *(unsigned long*)last_index = strtoul(strchr(member, ':') + 1, NULL, 10);
    } else {
        event_set(&listed);
    }
}

static void on_download(const char* json, void* user) {
    (void)user;
    show("download", json);
    if (strstr(json, "\"download ok\"")) event_set(&downloaded);
}

static void download_a_recording(device_handle device, const char* folder) {
    const char* day =
        "{\"channel\": 0, \"begin time\": \"2024-05-01 00:00:00\","
        " \"end time\": \"2024-05-01 23:59:59\"}";
    unsigned long index = 0;
    session_handle search = qx_search_record_by_day(device, day, on_recording, &index);
    require(search != NULL, "search a day");
    /* The callback writes to the local `index`, so it may be read only after the end of the list
       has been signalled. */
    wait_for(&listed, "list the recordings");
    qx_stop_search_record(search);

    char file[256];
    char request[384];
    snprintf(file, sizeof file, "%s/tour-recording.dat", folder);
    /* The path goes into the JSON unescaped. Forward slashes matter here because a backslash would
       start an escape sequence. */
    snprintf(request, sizeof request, "{\"channel\": 0, \"index\": %lu, \"file name\": \"%s\"}",
             index, file);
    session_handle download = qx_start_download_by_file(device, request, on_download, NULL);
    require(download != NULL, "start the download");
    wait_for(&downloaded, "download the recording");
    /* The session is stopped before the file is removed, since Windows refuses to delete a file
       that is held open without delete sharing. */
    qx_stop_download(download);
    require(remove(file) == 0, "clear the downloaded file away");
}

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : ".";
    char version[16];
    require(qx_sdk_wrapper_init(NULL) == qx_success, "start the library");
    require(qx_get_sdk_version(version, sizeof version) == qx_success, "read the version");
    printf("QXSDKWrapper %s\n", version);

    find_devices();

    device_handle device = qx_create_device();
    require(device != NULL, "create a device");
    log_in(device);
    rename_channel(device);
    preview_a_channel(device);
    download_a_recording(device, folder);

    /* The device goes before the library that made it. */
    require(qx_destroy_device(device) == qx_success, "destroy the device");
    require(qx_sdk_wrapper_uninit() == qx_success, "shut down");
    return EXIT_SUCCESS;
}
