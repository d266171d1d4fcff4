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
 *           other wrong type reads as absent. Integers keep their low bits. Words are compared
 *           exactly, case and blanks included.
 * JSON out  Members stand in byte order of their keys. A function that fills a buffer gives
 *           qx_buffer_too_small, and writes nothing, unless the text and its terminator fit.
 * Records   A NULL record gives qx_failed, or NULL from a start. The library keeps nothing of a
 *           record or text after the call but callbacks and user values.
 * Threads   Any thread may call any function. Callbacks come on threads of QXNet and QXPlay, and
 *           what they are given lives until they return. A stop waits for the callbacks that are
 *           running, so do not call it while holding a lock that one of them takes.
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
    qx_parse_json_error = -3,       /* also an unknown word in a fisheye control */
    qx_invalid_device = -4,         /* NULL device handle */
    qx_invalid_session = -5,        /* NULL session handle, or a session of the wrong kind */
    qx_buffer_too_small = -6,       /* also an empty answer, a NULL buffer or a negative size */
    qx_index_not_found = -7,        /* none of the indexes names a known recording */
    qx_file_not_found = -8,         /* the local file is missing */
    qx_file_access_error = -9,      /* the local file cannot be read */
    qx_need_input_password = -10,   /* the local file needs a password */
    qx_unknown_param_message = -11, /* "message" names no parameter page */
    qx_parse_ptz_param_error = -12, /* an unknown PTZ command, or no connection for it */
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
 * the path that the log_path line of "QXNet.ini", beside the host executable, names.
 *
 * json may be NULL, and every key is optional:
 *   "max hardware decode num"   number
 *   "enable hw render"          bool
 *   "qx_audio_aec_model1_file", "qx_audio_aec_model2_file", "qx_audio_aec_model_key"
 *                               texts of the echo canceller, used only together, with "near_vol"
 * (1) "jn main server addr", "jn main server port", "jn sub server addr", "jn sub server port" P2P
 * servers; an address over 127 bytes is not set, and the second server counts only beside the first
 *   "oem type"                  "movar" or "K05" selects their P2P mode
 *   "region"                    "region_us"
 *   "disable_tutk_p2p_mode"     bool
 *   "qx iot router", "cache_directory"   strings
 *
 * Gives qx_parse_json_error with both libraries started and nothing else done.
 */
QX_API int32_t qx_sdk_wrapper_init(const char* json);
QX_API int32_t qx_sdk_wrapper_init_v1(const sdk_wrapper_init_record* record);

/* Shuts down. Stop every session, search and job and destroy every device first. */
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
 * A NULL text gives qx_failed. qx_init_log_ex sets the callback whatever the result.
 */
QX_API int32_t qx_init_log(const char* json);
QX_API int32_t qx_init_log_ex(const init_log_ex_record* record);

/*
 * Clears the buffer and writes "1.6.3". A NULL buffer or a size of 0 or less gives
 * qx_invalid_argument, a size under 6 qx_buffer_too_small.
 */
QX_API int32_t qx_get_sdk_version(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
