#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

// Memory of its own, mapped apart and handed back to the system when freed: for the few large
// arrays of a whole-table pass on a thread of its own, which the heap would keep after it
// (this program keeps up to 64 MB free at its heap's top, for its pictures).
template <class T>
struct TMappedAllocator {
    using value_type = T;
    TMappedAllocator() = default;
    template <class U>
    TMappedAllocator(const TMappedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { munmap(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TMappedAllocator<U>&) const {
        return true;
    }
};

template <class T>
using TMappedVector = std::vector<T, TMappedAllocator<T>>;
