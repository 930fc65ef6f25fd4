// Node storage for the play lists that change every frame (shots, team
// lists, contact and hit memories, the owned holders): a freed node goes on
// a free list of its size and is handed out again, so a stage whose lists
// stay within their earlier peak allocates nothing. Nodes are never given
// back to the system; the play lists live on one thread, and each thread
// keeps its own free lists.
#pragma once

#include <cstddef>
#include <list>
#include <new>

namespace play {

template <std::size_t Size, std::size_t Align>
class NodeStore {
public:
    static_assert(Size >= sizeof(void*) && Align >= alignof(void*));

    static void* Take() {
        if (Node* n = head_) {
            head_ = n->next;
            return n;
        }
        if constexpr (Align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(Size, std::align_val_t(Align));
        else
            return ::operator new(Size);
    }
    static void Give(void* p) noexcept {
        Node* n = static_cast<Node*>(p);
        n->next = head_;
        head_ = n;
    }

private:
    struct Node {
        Node* next;
    };
    static inline thread_local Node* head_ = nullptr;
};

// An allocator of single nodes from the store of their size (node-based
// containers); anything else goes to the heap as usual.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1) return static_cast<T*>(Store::Take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1)
            Store::Give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }

private:
    using Store = NodeStore<(sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T)),
                            (alignof(T) < alignof(void*) ? alignof(void*) : alignof(T))>;
};

// A std::list whose nodes come from the store.
template <class T>
using PoolList = std::list<T, PoolAllocator<T>>;

} // namespace play
