// An owned heap object that a copy of its holder does not share: copying
// gives an empty holder (the actor copies of the play code start without
// the lists of the original), moving passes it on.
#pragma once

#include <memory>
#include <utility>

namespace play {

template <class T>
class NullOnCopy {
public:
    NullOnCopy() = default;
    NullOnCopy(const NullOnCopy&) {}
    NullOnCopy& operator=(const NullOnCopy& o) {
        if (this != &o) p_.reset();
        return *this;
    }
    NullOnCopy(NullOnCopy&&) noexcept = default;
    NullOnCopy& operator=(NullOnCopy&&) noexcept = default;

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }
    // Replaces the object by a new empty one.
    T& Make() {
        p_ = std::make_unique<T>();
        return *p_;
    }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

} // namespace play
