/*
 * QXSDKWrapper: one C interface to IP cameras and video recorders.
 *
 * This header is the reference manual. What holds for every function:
 *
 * Results   An int32_t result is a qx_error_code unless its comment says otherwise. A start
 *           returns a handle, or NULL when it fails. No C++ exception leaves the library.
 * JSON in   One UTF-8 JSON value. A NULL text, one that does not parse and one nested 1000 deep
 *           give qx_parse_json_error. An absent key reads as 0, false or "". Numbers and booleans
 *           convert into each other and a number read as text gives its digits; a value of any
 *           other wrong type reads as absent, so a text where a number is wanted, "3" too, reads
 *           as 0. A text ends at its first zero ("\u0000"): nothing is built from what follows.
 *           Integers drop their fraction, and no number is taken for another: one that fits
 *           neither the unsigned nor the signed form of its field's width reads as absent, so
 *           that -1 is 4294967295 in a field of 32 bits while 2^32 + 1 is not 1. The numbers
 *           that have a range or that choose are read whole, so that a larger or negative number
 *           is out of the range and refused, never the number of its low bits:
 *             qx_ptz_control, qx_new_ptz_control   "channel" (0 to 2147483647), "preset count"
 *                                                   (0 to 32), the preset's "index" (0 to
 *                                                   4294967294)
 *             qx_capture_picture_from_device        "channel" (0 to 255)
 *             qx_has_ability, qx_has_authority      "channel" (0 to 255)
 *             qx_device_login, qx_start_p2p_tunnel  "port", "media port" (0 to 4294967295;
 *                                                   another reads as absent)
 *             qx_start_preview, qx_start_talk_to_...,
 *             qx_start_remote_playback              "channel" (0 to 255)
 *             qx_search_record_by_day               "channel" (0 to 4294967295; a cache for 0 to
 *                                                   255 only), "count" (32 bits)
 *             qx_start_playback_thumbnails          "channel" (0 to 255), "count" (32 bits)
 *             qx_start_download_by_...              "channel" (0 to 255), "index" (32 bits),
 *                                                   "streamtype" (0 to 255; another, like none,
 *                                                   is the recording's)
 *             qx_start_playback_thumbnails_index    "channel" (0 to 255), "index" (32 bits each)
 *             qx_delete_playback_thumbnails         "index" (32 bits each)
 *             qx_query_param, qx_set_param          "message", "type" (32 bits, signed)
 *             qx_set_param's data                   "curCh", "curPage", "IsSetWifi", "key",
 *                                                   "bChangedPsw", "boundchannel", "deleteindex",
 *                                                   "type" of the camera page; "nClient" of a
 *                                                   query's data
 *             qx_remote_test                        "channel" of 723 (0 to 255), "subType" of 436
 *                                                   (0 or 1)
 *             qx_check_p2p_status                   "time out" (1 to 4294967295)
 *             qx_sdk_wrapper_init                   "jn main server port", "jn sub server port"
 *                                                   (32 bits, signed; 0 sets no server)
 *             qx_init_log                           "max size" (any whole number)
 *             qx_start_multi_...                    "timeout" (1 to 10000), "client type" (1, or
 *                                                   any other for 0), "media port" and
 *                                                   "web port" of an update (32 bits; 0 changes
 *                                                   nothing)
 *           These keep their low bits, as a record's field of their width takes them:
 *             qx_query_param, qx_set_param          the numbers of a page's data, but those
 *                                                   above
 *             qx_remote_test                        every number of a test, but those above
 *             qx_ptz_control                        "pps", and "speed" of a set cruise, a byte
 *                                                   each
 *             qx_search_device, qx_start_search_device
 *                                                   "recv timeout millisecond", 16 bits
 *             qx_modify_device                      "media port", "web port"
 *           Words are compared exactly, case and blanks included.
 * JSON out  Callbacks get styled texts, one member to a line, indented by tabs, with line feeds;
 *           so do qx_get_login_rsp and qx_get_file_time. A parameter page answers one line and a
 *           line feed. Members stand in byte order of their keys. The stream-info texts, the
 *           talk's levels and a LAN activation's parse error are one line, written as shown there.
 *           Texts of QXNet and of the device are passed on as they came, but in a parameter
 *           page's answer (see qx_query_param). A function that fills a buffer gives
 *           qx_buffer_too_small, and writes nothing, unless the text and its terminator fit; only
 *           qx_get_sdk_version clears the buffer first. What a NULL buffer gives is said at each.
 * Words     Misspelt words, such as "preivew closed", "new reocrd type" and qx_set_fishsye_mode,
 *           are the devices' and existing callers' own, and are kept as they are on purpose.
 * Records   A NULL record gives qx_failed, or NULL from a start. The library keeps nothing of a
 *           record or text after the call but callbacks and user values.
 * Threads   Any thread may call any function. Callbacks come on threads of QXNet and QXPlay, or of
 *           a LAN job, and what they are given lives until they return. A stop on a thread of
 *           the application waits for the callbacks that are running, so do not call it while
 *           holding a lock that one of them takes; in a callback it waits for none, and they run
 *           on. docs/threads.md lists the other calls that wait.
 */
#ifndef QX_SDK_WRAPPER_H
#define QX_SDK_WRAPPER_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32) && defined(QX_BUILDING_LIBRARY)
#define QX_API __declspec(dllexport)
#elif defined(_WIN32)
#define QX_API __declspec(dllimport)
#else
#define QX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum qx_error_code {
    qx_success = 0,
    qx_failed = -1,                 /* QXNet, QXPlay or the device refused */
    qx_unknown_error = -2,          /* a local file did not open, for no known reason */
    qx_parse_json_error = -3,       /* also an unknown fisheye "operation" or "mouse flag" */
    qx_invalid_device = -4,         /* NULL device handle */
    qx_invalid_session = -5,        /* NULL session handle, or one that the stop may not end */
    qx_buffer_too_small = -6,       /* also an empty answer, a NULL buffer or a negative size */
    qx_index_not_found = -7,        /* none of the indexes names a known recording */
    qx_file_not_found = -8,         /* the local file is missing */
    qx_file_access_error = -9,      /* the local file cannot be read */
    qx_need_input_password = -10,   /* the local file needs a password */
    qx_unknown_param_message = -11, /* "message" names no parameter page */
    qx_parse_ptz_param_error = -12, /* an unknown or out-of-range PTZ request, or no login */
    qx_need_login_first = -13,      /* the device is not logged in */
    qx_invalid_argument = -14,      /* a NULL, empty, zero or out-of-range argument */
    qx_hk_mp4_file = -15,           /* an MP4 file of a kind that QXPlay refuses */
    qx_unknown_mp4_file = -16,      /* an MP4 file of no known kind */
    qx_no_right = -18,              /* the user lacks the right on the device */
    qx_not_supported = -19,         /* the device lacks the ability */
    qx_talk_start_refused = -20,    /* QXPlay refused to start the talk */
    qx_decode_failed = -21,         /* the local file cannot be decoded */
    qx_frame_check_crc_failed = -22 /* a frame of the local file is damaged */
} qx_error_code;

typedef struct qx_device* device_handle;
typedef struct qx_session* session_handle;
typedef struct qx_device_search* device_search_handle;
typedef struct qx_multi_job* multi_job_handle;

/*
 * One JSON text of a session, a search or a discovery job; NULL ends a list of results. The
 * function that takes the callback says which texts come, on which thread, and when the last does.
 */
typedef void (*json_callback)(const char* json, void* user);

/* ---- Life cycle and logs ----------------------------------------------------------------------
 * Call these while no other function of the library runs. */

/* Handed to QXNet, which calls it on its own threads until shut-down. */
typedef void (*p2p_callback)(const char* json, void* user);

typedef struct sdk_wrapper_init_record {
    const char* json;    /* as for qx_sdk_wrapper_init; may be NULL */
    p2p_callback on_p2p; /* may be NULL */
    void* user;
    uint8_t reserved[256]; /* zero; passed on to QXNet */
} sdk_wrapper_init_record;

