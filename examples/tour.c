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

int main(void) {
    char version[16];
    require(qx_sdk_wrapper_init(NULL) == qx_success, "start the library");
    require(qx_get_sdk_version(version, sizeof version) == qx_success, "read the version");
    printf("QXSDKWrapper %s\n", version);

    require(qx_sdk_wrapper_uninit() == qx_success, "shut down");
    return EXIT_SUCCESS;
}
