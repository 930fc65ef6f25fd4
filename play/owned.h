// An owned heap object that a copy of its holder does not share: copying
// gives an empty holder (the actor copies of the play code start without
// the lists of the original), moving passes it on. The object's storage
// comes from the node store, so actors made and ended every frame (shots
// and their hit lists) do not go to the heap.
#pragma once

#include <new>
#include <utility>

#include "play/pool.h"

namespace play {

template <class T>
class NullOnCopy {
public:
    NullOnCopy() = default;
    ~NullOnCopy() { reset(); }
    NullOnCopy(const NullOnCopy&) {}
    NullOnCopy& operator=(const NullOnCopy& o) {
        if (this != &o) reset();
        return *this;
    }
    NullOnCopy(NullOnCopy&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    NullOnCopy& operator=(NullOnCopy&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Replaces the object by a new empty one.
    T& Make() {
        void* mem = Store::Take();
        T* fresh;
        try {
            fresh = new (mem) T();
        } catch (...) {
            Store::Give(mem);
            throw;
        }
        reset();
        p_ = fresh;
        return *p_;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->~T();
            Store::Give(p);
        }
    }

private:
    using Store = NodeStore<sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T),
                            alignof(T) < alignof(void*) ? alignof(void*) : alignof(T)>;
    T* p_ = nullptr;
};

} // namespace play