/*
 * Starts QXNet and QXPlay, applies the configuration and opens "QXWrapper.txt" in the directory of
 * the path that the log_path line of "QXNet.ini", beside the host executable, names. Without that
 * line there is no such file; the log callback gets every line either way.
 *
 * json may be NULL, and every key is optional:
 *   "max hardware decode num"   number
 *   "enable hw render"          bool
 *   "qx_audio_aec_model1_file", "qx_audio_aec_model2_file", "qx_audio_aec_model_key"
 *                               texts of the echo canceller, used only together
 *   "near_vol"                  number, used only with those; 1 when absent
 *   "jn main server addr", "jn main server port", "jn sub server addr", "jn sub server port"
 *                               P2P servers; an address over 127 bytes is not set, and the second
 *                               server counts only beside the first
 *   "oem type"                  "movar" or "K05" selects their P2P mode
 *   "region"                    "region_us"
 *   "disable_tutk_p2p_mode"     bool
 *   "qx iot router", "cache_directory"   strings
 *
 * Gives qx_parse_json_error with both libraries started and nothing else done.
 */
QX_API int32_t qx_sdk_wrapper_init(const char* json);
QX_API int32_t qx_sdk_wrapper_init_v1(const sdk_wrapper_init_record* record);

/*
 * Shuts down. Stop every session, search and job and destroy every device first. A memory checker
 * then finds nothing lost, but a fixed amount still reachable, the same after one login or ten:
 * the JSON library's reader and writer settings, and the blank arrays that the library keeps, one
 * of each length that it has used. With the simulated recorder that is some 33 KB.
 */
QX_API int32_t qx_sdk_wrapper_uninit(void);

/*
 * One line of the library's log, with its line feed; user is NULL. Called on whichever thread
 * logs, one line at a time, until it is replaced, across a shut-down too. It must not call the
 * library.
 */
typedef void (*log_callback)(const char* line, void* user);

typedef struct init_log_ex_record {
    const char* json;    /* as for qx_init_log */
    log_callback on_log; /* NULL removes the callback */
} init_log_ex_record;

/*
 * Sets up "QXNetLog.txt" and "QXPlayLog.txt", before or after start-up.
 *   "directory"   where they lie
 *   "max size"    bytes; a larger file is first renamed to "..._1.txt". 0 never renames.
 *   "enable net log", "enable main loop log", "enable p2p log", "enable http log"   bools
 * A NULL text gives qx_failed. qx_init_log_ex sets the callback whatever the result, so a record
 * {NULL, on_log} sets the callback alone, and gives qx_failed; a NULL record changes nothing.
 */
QX_API int32_t qx_init_log(const char* json);
QX_API int32_t qx_init_log_ex(const init_log_ex_record* record);

/*
 * Clears the buffer's size bytes, then writes "1.6.3" if they hold it with its terminator. A NULL
 * buffer or a size of 0 or less gives qx_invalid_argument; a size under 6 gives qx_buffer_too_small
 * and leaves the buffer cleared.
 */
QX_API int32_t qx_get_sdk_version(char* buffer, int32_t size);

/* ---- P2P utilities ----------------------------------------------------------------------------
 * "p2p type" takes the words of a login, but "TOV" and "dorvanek v2" count as "ip". An empty or
 * missing value gives qx_invalid_argument, and a refusal by QXNet qx_failed. */

/*
 * {"p2p id" (up to 63 bytes), "p2p type", "time out" (not 0)}. If QXNet answers, on_json gets
 * {"status": number} inside this call; any status but 0, online, gives qx_failed.
 */
QX_API int32_t qx_check_p2p_status(const char* json, json_callback on_json, void* user);

/* {"p2p type"}: starts that platform's resources now. */
QX_API int32_t qx_init_p2p_resource_manual(const char* json);

/* Handed to QXNet as they are. The last always succeeds. */
QX_API int32_t qx_register_p2p_process_callback(p2p_callback on_progress, void* user);
QX_API int32_t qx_enable_tutk_many_connection(int32_t enable);
QX_API int32_t qx_set_operator_plmn(const char* plmn);
QX_API int32_t qx_network_status_changed(void);
QX_API int32_t qx_destroy_p2p_resource_enter_background(int32_t in_background);

/* ---- Devices ----------------------------------------------------------------------------------
 * A NULL device gives qx_invalid_device unless a comment says otherwise. */

/* NULL only when memory has run out. */
QX_API device_handle qx_create_device(void);

/* Logs out and frees the device, which no other thread may still be using. NULL is no error. */
QX_API int32_t qx_destroy_device(device_handle handle);

/*
 * The callbacks of a login come on threads of QXNet, as soon as QXNet sends them, also before the
 * login call has returned; a login that then fails, giving qx_failed, may have delivered some. The
 * camera's channel messages that follow a "success" which came that early come on the login's own
 * thread, before the call returns. They may call any function, the device's own logout, login and
 * destruction included. None comes after the logout has returned, or after a failed login.
 *
 * status_callback: {"status": word}, one at a time and in order. "success" means logged in; after a
 * login to a recorder of type 3 or 6 it waits for the channel information, if there is a
 * message_callback, and so do the statuses behind it, 64 at most: the first and the latest 63 are
 * kept, and the wrapper log says when others were dropped, unless one that tells the link is gone
 * or changed its mode replaces them all. A "success" that comes before the login call has returned
 * does not wait, and has no "info". Without a status_callback the device's information is never
 * fetched.
 * message_callback: a device message or summary by name; several can run at once. The library reads
 * a device's messages only with it, so without it a recorder's channel abilities stay false.
 * raw_message_callback: every message as received, after its converted form.
 * docs/messages.md lists the words and documents.
 */
typedef void (*status_callback)(const char* json, void* user);
typedef void (*message_callback)(const char* name, const char* json, void* user);
typedef void (*raw_message_callback)(uint16_t code, const void* data, uint32_t length, void* user);

typedef struct device_login_param {
    device_handle device;
    const char* json; /* as for qx_device_login */
    status_callback on_status;
    message_callback on_message;
    raw_message_callback on_raw_message;
    void* user;
    uint8_t reserved[256]; /* zero */
} device_login_param;

/*
 * Logs out, then starts a login, whose outcome arrives as statuses. qx_failed: QXNet refused.
 *   "ip or id", "user", "password"
 *   "port" or "media port"      without either, the port of the device's last login
 *   "real_protocol" or "protocol"   a text that holds "auto", or any of "media", "http", "https"
 *   "enable_http_check"         bool, without those two: every protocol, or media alone
 *   "p2p type"                  "ip", "id", "tutk", "movar", "K05", "jn", "qxjn", "talvero", "N14",
 *                               "kesto ks", "K08", "zint", "ddns", "TOV", "dorvanek v2", "qx"
 *   "oem type"                  "default", "vab", "K21", "miratone", "K43", "feltro", "K36",
 *                               "vendoro", "K58", "pavik", "K19", "rud", "M72", "K64", "K36-1",
 *                               "K27", "M35"
 *   "ddns id server addr", "register_uid", "event_check_ext_data"   texts
 *   "remote_terminal_info"      text; "windows" by default
 *   "enable_http_api_version_check", "disable_media_in_auto_mode", "enable_new_cgi_check"   bools
 *   "disable auto send msg"     bool: ask a recorder for no reports after the login
 */
QX_API int32_t qx_device_login(device_handle handle, const char* json, status_callback on_status,
                               message_callback on_message, void* user);
QX_API int32_t qx_device_login_ex(const device_login_param* param);

/*
 * Stops every session of the device, then the connection. Repeating it does nothing. If a logout is
 * under way, this waits for it; but from any callback it returns at once, and the device's
 * callbacks that have begun may still be running: the last of them finishes the logout.
 */
QX_API int32_t qx_device_logout(device_handle handle);

/*
 * What the device said of itself at its last login, such as "DeviceName" and its channel count,
 * "ChannelNum"; 8 KiB hold it. Before a login has succeeded it succeeds with every member 0 or "".
 * After a logout it still gives the last login's answer, until the next login starts. Read the
 * abilities with qx_has_ability, not from its members. A NULL buffer gives qx_buffer_too_small.
 */
