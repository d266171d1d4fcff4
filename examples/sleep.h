/* C99 has no sleep of its own. */
#ifndef TOUR_SLEEP_H
#define TOUR_SLEEP_H

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <stddef.h>
#endif

static inline void sleep_ms(int milliseconds) {
#ifdef _WIN32
    Sleep((DWORD)milliseconds);
#else
    poll(NULL, 0, milliseconds);
#endif
}

#endif
