#include "common/gate.h"

#include <vector>

#include "common/immortal.h"
#include "common/synchronized.h"

namespace qx {
namespace {

// The passes that this thread holds, innermost first.
thread_local const gate::pass* innermost_pass = nullptr;
// The callbacks of QXNet and QXPlay that this thread runs, one inside another.
thread_local int callback_depth = 0;

// The cells that name no target, to be named again.
struct user_cell_pool {
    std::vector<uint32_t> free;
    uint32_t used = 0;  // cells ever named
};
immortal<synchronized<user_cell_pool>> pool;

// A spin lock: what it guards is a weak_ptr, held for a moment.
class cell_lock {
public:
    explicit cell_lock(detail::user_cell& cell) noexcept : busy_(cell.busy) {
        while (busy_.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
    }
    ~cell_lock() { busy_.store(0, std::memory_order_release); }
    cell_lock(const cell_lock&) = delete;
    cell_lock& operator=(const cell_lock&) = delete;

private:
    std::atomic_ref<uint32_t> busy_;
};

void store_word(uint64_t& word, uint64_t value) noexcept {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_release);
}

// Under the pool's lock. The name is the cell's place and how often it has been named.
uint64_t name_cell(callback_target& target, std::weak_ptr<callback_target> owner) {
    const auto pooled = pool->lock();
    uint32_t index = 0;
    if (!pooled->free.empty()) {
        index = pooled->free.back();
    } else if (pooled->used < detail::kUserCells) {
        index = pooled->used;
    } else {
        throw std::bad_alloc();
    }
    detail::user_cell& cell = detail::user_cells[index];
    if (pooled->free.empty()) {
        pooled->free.reserve(pooled->used + 1);  // so that freeing the cell cannot fail
        ++pooled->used;
    } else {
        pooled->free.pop_back();
    }
    const uint64_t name = uint64_t{++cell.generation} << 32 | (index + 1);
    {
        const cell_lock locked(cell);
        if (!cell.has_owner) {
            new (cell.owner) std::weak_ptr<callback_target>();
            cell.has_owner = true;
        }
        cell.owner_ptr() = std::move(owner);
    }
    cell.target = &target;
    {
        const cell_lock locked(cell);
        cell.unsettled = 0;
    }
    store_word(cell.name, name);
    store_word(cell.settled_name, name);
    return name;
}

void free_cell(uint64_t name) noexcept {
    detail::user_cell* cell = detail::cell_of(name);
    store_word(cell->settled_name, 0);
    store_word(cell->name, 0);
    {
        const cell_lock locked(*cell);
        cell->owner_ptr().reset();
    }
    const auto pooled = pool->lock();
    pooled->free.push_back(static_cast<uint32_t>(name) - 1);
}

}  // namespace

namespace detail {

user_cell user_cells[kUserCells];

std::shared_ptr<callback_target> find_target(void* user) noexcept {
    const auto name = reinterpret_cast<uintptr_t>(user);
    user_cell* cell = cell_of(name);
    if (!cell) return nullptr;
    const cell_lock locked(*cell);
    if (load_word(cell->name) != name) return nullptr;
    return cell->has_owner ? cell->owner_ptr().lock() : nullptr;
}

}  // namespace detail

void* callback_target::user_value() {
    uint64_t name = name_.load(std::memory_order_acquire);
    if (name == 0) {
        std::weak_ptr<callback_target> owner = weak_from_this();
        if (owner.expired()) throw std::logic_error("a callback target without an owner");
        const uint64_t named = name_cell(*this, std::move(owner));
        if (name_.compare_exchange_strong(name, named)) {
            name = named;
        } else {
            free_cell(named);
        }
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a name, never dereferenced.
    return reinterpret_cast<void*>(name);
}

callback_target::~callback_target() {
    if (const uint64_t name = name_.load(std::memory_order_acquire)) free_cell(name);
}

detail::user_cell& callback_target::begin_start() {
    detail::user_cell& cell = *detail::cell_of(reinterpret_cast<uintptr_t>(user_value()));
    const cell_lock locked(cell);
    ++cell.unsettled;
    store_word(cell.settled_name, 0);
    return cell;
}

void callback_target::end_start(detail::user_cell& cell, bool accepted) noexcept {
    const cell_lock locked(cell);
    if (!accepted) cell.unsettled |= detail::user_cell::kRefused;
    if (--cell.unsettled == 0) store_word(cell.settled_name, detail::load_word(cell.name));
}

void teardowns::add() noexcept {
    const std::lock_guard lock(lock_);
    ++count_;
}

// Under the lock: the waiter may free this as soon as it sees the count reach 0.
void teardowns::done() noexcept {
    const std::lock_guard lock(lock_);
    if (--count_ == 0) ended_.notify_all();
}

void teardowns::wait() noexcept {
    std::unique_lock lock(lock_);
    ended_.wait(lock, [&] { return count_ == 0; });
}

bool gate::on_callback_thread() noexcept {
    return callback_depth > 0 || innermost_pass != nullptr;
}

gate::callback_scope::callback_scope() noexcept {
    ++callback_depth;
}

gate::callback_scope::~callback_scope() {
    --callback_depth;
}

gate::pass::pass(gate& through) noexcept {
    const std::lock_guard lock(through.count_lock_);
    if (!through.open_) return;
    ++through.inside_;
    gate_ = &through;
    outer_ = std::exchange(innermost_pass, this);
}

gate::pass::~pass() {
    if (!gate_) return;
    innermost_pass = outer_;
    std::function<void()> teardown;
    {
        const std::lock_guard lock(gate_->count_lock_);
        if (--gate_->inside_ != 0 || gate_->open_) return;
        teardown = std::move(gate_->left_to_last_);
        gate_->emptied_.notify_all();
    }
    // The last to leave a gate that a callback closed. Its caller holds the object meanwhile.
    if (teardown) gate_->tear_down(teardown);
}

bool gate::leave_to_start(std::function<void()>& work) noexcept {
    for (const pass* held = innermost_pass; held; held = held->outer_) {
        gate& starting = *held->gate_;
        const std::lock_guard lock(starting.count_lock_);
        if (starting.starts_ == 0) continue;
        return guarded<bool>(false, [&] {
            starting.after_start_.push_back(std::move(work));
            return true;
        });
    }
    return false;
}

gate::start_scope::start_scope(gate& at) noexcept : gate_(at) {
    const std::lock_guard lock(gate_.count_lock_);
    ++gate_.starts_;
}

gate::start_scope::~start_scope() {
    std::vector<std::function<void()>> left;
    {
        const std::lock_guard lock(gate_.count_lock_);
        if (--gate_.starts_ == 0) left = std::exchange(gate_.after_start_, {});
    }
    for (std::function<void()>& work : left) {
        // This thread may itself be a callback inside another start, which then takes it over.
        if (leave_to_start(work)) continue;
        // As the callback that left it would have run it: inside no gate, and waiting for nobody.
        const pass* const trail = std::exchange(innermost_pass, nullptr);
        {
            const callback_scope as_callback;
            guarded(work);
        }
        innermost_pass = trail;
    }
}

gate::trail gate::trail::of_this_thread() noexcept {
    trail current;
    current.innermost_ = innermost_pass;
    return current;
}

bool gate::trail::enters(const gate& through) const noexcept {
    for (const pass* held = innermost_; held; held = held->outer_) {
        if (held->gate_ == &through) return true;
    }
    return false;
}

bool gate::trail::enters_family(const teardowns* family) const noexcept {
    for (const pass* held = innermost_; held; held = held->outer_) {
        if (held->gate_->family_ == family) return true;
    }
    return false;
}

void gate::wait_until_empty() noexcept {
    std::unique_lock lock(count_lock_);
    emptied_.wait(lock, [&] { return inside_ == 0; });
}

void gate::wait_until_torn_down() noexcept {
    std::unique_lock lock(count_lock_);
    emptied_.wait(lock, [&] { return teardown_over_; });
}

void gate::finish_teardown() noexcept {
    const std::lock_guard lock(count_lock_);
    teardown_over_ = true;
    emptied_.notify_all();
}

bool gate::vigil::wait() noexcept {
    std::unique_lock lock(gate_.count_lock_);
    gate_.emptied_.wait(lock, [&] { return gate_.inside_ == 0 || let_off_; });
    return let_off_;
}

void gate::vigil::let_off() noexcept {
    const std::lock_guard lock(gate_.count_lock_);
    let_off_ = true;
    gate_.emptied_.notify_all();
}

void gate::take_turn() noexcept {
    turn_lock_.lock();
    turn_holder_ = std::this_thread::get_id();
    ++turn_depth_;
}

void gate::give_turn() noexcept {
    if (--turn_depth_ == 0) turn_holder_ = std::thread::id();
    turn_lock_.unlock();
}

int gate::turns_of_this_thread() const noexcept {
    return turn_holder_ == std::this_thread::get_id() ? turn_depth_ : 0;
}

bool net_handle::adopt(uint64_t handle) noexcept {
    stop(word_.exchange(handle));
    if (!gate_.is_open()) release();
    return handle != 0;
}

bool net_handle::stop(uint64_t word) noexcept {
    if (word == 0) return false;
    gate_.without_turn([&] { stop_(word); });
    return true;
}

}  // namespace qx