QX_API int32_t qx_get_login_rsp(device_handle handle, char* buffer, int32_t size);

/*
 * The value; 0 before a login has succeeded, -1 for a NULL device. After a logout, the last login's
 * value, until the next login starts.
 */
QX_API int32_t qx_get_device_type(device_handle handle);
QX_API int32_t qx_get_channel_number(device_handle handle);
QX_API int32_t qx_get_analogy_channel_number(device_handle handle);

/*
 * {"term", "channel"}. False for a NULL device, an unknown term, a channel that is negative or from
 * 256 on, and for a text that does not parse.
 * Authority terms: "preview", "remote playback", "download", "ptz".
 * Ability terms: "main stream", "sub stream", "mobile stream", "ptz", "new ptz", "fisheye",
 * "talk to device", "talk to device analogue audio", "talk to channel half duplex",
 * "talk to channel full duplex", "reverse playback", "human face alarm", "human face param",
 * "dropbox", "device wireless", "channel wireless", "json hdd", "new record search",
 * "new record download".
 *
 * Authorities, and the abilities of most devices, come with the login response. A recorder of type
 * 3 or 6 gives the stream, PTZ, fisheye, channel talk and channel wireless abilities channel by
 * channel in a message, and a device that reports in JSON gives all of its abilities so. The
 * library reads messages only for a login with a message_callback, and asks a recorder for its
 * channels only without "disable auto send msg": otherwise the abilities of messages stay false.
 */
QX_API bool qx_has_authority(device_handle handle, const char* json);
QX_API bool qx_has_ability(device_handle handle, const char* json);

/*
 * {"ptz type", "channel"} and, by type:
 *   "normal"       "speed", "flag" ("start", "stop"), "operation": "up", "down", "left", "right",
 *                  "up left", "up right", "down left", "down right", "zoom in", "zoom out",
 *                  "focus near", "focus far", "iris open", "iris close", "auto scan", "scan line",
 *                  "privacy mode"
 *   "preset"       "index" (from 0), "operation": "set", "clear", "call"
 *   "cruise"       "speed", "time", "flag"
 *   "set cruise"   "speed", "preset count" (up to 32), "pps" (the preset numbers)
 *   "call cruise"
 * Gives qx_parse_ptz_param_error for an unknown "ptz type" or operation, a "channel" outside 0 to
 * 2147483647, a "preset count" above 32, and when not logged in; then nothing is sent. Else
 * qx_no_right or qx_failed when the device refuses. The log line says "fail" only when QXNet
 * gave no answer at all (0), "success" for every other, a refusal included.
 */
QX_API int32_t qx_ptz_control(device_handle handle, const char* json);

/*
 * The newer lens control: as the type "normal" above, with the operations "zoom in", "zoom out",
 * "focus near", "focus far", "zoom position", "focus position", "auto focus", "restore", "refresh".
 */
QX_API int32_t qx_new_ptz_control(device_handle handle, const char* json);

/* {"channel", "picture name" (up to 259 bytes)}. Gives qx_need_login_first or qx_failed. */
QX_API int32_t qx_capture_picture_from_device(device_handle handle, const char* json);

typedef struct simple_command_record {
    uint32_t command_class;
    uint32_t command_code;
    uint64_t argument1;
    uint32_t argument2;
} simple_command_record;

/* Both succeed whatever the device does, and also without a connection. */
QX_API int32_t qx_reset_connection(device_handle handle);
QX_API int32_t qx_send_simple_command(device_handle handle, const simple_command_record* command);

/* Hands the text to QXNet. Every failure is qx_failed, a NULL device too. */
QX_API int32_t qx_set_even_check_data(device_handle handle, const char* data);

/*
 * The device's reply to a set of the JSON parameter page (message 429), with code 35. It comes on a
 * thread of QXNet as the device sends it, also before qx_set_param has returned, and never after
 * the device's logout has returned. It may call any function, the next set of that page included.
 */
typedef void (*cms_callback)(uint32_t code, const char* json, void* user);

typedef struct cms_callback_record {
    cms_callback on_reply; /* NULL removes the callback */
    void* user;
} cms_callback_record;

/* A NULL device gives qx_invalid_session. */
QX_API int32_t qx_cms_register_callback(device_handle handle, const cms_callback_record* record);

/* ---- Sessions ---------------------------------------------------------------------------------
 * A session lives until its stop, or until its device logs out. Its callbacks come on threads of
 * QXNet and QXPlay, the first ones possibly before the start has returned, and none after the stop
 * has. They may call any function, with one exception: a session that plays (preview, playback,
 * talk, conversion, local thumbnails) is not stopped, nor its group, nor its device logged out,
 * from one of its own callbacks. A start that fails, and returns NULL, may already have delivered
 * some of its callbacks.
 *
 * A NULL session gives qx_invalid_session. Stopping a session that has ended succeeds and does
 * nothing; a control of such a session, or of a session of the wrong kind, gives qx_failed.
 *
 * A stop ends whatever session it is given, of any kind: qx_stop_preview ends a talk too, and
 * qx_stop_http_client a face session. Only the stops of the sessions of a device (preview, talk,
 * search, download, thumbnails of recordings, face sessions, upgrade) give qx_invalid_session for
 * a session without a device, and every stop does for a local playback that a group holds. */

/* Bytes of a download as they arrive. The result goes to QXNet, which gets 1 without a callback. */
typedef int32_t (*download_data_callback)(const void* data, uint32_t length, void* user);

typedef struct device_start_record_v1 {
    device_handle device;
    const char* json;
    json_callback on_json;
    download_data_callback on_data; /* downloads only; may be NULL */
    void* user;
} device_start_record_v1;

/* ---- Playing --------------------------------------------------------------------------------- */

/*
 * Is offered each frame on QXNet's thread before QXPlay gets it, and must not call the library.
 * Only the result 1 lets the frame through. In a remote playback, 2 holds the frame and its stream
 * back until QXPlay or qx_request_more_frame asks for more.
 */
typedef int32_t (*raw_frame_callback)(const void* data, uint32_t length, void* user);

/*
 * {"picture width", "picture height", "zoom left", "zoom top", "zoom width", "zoom height"}, on a
 * thread of QXPlay.
 */
typedef void (*zoom_callback)(const char* json, void* user);

/*
 * Handed to QXPlay, which calls them on its own threads; the library never does, and so cannot tell
 * their threads from the application's. They may start, stop and log out nothing, which could wait
 * for a callback that waits for them.
 */
typedef void (*draw_callback)(void* device_context, void* user);
typedef void (*picture_callback)(const void* picture, uint32_t length, int32_t width,
                                 int32_t height, void* user);
typedef void (*play_callback)(const void* data, uint32_t length, void* user);

/* Every callback may be NULL. */
typedef struct preview_start_record {
    device_handle device;
    const char* json;
    void* window;
    json_callback on_json;
    void* user;
    draw_callback on_draw;
    picture_callback on_picture;        /* takes the pictures in place of the window */
    picture_callback on_second_picture; /* used only with a value other than 0 */
    uint32_t second_picture_value;
    zoom_callback on_zoom;
    play_callback many_callbacks[4];
    raw_frame_callback on_raw_frame;
} preview_start_record;

/*
 * Shows a channel live: {"channel", "stream type", "auto connect", "disable hardware decode"}. The
 * stream types are "main stream" (also for any other word), "sub stream", "mobile stream" and
 * "zero stream" or "zero channel stream".
 *
 * on_json gets, one at a time, QXNet's own texts and {"status": word}: "start open stream",
 * "open stream success", "open stream failed", "preivew closed", "max preivew number",
 * "network frame arrieved", "device playback", "not enough bandwidth", "no authority",
 * "preview active failed", "4k frame", "create decoder failed", "fisheye frame", "normal frame",
 * "render picture", "unknown error".
 */
QX_API session_handle qx_start_preview(const preview_start_record* record);
QX_API int32_t qx_stop_preview(session_handle session);

