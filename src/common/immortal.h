#pragma once

namespace qx {

// A process-wide object that is never destroyed, because threads of QXNet and QXPlay may still
// call back while a host that did not shut down runs its static destructors.
template <class T>
class immortal {
public:
    immortal() : value_() {}
    ~immortal() {}
    immortal(const immortal&) = delete;
    immortal& operator=(const immortal&) = delete;

    T* operator->() noexcept { return &value_; }

private:
    union {
        T value_;
    };
};

}  // namespace qx
