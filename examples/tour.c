/* A tour of QXSDKWrapper, against the simulated recorder of the stand-ins. */
#include <stdio.h>
#include <stdlib.h>

#include "qx_sdk_wrapper.h"
#include "sleep.h"

static void require(bool succeeded, const char* step) {
    if (succeeded) return;
    fprintf(stderr, "failed to %s\n", step);
    exit(EXIT_FAILURE);
}

static void print_found_device(const char* json, void* search_is_over) {
    if (json) {
        printf("Found %s\n", json);
    } else {
        *(volatile bool*)search_is_over = true;
    }
}

static void find_devices(void) {
    static volatile bool over = false;
    require(qx_search_device("{}", print_found_device, (void*)&over) == qx_success,
            "search for devices");
    for (int waited = 0; !over && waited < 10000; waited += 10) sleep_ms(10);
    require(over, "finish the search");
}

int main(void) {
    char version[16];
    require(qx_sdk_wrapper_init(NULL) == qx_success, "start the library");
    require(qx_get_sdk_version(version, sizeof version) == qx_success, "read the version");
    printf("QXSDKWrapper %s\n", version);

    find_devices();

    require(qx_sdk_wrapper_uninit() == qx_success, "shut down");
    return EXIT_SUCCESS;
}