/* Every callback may be NULL. */
typedef struct remote_playback_start_record {
    device_handle device;
    const char* json;
    void* window;
    json_callback on_json;
    void* user;
    draw_callback on_draw;
    zoom_callback on_zoom;
    play_callback many_callbacks[4];
    raw_frame_callback on_raw_frame;
} remote_playback_start_record;

/*
 * Plays a recording of the device.
 *   "channel", "record type" (as for a search), "record_type_ex" (four numbers),
 *   "record type arr" (an array)
 *   "stream type"                "main stream" (also any other word), "sub stream", "mobile stream"
 *   "begin time", "end time"     "2024-05-01 10:00:00"; used only together
 *   "dst flag", "disable hardware decode"   bools
 *   "sync play"                  bool: play nothing until a group takes the session
 *
 * on_json gets, one at a time, QXNet's own texts and {"channel", "status": word}:
 * "start open stream", "open stream success", "open stream failed", "preivew closed",
 * "record no data", "device playback", "hdd format", "modify hdd", "not enough bandwidth",
 * "record I frame end", "no authority", "preview active failed", "network frame arrieved",
 * "max playback number", "file play end", "create decoder failed", "file create failed",
 * "file write failed", "fisheye frame", "normal frame", "render picture", "unknown error".
 *
 * QXPlay may end the play without a word. The session then has no play port and can only be
 * stopped.
 */
QX_API session_handle qx_start_remote_playback(const remote_playback_start_record* record);

/* Every callback may be NULL. */
typedef struct local_playback_start_record {
    const char* json;
    void* window;
    json_callback on_json;
    void* user;
    draw_callback on_draw;
    zoom_callback on_zoom;
    play_callback many_callbacks[4];
    raw_frame_callback on_raw_frame; /* never called */
} local_playback_start_record;

/*
 * Plays local files. The log tells why one did not open.
 *   "file name"   one file; paths are cut to 1023 bytes
 *   "file list"   without "file name": [{"path", "begin time", "end time"}], the times as numbers
 *   "password"    cut to 63 bytes
 *   "disable hardware decode", "sync play"   as for a remote playback
 *
 * on_json gets {"status": word}: "net file not enough", "file play end", "create decoder failed",
 * "file create failed", "file write failed", "fisheye frame", "normal frame", "decode failed",
 * "check crc failed", "need password", "network frame arrieved", "render picture", "unknown error".
 */
QX_API session_handle qx_start_local_playback(const local_playback_start_record* record);

typedef struct sync_playback_start_record {
    const session_handle* members;
    int32_t member_count;
    json_callback on_json; /* may be NULL */
    void* user;
} sync_playback_start_record;

/*
 * Plays remote and local playbacks, best started with "sync play", in lockstep. A session belongs
 * to one group at most, and from then on only that group's stop ends it. A start that fails at one
 * member ends those before it; the others stay the application's.
 *
 * on_json gets {"channel": 4294967295, "status": word}: "file play end", "create decoder failed",
 * "file create failed", "file write failed", "unknown error".
 */
QX_API session_handle qx_start_sync_playback(const sync_playback_start_record* record);

/*
 * For remote playbacks only; every failure is qx_failed, a NULL handle too. A member that is taken
 * out still ends with the group. A take-out while only one plays halts the group and, for good,
 * every member it has held; the next one added starts it again, without on_json. A member that
 * is added again first has its old stream stopped.
 */
QX_API int32_t qx_sync_playback_add_session(session_handle group, session_handle member);
QX_API int32_t qx_sync_playback_del_session(session_handle group, session_handle member);

/*
 * Stops a playback or a group. A remote member of a group only falls silent, as it does at a
 * logout; a local member gives qx_invalid_session. A playback started with "sync play" that no
 * group has taken yet is ended in full, as any other.
 */
QX_API int32_t qx_stop_playback(session_handle session);

/*
 * The next three controls may replace a session's stream, and then wait for its callbacks as a stop
 * does, though they may be called from one. Of two that would replace the same stream at once, and
 * of two seeks, adds or take-outs of one group, the later gives qx_failed. So does one whose new
 * stream is refused, which leaves the session without a stream to switch or seek. A seek and a
 * switch leave QXPlay's play mode as it was, a pause too: a paused playback stays paused.
 */

/* {"stream type"}, for a preview or a remote playback. */
QX_API int32_t qx_switch_stream_type(session_handle session, const char* json);

/*
 * "2024-05-01 10:00:00", for a playback or a group.
 *
 * A remote playback cuts the text at its separators "-", "-", " ", ":" and ":", each sought after
 * the one before; only a NULL text or one that lacks a separator gives qx_failed. Each part reads
 * as the number it begins with, after blanks, or else 0, and no range is checked: hour 25, month 13
 * and "xx2024-05-01 12:00:30" (year 0) go to the device as they read, and a time without
 * recordings then plays nothing but "record no data". The stream runs to the end of its last day.
 *
 * A local playback needs all six numbers and a month from 1 to 12, else qx_failed; the other parts
 * carry over, so hour 25 is 01:00 of the next day. A group hands the text to each member, and
 * succeeds whatever they answer.
 */
QX_API int32_t qx_seek_by_time(session_handle session, const char* time);

/*
 * {"operation type"}, for a playback or a group: "normal", "pause", "single frame",
 * "N times slower" and "N times faster" with N 2, 4, 8 or 16. A remote playback also takes
 * "N times reverse" with N 1, 2, 4, 8 or 16; on a device without the "reverse playback" ability
 * these give qx_not_supported. Any other word gives qx_failed, so do "3 times reverse" and a
 * reverse mode for a local playback or a group.
 *
 * "single frame" hands QXPlay its frame-by-frame mode, again at each call; how QXPlay then steps
 * is its own. qx_request_more_frame resumes a held stream and moves no picture.
 */
QX_API int32_t qx_set_play_mode(session_handle session, const char* json);

/* For a local playback. */
QX_API int32_t qx_seek_by_key_frame_index(session_handle session, uint32_t index);

/* Resumes a remote playback's stream that a raw_frame_callback has held back. */
QX_API int32_t qx_request_more_frame(session_handle session);

/* Always NULL, since every frame goes to QXPlay. *valid becomes 1 while the session lives. */
QX_API void* qx_get_decoded_frame(session_handle session, int32_t* valid);

/*
 * Opens two-way audio. The four starts do the same.
 *   "channel", "sample rate" (8000)
 *   "talk mode"      "full duplex", "old mode", "analogue audio", "half duplex" (also any other)
 *   "audio format"   "aac lc", "g726 asf", "g726 asf 16", "g726 asf 24", "g726 asf 32",
 *                    "g726 asf 40"; any other word is QXPlay's format 1
 *   "enable aec", "enable qx aec"   bools: the echo cancellers
 *   "disable record", "enable db"   bools
 *
 * on_json gets, one at a time, QXNet's own texts, {"status": "talk close"} and, with "enable db",
 * QXPlay's sound levels as they come, written {"record db": 40, "play db": 55}. Without
 * "enable db", a talk sends only what QXNet reports, which may be nothing at all; its stop sends
 * nothing. The library starts a talk whatever the device's talk abilities say, beside any other
 * talk of the device, and hands "channel" to QXNet unread: a talk to a channel beyond the device's
 * count starts too, and what comes of it is the device's.
 */
QX_API session_handle qx_start_talk_to_device(device_handle handle, const char* json,
                                              json_callback on_json, void* user);
QX_API session_handle qx_start_talk_to_channel(device_handle handle, const char* json,
                                               json_callback on_json, void* user);
QX_API session_handle qx_start_talk_to_device_v1(const device_start_record_v1* record);
QX_API session_handle qx_start_talk_to_channel_v1(const device_start_record_v1* record);
QX_API int32_t qx_stop_talk(session_handle session);

typedef struct talk_send_record {
    session_handle session;
    const void* data; /* NULL gives qx_failed */
    uint32_t length;
} talk_send_record;

