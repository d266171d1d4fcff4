// User values for callbacks that no stop ends, so that QXNet may send them late or never.
//
// An address would outlive its object. A ticket is a number that is never given twice: once it is
// revoked, a callback that brings it finds nothing.
#pragma once

#include <map>
#include <memory>

#include "common/gate.h"
#include "common/immortal.h"
#include "common/synchronized.h"

namespace qx {

template <class Target>
class tickets {
public:
    // Never null. The table shares the target until the ticket is revoked.
    static void* issue(std::shared_ptr<Target> target) {
        const auto all = lock();
        // NOLINTNEXTLINE(performance-no-int-to-ptr): it is never dereferenced.
        void* const ticket = reinterpret_cast<void*>(++all->last_number);
        all->targets.emplace(ticket, std::move(target));
        return ticket;
    }

    // Null for anything but a valid ticket.
    static std::shared_ptr<Target> find(void* ticket) noexcept {
        const auto all = lock();
        const auto found = all->targets.find(ticket);
        return found == all->targets.end() ? nullptr : found->second;
    }

    // Does not wait: a callback that has found the target keeps it until it returns.
    static void revoke(void* ticket) noexcept {
        // The entry outlives the lock, in case it is the target's last owner.
        const auto entry = lock()->targets.extract(ticket);
    }

private:
    struct table {
        std::map<void*, std::shared_ptr<Target>> targets;
        uintptr_t last_number;
    };

    static typename synchronized<table>::access lock() {
        static immortal<synchronized<table>> instance;
        return instance->lock();
    }
};

namespace detail {

template <auto Method>
struct ticket_callback_of;

template <class Target, class Result, class... Args, Result (Target::*Method)(Args...)>
struct ticket_callback_of<Method> {
    static Result call(Args... args, void* ticket) noexcept {
        const gate::callback_scope scope;
        return direct_relay<Method>(args..., tickets<Target>::find(ticket).get());
    }
};

}  // namespace detail

// A member function as a C callback whose last argument is a ticket for the object. It runs inside
// the barrier; its result is 0 when it does not run or throws.
template <auto Method>
inline constexpr auto ticket_relay = &detail::ticket_callback_of<Method>::call;

}  // namespace qx
