/*
 * An event that a callback sets, once, and another thread waits for. MinGW-w64 has no C11
 * <threads.h>, so it stands on the platform's own mutex and condition variable.
 */
#ifndef TOUR_EVENT_H
#define TOUR_EVENT_H

#include <stdbool.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

typedef struct event {
    SRWLOCK lock;
    CONDITION_VARIABLE changed;
    bool set;
} event;
#define EVENT_INIT \
    { SRWLOCK_INIT, CONDITION_VARIABLE_INIT, false }

static inline void event_set(event* e) {
    AcquireSRWLockExclusive(&e->lock);
    e->set = true;
    ReleaseSRWLockExclusive(&e->lock);
    WakeAllConditionVariable(&e->changed);
}

/* False when the event is still not set after that many seconds. */
static inline bool event_wait(event* e, int seconds) {
    const ULONGLONG deadline = GetTickCount64() + 1000ULL * (ULONGLONG)seconds;
    AcquireSRWLockExclusive(&e->lock);
    for (ULONGLONG now = GetTickCount64(); !e->set && now < deadline; now = GetTickCount64()) {
        SleepConditionVariableSRW(&e->changed, &e->lock, (DWORD)(deadline - now), 0);
    }
    const bool set = e->set;
    ReleaseSRWLockExclusive(&e->lock);
    return set;
}

#else
#include <pthread.h>
#include <time.h>

typedef struct event {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    bool set;
} event;
#define EVENT_INIT \
    { PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, false }

static inline void event_set(event* e) {
    pthread_mutex_lock(&e->lock);
    e->set = true;
    pthread_mutex_unlock(&e->lock);
    pthread_cond_broadcast(&e->changed);
}

/* False when the event is still not set after that many seconds. */
static inline bool event_wait(event* e, int seconds) {
    struct timespec deadline;
    timespec_get(&deadline, TIME_UTC);
    deadline.tv_sec += seconds;
    pthread_mutex_lock(&e->lock);
    while (!e->set && pthread_cond_timedwait(&e->changed, &e->lock, &deadline) == 0) continue;
    const bool set = e->set;
    pthread_mutex_unlock(&e->lock);
    return set;
}
#endif

#endif