/*
 * Feeds sound of the application's own into a talk: the bytes and their length go to QXPlay unread,
 * for it to send to the device, and the library sets no limit on the length. QXPlay's talk was
 * started with 16-bit samples at "sample rate", to be coded in "audio format"; what it expects of
 * these bytes is its own.
 */
QX_API int32_t qx_talk_send_record_data(const talk_send_record* record);

/* ---- Local files ----------------------------------------------------------------------------- */

/*
 * {"source file", "target file"}, handed to QXPlay whole, an absent one as "": the library checks
 * neither, and whether QXPlay converts without a target is its own. on_json gets
 * {"progress": number} on a thread of QXPlay. The session lives on after the conversion, until it
 * is stopped.
 */
QX_API session_handle qx_start_convert_file(const char* json, json_callback on_json, void* user);
QX_API int32_t qx_stop_convert_file(session_handle session);

/* One picture, on a thread of QXPlay. */
typedef void (*thumbnail_picture_callback)(const void* picture, uint32_t length, uint64_t zero,
                                           void* user);

/*
 * {"file name" (cut to 1023 bytes), "password" (cut to 63), "picture type"}. The type "png" asks
 * QXPlay for PNG pictures; any other word, or none, for its other kind, whose form is QXPlay's.
 * Each time that is put in brings at most one picture.
 *
 * qx_input_local_playback_time takes milliseconds and hands QXPlay microseconds, 1000 times as
 * many; whether they count from 1970, as the times of qx_get_file_time do, or from the file's
 * start, is QXPlay's.
 */
QX_API session_handle qx_start_local_playback_thumbnails(const char* json,
                                                         thumbnail_picture_callback on_picture,
                                                         void* user);
QX_API int32_t qx_input_local_playback_time(session_handle session, uint64_t milliseconds);
QX_API int32_t qx_stop_local_playback_thumbnails(session_handle session);

typedef struct file_time_v1_record {
    const char* json; /* {"filename", "password"}; qx_failed when it does not parse */
    char* buffer;
    int32_t size;
} file_time_v1_record;

/*
 * {"begin time", "end time"} as UTC texts and {"begin time millisecond", "end time millisecond"};
 * 256 bytes hold them. A file that does not open gives qx_file_not_found, qx_file_access_error,
 * qx_need_input_password, qx_hk_mp4_file, qx_unknown_mp4_file or qx_unknown_error, and a NULL path
 * qx_invalid_argument. A NULL buffer gives qx_buffer_too_small once the file has opened.
 * qx_get_file_time hands QXPlay the path whole; qx_get_file_time_v1 cuts "filename" to 1023 bytes
 * and "password" to 63, so a longer path opens the file that its first 1023 bytes name, if any.
 */
QX_API int32_t qx_get_file_time(const char* path, char* buffer, int32_t size);
QX_API int32_t qx_get_file_time_v1(const file_time_v1_record* record);

/* The count; 0 when the file does not open. The path goes to QXPlay whole. */
QX_API int32_t qx_get_file_key_frame_count(const char* path);

/* ---- Play controls ----------------------------------------------------------------------------
 * For any session with a play port: a preview, a playback, a group, a talk or local thumbnails.
 * Unless a comment says otherwise, a session without one and a refusal by QXPlay give qx_failed. */

/* Records the picture: {"file name", "picture name", "password", "max single file size"}. */
QX_API int32_t qx_start_record(session_handle session, const char* json);
/* Goes on in another file: {"file name", "password"}. */
QX_API int32_t qx_manual_switch_record(session_handle session, const char* json);

/* Filled by QXPlay. */
typedef struct stop_record_result {
    uint64_t first;
    uint64_t second;
} stop_record_result;

/* The result may be NULL. */
QX_API int32_t qx_stop_record(session_handle session);
QX_API int32_t qx_stop_record_ex(session_handle session, stop_record_result* result);

/* {"picture name"}: the file to write. */
QX_API int32_t qx_capture_picture(session_handle session, const char* json);

/* Handed to QXPlay as it is, but a NULL buffer gives qx_buffer_too_small. */
typedef struct capture_buffer_record {
    uint32_t format;
    void* buffer;
    uint64_t size;
} capture_buffer_record;

QX_API int32_t qx_capture_picture_to_buf(session_handle session,
                                         const capture_buffer_record* record);

/*
 * {"frame rate": 25, "bit rate": 200} of the frames as decoded, or as received, the bit rate in
 * kbit/s; 64 bytes hold it. Its members stand in this order. A NULL buffer or a size of 0 gives
 * qx_failed.
 */
QX_API int32_t qx_get_stream_info(session_handle session, char* buffer, uint32_t size);
QX_API int32_t qx_get_net_stream_info(session_handle session, char* buffer, uint32_t size);

/*
 * The played time, to the nearest second, in the form "2024-05-01 12:00:30", UTC; the buffer is
 * filled with zeros after it, and 20 bytes hold it. qx_failed while there is none, and else
 * qx_buffer_too_small for a NULL buffer.
 */
QX_API int32_t qx_get_current_time(session_handle session, char* buffer, int32_t size);
/* The same in milliseconds since 1970; 0 for every failure. */
QX_API uint64_t qx_get_current_time_millisecond(session_handle session);

/*
 * {"proportion"}: "full window" (also any other word), "picture proportion", "4:3 proportion",
 * "16:9 proportion". Like the fisheye controls, it does not report a refusal.
 */
QX_API int32_t qx_set_video_proportion(session_handle session, const char* json);

/*
 * Hands the mode to QXPlay unread and succeeds whatever QXPlay answers: which modes there are, and
 * what each shows, is QXPlay's.
 */
QX_API int32_t qx_set_fishsye_mode(session_handle session, int32_t mode);
/*
 * {"mouse x", "mouse y", "mouse delta", "mouse flag"}: "mouse move", "mouse wheel",
 * "mouse lbutton down", "mouse lbutton up", "mouse lbutton dbclick", "mouse rbutton dbclick"; any
 * other flag gives qx_parse_json_error. The three numbers go to QXPlay as 32-bit floats, unread:
 * their units and origin are QXPlay's.
 */
QX_API int32_t qx_fisheye_mouse_control(session_handle session, const char* json);
/*
 * {"speed", "flag", "operation"}: "left", "right", "up", "down", "up left", "up right",
 * "down left", "down right", "zoom in", "zoom out", "auto scan"; any other operation gives
 * qx_parse_json_error. "flag" "start" starts the move, and any other flag, or none, stops it.
 * "speed" goes to QXPlay divided by 10.
 */
QX_API int32_t qx_fisheye_ptz_control(session_handle session, const char* json);

/* False for every failure. */
QX_API bool qx_window_in_zoom_status(session_handle session);

QX_API int32_t qx_open_sound(session_handle session);
QX_API int32_t qx_close_sound(session_handle session);
QX_API int32_t qx_set_mute_on(session_handle session);
QX_API int32_t qx_set_mute_off(session_handle session);
QX_API int32_t qx_set_volume(session_handle session, int32_t volume);
/* The volume, or a qx_error_code. */
QX_API int32_t qx_get_volume(session_handle session);

/* The id of a picture to draw; 0 for every failure. */
QX_API int32_t qx_upload_picture_from_memory(session_handle session, const void* data,
                                             uint32_t length);

/* The rest succeed whatever QXPlay answers, and also without a play port. */

/* Leaves the two alone when there is no picture. NULL for either gives qx_buffer_too_small. */
QX_API int32_t qx_get_frame_width_and_height(session_handle session, uint32_t* width,
                                             uint32_t* height);
/* Shows the picture without these margins, each a fraction of its width or height. */
QX_API int32_t qx_adjust_render_frame_rect(session_handle session, float left, float top,
                                           float right, float bottom);

/* Drawing on the picture. The arguments go to QXPlay as they are, a NULL text as "". */
QX_API int32_t qx_set_color(session_handle session, uint32_t color);
QX_API int32_t qx_draw_line(session_handle session, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
QX_API int32_t qx_draw_rect(session_handle session, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
QX_API int32_t qx_draw_solid_rect(session_handle session, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);
QX_API int32_t qx_draw_hollow_circle(session_handle session, int32_t x, int32_t y, int32_t radius);
QX_API int32_t qx_draw_text(session_handle session, int32_t x, int32_t y, const char* text);
QX_API int32_t qx_draw_picture(session_handle session, int32_t picture, int32_t left, int32_t top,
                               int32_t right, int32_t bottom);
QX_API int32_t qx_delete_picture(session_handle session, int32_t picture);

/* ---- Recordings and jobs ----------------------------------------------------------------------
 * These sessions do not end by themselves: stop each when its work is done, from its own callback
 * if you like. Every callback may be NULL. Times are written "2024-05-01 08:30:00", and a start
 * fails unless "begin time" and "end time" have all six numbers. "stream type" is "main stream"
 * (also for any other word), "sub stream" or "mobile stream".
 *
 * "record type", here and in a remote playback, is the device's own number for the kinds of
 * recording to look for. The library hands it to QXNet unread and gives it no meaning, so which
 * numbers a device knows, and which one asks for every kind, are the device's; an absent key sends
 * 0. The "type" of a recording found is the device's number as well. The simulated recorder
 * ignores the one asked for, and gives every recording the type 1. */

/*
 * The days with recordings: {"time" ("2024-05"), "channel", "record type", "stream type"}.
 * "channel" is a text here, where other functions take a number: "all", empty for the same, or
 * numbers from 0 to 255 between blanks. A number reads as its digits. Each blank ends a piece, and
 * a piece without digits, such as the empty one between two blanks or after a last blank, names
 * channel 0: "1  2" asks for 0, 1 and 2. A month "time" without a month from 1 to 12 fails.
 *
 * on_json gets {"day": 1}, the day of the month as a number, for each day, then NULL; or
 * {"status": "no authority"} and nothing more. A search stopped before its list is over sends no
 * NULL, as a stopped session sends nothing. A list whose records are too short to hold their day,
 * below 8 bytes apart, has no days: only NULL comes.
 */
QX_API session_handle qx_search_record_by_month(device_handle handle, const char* json,
                                                json_callback on_json, void* user);

/*
 * A channel's recordings: {"channel", "begin time", "end time", "record type", "stream type"} and
 *   "count"                 other than 0, it also asks for the details
 *   "record_type_ex"        two to four numbers
 *   "record type arr"       any array, handed to the device; also asks for the details
 *   "enable_smart_search"   bool, used only with "smart_region", up to 18 numbers
 *
 * on_json gets {"index", "time" ("begin - end"), "size", "type"} for each recording, then NULL; or
 * {"status": "no authority"} and nothing more. As by month, a stopped search sends no NULL. The
 * details, which a device with the ability "new record search" always gives, are "record id",
 * "disk event id", "dst flag", "lock", "new reocrd type", "new str record type" and, if asked for
 * and known, "record type arr".
 *
 * "index", an unsigned 32-bit number, names the recording to downloads and thumbnails, until the
 * next search by day on its channel starts or the device logs out. Only channels 0 to 255 keep
 * their recordings for that: a search of another channel reports none, and just ends its list.
 *
 * Each search reads the device's list by the size that its first record gives. A size below 28,
 * too short to hold a recording's times, type and size, or of 2^31 or more, gives no records at
 * all: the list ends at once. A shorter record than its layout has zeros for the details.
 * A "record type arr" whose text holds more values than one in 8 of its bytes is left out,
 * as one that does not parse.
 */
QX_API session_handle qx_search_record_by_day(device_handle handle, const char* json,
                                              json_callback on_json, void* user);
QX_API int32_t qx_stop_search_record(session_handle session);

/*
 * Saves a recording. Both kinds name it by the "channel" and "index" that a search by day gave it,
 * and fail without "channel" or for an index that is not known: a download by time needs one too.
 * Further keys: "file name" (cut to 255 bytes), "password", "max single file size".
 *
 * By time, it saves "begin time" to "end time" with the types of that recording, unless these keys
 * give others: "streamtype" (a number), "type", "new type" (up to four numbers), "record type arr"
 * (only after a search that had one). QXNet is also told the bytes that the channel's recordings
 * of the last search hold in that time, an estimate; a range that ends before it begins holds 0.
 *
 * on_json gets QXNet's own texts and {"percent", "status": word}: "download percent",
 * "download ok", "download close", "no file", "storage record file err", "device playback",
 * "hdd format", "not enough bandwidth", "no authority", "modify hdd", "unknown error".
 */
QX_API session_handle qx_start_download_by_file(device_handle handle, const char* json,
                                                json_callback on_json, void* user);
QX_API session_handle qx_start_download_by_time(device_handle handle, const char* json,
                                                json_callback on_json, void* user);
QX_API session_handle qx_start_download_by_file_v1(const device_start_record_v1* record);
QX_API session_handle qx_start_download_by_time_v1(const device_start_record_v1* record);
QX_API int32_t qx_stop_download(session_handle session);

/*
 * Saves a picture of each recording: {"file directory", "picture type" ("png", else the default),
 * "channel"} and
 *   by day     "begin time", "end time", "record type", "stream type", "count",
 *              "reverse callback" (bool: last first)
 *   by index   "index", an array of indexes from a search with details but no "record type arr"
 *
 * "index" in the details is the same unsigned 32-bit number: by index, the one that the application
 * gave; by day, one of the session's own.
 *
 * on_json gets {"callback type", "detail info": [{"index", "time", "size", "type"}, ...]}: by day
 * first a "day search" of all recordings, with indexes of the session's own; then one
 * "thumbnail search" with its "file name" for each picture; then NULL. A day without recordings
 * sends nothing at all, not even NULL, and so does a list that would take the session past 131,072
 * recordings, which is dropped with the log line "[...] call <remote_playback_thumbnails day
 * search> result:fail", or whose records are below 28 bytes apart, too short to hold a recording.
 */
QX_API session_handle qx_start_playback_thumbnails(device_handle handle, const char* json,
                                                   json_callback on_json, void* user);
QX_API session_handle qx_start_playback_thumbnails_index(device_handle handle, const char* json,
                                                         json_callback on_json, void* user);

/*
 * Deletes on the device: {"index": [...]} from the session's "day search". The answer is a
 * "thumbnail delete" whose details have a "status", "success" or "fail"; the next deletion cancels
 * one that is still due. Items of the answer that lie below 100 bytes apart, too short to hold
 * their recording, are none: the answer is {"callback type": "thumbnail delete"} alone. Gives
 * qx_invalid_argument without indexes, qx_index_not_found or qx_failed.
 *
 * Like a stop, it waits for a callback that has the previous answer. If that callback stops the
 * session or logs out, do not delete from the session's other callbacks.
 */
QX_API int32_t qx_delete_playback_thumbnails(session_handle session, const char* json);
QX_API int32_t qx_stop_playback_thumbnails(session_handle session);

/*
 * A report, length bytes, and its {"report type", "version"}. Types 1, 2 and 6 come as the device
 * sent them, bytes that need not be terminated. A binary report comes as a terminated styled JSON
 * text, length bytes without the terminator, with pictures in Base64, each key only when there is
 * data for it:
 *   type 1   {"FaceInfo": [{"SnapId", "Chn", "StartTime", "EndTime", "Score", "Image2", "Image3",
 *            "Image4" (the background), "Feature", "FaceAttr": {"Age", "Beauty", "Expression",
 *            "Gender", "GlassType", "MouthMask", "Race", "bFAttr"}}, ...]}
 *   type 2   {"SnapedObjInfo": [{"SnapId", "Chn", "StartTime", "EndTime", "Type", "ObjectImage",
 *            "Background"}, ...]}
 * A damaged report is dropped, and so is one whose JSON, shared background repeated for each item
 * included, would come to over 16 times the report.
 */
typedef void (*face_report_callback)(const void* data, int32_t length, const char* report_json,
                                     void* user);

/* The device's reply to qx_send_human_face_param, as QXNet gives it, on a thread of QXNet. */
typedef void (*face_param_callback)(const char* json, int32_t length, void* user);

typedef struct human_face_start_record {
    device_handle device;
    union {
        face_report_callback report; /* for qx_start_human_face_alarm_report */
        face_param_callback reply;   /* for qx_start_human_face_param */
    } on_data;
    json_callback on_status; /* {"status": "success" or "fail"}, as QXNet reports them */
    void* user;
} human_face_start_record;

/* For both kinds, on_status comes on a thread of QXNet, possibly before the start has returned. */

/*
 * Subscribes to the snapshots of faces and objects. Fails while the device has such a session; a
 * face parameter session does not count.
 */
QX_API session_handle qx_start_human_face_alarm_report(const human_face_start_record* record);
QX_API int32_t qx_stop_human_face_alarm_report(session_handle session);

/*
 * Opens a channel for face parameters; a device may have any number, beside an alarm session. A
 * send hands the text and its length to QXNet unread, so its keys and form are the device's; any
 * reply comes to on_data.reply. A send succeeds whatever becomes of its text; one with a length of
 * 0 or below, or a NULL text, is not passed on.
 */
QX_API session_handle qx_start_human_face_param(const human_face_start_record* record);
QX_API int32_t qx_send_human_face_param(session_handle session, const char* json, int32_t length);
QX_API int32_t qx_stop_human_face_param(session_handle session);

/*
 * {"status": word}: "percent" (with "percent"), "upgrading", "write flash progress", "upgrade ok",
 * "upgrade close", "read file error", "invalid file", "version error", "version same",
 * "language error", "user interface", "unknown error"; and with a camera's "channel":
 * "ipc upgrade percent" (with "percent"), "ipc upgrade success", "ipc upgrade error",
 * "ipc upgrade fail", "ipc upgrade unknown error". `reserved` is 0.
 */
typedef void (*upgrade_callback)(const char* json, int32_t reserved, void* user);

/*
 * Sends firmware: {"file name", "file type", "sleep time"}.
 *   "file type"    "normal" for the device's own firmware, "61w" and "kwd3" for those kinds, and
 *                  for a recorder's cameras "kesto ipc", "qx ipc" and "quorvane ipc"; any other
 *                  word fails. The last three need "channel", a text here, unlike elsewhere:
 *                  numbers from 0 to 543 between blanks; "all", an empty text and any other number
 *                  fail. As in a month search, a piece without digits names channel 0: "3 "
 *                  upgrades the cameras 3 and 0.
 *   "sleep time"   a number that goes to QXNet as it is; its unit is QXNet's and the device's.
 * An early stop aborts the transfer.
 */
QX_API session_handle qx_start_upgrade(device_handle handle, const char* json,
                                       upgrade_callback on_status, void* user);
QX_API int32_t qx_stop_upgrade(session_handle session);

/*
 * Opens a tunnel to a device without logging in. These keys are read as by qx_device_login:
 * "ip or id", "port" or "media port", "protocol", "enable_http_check", "p2p type", "oem type",
 * "ddns id server addr", "enable_http_api_version_check".
 *
 * on_json gets {"status": word}: "connecting", "close", "" for any other state, and "success" with
 * what is known of "info": {"ip", "port" (the local end), "protocol", "real_ip_or_id",
 * "real_port"}.
 */
QX_API session_handle qx_start_p2p_tunnel(const char* json, json_callback on_json, void* user);
QX_API int32_t qx_stop_p2p_tunnel(session_handle session);

typedef struct http_client_start_record {
    const char* json;          /* {"url", "http_method" ("get", or any other), "post_data"} */
    json_callback on_response; /* each response text as it came, JSON or not */
    void* user;
} http_client_start_record;

QX_API session_handle qx_start_http_client(const http_client_start_record* record);
QX_API int32_t qx_stop_http_client(session_handle session);

/* A piece of an export. It comes before qx_remote_export returns, on any thread. */
typedef void (*data_callback)(const void* data, uint32_t length, void* user);

typedef struct remote_import_record {
    device_handle device;
    const void* data;
    int32_t size; /* 0 to 393216, else qx_invalid_argument, as for NULL data */
} remote_import_record;

typedef struct remote_export_record {
    device_handle device;
    data_callback on_data;
    void* user;
} remote_export_record;

/*
 * Send and fetch a device's whole configuration, and return when done. qx_failed: QXNet refused,
 * as it does for a device that is not logged in, since the library checks no login first. on_data
 * gets each piece as QXNet cuts it, one of length 0 too; a NULL on_data drops them, and the export
 * still succeeds.
 */
QX_API int32_t qx_remote_import(const remote_import_record* record);
QX_API int32_t qx_remote_export(const remote_export_record* record);

/* ---- Parameters and remote tests ------------------------------------------------------------- */

/*
 * Reads a page of the device's settings: {"message": the page, "type", "data"}. docs/parameters.md
 * gives each page's message number, types and keys.
 *   1000  current values          900  a query that "data", a JSON text, describes
 *   1200  default values          1100, 1300  the camera page's search and cached list
 *   0 to 254  that channel
 * "data" is a text that holds JSON, such as "{}", never an object. The answer is one line of JSON
 * and a line feed; that of the JSON page (429) is the device's reply as it came. Unlike the other
 * buffers' sizes, this one is unsigned: any size that the answer and its terminator fit in will do.
 * Waits for the device alone: a call that finds another using the page works on a page of its own,
 * as docs/parameters.md says. Gives qx_unknown_param_message, qx_no_right, or qx_failed, also for a
 * type that the page lacks. Before a login has succeeded the query is still sent, and fails as far
 * as QXNet refuses a connection that is not logged in. Most queries for defaults, and the pages
 * that answer a single object, do not tell a missing right apart: they answer JSON. After
 * qx_buffer_too_small, which a NULL buffer gives too, ask again with more room.
 * A device's text that is not UTF-8, such as a name in the device's own code page, cannot travel in
 * JSON as it came: it is answered as another text, and may lose bytes. Set back unchanged, it
 * stands for the device's own bytes, which the set sends as it sends any text of that field.
 */
QX_API int32_t qx_query_param(device_handle handle, const char* json, char* buffer, uint32_t size);

/*
 * Writes a page: json is {"message", "type"}, and data has the form of the query's answer.
 *   2000  the whole page          0 to 254  that channel          800, 801  the first user
 * Send every key back: an absent one writes 0 or "", unless docs/parameters.md says otherwise. A
 * value of the wrong type, and an array element that is no object, leave their setting as it was.
 * A list's elements go to the channels by position, not by "ch": element i to the i-th record of
 * the page's last query.
 * What no key covers is sent as the page's last query of this login found it, a query for defaults
 * included; without one, the device is queried first. A record that no element reaches keeps the
 * size word that the device gave it, cut to the size of the page's record should it be larger.
 *
 * Gives qx_unknown_param_message, qx_no_right, or qx_failed, also for data of the wrong kind. A
 * listed type that the page does not handle succeeds and sends nothing.
 */
QX_API int32_t qx_set_param(device_handle handle, const char* json, const char* data);

/*
 * One result of a remote test; a test may have several, or none. It comes on a thread of QXNet,
 * possibly before qx_remote_test has returned and beside other results, and never after the
 * device's logout has returned. It may call any function.
 */
typedef void (*RemoteTestJsonCallback)(uint32_t type, const char* json, void* user);

/*
 * Has the device try out a setting; docs/parameters.md gives each type's keys and result. Unless
 * json does not parse, on_result (which may be NULL) and user replace the device's earlier pair,
 * also for the tests that still run. An unknown type is sent as an empty request, which has no
 * result. qx_failed: QXNet refused, or type 723 names a channel outside 0 to 255. A result that
 * arrives after the device's logout is dropped.
 */
QX_API int32_t qx_remote_test(device_handle handle, uint32_t type, const char* json,
                              RemoteTestJsonCallback on_result, void* user);

/*
 * The device's reply to an asynchronous JSON request: length bytes that need not be terminated.
 * Handed to QXNet, which calls them on its own threads until the stop or the logout; the library
 * never does, and so cannot tell their threads from the application's. They may call any function
 * but a start, a stop, a logout or a destruction, which could wait for a callback that waits for
 * them.
 */
typedef void (*JsonQueryReplyCallback)(const char* text, int32_t length, void* user);
typedef void (*JsonSetReplyCallback)(uint32_t reserved, const char* text, int32_t length,
                                     void* user);

typedef struct async_query_record {
    uint32_t code; /* the message number */
    const char* text;
    uint32_t length; /* of the text, without its terminator */
    JsonQueryReplyCallback on_reply;
    void* user;
    uint8_t async; /* 1 */
} async_query_record;

/* As async_query_record. */
typedef struct async_set_record {
    uint32_t code;
    const char* text;
    uint32_t length;
    JsonSetReplyCallback on_reply;
    void* user;
    uint8_t async;
} async_set_record;

typedef uint64_t async_json_handle;

/*
 * Hand a JSON request to QXNet unread, past the parameter pages. 0: a NULL device or record, a NULL
 * text with a length, no connection, or QXNet refused.
 */
QX_API async_json_handle qx_start_async_query_json(device_handle handle,
                                                   const async_query_record* record);
QX_API async_json_handle qx_start_async_set_json(device_handle handle,
                                                 const async_set_record* record);

/* A NULL device or a request of 0 gives qx_invalid_session, no connection qx_failed. */
QX_API int32_t qx_stop_async_json(device_handle handle, async_json_handle request);

/* ---- Discovery ------------------------------------------------------------------------------- */

/*
 * Searches once, through QXNet, and succeeds whatever QXNet answers.
 *   "oem type"                   as for qx_device_login
 *   "start ip", "stop ip"        with both, that range is probed in place of the local network
 *   "recv timeout millisecond"   up to 65535
 *
 * The callback may be NULL. It comes on a thread of QXNet, during or after this call, and may call
 * any function. It gets each device, then NULL:
 *   texts     "ip", "netmask", "gateway", "dns1", "dns2", "mac addr", "host name", "device name",
 *             "device type", "device version", "manufacture", "p2p id" (each empty unless it begins
 *             with a letter or digit), "serialnum",
 *             "network mode" ("dhcp", "pppoe", "static" or "unknown"), "system time" (if valid)
 *   numbers   "media port", "web port", "rtsp port", "device id", "device type ull", "version",
 *             "net interface", "channel number", "analogy channel number", "sys_channel_num",
 *             "is first login"
 *   with an HTTP API      "http_api_version" (text), "https_port", "support_http_api_config_net"
 *   for "oem type" "K64"  "input pin count", "output pin count", "support two way talk"
 */
QX_API int32_t qx_search_device(const char* json, json_callback callback, void* user);

/* The same until the stop; either end of the range may be given alone. */
QX_API device_search_handle qx_start_search_device(const char* json, json_callback callback,
                                                   void* user);

/*
 * Frees the search, also from its own callback. No callback comes afterwards, so the closing NULL
 * may never. NULL is no error.
 */
QX_API int32_t qx_stop_search_device(device_search_handle search);

/*
 * Gives a found device new network settings, and waits for its answer. qx_failed: it refused.
 *   "user", "password", "point to point" (bool)
 *   "original ip", "mac addr", "device type ull"   as the search gave them
 *   "network mode"   "dhcp" (also for any other word), "pppoe" or "static"
 *   "change ip", "netmask", "gateway", "dns1", "dns2", "media port", "web port"
 * Every text ends at its first zero byte, an address too. An absent or bad address is sent as
 * 0.0.0.0. But with "static", a "change ip", "netmask" or "gateway" that is neither empty nor an
 * address gives qx_invalid_argument, and nothing is sent.
 */
QX_API int32_t qx_modify_device(const char* json);

/* ---- Discovery on the LAN ---------------------------------------------------------------------
 * The library's own multicast protocol. A job sends one request from every local address that
 * can multicast (one whose socket fails is left out), waits, and then calls back on a thread of
 * its own: once for each result, then with NULL, also when an error cut it short. The callback may
 * be NULL, and may call anything but its own job's stop.
 *
 * Every start takes these keys, and gives NULL when its text does not parse:
 *   "timeout"   the wait in milliseconds, 1 to 10000; anything else means 3000
 *   "delay"     a number that is passed on to the devices
 * An answer of more than 1024 bytes is dropped whole. */

/*
 * Finds devices.
 *   "manufactures"      codes out of "K19", "K21", "K27", "K36", "K36-1", "K43", "K58", "K64",
 *                       "K64-1", "K64-2", "M35", "M72"; any other is sent as an empty id
 *   "must understand"   a bool that is passed on to the devices
 *
 * A round keeps at most 8192 answers, enough for 1,000 devices that each hear the request from
 * eight local addresses, and drops the rest, so that a flood stretches neither a job nor its stop.
 *
 * One result for each pair of "mac" and "wired ip", by ascending "wired ip":
 *   texts     "dev id", "dev enc", "dev type", "dev name", "dev data", "software", "manufacture",
 *             "product code", "serial number", "p2pid", "cloud id", "mac", "phy", "net card",
 *             "wired ip", "wired mask", "wired gateway", "wired dns1", "wired dns2", "wireless ip",
 *             "ipv6", "dhcp" ("dhcp" or "static")
 *   numbers   "channel num", "sys channel num", "analog num", "category", "web port",
 *             "media port", "rtsp port"
 *   bools     "activated", "is added", "cloud switch", "wired connect", "enable wifi",
 *             "wifi connect", "support sta", "support ap"
 * "dev id" and "dev enc" are the device's id and key in Base64, to be passed back as they came.
 */
QX_API multi_job_handle qx_start_multi_search(const char* json, json_callback callback, void* user);

/*
 * Gives devices their first password. "data" is a text that holds {"device": [...]}, each with
 *   "id", "key"                   the "dev id" and "dev enc" of the search, as they came
 *   "password", "conn ipc pwd"    texts
 *   "sync onvif", "is sync pwd"   bools
 *   "client type"                 1 for a recorder or switch, else web
 * When "data" does not parse, the callback gets {"msg":"parse json error"} inside this call, and
 * nothing more, and the start gives NULL.
 *
 * One result for each entry, in their order: "dev id", and for "result" one of "success",
 * "not support", "check error", "key error", "rule not met", "weak password dictionary",
 * "device is activated", "save failed", "ipc rule not met", "no response". An entry whose "key" is
 * unusable, or whose request is over 1024 bytes, is not sent and has "no response".
 */
QX_API multi_job_handle qx_start_multi_activate(const char* json, json_callback callback,
                                                void* user);

/*
 * Changes the settings of devices, in two rounds that each last the timeout. As an activation, but
 * an entry has "id", "key", "username", "password" and "info", a text that must parse too:
 *   texts     "dev name", "dev type", "manufacture", "wired ip", "wired mask", "wired gateway",
 *             "wired dns1", "wired dns2", "wireless ip", "ipv6", "net card",
 *             "dhcp" ("dhcp" for an address by DHCP; any other text but "" for a static one)
 *   numbers   "web port", "media port"
 *   bool      "cloud switch", which is set whenever "net card" is
 * An empty or absent text and 0 leave a setting as it is, "dhcp" too.
 *
 * "result" is "success", "not support", "check error", "need auth", "update failed" or
 * "no response".
 */
QX_API multi_job_handle qx_start_multi_update(const char* json, json_callback callback, void* user);

/*
 * Frees a job; every job needs its stop, a finished one too. Returns after the closing NULL. A job
 * that is waiting reports at once what has arrived (what a round keeps), and an update that has
 * sent its first round sends no second, so each of its entries has "no response", though its device
 * answered the first; one that has yet to send its first request runs to its end. Gives qx_failed,
 * and does nothing, for NULL and from the job's own callback.
 */
QX_API int32_t qx_stop_multi_search(multi_job_handle job);
QX_API int32_t qx_stop_multi_activate(multi_job_handle job);
QX_API int32_t qx_stop_multi_update(multi_job_handle job);

#ifdef __cplusplus
}
#endif

#endif
